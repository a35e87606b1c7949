#include "platform/win/CListBox.h"

#include <QListWidget>
#include <QTextDocument>

#include "platform/text/Cp932.h"
#include "platform/win/DialogBuilder.h"

namespace {
QListWidget* list(QWidget* w) { return qobject_cast<QListWidget*>(w); }

// An entry that asks for its tooltip when the list shows it: the list asks
// its entries' data for the tooltip only then.
class TippedItem : public QListWidgetItem {
public:
    TippedItem(const QString& text, std::shared_ptr<const CListBox::TipSource> tips, int index)
        : QListWidgetItem(text), m_tips(std::move(tips)), m_index(index) {}

    QVariant data(int role) const override {
        if (role != Qt::ToolTipRole || !m_tips || !*m_tips) return QListWidgetItem::data(role);
        const std::string tip = (*m_tips)(m_index);
        if (tip.empty()) return {};
        // Plain text, whatever marks it holds (a track's name may look like
        // markup): Qt's tooltip takes it as such in this form.
        return Qt::convertFromPlainText(QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())));
    }

private:
    std::shared_ptr<const CListBox::TipSource> m_tips;
    int m_index;
};
}  // namespace

CListBox::CListBox() : m_pTips(std::make_shared<TipSource>()) {}

void CListBox::SetTipSource(TipSource tip) { *m_pTips = std::move(tip); }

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
        auto* item = new TippedItem(Cp932ToUnicode(m_items.back().View()), m_pTips, static_cast<int>(m_items.size()) - 1);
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
