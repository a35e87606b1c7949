#include "app/tools/RowSearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "app/tools/ExtraColumns.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/RowsShown.h"

RowSearch::RowSearch(const ListModel& model, const ExtraColumns* made, const QString& needle, Qt::CaseSensitivity cs,
                     int column, const std::vector<std::string_view>& byteSets)
    : m_model(model), m_made(made), m_filter(model.rowsShown()), m_ownColumns(model.ownColumnCount()), m_match(needle, cs),
      // A text of the file read otherwise than as code page 932 may then
      // answer otherwise than the same bytes of the program's: ¥ is the
      // backslash only in code page 932.
      m_remember(!m_match.foldsDiffer() || model.textReading() == encoding::Reading::Cp932),
      m_tables(static_cast<size_t>(std::max(0, model.ownColumnCount()))) {
    const int own = m_ownColumns;
    for (int c = column >= 0 ? column : 0; c < (column >= 0 ? column + 1 : model.columnCount()); ++c) {
        if (c >= model.columnCount()) break;
        // Made columns of something else are not searched.
        if (c >= own && (!made || model.madeCells() != made)) continue;
        // A column whose bytes can't make the text holds it in no row.  A
        // cell holds no more characters than bytes.
        if (c >= own) {
            const std::optional<std::bitset<128>> alphabet = made->alphabet(c - own);
            if ((alphabet && !m_match.possibleIn(*alphabet)) || m_match.length() > made->longest(c - own)) continue;
        }
        if (c < own && static_cast<size_t>(c) < byteSets.size() && !byteSets[static_cast<size_t>(c)].empty()) {
            std::bitset<128> bytes;
            for (const char b : byteSets[static_cast<size_t>(c)]) bytes.set(static_cast<unsigned char>(b) & 0x7F);
            if (!m_match.possibleIn(bytes)) continue;
        }
        m_columns.push_back(c);
    }
}

namespace {

std::uint64_t Load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

}  // namespace

// What a cell says, inline where a search reads every cell: a text it has
// read before, or ASCII that can't show the needle, which is most cells;
// the rest out of line.
inline bool RowSearch::cellSays(int row, int column, std::string_view bytes) const {
    const std::size_t n = bytes.size();
    if (n >= kRememberedFrom && n <= kRememberedUpTo && column < m_ownColumns && m_remember) {
        // Rows one after another often have the same text (the name of a
        // run of notes, the position of a chord), in the same place.
        Table& table = m_tables[static_cast<size_t>(column)];
        if (table.last.bytes == bytes.data() && table.last.size == n) return table.last.matches;
        if (table.used) return remembered(row, column, bytes);
        table.last = {bytes.data(), static_cast<std::uint32_t>(n), !m_match.surelyNot(bytes) && bytesMatch(row, column, bytes)};
        return table.last.matches;
    }
    return !m_match.surelyNot(bytes) && bytesMatch(row, column, bytes);
}

bool RowSearch::remembered(int row, int column, std::string_view bytes) const {
    Table& table = m_tables[static_cast<size_t>(column)];
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    const std::uint64_t head = Load64(p);
    const std::uint64_t tail = Load64(p + n - 8);
    Remembered& r = table.entries[((head ^ std::rotl(tail, 29) ^ n) * 0x9E3779B97F4A7C15ull) >> (64 - kTableBits)];
    ++table.asked;
    // Head and tail are the whole of a text of up to 16 bytes; the middle of
    // a longer one is compared.
    if (r.bytes && r.size == n && r.head == head && r.tail == tail &&
        (n <= 16 || std::memcmp(r.bytes + 8, p + 8, n - 16) == 0)) {
        ++table.found;
    } else {
        r = {p, static_cast<std::uint32_t>(n), !m_match.surelyNot(bytes) && bytesMatch(row, column, bytes), head, tail};
        // Asked often and seldom found: the column's texts don't come again.
        if (table.asked >= 4096 && table.found * 4 < table.asked) table.used = false;
    }
    table.last = r;
    return r.matches;
}

void RowSearch::forget() const {
    for (Table& table : m_tables) table = Table{};
}

bool RowSearch::bytesMatch(int row, int column, std::string_view bytes) const {
    bool ascii;
    const CellMatch::Answer answer = m_match.match(bytes, ascii);
    // A cell the list reads otherwise than as code page 932 (a text of the
    // file under the reading chosen for them): other than ASCII, which
    // every reading reads alike, only the shown text can tell, compared as
    // the reading it was read by has it (¥ is \ only in code page 932).
    if (column < m_ownColumns && (!ascii || m_match.foldsDiffer())) {
        const encoding::Reading reading = m_model.storeCellReading(row, column);
        if (reading != encoding::Reading::Cp932) {
            const bool cp932 = encoding::ReadingOf(bytes, reading) == encoding::Reading::Cp932;
            if (!(ascii && cp932))
                return m_match.matchShown(m_model.storeShownText(row, column), cp932 ? Fold::Cp932 : Fold::Other);
        }
    }
    if (answer == CellMatch::Answer::AskShown) return m_match.matchShown(m_model.storeShownText(row, column));
    return answer == CellMatch::Answer::Yes;
}

bool RowSearch::shows(int storeRow) const { return !m_filter || m_filter->shows(storeRow); }

bool RowSearch::rowMatches(int row) const {
    for (const int column : m_columns)
        if (cellMatches(row, column)) return true;
    return false;
}

bool RowSearch::cellMatches(int row, int column) const {
    const int at = m_model.storeRow(row);
    const std::string_view bytes = m_model.storeCellBytes(at, column);
    if (column >= m_ownColumns && m_model.storeCellReading(at, column) == encoding::Reading::Utf8)
        return m_match.matchUtf8(bytes);
    return cellSays(at, column, bytes);
}

int RowSearch::firstMatch(int first, int last) const {
    const int rows = m_model.rowCount();
    if (first < 0 || last < 0 || first >= rows || last >= rows) return -1;
    const int found = firstStoreMatch(m_model.storeRow(first), m_model.storeRow(last));
    return found < 0 ? -1 : m_model.rowOf(found);
}

int RowSearch::firstStoreMatch(int first, int last) const {
    const int step = first <= last ? 1 : -1;
    int found = -1;
    for (const int column : m_columns) {
        // Up to the row found in a column before, not to it.
        const int end = found >= 0 ? found - step : last;
        if (found == first) break;
        if (column < m_ownColumns) {
            const int at = m_model.store().findInColumn(
                column, first, end, [this, column](int row, std::string_view bytes, const std::uint64_t* packed) {
                    // Whether the filter shows the row is asked of a hit only.
                    if (packed) return !m_match.surelyNot(bytes, *packed) && bytesMatch(row, column, bytes) && shows(row);
                    return cellSays(row, column, bytes) && shows(row);
                });
            if (at >= 0) found = at;
            continue;
        }
        const int at = m_made->findInColumn(column - m_ownColumns, first, end, m_match, m_filter);
        if (at >= 0) found = at;
    }
    return found;
}
