#pragma once
// Searching the rows of the event list for a text, as the list shows them:
// which rows hold it (RowSearch), and the order a search reads the rows in,
// a block at a time, with the caller's pace between blocks (SearchRows).

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/tools/CellMatch.h"

class ExtraColumns;
class ListModel;

class RowsShown;

// Whether a row shows a text in one of the columns searched.  The rows are
// the list's (those a filter leaves, or every one); the search reads the
// rows of the store between them in order, and a hit the filter hides is
// no hit.
class RowSearch {
public:
    // In column of model (-1: every column the list has, the made ones
    // too, which made makes: the model's MadeCells, or none).  byteSets: for
    // the rows' own columns, every byte their cells can hold, where the
    // caller knows it (empty: any); a column whose bytes can't make the text
    // is not read.
    RowSearch(const ListModel& model, const ExtraColumns* made, const QString& needle, Qt::CaseSensitivity cs,
              int column, const std::vector<std::string_view>& byteSets = {});

    bool rowMatches(int row) const;
    bool cellMatches(int row, int column) const;
    // The first row from first to last (going down when first <= last, up
    // otherwise) that matches, or -1: a column at a time, each read only
    // up to the row the columns before it found.
    int firstMatch(int first, int last) const;
    // What the cells said is forgotten (they may have changed while window
    // messages were let through).
    void forget() const;

private:
    // The same among the rows of the store from first to last.
    int firstStoreMatch(int first, int last) const;
    bool shows(int storeRow) const;
    bool cellSays(int row, int column, std::string_view bytes) const;
    bool remembered(int row, int column, std::string_view bytes) const;
    bool bytesMatch(int row, int column, std::string_view bytes) const;

    const ListModel& m_model;
    const ExtraColumns* m_made;
    const RowsShown* m_filter;  // the model's, or null
    int m_ownColumns;
    CellMatch m_match;
    bool m_remember;  // whether one text has one answer in a column (below)
    std::vector<int> m_columns;

    // The texts of 8 to 32 bytes of a column (the event names, most of all)
    // are a few texts in many rows: what one said is kept by its bytes, and
    // its rows are answered from that, in a few loads and compares (a
    // million rows of notes read their name's bytes once).  A table a
    // column; a column whose texts seldom come again (the positions past
    // measure 9999, one text a quarter note) stops asking its table.
    // Shorter texts are read each time, in a few instructions; longer ones
    // are the file's texts and long data, seldom the same.  The value of a
    // file's text that isn't ASCII is never the value of a row of another
    // kind (theirs are hex or decimal), so one text has one answer.
    static constexpr std::size_t kRememberedFrom = 8;
    static constexpr std::size_t kRememberedUpTo = 32;
    struct Remembered {
        const char* bytes = nullptr;  // where the text was seen first
        std::uint32_t size = 0;
        bool matches = false;
        std::uint64_t head = 0;  // its first and last eight bytes
        std::uint64_t tail = 0;
    };
    static constexpr int kTableBits = 8;
    static constexpr std::size_t kTableSize = 256;
    static_assert(kTableSize == 1u << kTableBits);
    struct Table {
        std::array<Remembered, kTableSize> entries{};
        Remembered last;  // the column's cell before, whether the table is used or not
        long long asked = 0;
        long long found = 0;
        bool used = true;
    };
    mutable std::vector<Table> m_tables;  // by column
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
// first row (the last, going up), once.  A block of rows at a time:
// firstMatch(first, last) is the first row from first to last that matches,
// or -1 (RowSearch::firstMatch); after each block, pace(read, rows) says
// whether to go on.
template <class FirstMatch, class Pace>
SearchOutcome SearchRows(int rows, int from, bool down, FirstMatch&& firstMatch, Pace&& pace) {
    constexpr int kBlock = 4096;
    if (rows <= 0) return {};
    const bool hasFrom = from >= 0 && from < rows;
    long long read = 0;
    // The rows in order, as two runs: [first, last] before the wrap, then
    // the rest.
    const auto run = [&](int first, int last, bool wrapped, SearchOutcome& outcome) {
        for (int row = first; down ? row <= last : row >= last;) {
            const int blockEnd = down ? std::min(last, row + kBlock - 1) : std::max(last, row - kBlock + 1);
            if (const int found = firstMatch(row, blockEnd); found >= 0) {
                outcome = {found, wrapped, false};
                return true;
            }
            read += (down ? blockEnd - row : row - blockEnd) + 1;
            row = down ? blockEnd + 1 : blockEnd - 1;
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
