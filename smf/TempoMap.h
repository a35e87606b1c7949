#pragma once
// Where an event stands in time and in the bars of the music: the tempo map
// (ticks to microseconds) and the meter map (ticks to bar, beat and tick),
// made from a file's tempo and time signature events.
//
// Which events count is the Standard MIDI File format's rule: the tracks of a
// format 1 file play together, and the tempo and time signature events of
// every one of them set the time of all (the format puts them in the first
// track; real files put them anywhere).  A format 0 file has one track, and
// each track of a format 2 file is a sequence of its own: there a track's
// own events set its time.  Other format values are read as format 2 is.
//
// Ticks here are the row's ticks as an unsigned 32-bit count (the listing
// adds deltas modulo 2^32), so that a time or a bar never goes back within
// a track below 2^32 ticks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

namespace smf {

// A tick past every tick of a track: "no such tick".
constexpr std::uint64_t kNoTick = std::uint64_t{1} << 32;

// What a tempo event (FF 51 03 tttttt) says: from its tick on a quarter
// note lasts this many microseconds.
struct TempoMark {
    std::uint32_t tick;
    std::uint32_t microsPerQuarter;
};

// What a time signature event (FF 58 04 nn dd cc bb) says: from its tick on
// a bar has numerator beats of a 1/2^denominatorPower note.
struct MeterMark {
    std::uint32_t tick;
    int numerator;
    int denominatorPower;
};

// What a key signature event (FF 59 02 sf mi) says: from its tick on the
// music is in the key of sharps sharps (flats when negative), major or minor.
struct KeyMark {
    std::uint32_t tick;
    int sharps;  // -7..7
    bool minor;
};

// The tempo, time signature and key signature events of one track, in track
// order.
struct TrackMarks {
    std::vector<TempoMark> tempos;
    std::vector<MeterMark> meters;
    std::vector<KeyMark> keys;
};

// Reads them as the listing reads the track's events (so a tempo event of
// another length than 3 is none, and a key signature of 8 sharps or of a
// mode other than 0 and 1 none), from the track's start with no running
// status in force, as a player starts a track.
TrackMarks ReadTrackMarks(const TrackBytes& track);
// What ReadTrackMarks adds for one row of that walk: the row whose first
// byte is rowStart, which the listing read as kind at tick.  Rows of other
// kinds add nothing.
void AddTrackMark(TrackMarks& marks, const TrackBytes& track, int rowStart, int kind, std::uint32_t tick);
// Whether a walk from this state reads a track's rows as ReadTrackMarks
// reads them: from its start at tick 0, with no status in force.
bool ReadsAsMarks(const RowState& from, const TrackBytes& track);

// Ticks to microseconds.
class TimeMap {
public:
    // No time: a division of 0, or a time-code division of 0 frames or 0
    // ticks a frame.
    TimeMap() = default;
    // From the header's division: ticks per quarter note and the tempo
    // events (a quarter note lasts 500,000 microseconds until the first),
    // or with the top bit set a time-code division, whose high byte is the
    // negative count of frames a second (-24, -25, -29 for 29.97, -30; any
    // other value is taken as that many frames) and whose low byte counts
    // the ticks of a frame: tick t is at t / (frames * ticks) seconds, and
    // tempo events don't matter.  The tempos in the order they take effect
    // (by tick, and at one tick the last one holds).
    static TimeMap OfDivision(int division, const std::vector<TempoMark>& tempos);

    bool Known() const { return !m_segments.empty(); }
    // The time of tick in microseconds, rounded down; 0 when not Known.
    // hint (from 0) speeds up ticks asked for in order.
    long long MicrosAt(std::uint32_t tick) const {
        std::size_t hint = 0;
        return MicrosAt(tick, hint);
    }
    long long MicrosAt(std::uint32_t tick, std::size_t& hint) const;
    // The first tick whose time is at or after micros, or kNoTick.
    std::uint64_t FirstTickAt(long long micros) const;

private:
    // From tick on, until the next segment: the time at tick, in units of
    // 1/m_scale microseconds, and rate of those units a tick.  Exact: the
    // ticks of a track add up to less than 2^32 and a rate is at most
    // 2^24 * 1001, so no sum overflows.
    struct Segment {
        std::uint32_t tick;
        std::int64_t base;
        std::int64_t rate;
    };
    std::size_t segmentOf(std::uint32_t tick, std::size_t& hint) const;

    std::vector<Segment> m_segments;
    std::int64_t m_scale = 1;
};

// Ticks to bars, beats and ticks.  Before the first time signature a bar is
// 4/4.  A time signature starts a bar where it stands: one that stands
// within a bar cuts that bar short.  A beat is the signature's denominator
// note (a 6/8 bar has six beats of an eighth note); beat k of a stretch
// starts at the k-th multiple of the beat's length in ticks, rounded up.
// Signatures of 0 beats, or of a note shorter than 1/1024, are left out.
class MeterMap {
public:
    MeterMap() = default;  // no bars: a division of 0 or a time-code division
    static MeterMap OfDivision(int division, const std::vector<MeterMark>& meters);

    bool Known() const { return !m_segments.empty(); }
    // Bars and beats count from 1, the ticks within the beat from 0.
    struct Place {
        long long bar;
        long long beat;
        std::uint32_t tick;
    };
    Place At(std::uint32_t tick) const {
        std::size_t hint = 0;
        return At(tick, hint);
    }
    Place At(std::uint32_t tick, std::size_t& hint) const;
    // The tick of a place: where that beat of that bar starts, plus ticks.
    // A beat past the bar's last counts on into the bars after it; bars
    // before the first give tick 0.  kNoTick when past 2^32 - 1.
    std::uint64_t TickOf(long long bar, long long beat, long long ticks) const;

private:
    struct Segment {
        std::uint32_t tick;
        long long bar;  // the bar that starts at tick
        int numerator;
        int power;
    };
    // Within a segment: the beat that offset ticks into it fall in, and
    // where beat k starts.
    long long beatAt(const Segment& s, std::uint64_t offset) const {
        return static_cast<long long>((offset << s.power) / static_cast<std::uint64_t>(4 * m_quarter));
    }
    std::uint64_t beatStart(const Segment& s, long long k) const {
        const std::uint64_t units = static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(4 * m_quarter);
        return (units + (std::uint64_t{1} << s.power) - 1) >> s.power;
    }

    std::vector<Segment> m_segments;
    long long m_quarter = 0;  // ticks per quarter note
};

struct Timing {
    TimeMap time;
    MeterMap meter;
    // The events the maps are made of, and the key signatures beside them:
    // a piano roll's marks, which then need no walk of their own (some 25 ms
    // of a 2,500,000-event track's picture: bench/NOTES.md, "The piano roll
    // in the window").
    TrackMarks marks;
};

// The timing of track (from 0) of a loaded file: for format 1 made from the
// events of every track (the same for each), else from the track's own.
Timing TimingOfTrack(const FileLayout& layout, const std::uint8_t* data, int size, int track);
// The timing that marks make (those MarksOfTrack gives for a track), with
// them.
Timing TimingOfMarks(int division, TrackMarks marks);
// The marks that time track (from 0): those of every track in format 1, in
// file order (so that of two at one tick the later track's holds), else the
// track's own.
TrackMarks MarksOfTrack(const FileLayout& layout, const std::uint8_t* data, int size, int track);
// Whether the timing of every track of a file is the same one.
inline bool TimingIsShared(const FileLayout& layout) { return layout.format == 1; }

}  // namespace smf
