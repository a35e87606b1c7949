#pragma once
// Cells of the event list that are not kept with the rows but made when the
// list asks for them: the columns that say where and when each event is
// (ExtraColumns.h).  Their columns come after the rows' own
// (ListModel::insertMadeColumn); saving and copying write the rows' own
// cells only.

#include <bitset>
#include <cstddef>
#include <string_view>

class CellMatch;

class MadeCells {
public:
    // How many cells made after a cell its bytes stay valid for: enough for
    // a row of every column, as a paint or a search reads them.
    static constexpr int kValidFor = 64;

    // The cell of a row in a made column (counted from the first made
    // column): ASCII, valid for kValidFor more cells.
    virtual std::string_view madeCell(int row, int column) const = 0;
    // The bytes a made column's cells are made of (ASCII), and the length
    // of its longest cell: a search for a text that can't be made of them,
    // or is longer, need not read the column.
    virtual std::bitset<128> alphabet(int column) const = 0;
    virtual std::size_t longest(int column) const = 0;
    // The first row from first to last (down, or up when last < first)
    // whose cell in a made column holds what match looks for, or -1: made
    // and read in one pass, for a search.
    virtual int findInColumn(int column, int first, int last, const CellMatch& match) const = 0;

protected:
    ~MadeCells() = default;
};
