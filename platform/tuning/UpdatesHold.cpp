/*
 * Takes a hold in the constructor and gives it back at most once in end(), by the same means.
 */
#include "platform/tuning/UpdatesHold.h"

namespace platform {

UpdatesHold::UpdatesHold(QWidget* widget, Then then) : m_then(then) {
    // m_widget stays null here, so end() leaves another owner's hold alone.
    if (!widget || !widget->updatesEnabled()) return;
    m_widget = widget;
    if (then == UpdateAfter)
        widget->setUpdatesEnabled(false);
    else
        widget->setAttribute(Qt::WA_UpdatesDisabled, true);
}

void UpdatesHold::end() {
    QWidget* widget = m_widget.data();
    m_widget = nullptr;
    if (!widget) return;
    if (m_then == UpdateAfter)
        widget->setUpdatesEnabled(true);
    else
        widget->setAttribute(Qt::WA_UpdatesDisabled, false);
}

}  // namespace platform
