#pragma once
// Holding back a widget's paints while it changes.
//
// UpdatesHold(widget) is Qt's own hold, QWidget::setUpdatesEnabled: while it
// lasts the widget and its children paint nothing, update() and repaint()
// included, and when it ends Qt updates each of them whole.
//
// UpdatesHold(widget, UpdatesHold::NoUpdateAfter) holds the widget alone and
// asks for no paint when it ends: for a change whose paint the caller asks
// for itself, only where the picture changed (QuietChange.h; the track
// list's focus, DialogBuilder.cpp).  Qt has no interface for that: the end
// of its own hold updates the widget and all its children, the very paints
// such a change saves (with Qt's hold there, a short listing through the
// real window paints three times as often: bench/NOTES.md).  So this one
// sets and clears Qt::WA_UpdatesDisabled, the flag behind setUpdatesEnabled
// that update() and repaint() look at.  tests/test_platform.cpp checks both
// holds against Qt: nothing painted while held, and after the hold a paint
// from Qt's and none from the other (were Qt's to stop painting after, it
// would do for both).
//
// A widget whose updates are held already (by a hold, or by Qt's own through
// its parent) is left as it is: the hold that came first ends it.

#include <QPointer>
#include <QWidget>

namespace platform {

class UpdatesHold {
public:
    enum Then { UpdateAfter, NoUpdateAfter };
    explicit UpdatesHold(QWidget* widget, Then then = UpdateAfter);
    ~UpdatesHold() { end(); }
    UpdatesHold(const UpdatesHold&) = delete;
    UpdatesHold& operator=(const UpdatesHold&) = delete;

    // Ends the hold before the object goes (once; a widget gone meanwhile is
    // left alone).
    void end();

private:
    QPointer<QWidget> m_widget;  // null when nothing is held
    Then m_then;
};

}  // namespace platform
