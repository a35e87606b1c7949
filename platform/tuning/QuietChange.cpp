#include "platform/tuning/QuietChange.h"

#include <QHash>
#include <QMetaObject>

namespace platform {
namespace {
// Per widget: the state it was last updated with, and whether a check is
// due.  A table of the window's thread, not properties on the widgets: a
// progress step reads and writes it, and dynamic properties are looked up by
// name (that lookup was 2 % of a short listing).  An entry goes with its widget.
struct Shown {
    ShownState state;
    bool checkDue = false;
    ShownState (*current)(const QWidget*) = nullptr;
};
QHash<const QWidget*, Shown>& shownStates() {
    static QHash<const QWidget*, Shown> states;
    return states;
}

void check(QWidget* widget, Shown& shown) {
    shown.checkDue = false;
    ShownState now = shown.current(widget);
    if (shown.state == now) return;
    shown.state = std::move(now);
    widget->update();
}
}  // namespace

void ChangeQuietly(QWidget* widget, const std::function<void()>& change, ShownState (*state)(const QWidget*)) {
    if (!widget) {
        change();
        return;
    }
    auto& states = shownStates();
    auto it = states.find(widget);
    if (it == states.end()) {
        it = states.insert(widget, Shown{state(widget), false, state});
        QObject::connect(widget, &QObject::destroyed, [widget] { shownStates().remove(widget); });
    }
    it->current = state;
    const bool held = widget->testAttribute(Qt::WA_UpdatesDisabled);
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    widget->setAttribute(Qt::WA_UpdatesDisabled, held);
    if (it->checkDue) return;
    it->checkDue = true;
    // A queued call on the widget, for when the event loop itself comes next
    // (CheckQuietChanges does it sooner inside a pump); it goes with the
    // widget if that is destroyed first.
    QMetaObject::invokeMethod(widget, [widget] {
        auto shown = shownStates().find(widget);
        if (shown != shownStates().end() && shown->checkDue) check(widget, *shown);
    }, Qt::QueuedConnection);
}

void CheckQuietChanges() {
    auto& states = shownStates();
    for (auto it = states.begin(); it != states.end(); ++it)
        if (it->checkDue) check(const_cast<QWidget*>(it.key()), *it);
}

}  // namespace platform
