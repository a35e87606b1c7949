#include "platform/win/CProgressCtrl.h"

#include <QProgressBar>

#include "platform/tuning/QuietChange.h"

namespace {
platform::ShownState barState(const QWidget* w) {
    const auto* bar = static_cast<const QProgressBar*>(w);
    return {bar->minimum(), bar->maximum(), bar->value()};
}
}  // namespace

void CProgressCtrl::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
    auto* w = qobject_cast<QProgressBar*>(m_pWidget.data());
    // The same range again changes nothing on the screen; QProgressBar would
    // paint it anyway.
    if (!w || (w->minimum() == lower && w->maximum() == upper)) return;
    platform::ChangeQuietly(w, [&] { w->setRange(lower, upper); }, barState);
}

int CProgressCtrl::SetPos(int pos) {
    const int previous = m_nPos;
    m_nPos = pos;
    if (previous != pos) {
        // The bar takes every value at once (its valueChanged tells each one)
        // but is painted at the next pass of the event loop, with the value
        // it has then: not at every step, as QProgressBar::setValue does.
        if (auto* w = qobject_cast<QProgressBar*>(m_pWidget.data()))
            platform::ChangeQuietly(w, [&] { w->setValue(pos); }, barState);
    }
    return previous;
}
