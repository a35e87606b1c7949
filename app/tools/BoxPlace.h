#pragma once
// Where a small box that works with a window (find, go to) opens: beside
// the window, to its right where the screen has room, else to its left,
// else over its right edge, and always on the window's screen; and how it
// is shown.

#include <QGuiApplication>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <algorithm>

inline QPoint PlaceBeside(const QWidget* window, const QSize& size) {
    constexpr int kGap = 8;
    const QRect frame = window->frameGeometry();
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(frame.topLeft(), frame.size() + size);
    int x = frame.right() + 1 + kGap;
    if (x + size.width() > room.right() + 1) {
        x = frame.left() - kGap - size.width();
        if (x < room.left()) x = frame.right() + 1 - size.width();
    }
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return {x, y};
}

// Shows box (beside window the first time, where the user left it after)
// as the active window, with field's text selected for typing over.
inline void ShowBoxBeside(QWidget* box, const QWidget* window, QLineEdit* field) {
    if (!box->isVisible()) {
        box->adjustSize();
        box->move(PlaceBeside(window, box->size()));
    }
    box->show();
    box->raise();
    box->activateWindow();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}
