#pragma once
// A report-mode list view (a ReportView over a ListModel).  The rows live in the
// control's own ListStore, bound to a view or not.

#include <QPointer>

#include "platform/CWnd.h"
#include "platform/ListModel.h"
#include "platform/ListStore.h"

struct LV_ITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    LPTSTR pszText = nullptr;
    int cchTextMax = 0;
};

struct LV_COLUMN {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    LPTSTR pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    int InsertColumn(int column, const LV_COLUMN* pColumn);  // the new column's index, -1 on failure
    int InsertItem(const LV_ITEM* pItem);                      // the new row's index, -1 on failure
    BOOL SetItem(const LV_ITEM* pItem);
    // Appends a row with these cell texts, lengths given, as InsertItem at the
    // end and SetItem for the other columns would; the new row's index, -1 on
    // failure.  Inline: a listing calls this for every row.
    int AppendRow(std::initializer_list<std::string_view> texts) {
        const int index = m_store.appendRow(texts);  // -1 without columns
        // The view learns of the row, cells and all, at the next flush.
        if (index >= 0 && m_pModel) m_pModel->scheduleFlush();
        return index;
    }
    // Appends the rows of a page made apart, without copying them, as
    // AppendRow would one by one; FALSE (and the page kept) when the list
    // can't take it whole, at a row that doesn't start a page or with other
    // columns.
    BOOL AppendPage(ListStore::Page& page) {
        if (!m_store.appendPage(page)) return FALSE;
        if (m_pModel) m_pModel->scheduleFlush();
        return TRUE;
    }
    BOOL DeleteAllItems();
    int GetItemCount() const { return m_store.rowCount(); }
    CString GetItemText(int row, int column) const;
    // The same text without a copy; valid until the row changes.
    std::string_view ItemTextView(int row, int column) const { return m_store.cell(row, column); }

    // Tells the view about rows added so far; the layer also does this by
    // itself whenever window messages are handled.
    void Flush();
    const ListStore& Store() const { return m_store; }

protected:
    void OnAttached() override;
    void OnDetaching() override;

private:
    ListStore m_store;
    std::vector<ListColumn> m_columns;  // also kept while no view is bound
    QPointer<ListModel> m_pModel;
};
