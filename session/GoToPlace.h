#pragma once
// The places go to takes, read from what the user writes and turned into
// a row of the listing.  Each is read as the cell that shows it writes it
// (the Meas cell: smf/RowCells.h; the No., Tick, 時間 and 小節:拍 cells:
// smf/PlaceCells.h), so that any cell the list shows goes to the first row
// that shows it.

#include <optional>
#include <string_view>
#include <variant>

#include "smf/PlaceCells.h"
#include "smf/RowCells.h"

namespace session {

class Session;

// The kinds of place, in the order the go-to box offers them.
enum class PlaceKind { Row, Measure, Bar, Tick, Time };

// A row by its number, as the No. column counts it (from 1).
struct RowNumber {
    long long number;
    bool operator==(const RowNumber&) const = default;
};
// Ticks from the track's start, as the Tick column counts them.
struct TickPlace {
    long long tick;
    bool operator==(const TickPlace&) const = default;
};
// A time from the track's start, in microseconds.
struct TimePlace {
    long long micros;
    bool operator==(const TimePlace&) const = default;
};
// One of each kind, in PlaceKind's order: the Meas column's measure and
// quarter (as four quarter notes a measure), a bar, beat and tick under the
// time signatures.
using Place = std::variant<RowNumber, smf::PositionPlace, smf::BarPlace, TickPlace, TimePlace>;

inline PlaceKind KindOf(const Place& place) { return static_cast<PlaceKind>(place.index()); }

// Reads a place of a kind: "1234" (row, tick), "12" or "12,96" (measure),
// "12", "12:3" or "12:3:240" (bar), "83.5", "1:23.456" or "1:02:03.456"
// (time).  Blanks around it are ignored; none for a text that is no place
// (a row 0 is none).
std::optional<Place> ReadPlace(PlaceKind kind, std::string_view text);

// Where go to lands among the rows of the listing: the first row at or
// after the place, or why there is none.
struct GoToRow {
    enum Outcome {
        Found,
        NoMeasures,  // a division of 0
        NoBars,      // a time-code division, or none listed
        NoTimes,     // a division of no time
        NoneAfter,   // past the last row
        NotYet,      // a bar or a time, while the track's timing is being made
    };
    Outcome outcome = NoneAfter;
    int row = -1;  // when Found, from 0
};

// Among the first rows of the listing (those the list shows), in the
// file open now.
GoToRow FindRow(const Session& session, const Place& place, int rows);

}  // namespace session
