/*
 * Reads what the user typed as one kind of place, then finds the listing row it stands for.
 * ReadPlace strips blanks and hands the text to the reader of the matching cell. FindRow answers a
 * row number by itself; every other place goes through TickOf to a tick, which the listing's
 * places turn into a row. Nothing here waits: a bar or a time whose timing is still being made
 * gives NotYet.
 */
#include "session/GoToPlace.h"

#include <algorithm>
#include <cstdint>

#include "session/Session.h"
#include "smf/TempoMap.h"

namespace session {

std::optional<Place> ReadPlace(PlaceKind kind, std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    switch (kind) {
    case PlaceKind::Row:
        // Row 0 is refused here because FindRow subtracts one and would answer Found with row -1.
        if (const auto number = smf::ReadCountCell(text); number && *number > 0) return RowNumber{*number};
        return std::nullopt;
    case PlaceKind::Measure:
        if (const auto position = smf::ReadPositionCell(text)) return *position;
        return std::nullopt;
    case PlaceKind::Bar:
        if (const auto bar = smf::ReadBarCell(text)) return *bar;
        return std::nullopt;
    case PlaceKind::Tick:
        if (const auto tick = smf::ReadCountCell(text)) return TickPlace{*tick};
        return std::nullopt;
    case PlaceKind::Time:
        if (const auto micros = smf::ReadTimeCell(text)) return TimePlace{*micros};
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The tick a place stands at, or why it has none; kNoTick for one past
// every tick.
struct PlaceTick {
    GoToRow::Outcome outcome = GoToRow::Found;
    std::uint64_t tick = smf::kNoTick;
};

// Caps a tick at kNoTick, which FindRow answers with NoneAfter.
std::uint64_t Clamped(long long tick) { return static_cast<std::uint64_t>(std::min<long long>(tick, smf::kNoTick)); }

PlaceTick TickOf(const Session& session, const Place& place) {
    if (const auto* tick = std::get_if<TickPlace>(&place)) return {GoToRow::Found, Clamped(tick->tick)};
    if (const auto* position = std::get_if<smf::PositionPlace>(&place)) {
        // As the Meas column counts them: four quarter notes a measure.
        // Past 2^40 quarters every division is past the last tick; the
        // product stays far inside a long long.
        const long long division = session.file().layout.division;
        if (division <= 0) return {GoToRow::NoMeasures};
        constexpr long long kFar = 1LL << 40;
        // Measures count from 1, and what is short of a whole quarter is dropped: measure 3 with
        // quarter48 96 is 2 * 4 + 2 = 10 quarters, tick 4800 at a division of 480.
        const long long quarters =
            std::min(position->measure - 1, kFar) * 4 + std::min(position->quarter48 / 48, kFar);
        return {GoToRow::Found, Clamped(quarters * division)};
    }
    const smf::Timing* timing = session.timing();
    // Asked before the tests below, which would take a timing still being made for one that has no
    // bars or times.
    if (!timing && session.timingPending()) return {GoToRow::NotYet};
    if (const auto* bar = std::get_if<smf::BarPlace>(&place)) {
        if (!timing || !timing->meter.Known()) return {GoToRow::NoBars};
        return {GoToRow::Found, timing->meter.TickOf(bar->bar, bar->beat, bar->tick)};
    }
    if (const auto* time = std::get_if<TimePlace>(&place)) {
        if (!timing || !timing->time.Known()) return {GoToRow::NoTimes};
        return {GoToRow::Found, timing->time.FirstTickAt(time->micros)};
    }
    // Left for a RowNumber, which FindRow answers before it calls this.
    return {};
}

}  // namespace

GoToRow FindRow(const Session& session, const Place& place, int rows) {
    if (const auto* number = std::get_if<RowNumber>(&place)) {
        // Compared as a long long, so that a number that passes fits the int below: 5 becomes row
        // 4.
        if (number->number > rows) return {};
        return {GoToRow::Found, static_cast<int>(number->number - 1)};
    }
    const PlaceTick at = TickOf(session, place);
    if (at.outcome != GoToRow::Found) return {at.outcome};
    if (at.tick >= smf::kNoTick) return {};
    const int row = session.listing().places.firstRowAt(at.tick);
    if (row < 0 || row >= rows) return {};
    return {GoToRow::Found, row};
}

}  // namespace session
