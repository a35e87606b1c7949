#include "platform/tuning/UpdatesHold.h"

namespace platform {

UpdatesHold::UpdatesHold(QWidget* widget) {
    if (!widget || !widget->updatesEnabled()) return;
    m_widget = widget;
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
}

void UpdatesHold::end() {
    QWidget* widget = m_widget.data();
    m_widget = nullptr;
    if (widget) widget->setAttribute(Qt::WA_UpdatesDisabled, false);
}

}  // namespace platform
