#pragma once
// Searching the rows of the event list for a text, as the list shows them:
// which rows hold it (RowSearch), and the order a search reads the rows in,
// a block at a time, with the caller's pace between blocks (SearchRows).

#include <QString>
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/eventlist/CellMatch.h"

class ExtraColumns;
class ListModel;

// Whether a row shows a text in one of the columns searched.
class RowSearch {
public:
    // In column of model (-1: every column the list has, the made ones
    // too).
    RowSearch(const ListModel& model, const QString& needle, Qt::CaseSensitivity cs, int column);

    bool rowMatches(int row) const;
    bool cellMatches(int row, int column) const;
    // What a row's cells said is forgotten (the cells may have changed
    // while window messages were let through).
    void forget() const { m_memory.fill({}); }

    // The listing's columns that this relies on: the value of a row whose
    // name says it is a text of the file is shown under the reading chosen
    // for the file's texts (rows/ShownLine.h).
    static constexpr int kNameColumn = 2;
    static constexpr int kValueColumn = 3;

private:
    bool bytesMatch(int row, int column, std::string_view bytes) const;

    const ListModel& m_model;
    CellMatch m_match;
    std::vector<int> m_columns;
    // Texts of eight bytes or more live in the row store's arena, one copy
    // for many rows (event names, common values): what such a text said is
    // kept by its address and column, and its rows are answered without
    // reading it again (a million rows of notes read their name once).
    // Shorter texts are read each time, in a few instructions.  The value
    // of a file's text that isn't printable ASCII is never the value of a
    // row of another kind (theirs are hex or decimal), so one address has
    // one answer.
    struct Remembered {
        const char* bytes = nullptr;
        std::size_t size = 0;
        int column = 0;
        bool matches = false;
    };
    static constexpr std::size_t kRemembered = 1024;
    mutable std::array<Remembered, kRemembered> m_memory{};
};

// Where a search ended: at a row (wrapped: past the end, round from the
// other end), at none, or stopped before it got round.
struct SearchOutcome {
    int row = -1;
    bool wrapped = false;
    bool stopped = false;
};

// Reads rows from the one after from (before it, going up) to the end, then
// round from the other end to from itself; with no row from (-1), from the
// first row (the last, going up), once.  After each block of rows,
// pace(read, rows) says whether to go on.
template <class Matches, class Pace>
SearchOutcome SearchRows(int rows, int from, bool down, Matches&& matches, Pace&& pace) {
    constexpr int kBlock = 4096;
    if (rows <= 0) return {};
    const bool hasFrom = from >= 0 && from < rows;
    long long read = 0;
    // The rows in order, as two runs: [first, last] before the wrap, then
    // the rest.
    const auto run = [&](int first, int last, bool wrapped, SearchOutcome& outcome) {
        const int step = down ? 1 : -1;
        for (int row = first; down ? row <= last : row >= last;) {
            const int blockEnd = down ? std::min(last, row + kBlock - 1) : std::max(last, row - kBlock + 1);
            for (;; row += step) {
                if (matches(row)) {
                    outcome = {row, wrapped, false};
                    return true;
                }
                ++read;
                if (row == blockEnd) break;
            }
            row += step;
            if (!pace(read, static_cast<long long>(rows))) {
                outcome = {-1, false, true};
                return true;
            }
        }
        return false;
    };
    SearchOutcome outcome;
    if (!hasFrom) {
        run(down ? 0 : rows - 1, down ? rows - 1 : 0, false, outcome);
        return outcome;
    }
    if (down) {
        if (from + 1 <= rows - 1 && run(from + 1, rows - 1, false, outcome)) return outcome;
        run(0, from, true, outcome);
    } else {
        if (from - 1 >= 0 && run(from - 1, 0, false, outcome)) return outcome;
        run(rows - 1, from, true, outcome);
    }
    return outcome;
}
