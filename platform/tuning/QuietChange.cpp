#include "platform/tuning/QuietChange.h"

#include <QHash>
#include <QMetaObject>
#include <vector>

#include "platform/tuning/UpdatesHold.h"

namespace platform {
namespace {
// Per widget: the state it was last updated with, and whether a check is
// due.  A table of the window's thread, not properties on the widgets: a
// progress step reads and writes it, and a dynamic property is looked up by
// name.  An entry goes with its widget.
//
// The callbacks (a change, a widget's state) may change the table: a change
// of one control can change another one quietly.  No iterator or reference
// into it is held across them; an entry is looked up again after each.
struct Shown {
    ShownState state;
    bool checkDue = false;
    ShownState (*current)(const QWidget*) = nullptr;
};
QHash<const QWidget*, Shown>& shownStates() {
    static QHash<const QWidget*, Shown> states;
    return states;
}

// The check that is due for widget: updated if its state is not the one it
// was last updated with.
void check(QWidget* widget) {
    auto& states = shownStates();
    auto it = states.find(widget);
    if (it == states.end() || !it->checkDue) return;
    it->checkDue = false;
    const auto current = it->current;
    ShownState now = current(widget);
    it = states.find(widget);
    if (it == states.end() || it->state == now) return;
    it->state = std::move(now);
    widget->update();
}
}  // namespace

void ChangeQuietly(QWidget* widget, const std::function<void()>& change, ShownState (*state)(const QWidget*)) {
    if (!widget) {
        change();
        return;
    }
    auto& states = shownStates();
    if (const auto it = states.find(widget); it != states.end()) {
        it->current = state;
    } else {
        ShownState before = state(widget);
        states.insert(widget, Shown{std::move(before), false, state});
        QObject::connect(widget, &QObject::destroyed, [widget] { shownStates().remove(widget); });
    }
    {
        // Qt repaints a changed control at once or asks for its paint; held
        // back here, and asked for by the check below only if it is needed.
        UpdatesHold hold(widget, UpdatesHold::NoUpdateAfter);
        change();
    }
    const auto it = states.find(widget);
    if (it == states.end() || it->checkDue) return;  // gone with the change, or a check already due
    it->checkDue = true;
    // A queued call on the widget, for when the event loop itself comes next
    // (CheckQuietChanges does it sooner inside a pump); it goes with the
    // widget if that is destroyed first.
    QMetaObject::invokeMethod(widget, [widget] { check(widget); }, Qt::QueuedConnection);
}

void CheckQuietChanges() {
    std::vector<QWidget*> due;
    const auto& states = shownStates();
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        if (it->checkDue) due.push_back(const_cast<QWidget*>(it.key()));
    for (QWidget* widget : due) check(widget);
}

}  // namespace platform
