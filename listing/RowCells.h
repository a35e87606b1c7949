#pragma once
// The first two cells of a listing row, the event's position and its delta
// time, written into a small buffer on the stack.  The bytes are those of
// "%d,%d" and "%d"; std::to_chars makes them without printf's parsing, which
// matters when a track holds millions of events.

#include <charconv>
#include <cstddef>

namespace listing {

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

}  // namespace listing
