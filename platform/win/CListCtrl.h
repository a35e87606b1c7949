#pragma once
// A report-mode list view (a ReportView over a ListModel).  The rows live in the
// control's own ListStore, bound to a view or not.

#include <QPointer>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "encoding/TextReading.h"
#include "platform/win/CWnd.h"

class ListModel;
class ListPage;
class ListStore;
struct ListColumn;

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
    BOOL DeleteAllItems();
    int GetItemCount() const;
    CString GetItemText(int row, int column) const;

    // Beyond the classic calls, for lists of millions of rows (the rows
    // themselves are rows/ListStore.h's):
    // A row with these cell texts, as InsertItem at the end and SetItem for
    // the other columns would make it; the new row's index, -1 on failure.
    int AppendRow(std::initializer_list<std::string_view> texts);
    // The rows of a page made apart, as AppendRow would append them one by
    // one: taken over without a copy where the list can take it whole (at a
    // row that starts a page of its own, with its columns and a page of its
    // size), else copied.
    void AppendPage(ListPage& page);
    // A cell's text without a copy; valid until the row changes.
    std::string_view ItemTextView(int row, int column) const;
    // The rows, to be read in place.
    const ListStore& Store() const { return *m_pStore; }
    // How the list reads the file's own texts (its menu's 文字コード; see
    // ListModel::textReading), for what writes the rows as they are shown.
    encoding::Reading TextReading() const;
    // What its 自動 reads the open file's texts as (ListModel::setAutoFound).
    void SetAutoFound(encoding::Reading found);
    // The rows the list shows, as rows of the store in order, while a filter
    // hides some (ListModel::setRowsShown); null while it shows every row
    // (GetItemCount() of them).
    const std::vector<int>* ShownRows() const;

    // Tells the view about rows added so far; the layer also does this by
    // itself whenever window messages are handled.
    void Flush();

protected:
    void OnAttached() override;
    void OnDetaching() override;

private:
    std::unique_ptr<ListStore> m_pStore;
    std::vector<ListColumn> m_columns;  // also kept while no view is bound
    QPointer<ListModel> m_pModel;
};
