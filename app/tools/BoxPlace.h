#pragma once
// Where a small box that works with a window (find, go to) opens, and how
// it is shown.
//
// The first time, beside the window: to its right where the screen has
// room, else to its left; where neither has, over the window's event list,
// in a corner of it (never over the window's other controls); and never
// over another of the boxes (below it, or in the list's other corner).
// After that it keeps its place, where the user left it, also when it is
// closed and opened again; a place kept from the last start (Choices.h) is
// taken while the box fits on a screen there.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

class QDialog;
class QLineEdit;
class QWidget;

// Where a box of frame size box opens beside the window's frame, its list
// (both in screen coordinates), on the screen's available area, the frames
// of the other boxes shown being others.
QPoint PlaceBox(const QSize& box, const QRect& window, const QRect& list, const QRect& screen,
                const std::vector<QRect>& others);

// Shows box as the active window, focus (of its controls) with the focus,
// a line edit's text selected for typing over: placed (PlaceBox, or at
// kept) the first time, where it was after.  window is the main window,
// list its event list, others the other boxes.
void ShowBox(QDialog* box, QWidget* window, const QWidget* list, QWidget* focus, const std::optional<QPoint>& kept,
             const std::vector<const QWidget*>& others);
