#pragma once
// What a ReportView asks of a model whose cells are bytes: a cell's bytes
// and how they are read, and each column's alignment, for drawing cells as
// glyph runs (CellGlyphs.h); and whole rows as text, for the copy.  The
// list's model gives them (ListModel); over a model without them the view
// draws every cell with its item delegate and copies the cells' display
// texts.

#include <QString>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/TextReading.h"

// The role of a cell's tooltip that tells more than its text: the view
// shows it whether the cell is cut off or not (a cell's own tooltip,
// Qt::ToolTipRole, only where its text is cut off).  Empty for none.
inline constexpr int kCellTipRole = Qt::UserRole + 1;

class ReportCells {
public:
    // A cell's bytes, valid until the rows change or kValidFor more made
    // cells are asked for (MadeCells.h), read as cellReading says.
    virtual std::string_view cellBytes(int row, int column) const = 0;
    virtual encoding::Reading cellReading(int row, int column) const = 0;
    // A column's alignment, as the model tells the delegate.
    virtual Qt::Alignment cellAlignment(int column) const = 0;
    // The rows of the ranges [first, last], in order, a line each: what the
    // copy of the saved file's lines puts on the clipboard.
    virtual QString rowsText(const std::vector<std::pair<int, int>>& ranges) const = 0;
    // The same rows as the cells of columns, in that order, separated by
    // tabs, a line feed after each row: what the copy of the view puts on
    // the clipboard.
    virtual QString rowsCells(const std::vector<std::pair<int, int>>& ranges, const std::vector<int>& columns) const = 0;

protected:
    ~ReportCells() = default;
};
