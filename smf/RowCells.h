#pragma once
// The first two cells of a listing row, the event's position and its delta
// time, written into a small buffer on the stack.  The bytes are those of
// "%d,%d" and "%d"; std::to_chars makes them without printf's parsing, which
// matters when a track holds millions of events.

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace smf {

// Every byte a position cell and a delta cell can hold: a search for a text
// made of others need not read them.
inline constexpr std::string_view kPositionCellBytes = "0123456789,-";
inline constexpr std::string_view kDeltaCellBytes = "0123456789-";

// Room for "-2147483648,-2147483648" and the terminating zero.
constexpr std::size_t kNumberCellChars = 24;
using NumberCell = char[kNumberCellChars];

// The position of an event absTime ticks into its track: the measure,
// counted from 1, and the quarter note within the measure times 48 (0, 48, 96
// or 144), taking every measure as four quarter notes whatever time
// signature the track declares.  Plain signed integer arithmetic, truncating,
// so a negative time (a sum of deltas past 2^31) gives negative numbers.  The
// division is the header's ticks per quarter note, read as a plain count even
// when its top bit marks a time-code division; a division of 0 gives no
// measure at all: "0,0".  Both writers return the text's length.
inline std::size_t WritePositionCell(NumberCell& cell, int absTime, int division) {
    int measure = 0;
    int beat = 0;
    if (division > 0) {
        const int q = division * 4;  // at most 262140
        measure = absTime / q + 1;
        beat = ((absTime % q) / division) * 48;
    }
    char* end = cell + kNumberCellChars - 1;
    char* p = std::to_chars(cell, end, measure).ptr;
    *p++ = ',';
    p = std::to_chars(p, end, beat).ptr;
    *p = '\0';
    return static_cast<std::size_t>(p - cell);
}

inline std::size_t WriteNumberCell(NumberCell& cell, int value) {
    char* const p = std::to_chars(cell, cell + kNumberCellChars - 1, value).ptr;
    *p = '\0';
    return static_cast<std::size_t>(p - cell);
}

// A count of decimal digits, as a cell writes one, at most 18 of them (a
// larger count is past any row, tick or time); none for anything else.
inline std::optional<long long> ReadCountText(std::string_view text) {
    // Digits only: from_chars would take a minus sign too ("-0").
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// A position cell read back: "12,96", or "12" for the measure's start.  Any
// count after the comma is read (a part of a quarter is left out when it is
// turned into ticks); a measure of 0 (a division of 0 writes "0,0") and
// negative numbers are not places.
struct PositionPlace {
    long long measure;   // from 1
    long long quarter48;  // the quarter note within the measure times 48
    bool operator==(const PositionPlace&) const = default;
};
inline std::optional<PositionPlace> ReadPositionCell(std::string_view text) {
    const std::size_t comma = text.find(',');
    const auto measure = ReadCountText(text.substr(0, comma));
    const auto quarter48 =
        comma == std::string_view::npos ? std::optional<long long>(0) : ReadCountText(text.substr(comma + 1));
    if (!measure || *measure == 0 || !quarter48) return std::nullopt;
    return PositionPlace{*measure, *quarter48};
}

// The position cells of one track, in order.  Every tick of one quarter note
// has the same text, and events come many to a quarter note, so the text is
// written again only when a time leaves the quarter of the last one.
class PositionCells {
public:
    explicit PositionCells(int division) : m_division(division) {}

    std::string_view Text(int absTime) {
        if (absTime < m_from || absTime >= m_to) {
            m_length = WritePositionCell(m_cell, absTime, m_division);
            if (m_division > 0 && absTime >= 0) {
                // Measure and quarter stay the same up to the next multiple
                // of the division.
                m_from = absTime - absTime % m_division;
                m_to = m_from + m_division;
            } else {
                // Negative times truncate towards zero: no range is kept.
                m_from = m_to = 0;
            }
        }
        return {m_cell, m_length};
    }

private:
    int m_division;
    long long m_from = 0;
    long long m_to = 0;  // empty range at first
    NumberCell m_cell{};
    std::size_t m_length = 0;
};

// The delta cells of one track, in order: the text is written again only
// when the number changes (the events of one moment all have a delta of 0).
class NumberCells {
public:
    std::string_view Text(int value) {
        if (!m_written || value != m_value) {
            m_length = WriteNumberCell(m_cell, value);
            m_value = value;
            m_written = true;
        }
        return {m_cell, m_length};
    }

private:
    bool m_written = false;
    int m_value = 0;
    NumberCell m_cell{};
    std::size_t m_length = 0;
};

}  // namespace smf
