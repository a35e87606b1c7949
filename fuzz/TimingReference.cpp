#include "fuzz/TimingReference.h"

#include <algorithm>
#include <cstdio>

namespace fuzz {

namespace {

using Int = __int128;
constexpr std::uint64_t kPastLastTick = std::uint64_t{1} << 32;

// A variable-length quantity as the Standard MIDI File format writes it, at
// pos of the data, with the decoder's rule for one longer than four bytes
// (the groups shift the first ones out of 32 bits); pos moves past it.
std::uint32_t Quantity(const std::uint8_t* data, int size, int& pos) {
    std::uint32_t value = 0;
    while (pos < size) {
        const std::uint8_t b = data[pos++];
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80)) break;
    }
    return value;
}

Int CeilDiv(Int a, Int b) { return (a + b - 1) / b; }

}  // namespace

ListedTrack ListTrack(const smf::TrackBytes& bytes, int division, const smf::RowState& from, int limit, int pageRows,
                      listing::RowPlaces& places) {
    ListedTrack listed;
    smf::TrackRows<smf::ViewTexts> rows(bytes, division, from, true);
    int before = rows.Pos();
    std::uint64_t exact = 0;
    while (!rows.Ended() && static_cast<int>(listed.rows.size()) < limit) {
        const smf::RowState page = rows.State();
        const int firstRow = static_cast<int>(listed.rows.size());
        const int made = rows.Make(
            std::min(pageRows, limit - firstRow),
            [&](const smf::Row& row) {
                ListedRow& r = listed.rows.emplace_back();
                // A row's first byte is where the row before left the
                // cursor; its ticks, summed again without bound from its
                // delta's bytes.
                r.pos = before;
                before = rows.Pos();
                int at = r.pos;
                exact += Quantity(bytes.data, bytes.size, at);
                r.exact = exact;
                r.tick = static_cast<std::uint32_t>(rows.AbsTime());
                r.cells[0] = row.position;
                r.cells[1] = row.delta;
                r.cells[2] = row.name;
                r.cells[3] = row.value;
            },
            [](int, int) {});
        places.addPage(firstRow, made, page);
    }
    listed.wraps = exact >= kPastLastTick;
    listed.after = rows.State();
    return listed;
}

