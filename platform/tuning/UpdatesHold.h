#pragma once
// Holding back a widget's paints while it changes, with no paint after.
//
// For a change whose paint the caller asks for itself, only where the
// picture changed (QuietChange.h; the track list's focus, DialogBuilder.cpp):
// while the hold lasts, update() and repaint() of the widget paint nothing,
// and its end asks for no paint.
//
// Qt's interface for a hold, QWidget::setUpdatesEnabled, ends by updating
// the widget and all its children: the very paints these changes save (a
// short listing through the real window paints three times as often with
// it: bench/NOTES.md).  So this sets and clears Qt::WA_UpdatesDisabled, the
// flag behind setUpdatesEnabled that update() and repaint() look at, on the
// widget alone (not its children).  tests/test_platform.cpp checks both
// against Qt: nothing painted while held, no paint after this hold, a paint
// after Qt's own (were Qt to stop that, setUpdatesEnabled would do here).
//
// A widget whose updates are held already (by a hold, or by Qt's own through
// its parent) is left as it is: the hold that came first ends it.

#include <QPointer>
#include <QWidget>

namespace platform {

class UpdatesHold {
public:
    explicit UpdatesHold(QWidget* widget);
    ~UpdatesHold() { end(); }
    UpdatesHold(const UpdatesHold&) = delete;
    UpdatesHold& operator=(const UpdatesHold&) = delete;

    // Ends the hold before the object goes (once; a widget gone meanwhile is
    // left alone).
    void end();

private:
    QPointer<QWidget> m_widget;  // null when nothing is held
};

}  // namespace platform
