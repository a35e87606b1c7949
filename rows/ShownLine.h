#pragma once
// A row's saved line as the list shows it, in UTF-8: the line of
// SavedLine.h with its cells read as characters.  The program's own texts
// (the position, the delta time, the event's name, a value in hex) are code
// page 932; a value that is a text of the file (a name, a lyric, a marker:
// smf::IsTextEventName) is read as the reading chosen for the file's texts.
// The UTF-8 save and the terminal listing in UTF-8 write these lines.

#include <string>
#include <string_view>

#include "encoding/TextReading.h"
#include "rows/SavedLine.h"
#include "smf/EventTables.h"

namespace rows {

// The reading of a row's value cell, given the row's name cell.
inline encoding::Reading ValueReading(std::string_view name, encoding::Reading texts) {
    return smf::IsTextEventName(name) ? texts : encoding::Reading::Cp932;
}

// Appends the line of cell(0..3) to out, every line feed (the one that
// ends the line and any inside a text) as lineEnd.
template <class Cell>
void AppendShownLine(std::string& out, const Cell& cell, encoding::Reading texts, std::string_view lineEnd) {
    const std::size_t from = out.size();
    const std::string_view name = cell(kNameCell);
    for (int column = 0; column < kSavedCells; ++column) {
        if (column > 0) out += kCellJoint;
        encoding::AppendUtf8(out, cell(column), column == kValueCell ? ValueReading(name, texts) : encoding::Reading::Cp932);
    }
    if (lineEnd != "\n") {
        // A text may hold line feeds of its own; they are written as the
        // line's end is.
        for (std::size_t at = out.find('\n', from); at != std::string::npos; at = out.find('\n', at + lineEnd.size()))
            out.replace(at, 1, lineEnd);
    }
    out += lineEnd;
}

}  // namespace rows
