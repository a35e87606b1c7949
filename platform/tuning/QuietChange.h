#pragma once
// Changing what a control shows without painting it more than once a pass
// of the event loop, and not at all when the picture ends as it began.
//
// Qt repaints a progress bar at once (repaint(), not update()) on every step
// it can show, and updates a button on every enable and disable and a scroll
// bar on every change of its range.  A short listing moves the bar from 0 to
// near 100 and back, greys the buttons and gives them back, and empties and
// refills the list within one frame: dozens of paints per listing, the bar's
// own synchronous ones among them, for a picture that ended as it began but
// for the rows (bench/NOTES.md).  It depends on Qt's controls asking for
// their paints through update() and repaint(), which a hold of their
// updates keeps back (UpdatesHold.h); the tests count the paints.

#include <QList>
#include <QWidget>
#include <functional>

namespace platform {

// What a widget's picture depends on, as far as the caller changes it.
using ShownState = QList<int>;

// Runs change() with the widget's own updates and repaints held back, then
// leaves one check for the next pass of the event loop: the widget is
// updated then, once, if state(widget) differs from what it was when the
// widget was last updated this way (or when it was first changed so).
void ChangeQuietly(QWidget* widget, const std::function<void()>& change, ShownState (*state)(const QWidget*));

// Makes the checks that are due now, so that what changed is painted in the
// coming pass with the rest: the pump of a long listing calls this before it
// lets events through (the queued checks would come too late for its paint).
void CheckQuietChanges();

}  // namespace platform
