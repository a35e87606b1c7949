#pragma once
// Cells of the event list that are not kept with the rows but made when the
// list asks for them (the program's columns that say where and when each
// event is, what it means and how long a note lasts).  Their columns come
// after the rows' own (ListModel::insertMadeColumn); saving and copying the
// saved lines write the rows' own cells only (and the lead cell a merged
// listing puts before them, ListModel::setLeadCell), the copy of the view
// every column shown.

#include <QString>
#include <string_view>

#include "encoding/TextReading.h"

class MadeCells {
public:
    // How many cells made after a cell its bytes stay valid for: enough for
    // a row of every column, as a paint or a search reads them.
    static constexpr int kValidFor = 64;

    // The cell of a row of the store (whatever rows a filter hides) in a
    // made column (counted from the first made column), read as
    // madeReading says: valid for kValidFor more cells.
    virtual std::string_view madeCell(int row, int column) const = 0;
    // How a made column's cells are read: code page 932 (ASCII, most of
    // them), or UTF-8.
    virtual encoding::Reading madeReading(int column) const {
        (void)column;
        return encoding::Reading::Cp932;
    }
    // What a cell's tooltip tells beyond its text (shown whether the cell
    // is cut off or not), or empty for nothing more.
    virtual QString madeTip(int row, int column) const {
        (void)row, (void)column;
        return {};
    }

protected:
    ~MadeCells() = default;
};
