/*
 * Keeps a report list's columns and cell texts in m_columns and m_pStore, which work with or
 * without a widget. While a ReportView is attached, a ListModel over the same store passes changes
 * on to it. Clears, cell changes and rows put in front of others reach the model at once, while
 * rows added at the end only schedule a flush, so that many can be added for one update. Columns
 * must exist before rows can be added.
 */
#include "platform/win/CListCtrl.h"

#include <QHeaderView>
#include <cstring>

#include "platform/text/Cp932.h"
#include "platform/eventlist/ListModel.h"
#include "rows/ListStore.h"
#include "platform/eventlist/ReportView.h"

namespace {

// The low two bits of fmt decide, so other flags in it don't matter; anything but right or centre
// gives left.
Qt::Alignment alignmentOf(int fmt) {
    switch (fmt & 0x3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// The view points into the caller's text. A set LVIF_TEXT with a null pszText reads as empty.
std::string_view textOf(const LV_ITEM* item) {
    if (!(item->mask & LVIF_TEXT) || !item->pszText) return {};
    return std::string_view(item->pszText, std::strlen(item->pszText));
}

constexpr int kDefaultColumnWidth = 100;

}  // namespace

CListCtrl::CListCtrl() : m_pStore(std::make_unique<ListStore>()) {}

// The model works on *m_pStore, so it has to go before the members are destroyed.
CListCtrl::~CListCtrl() { OnDetaching(); }

void CListCtrl::OnAttached() {
    auto* view = qobject_cast<ReportView*>(m_pWidget.data());
    if (!view) return;
    auto* model = new ListModel(*m_pStore, view);
    for (size_t i = 0; i < m_columns.size(); ++i) model->insertColumn(static_cast<int>(i), m_columns[i]);
    view->setModel(model);
    // The header has sections to resize only once the view has its model.
    for (size_t i = 0; i < m_columns.size(); ++i) view->horizontalHeader()->resizeSection(static_cast<int>(i), m_columns[i].width);
    m_pModel = model;
}

encoding::Reading CListCtrl::TextReading() const {
    return m_pModel ? m_pModel->textReading() : encoding::Reading::Cp932;
}

// Without a model the reading is dropped, not kept for a later attach.
void CListCtrl::SetAutoFound(encoding::Reading found) {
    if (m_pModel) m_pModel->setAutoFound(found);
}

void CListCtrl::OnDetaching() {
    if (m_pModel) {
        // The view lets go of the model before it is deleted.
        if (auto* view = qobject_cast<ReportView*>(m_pWidget.data())) view->setModel(nullptr);
        delete m_pModel.data();
    }
    m_pModel = nullptr;
}

int CListCtrl::InsertColumn(int column, const LV_COLUMN* pColumn) {
    if (!pColumn || column < 0) return -1;
    // A place past the end means the end: with 3 columns, 7 becomes 3, and 3 is returned.
    column = std::min(column, static_cast<int>(m_columns.size()));
    ListColumn c{(pColumn->mask & LVCF_TEXT) && pColumn->pszText ? Cp932ToUnicode(pColumn->pszText) : QString(),
                 alignmentOf((pColumn->mask & LVCF_FMT) ? pColumn->fmt : LVCFMT_LEFT),
                 (pColumn->mask & LVCF_WIDTH) ? pColumn->cx : kDefaultColumnWidth};
    m_columns.insert(m_columns.begin() + column, c);
    // m_columns already holds the new column: the fourth at index 3 is the last, so the rows stay;
    // at index 1 they would be cleared.
    if (column == static_cast<int>(m_columns.size()) - 1) {
        m_pStore->setColumnCount(static_cast<int>(m_columns.size()));
    } else {
        // Columns are set up before rows; a column inserted in front empties the list.
        if (m_pModel) m_pModel->beginClear();
        m_pStore->clear();
        m_pStore->setColumnCount(static_cast<int>(m_columns.size()));
        if (m_pModel) m_pModel->endClear();
    }
    if (m_pModel) {
        m_pModel->insertColumn(column, c);
        if (auto* view = qobject_cast<ReportView*>(m_pWidget.data())) view->horizontalHeader()->resizeSection(column, c.width);
    }
    return column;
}

int CListCtrl::InsertItem(const LV_ITEM* pItem) {
    if (!pItem || m_columns.empty()) return -1;
    const int rows = m_pStore->rowCount();
    // With 5 rows, -1 and 9 both give 5, an append.
    const int index = (pItem->iItem < 0 || pItem->iItem > rows) ? rows : pItem->iItem;
    // Rows from index on move down, so the model is told before and after the store changes.
    if (index < rows && m_pModel) {
        m_pModel->beginInsertBefore(index);
        m_pStore->insertRow(index);
        m_pStore->setCell(index, 0, textOf(pItem));
        m_pModel->endInsertBefore();
        return index;
    }
    m_pStore->insertRow(index);
    m_pStore->setCell(index, 0, textOf(pItem));
    if (m_pModel) m_pModel->scheduleFlush();
    return index;
}

BOOL CListCtrl::SetItem(const LV_ITEM* pItem) {
    if (!pItem || pItem->iItem < 0 || pItem->iItem >= m_pStore->rowCount() || pItem->iSubItem < 0 ||
        pItem->iSubItem >= m_pStore->columnCount())
        return FALSE;
    // Without LVIF_TEXT the cell keeps its text and the call still succeeds.
    if (!(pItem->mask & LVIF_TEXT)) return TRUE;
    m_pStore->setCell(pItem->iItem, pItem->iSubItem, textOf(pItem));
    if (m_pModel) m_pModel->cellChanged(pItem->iItem, pItem->iSubItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (m_pModel) m_pModel->beginClear();
    m_pStore->clear();
    if (m_pModel) m_pModel->endClear();
    return TRUE;
}

int CListCtrl::GetItemCount() const { return m_pStore->rowCount(); }

// Null means that no filter applies; otherwise the pointer leads into the model and must not
// outlive it.
const std::vector<int>* CListCtrl::ShownRows() const {
    return m_pModel && m_pModel->filtered() ? &m_pModel->shownRows() : nullptr;
}

CString CListCtrl::GetItemText(int row, int column) const { return CString(m_pStore->cell(row, column)); }

std::string_view CListCtrl::ItemTextView(int row, int column) const { return m_pStore->cell(row, column); }

int CListCtrl::AppendRow(std::initializer_list<std::string_view> texts) {
    const int index = m_pStore->appendRow(texts);  // -1 without columns
    // The view learns of the row, cells and all, at the next flush.
    if (index >= 0 && m_pModel) m_pModel->scheduleFlush();
    return index;
}

void CListCtrl::AppendPage(ListPage& page) {
    m_pStore->appendPage(page);
    if (m_pModel) m_pModel->scheduleFlush();
}

// Brings the view up to date now instead of at the scheduled flush.
void CListCtrl::Flush() {
    if (m_pModel) m_pModel->flush();
}
