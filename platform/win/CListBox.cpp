#include "platform/win/CListBox.h"

#include <QListWidget>

#include "platform/text/Cp932.h"
#include "platform/win/DialogBuilder.h"

namespace {
QListWidget* list(QWidget* w) { return qobject_cast<QListWidget*>(w); }
}  // namespace

void CListBox::OnAttached() {
    if (auto* w = list(m_pWidget)) {
        QObject::connect(w, &QListWidget::currentRowChanged, w, [this](int row) { m_nCurSel = row < 0 ? LB_ERR : row; });
    }
}

void CListBox::ResetContent() {
    m_items.clear();
    m_nCurSel = LB_ERR;
    if (auto* w = list(m_pWidget)) w->clear();
}

int CListBox::AddString(LPCTSTR text) {
    m_items.emplace_back(text);
    if (auto* w = list(m_pWidget)) {
        auto* item = new QListWidgetItem(Cp932ToUnicode(m_items.back().View()));
        const bool right = w->property(kRightAlignedProperty).toBool();
        item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        w->addItem(item);
    }
    return static_cast<int>(m_items.size()) - 1;
}

int CListBox::GetCount() const { return static_cast<int>(m_items.size()); }

int CListBox::SetCurSel(int index) {
    const bool valid = index >= 0 && index < GetCount();
    m_nCurSel = valid ? index : LB_ERR;
    if (auto* w = list(m_pWidget)) w->setCurrentRow(valid ? index : -1);
    return valid ? index : LB_ERR;
}

int CListBox::GetCurSel() const { return m_nCurSel; }

CString CListBox::GetText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : CString();
}
