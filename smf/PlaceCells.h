#pragma once
// The cells that tell where and when an event is, besides the listing's own
// four: its ticks from the start of the track, its time, its bar and beat
// under the time signatures and its offset in the file.  ASCII, written
// into a small buffer on the stack, as the row cells are (RowCells.h).

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "smf/RowCells.h"
#include "smf/TempoMap.h"

namespace smf {

// Room for the longest of them (a bar, a beat and a tick of 19 digits
// each) and a terminating zero.
constexpr std::size_t kPlaceCellChars = 64;
using PlaceCell = char[kPlaceCellChars];

namespace detail {
inline char* PutTwoDigits(char* p, long long value) {
    *p++ = static_cast<char>('0' + value / 10);
    *p++ = static_cast<char>('0' + value % 10);
    return p;
}
inline std::size_t EndCell(PlaceCell& cell, char* p) {
    *p = '\0';
    return static_cast<std::size_t>(p - cell);
}
}  // namespace detail

// A count in decimal: "123456".
inline std::size_t WriteCountCell(PlaceCell& cell, std::uint64_t value) {
    return detail::EndCell(cell, std::to_chars(cell, cell + kPlaceCellChars - 1, value).ptr);
}

// A count cell read back (the No. and Tick columns): digits only.
inline std::optional<long long> ReadCountCell(std::string_view text) { return ReadCountText(text); }

// A time in hours, minutes, seconds and milliseconds, rounded down:
// "0:01:02.345"; the hours take as many digits as they need.
inline std::size_t WriteTimeCell(PlaceCell& cell, long long micros) {
    if (micros < 0) micros = 0;
    const long long millis = micros / 1000;
    const long long seconds = millis / 1000;
    char* p = std::to_chars(cell, cell + 24, seconds / 3600).ptr;
    *p++ = ':';
    p = detail::PutTwoDigits(p, seconds / 60 % 60);
    *p++ = ':';
    p = detail::PutTwoDigits(p, seconds % 60);
    *p++ = '.';
    *p++ = static_cast<char>('0' + millis % 1000 / 100);
    p = detail::PutTwoDigits(p, millis % 100);
    return detail::EndCell(cell, p);
}

// A time cell read back, in microseconds: "0:01:02.345" as the cell writes
// it, and the shorter forms a person writes, "83.5" (seconds) and
// "1:23.456" (minutes and seconds), the fraction optional, any number of
// its digits (those past the microsecond add nothing).  Minutes and seconds
// after the first field are below 60.
inline std::optional<long long> ReadTimeCell(std::string_view text) {
    const std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    long long seconds = 0;
    for (int field = 0;; ++field) {
        if (field == 3) return std::nullopt;
        const std::size_t colon = whole.find(':');
        const auto value = ReadCountText(whole.substr(0, colon));
        if (!value || (field > 0 && *value >= 60) || *value > 1'000'000'000) return std::nullopt;
        seconds = seconds * 60 + *value;
        if (colon == std::string_view::npos) break;
        whole.remove_prefix(colon + 1);
    }
    long long micros = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.empty()) return std::nullopt;
        long long scale = 100000;
        for (const char c : fraction) {
            if (c < '0' || c > '9') return std::nullopt;
            micros += (c - '0') * scale;  // 0 past the sixth digit
            scale /= 10;
        }
    }
    return seconds * 1'000'000 + micros;
}

// Bar, beat and tick within the beat: "12:3:240".
inline std::size_t WriteBarCell(PlaceCell& cell, const MeterMap::Place& place) {
    char* const end = cell + kPlaceCellChars - 1;
    char* p = std::to_chars(cell, end, place.bar).ptr;
    *p++ = ':';
    p = std::to_chars(p, end, place.beat).ptr;
    *p++ = ':';
    p = std::to_chars(p, end, place.tick).ptr;
    return detail::EndCell(cell, p);
}

// A bar cell read back: "12:3:240" as the cell writes it, or "12:3" and
// "12" for the start of a beat and of a bar.  Bars and beats count from 1.
struct BarPlace {
    long long bar;
    long long beat;
    long long tick;  // within the beat
    bool operator==(const BarPlace&) const = default;
};
inline std::optional<BarPlace> ReadBarCell(std::string_view text) {
    long long values[3] = {0, 1, 0};
    for (int field = 0;; ++field) {
        if (field == 3) return std::nullopt;
        const std::size_t colon = text.find(':');
        const auto value = ReadCountText(text.substr(0, colon));
        if (!value) return std::nullopt;
        values[field] = *value;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    if (values[0] == 0 || values[1] == 0) return std::nullopt;
    return BarPlace{values[0], values[1], values[2]};
}

// How many hex digits the offsets of a file of size bytes are shown with:
// those of its last byte, at least 4, so that a column lines up.
inline int OffsetDigits(std::uint64_t size) {
    int digits = 4;
    while (digits < 16 && size > 0 && ((size - 1) >> (4 * digits)) != 0) ++digits;
    return digits;
}

// An offset in upper-case hex with digits digits: "0000001A".
inline std::size_t WriteOffsetCell(PlaceCell& cell, std::uint64_t offset, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    while (digits < 16 && (offset >> (4 * digits)) != 0) ++digits;
    char* p = cell;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *p++ = kHex[(offset >> shift) & 0xF];
    return detail::EndCell(cell, p);
}

}  // namespace smf