namespace reference {

Marks MarksOf(const smf::FileLayout& layout, const std::uint8_t* data, int size, int track) {
    Marks marks;
    const auto add = [&](const smf::TrackChunk& chunk) {
        if (chunk.start >= size) return;
        smf::RowState from;
        from.pos = static_cast<int>(chunk.start);
        smf::TrackRows<smf::NameTexts> rows({data, size, chunk.start, chunk.end}, 0, from, true);
        std::uint32_t tick = 0;
        while (!rows.Ended()) {
            int at = rows.Pos();
            rows.Make(1);
            const int kind = rows.LastKind();
            tick += Quantity(data, size, at);
            if (kind != 0x51 && kind != 0x58) continue;
            // FF, the type, the length (3 or 4) and the data, all of them
            // in the file; a row whose data the file cuts sets nothing.
            if (at + 2 > size || data[at] != 0xFF || data[at + 1] != kind) continue;
            at += 2;
            const std::uint32_t length = Quantity(data, size, at);
            if (length != (kind == 0x51 ? 3u : 4u) || at + static_cast<int>(length) > size) continue;
            const std::uint8_t* p = data + at;
            if (kind == 0x51)
                marks.tempos.push_back({tick, (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]});
            else
                marks.meters.push_back({tick, p[0], p[1]});
        }
    };
    if (layout.format == 1) {
        for (const smf::TrackChunk& chunk : layout.trackChunks) add(chunk);
    } else if (track >= 0 && static_cast<std::size_t>(track) < layout.trackChunks.size()) {
        add(layout.trackChunks[static_cast<std::size_t>(track)]);
    }
    return marks;
}

Clock::Clock(int division, const std::vector<Tempo>& tempos) : m_division(division) {
    if (division & 0x8000) {
        // The high byte is minus the frames a second; the low byte the ticks
        // of a frame.  29 frames stand for 29.97: 30000 frames in 1001 s.
        const int frames = 256 - (division >> 8);
        const int ticks = division & 0xFF;
        if (ticks == 0) return;
        m_known = m_timeCode = true;
        m_perSecond = frames == 29 ? Int{30000} * ticks : Int{frames} * ticks;
        m_secondScale = frames == 29 ? 1001 : 1;
        return;
    }
    if (division <= 0) return;
    m_known = true;
    std::vector<Tempo> sorted = tempos;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    m_segments.push_back({0, 500000});
    for (const Tempo& t : sorted) {
        if (t.tick == m_segments.back().tick)
            m_segments.back().micros = t.micros;  // of two at one tick, the later holds
        else
            m_segments.push_back(t);
    }
}

long long Clock::MicrosAt(std::uint32_t tick) const {
    if (!m_known) return 0;
    if (m_timeCode) return static_cast<long long>(Int{tick} * m_secondScale * 1000000 / m_perSecond);
    // Every quarter note's microseconds, segment by segment, over the
    // ticks per quarter note.
    Int sum = 0;
    for (std::size_t i = 0; i < m_segments.size() && m_segments[i].tick <= tick; ++i) {
        const std::uint32_t end = i + 1 < m_segments.size() ? std::min(m_segments[i + 1].tick, tick) : tick;
        sum += Int{end - m_segments[i].tick} * m_segments[i].micros;
    }
    return static_cast<long long>(sum / m_division);
}

std::uint64_t Clock::FirstTickAt(long long micros) const {
    if (!m_known) return kPastLastTick;
    if (micros <= 0) return 0;
    // Times never go back as ticks go on: the first tick is found by halves.
    std::uint64_t low = 0, high = kPastLastTick;
    while (low < high) {
        const std::uint64_t mid = (low + high) / 2;
        if (MicrosAt(static_cast<std::uint32_t>(mid)) >= micros)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

Bars::Bars(int division, const std::vector<Meter>& meters) {
    if ((division & 0x8000) || division <= 0) return;
    m_known = true;
    m_quarter = division;
    std::vector<Meter> sorted;
    for (const Meter& m : meters)
        if (m.numerator > 0 && m.power >= 0 && m.power <= 10) sorted.push_back(m);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Meter& a, const Meter& b) { return a.tick < b.tick; });
    m_segments.push_back({0, 1, 4, 2});
    for (const Meter& m : sorted) {
        Segment& last = m_segments.back();
        if (m.tick == last.tick) {
            last.numerator = m.numerator;
            last.power = m.power;
            continue;
        }
        // The bar it falls in; on that bar's first tick it starts that bar,
        // else the next one, and cuts this one short.
        const Int offset = m.tick - last.tick;
        const Int k = beatIndex(last, offset);
        const bool barLine = k % last.numerator == 0 && beatStart(last, k) == offset;
        m_segments.push_back({m.tick, last.bar + static_cast<long long>(k / last.numerator) + (barLine ? 0 : 1),
                              m.numerator, m.power});
    }
}

// A beat lasts 4 * quarter / 2^power ticks; beat k starts at k beats, rounded up.
Int Bars::beatIndex(const Segment& s, Int offset) const { return offset * (Int{1} << s.power) / (Int{4} * m_quarter); }
Int Bars::beatStart(const Segment& s, Int k) const { return CeilDiv(k * 4 * m_quarter, Int{1} << s.power); }

Place Bars::At(std::uint32_t tick) const {
    if (!m_known) return {0, 0, 0};
    const Segment* s = &m_segments.front();
    for (const Segment& segment : m_segments)
        if (segment.tick <= tick) s = &segment;
    const Int offset = tick - s->tick;
    const Int k = beatIndex(*s, offset);
    return {s->bar + static_cast<long long>(k / s->numerator), static_cast<long long>(k % s->numerator) + 1,
            static_cast<long long>(offset - beatStart(*s, k))};
}

std::uint64_t Bars::TickOf(long long bar, long long beat, long long ticks) const {
    if (!m_known) return kPastLastTick;
    if (bar < 1) return 0;
    const Segment* s = &m_segments.front();
    for (const Segment& segment : m_segments)
        if (segment.bar <= bar) s = &segment;
    const Int k = Int{bar - s->bar} * s->numerator + (std::max(beat, 1LL) - 1);
    const Int tick = s->tick + beatStart(*s, k) + std::max(ticks, 0LL);
    return tick >= kPastLastTick ? kPastLastTick : static_cast<std::uint64_t>(tick);
}

std::string PositionText(std::uint32_t tick, int division) {
    long long measure = 0, beat = 0;
    if (division > 0) {
        // The ticks as the signed 32-bit count they are in the listing, C's
        // division truncating towards zero.
        const long long t = static_cast<std::int32_t>(tick);
        const long long q = 4LL * division;
        measure = t / q + 1;
        beat = t % q / division * 48;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%lld,%lld", measure, beat);
    return text;
}

std::string TimeText(long long micros) {
    const long long millis = micros / 1000, seconds = millis / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  millis % 1000);
    return text;
}

std::string BarText(const Place& place) {
    char text[80];
    std::snprintf(text, sizeof text, "%lld:%lld:%lld", place.bar, place.beat, place.tick);
    return text;
}

std::string OffsetText(std::uint64_t offset, std::uint64_t fileBytes) {
    // As many hex digits as the file's last byte needs, at least four.
    int digits = 4;
    char last[32];
    if (fileBytes > 0) digits = std::max(digits, std::snprintf(last, sizeof last, "%llX",
                                                               static_cast<unsigned long long>(fileBytes - 1)));
    char text[32];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace reference

}  // namespace fuzz
