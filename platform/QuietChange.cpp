#include "platform/QuietChange.h"

#include <QHash>
#include <QTimer>

namespace platform {
namespace {
// Per widget: the state it was last updated with, and whether a check is
// due.  A table of the window's thread, not properties on the widgets: a
// progress step reads and writes it, and dynamic properties are looked up by
// name (that lookup was 2 % of a short listing).  An entry goes with its widget.
struct Shown {
    ShownState state;
    bool checkDue = false;
};
QHash<const QWidget*, Shown>& shownStates() {
    static QHash<const QWidget*, Shown> states;
    return states;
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
        it = states.insert(widget, Shown{state(widget)});
        QObject::connect(widget, &QObject::destroyed, [widget] { shownStates().remove(widget); });
    }
    const bool held = widget->testAttribute(Qt::WA_UpdatesDisabled);
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    widget->setAttribute(Qt::WA_UpdatesDisabled, held);
    if (it->checkDue) return;
    it->checkDue = true;
    // A zero-time single shot with a context is a queued call on the widget:
    // it goes with the widget if that is destroyed first.
    QTimer::singleShot(0, widget, [widget, state] {
        auto shown = shownStates().find(widget);
        if (shown == shownStates().end()) return;
        shown->checkDue = false;
        ShownState now = state(widget);
        if (shown->state == now) return;
        shown->state = std::move(now);
        widget->update();
    });
}

}  // namespace platform
