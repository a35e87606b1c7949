#include "smf/TempoMap.h"

#include <algorithm>
#include <utility>

#include "smf/ByteReader.h"

namespace smf {

namespace {

constexpr int kTempoType = 0x51;
constexpr int kTimeSignatureType = 0x58;
constexpr int kKeySignatureType = 0x59;
constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;
// Time signatures of a note shorter than 1/2^10 are none: no file means
// them, and the bound keeps the beat arithmetic in 64 bits.
constexpr int kMaxDenominatorPower = 10;

template <class Mark>
void SortByTick(std::vector<Mark>& marks) {
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.tick < b.tick; });
}

}  // namespace

void AddTrackMark(TrackMarks& marks, const TrackBytes& track, int rowStart, int kind, std::uint32_t tick) {
    if (kind != kTempoType && kind != kTimeSignatureType && kind != kKeySignatureType) return;
    ByteReader reader(track.data, track.size, rowStart);
    reader.VarLen();
    reader.U8();  // FF
    reader.U8();  // the type
    const std::span<const std::uint8_t> data = reader.Take(reader.VarLen());
    // Data cut short by the end of the file set nothing.
    if (kind == kTempoType && data.size() == 3) {
        marks.tempos.push_back({tick, (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2]});
    } else if (kind == kTimeSignatureType && data.size() == 4) {
        marks.meters.push_back({tick, data[0], data[1]});
    } else if (kind == kKeySignatureType && data.size() == 2) {
        const int sharps = static_cast<std::int8_t>(data[0]);
        if (sharps >= -7 && sharps <= 7 && data[1] <= 1) marks.keys.push_back({tick, sharps, data[1] == 1});
    }
}

bool ReadsAsMarks(const RowState& from, const TrackBytes& track) {
    const DecoderState fresh;
    return track.start >= 0 && track.start < track.size && from.pos == track.start && from.absTime == 0 &&
           from.decoder.status == fresh.status && from.decoder.lastKind == fresh.lastKind;
}

TrackMarks ReadTrackMarks(const TrackBytes& track) {
    TrackMarks marks;
    if (track.start < 0 || track.start >= track.size) return marks;
    RowState from;
    from.StartTrack(track.start);
    // The listing's own walk, a row at a time: the rows' kinds say which
    // are tempo and time signature events of their required lengths, and
    // their data are read again from the row's first byte.
    TrackRows<NameTexts> rows(track, 0, from, true);
    int at = rows.Pos();
    const auto onRow = [&](const Row&) {
        const int rowStart = std::exchange(at, rows.Pos());
        AddTrackMark(marks, track, rowStart, rows.LastKind(), static_cast<std::uint32_t>(rows.AbsTime()));
    };
    while (!rows.Ended()) rows.Make(1 << 20, onRow, [](int, int) {});
    return marks;
}

TimeMap TimeMap::OfDivision(int division, const std::vector<TempoMark>& tempos) {
    TimeMap map;
    if (division & 0x8000) {
        const int frames = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if (frames <= 0 || ticksPerFrame == 0) return map;
        if (frames == 29) {
            // 29.97 frames a second: 30000 frames every 1001 seconds.
            map.m_scale = 30000LL * ticksPerFrame;
            map.m_segments.push_back({0, 0, 1001LL * 1000000});
        } else {
            map.m_scale = static_cast<std::int64_t>(frames) * ticksPerFrame;
            map.m_segments.push_back({0, 0, 1000000});
        }
        return map;
    }
    if (division <= 0) return map;
    map.m_scale = division;
    map.m_segments.push_back({0, 0, kDefaultMicrosPerQuarter});
    std::vector<TempoMark> sorted = tempos;
    SortByTick(sorted);
    for (const TempoMark& t : sorted) {
        Segment& last = map.m_segments.back();
        if (t.tick == last.tick) {
            last.rate = t.microsPerQuarter;
            continue;
        }
        const std::int64_t base = last.base + static_cast<std::int64_t>(t.tick - last.tick) * last.rate;
        map.m_segments.push_back({t.tick, base, t.microsPerQuarter});
    }
    return map;
}

std::size_t TimeMap::segmentOf(std::uint32_t tick, std::size_t& hint) const {
    const std::size_t n = m_segments.size();
    const auto holds = [&](std::size_t i) {
        return m_segments[i].tick <= tick && (i + 1 == n || m_segments[i + 1].tick > tick);
    };
    if (hint < n && holds(hint)) return hint;
    if (hint + 1 < n && holds(hint + 1)) return ++hint;
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), tick,
                                        [](std::uint32_t t, const Segment& s) { return t < s.tick; });
    hint = static_cast<std::size_t>(after - m_segments.begin()) - 1;  // segment 0 starts at tick 0
    return hint;
}

long long TimeMap::MicrosAt(std::uint32_t tick, std::size_t& hint) const {
    if (m_segments.empty()) return 0;
    const Segment& s = m_segments[segmentOf(tick, hint)];
    return (s.base + static_cast<std::int64_t>(tick - s.tick) * s.rate) / m_scale;
}

