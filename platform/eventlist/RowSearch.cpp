#include "platform/eventlist/RowSearch.h"

#include <cstdint>

#include "platform/eventlist/ListModel.h"
#include "smf/EventTables.h"

namespace {

// Printable ASCII reads as itself under every reading of a file's texts.
bool IsPrintableAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) - 0x20u >= 0x5Fu) return false;
    return true;
}

}  // namespace

RowSearch::RowSearch(const ListModel& model, const QString& needle, Qt::CaseSensitivity cs, int column)
    : m_model(model), m_match(needle, cs) {
    if (column >= 0) {
        if (column < model.columnCount()) m_columns.push_back(column);
    } else {
        for (int c = 0; c < model.columnCount(); ++c) m_columns.push_back(c);
    }
}

bool RowSearch::rowMatches(int row) const {
    for (const int column : m_columns)
        if (cellMatches(row, column)) return true;
    return false;
}

bool RowSearch::cellMatches(int row, int column) const {
    const std::string_view bytes = m_model.cellBytes(row, column);
    if (bytes.size() < 8 || column >= m_model.ownColumnCount()) return bytesMatch(row, column, bytes);
    const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
    Remembered& r = m_memory[static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 54) % kRemembered];
    if (r.bytes != bytes.data() || r.size != bytes.size() || r.column != column) {
        r = {bytes.data(), bytes.size(), column, bytesMatch(row, column, bytes)};
    }
    return r.matches;
}

bool RowSearch::bytesMatch(int row, int column, std::string_view bytes) const {
    // A text of the file, other than printable ASCII, is shown as the reading
    // chosen for the file's texts has it: only the shown text can tell.
    if (column == kValueColumn && column < m_model.ownColumnCount() && !IsPrintableAscii(bytes) &&
        smf::IsTextEventName(m_model.cellBytes(row, kNameColumn)))
        return m_match.matchShown(m_model.shownText(row, column));
    switch (m_match.match(bytes)) {
    case CellMatch::Answer::Yes:
        return true;
    case CellMatch::Answer::No:
        return false;
    case CellMatch::Answer::AskShown:
        break;
    }
    return m_match.matchShown(m_model.shownText(row, column));
}
