#include "platform/win/CListBox.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>
#include <algorithm>

#include "platform/text/Cp932.h"
#include "platform/text/TipText.h"
#include "platform/win/DialogBuilder.h"

namespace {
QListWidget* list(QWidget* w) { return qobject_cast<QListWidget*>(w); }

// Shows the entries' tooltips, asking the list box's tip source for one when
// the pointer rests on an entry.  It sits on the list's viewport, where Qt
// delivers the tooltip's event, so that the entries themselves stay Qt's
// own and as quick to make as before: a file of 65,535 tracks makes as many
// entries when it opens, and entries of a class that answered for their own
// tooltips made that opening measurably slower (bench/NOTES.md).
class TipShower : public QObject {
    // Characters a line of a tip, past which it wraps.
    static constexpr int kTipLineLength = 64;

public:
    TipShower(QListWidget* list, std::shared_ptr<const CListBox::TipSource> tips)
        : QObject(list), m_list(list), m_tips(std::move(tips)) {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != m_list->viewport() || !*m_tips) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        const std::string tip = index.isValid() ? (*m_tips)(index.row()) : std::string();
        if (tip.empty()) {
            QToolTip::hideText();
        } else {
            // Plain text, whatever marks it holds (a track's name may look
            // like markup), each line a label and its value, wrapped
            // between the value's words.
            QToolTip::showText(help->globalPos(),
                               TipText(QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())),
                                       kTipLineLength, TipLabels::Leading),
                               m_list->viewport(), m_list->visualRect(index));
        }
        return true;
    }

private:
    QListWidget* m_list;
    std::shared_ptr<const CListBox::TipSource> m_tips;
};
}  // namespace

CListBox::CListBox() : m_pTips(std::make_shared<TipSource>()) {}

void CListBox::SetTipSource(TipSource tip) { *m_pTips = std::move(tip); }

void CListBox::OnAttached() {
    if (auto* w = list(m_pWidget)) {
        new TipShower(w, m_pTips);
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

namespace {
std::vector<int> SelectedRows(QListWidget* w, int current) {
    std::vector<int> rows;
    if (!w) {
        if (current != LB_ERR) rows.push_back(current);
        return rows;
    }
    if (const QItemSelectionModel* selection = w->selectionModel())
        for (const QModelIndex& index : selection->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
}  // namespace

int CListBox::GetSelCount() const { return static_cast<int>(SelectedRows(list(m_pWidget), m_nCurSel).size()); }

int CListBox::GetSelItems(int maxItems, LPINT items) const {
    const std::vector<int> rows = SelectedRows(list(m_pWidget), m_nCurSel);
    const int n = std::min(maxItems, static_cast<int>(rows.size()));
    for (int i = 0; i < n; ++i) items[i] = rows[static_cast<std::size_t>(i)];
    return n;
}

CString CListBox::GetText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : CString();
}