std::uint64_t TimeMap::FirstTickAt(long long micros) const {
    if (m_segments.empty()) return kNoTick;
    if (micros <= 0) return 0;
    // No tick of a track is later than 2^32 ticks at 2^30 units a tick.
    if (micros > (std::int64_t{1} << 62) / m_scale) return kNoTick;
    // The time at a tick is at least micros when its units are at least
    // micros * m_scale, since it is those units divided, rounded down.
    const std::int64_t target = micros * m_scale;
    const auto after = std::partition_point(m_segments.begin(), m_segments.end(),
                                            [target](const Segment& s) { return s.base < target; });
    // The last segment that starts before the target; the next one (if any)
    // starts at or after it, so the tick is within this one.
    const Segment& s = *(after - 1);
    if (s.rate == 0) return kNoTick;  // only the last segment can stand still before the target
    const std::uint64_t tick = s.tick + static_cast<std::uint64_t>((target - s.base + s.rate - 1) / s.rate);
    return std::min(tick, kNoTick);
}

MeterMap MeterMap::OfDivision(int division, const std::vector<MeterMark>& meters) {
    MeterMap map;
    if ((division & 0x8000) || division <= 0) return map;
    map.m_quarter = division;
    map.m_segments.push_back({0, 1, 4, 2});
    std::vector<MeterMark> sorted = meters;
    SortByTick(sorted);
    for (const MeterMark& m : sorted) {
        if (m.numerator <= 0 || m.denominatorPower < 0 || m.denominatorPower > kMaxDenominatorPower) continue;
        Segment& last = map.m_segments.back();
        if (m.tick == last.tick) {
            last.numerator = m.numerator;
            last.power = m.denominatorPower;
            continue;
        }
        const std::uint64_t offset = m.tick - last.tick;
        const long long k = map.beatAt(last, offset);
        const bool onBarLine = k % last.numerator == 0 && map.beatStart(last, k) == offset;
        map.m_segments.push_back({m.tick, last.bar + k / last.numerator + (onBarLine ? 0 : 1), m.numerator,
                                  m.denominatorPower});
    }
    return map;
}

MeterMap::Place MeterMap::At(std::uint32_t tick, std::size_t& hint) const {
    if (m_segments.empty()) return {0, 0, 0};
    const std::size_t n = m_segments.size();
    const auto holds = [&](std::size_t i) {
        return m_segments[i].tick <= tick && (i + 1 == n || m_segments[i + 1].tick > tick);
    };
    if (!(hint < n && holds(hint))) {
        if (hint + 1 < n && holds(hint + 1)) {
            ++hint;
        } else {
            const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), tick,
                                                [](std::uint32_t t, const Segment& s) { return t < s.tick; });
            hint = static_cast<std::size_t>(after - m_segments.begin()) - 1;
        }
    }
    const Segment& s = m_segments[hint];
    const std::uint64_t offset = tick - s.tick;
    const long long k = beatAt(s, offset);
    return {s.bar + k / s.numerator, k % s.numerator + 1, static_cast<std::uint32_t>(offset - beatStart(s, k))};
}

std::uint64_t MeterMap::TickOf(long long bar, long long beat, long long ticks) const {
    if (m_segments.empty()) return kNoTick;
    if (bar < 1) return 0;
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), bar,
                                        [](long long b, const Segment& s) { return b < s.bar; });
    const Segment& s = *(after - 1);  // segment 0 starts bar 1
    // Far past the last tick there can be: a beat is at least 1/256 tick.
    constexpr long long kFar = 1LL << 42;
    const long long bars = std::min(bar - s.bar, kFar);
    const long long k = std::clamp(bars * s.numerator + (std::clamp(beat, 1LL, kFar) - 1), 0LL, kFar);
    const std::uint64_t tick = s.tick + beatStart(s, k) + static_cast<std::uint64_t>(std::clamp(ticks, 0LL, kFar));
    return std::min(tick, kNoTick);
}

TrackMarks MarksOfTrack(const FileLayout& layout, const std::uint8_t* data, int size, int track) {
    TrackMarks all;
    const auto add = [&](const TrackChunk& chunk) {
        if (!layout.HasBytes(chunk)) return;
        TrackMarks marks = ReadTrackMarks({data, size, chunk.start, chunk.end});
        all.tempos.insert(all.tempos.end(), marks.tempos.begin(), marks.tempos.end());
        all.meters.insert(all.meters.end(), marks.meters.begin(), marks.meters.end());
        all.keys.insert(all.keys.end(), marks.keys.begin(), marks.keys.end());
    };
    if (TimingIsShared(layout)) {
        for (const TrackChunk& chunk : layout.trackChunks) add(chunk);
    } else if (track >= 0 && static_cast<std::size_t>(track) < layout.trackChunks.size()) {
        add(layout.trackChunks[static_cast<std::size_t>(track)]);
    }
    return all;
}

Timing TimingOfTrack(const FileLayout& layout, const std::uint8_t* data, int size, int track) {
    // In file order, so that of two events at one tick the later track's holds.
    return TimingOfMarks(layout.division, MarksOfTrack(layout, data, size, track));
}

Timing TimingOfMarks(int division, TrackMarks marks) {
    Timing timing{TimeMap::OfDivision(division, marks.tempos), MeterMap::OfDivision(division, marks.meters), {}};
    timing.marks = std::move(marks);
    return timing;
}

}  // namespace smf
