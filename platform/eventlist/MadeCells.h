#pragma once
// Cells of the event list that are not kept with the rows but made when the
// list asks for them (the program's columns that say where and when each
// event is).  Their columns come after the rows' own
// (ListModel::insertMadeColumn); saving and copying write the rows' own
// cells only.

#include <string_view>

class MadeCells {
public:
    // How many cells made after a cell its bytes stay valid for: enough for
    // a row of every column, as a paint or a search reads them.
    static constexpr int kValidFor = 64;

    // The cell of a row in a made column (counted from the first made
    // column): ASCII, valid for kValidFor more cells.
    virtual std::string_view madeCell(int row, int column) const = 0;

protected:
    ~MadeCells() = default;
};
