#pragma once
// The cells that tell where and when an event is, besides the listing's own
// four: its ticks from the start of the track, its time, its bar and beat
// under the time signatures and its offset in the file.  ASCII, written
// into a small buffer on the stack, as the row cells are (RowCells.h).

#include <charconv>
#include <cstddef>
#include <cstdint>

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
