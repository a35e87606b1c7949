#pragma once
// Which rows of the row store the event list shows, when a filter hides
// some: the list's model keeps the numbers of the rows shown, in order (4
// bytes a shown row), and asks this which rows they are, for every row it
// is told of (ListModel::setRowsShown).  Without one it keeps nothing, and
// its rows are the store's.

#include <vector>

class RowsShown {
public:
    // Appends to rows the rows of the store in [first, end) that the list
    // shows, in order; false, with nothing appended, while it can't tell
    // yet (it says so by asking the model again: ListModel::refilter).
    virtual bool appendShown(int first, int end, std::vector<int>& rows) const = 0;
    // Whether a row of the store is shown (one it could tell of).
    virtual bool shows(int row) const = 0;

protected:
    ~RowsShown() = default;
};
