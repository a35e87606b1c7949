#pragma once
// A slow reference for where and when each row of a track is, for the fuzz
// targets that check the tempo and meter maps, the cells that show them and
// the go-to box: the tempo and time signature events read from the rows'
// bytes again, and every time and bar worked out from them by exact sums in
// 128-bit integers, segment by segment, with nothing kept between calls.
// What it follows is what the README and TempoMap.h say a time and a bar
// are, not how the maps compute them.

#include <cstdint>
#include <string>
#include <vector>

#include "listing/RowPlaces.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

namespace fuzz {

// A row of a track as the window lists it.
struct ListedRow {
    int pos = 0;              // the first byte of its delta time
    std::uint32_t tick = 0;   // the listing's ticks, a 32-bit count
    std::uint64_t exact = 0;  // the sum of the deltas up to it, unbounded
    std::string cells[4];     // Meas, dTime, Event-Name, Event-Value
};

struct ListedTrack {
    std::vector<ListedRow> rows;
    bool wraps = false;  // a row's ticks reach 2^32, so the 32-bit count went round
    smf::RowState after;
};

// Lists a track from `from` (its cursor at the track's first byte) as the
// window does, at most limit rows, and hands places (started on the track)
// the state of every page of pageRows rows.
ListedTrack ListTrack(const smf::TrackBytes& bytes, int division, const smf::RowState& from, int limit, int pageRows,
                      listing::RowPlaces& places);

namespace reference {

struct Tempo {
    std::uint32_t tick;
    std::uint32_t micros;  // a quarter note from here on
};
struct Meter {
    std::uint32_t tick;
    int numerator;
    int power;  // the note of a beat is 1 / 2^power
};
struct Marks {
    std::vector<Tempo> tempos;
    std::vector<Meter> meters;
};

// The tempo and time signature events whose rows a track of the file has
// (format 1: every track, in file order; else the track itself), each
// track walked from its start with no running status, as a player starts it.
Marks MarksOf(const smf::FileLayout& layout, const std::uint8_t* data, int size, int track);

// Ticks to microseconds.
class Clock {
public:
    Clock(int division, const std::vector<Tempo>& tempos);
    bool Known() const { return m_known; }
    long long MicrosAt(std::uint32_t tick) const;
    // The first tick whose time is at or after micros; 2^32 for none.
    std::uint64_t FirstTickAt(long long micros) const;

private:
    bool m_known = false;
    bool m_timeCode = false;
    __int128 m_perSecond = 0;  // time code: ticks a second times m_secondScale
    __int128 m_secondScale = 1;
    int m_division = 0;
    std::vector<Tempo> m_segments;  // from tick on, until the next (sorted, one per tick)
};

struct Place {
    long long bar;
    long long beat;
    long long tick;
};

// Ticks to bars, beats and ticks within the beat.
class Bars {
public:
    Bars(int division, const std::vector<Meter>& meters);
    bool Known() const { return m_known; }
    Place At(std::uint32_t tick) const;
    // Where that beat of that bar starts, plus ticks; 2^32 for past the last tick.
    std::uint64_t TickOf(long long bar, long long beat, long long ticks) const;

private:
    struct Segment {
        std::uint32_t tick;
        long long bar;
        int numerator;
        int power;
    };
    __int128 beatIndex(const Segment& s, __int128 offset) const;
    __int128 beatStart(const Segment& s, __int128 k) const;

    bool m_known = false;
    long long m_quarter = 0;
    std::vector<Segment> m_segments;
};

// The cells as the README describes them.
std::string PositionText(std::uint32_t tick, int division);  // Meas: "%d,%d" of the signed count
std::string TimeText(long long micros);                      // "h:mm:ss.mmm"
std::string BarText(const Place& place);                     // "bar:beat:tick"
std::string OffsetText(std::uint64_t offset, std::uint64_t fileBytes);

}  // namespace reference

}  // namespace fuzz
