#include "platform/QuietChange.h"

#include <QTimer>
#include <QVariant>

namespace platform {
namespace {
// The state the widget was last updated with, and whether a check is due;
// kept on the widget itself, so that nothing outlives it.
constexpr char kShown[] = "platform.shownState";
constexpr char kCheckDue[] = "platform.shownCheckDue";
}  // namespace

void ChangeQuietly(QWidget* widget, const std::function<void()>& change, ShownState (*state)(const QWidget*)) {
    if (!widget) {
        change();
        return;
    }
    if (!widget->property(kShown).isValid()) widget->setProperty(kShown, QVariant::fromValue(state(widget)));
    const bool held = widget->testAttribute(Qt::WA_UpdatesDisabled);
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    widget->setAttribute(Qt::WA_UpdatesDisabled, held);
    if (widget->property(kCheckDue).toBool()) return;
    widget->setProperty(kCheckDue, true);
    // A zero-time single shot with a context is a queued call on the widget:
    // it goes with the widget if that is destroyed first.
    QTimer::singleShot(0, widget, [widget, state] {
        widget->setProperty(kCheckDue, false);
        const ShownState now = state(widget);
        if (widget->property(kShown).value<ShownState>() == now) return;
        widget->setProperty(kShown, QVariant::fromValue(now));
        widget->update();
    });
}

}  // namespace platform
