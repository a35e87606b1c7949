#pragma once
// The saved line of a row: its four cells (position, delta time, name,
// value) joined by two blanks and ended by a line feed.  The save writes it
// in text mode, every line feed as CR LF; the copy puts the same lines on
// the clipboard with line feeds alone.  This is its one definition.

#include <cstddef>
#include <string_view>

#include "rows/CopyText.h"

namespace rows {

inline constexpr int kSavedCells = 4;
inline constexpr std::string_view kCellJoint = "  ";
// The cells whose bytes may be a text of the file: the value, and the name
// that tells whether it is one (smf::IsTextEventName).
inline constexpr int kNameCell = 2;
inline constexpr int kValueCell = 3;

// cell(column) is the text of the row's cell in that column, 0 to 3.

// The bytes of the line with its line feed alone.
template <class Cell>
std::size_t SavedLineLength(const Cell& cell) {
    return cell(0).size() + cell(1).size() + cell(2).size() + cell(3).size() + 3 * kCellJoint.size() + 1;
}

// Writes the line at to, which has room for SavedLineLength bytes, twice
// that in text mode (where a byte may become two); returns the end.
template <class Cell>
char* PutSavedLine(char* to, const Cell& cell, bool textMode) {
    return PutTexts(to, {cell(0), kCellJoint, cell(1), kCellJoint, cell(2), kCellJoint, cell(3), "\n"}, textMode);
}

}  // namespace rows
