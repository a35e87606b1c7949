#include "platform/win/CEdit.h"

#include <QLineEdit>

#include "platform/text/Cp932.h"

void CEdit::SetWindowText(LPCTSTR text) {
    m_value = text;
    if (auto* w = qobject_cast<QLineEdit*>(m_pWidget.data())) {
        w->setText(Cp932ToUnicode(m_value.View()));
        w->setCursorPosition(0);
    }
}

void CEdit::SetPathText(LPCTSTR path) {
    m_value = path;
    if (auto* w = qobject_cast<QLineEdit*>(m_pWidget.data())) {
        // A path longer than the box shows its end, the file's name; the
        // tooltip has it whole.
        const QString path = PathToUnicode(m_value.View());
        w->setText(path);
        w->setCursorPosition(static_cast<int>(path.size()));
        w->setToolTip(path);
    }
}

CString CEdit::GetWindowText() const {
    if (auto* w = qobject_cast<QLineEdit*>(m_pWidget.data())) return CString(UnicodeToCp932(w->text()));
    return m_value;
}
