/*
 * Keeps the range and position in the object itself and mirrors them to the attached widget when
 * that is a QProgressBar.
 */
#include "platform/CProgressCtrl.h"

#include <QProgressBar>

void CProgressCtrl::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
    if (auto* w = qobject_cast<QProgressBar*>(m_pWidget.data())) w->setRange(lower, upper);
}

int CProgressCtrl::SetPos(int pos) {
    const int previous = m_nPos;
    m_nPos = pos;
    if (previous != pos) {
        if (auto* w = qobject_cast<QProgressBar*>(m_pWidget.data())) w->setValue(pos);
    }
    return previous;
}
