// Where and when each event is, in plain C++: the tempo map, the meter map,
// the tempo and time signature events a track has, which tracks' events
// set a track's time, and the cells that show them.  The times are also
// checked against mido on the shared corpus (tests/timing/check_times.py).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "smf/PlaceCells.h"
#include "smf/SmfFile.h"
#include "smf/TempoMap.h"
#include "tests/TrackFixtures.h"

namespace {

using smf::MeterMap;
using smf::TimeMap;
using test::Hex;

std::string TimeText(long long micros) {
    smf::PlaceCell cell;
    return {cell, smf::WriteTimeCell(cell, micros)};
}

std::string BarText(const MeterMap::Place& place) {
    smf::PlaceCell cell;
    return {cell, smf::WriteBarCell(cell, place)};
}

// Ticks to microseconds: the default tempo, changes, two at one tick (the
// last holds), and the time-code divisions, whose tempo events don't count.
TEST(TimeMap, TicksToMicroseconds) {
    struct Case {
        const char* name;
        int division;
        std::vector<smf::TempoMark> tempos;
        std::vector<std::pair<std::uint32_t, long long>> times;  // tick, microseconds
    };
    const Case cases[] = {
        {"120 bpm until a tempo event", 480, {}, {{0, 0}, {480, 500000}, {1, 1041}, {960 * 60, 60000000}}},
        {"a change at beat 2", 480, {{480, 250000}}, {{480, 500000}, {720, 625000}, {960, 750000}}},
        {"a change at tick 0", 96, {{0, 1000000}}, {{96, 1000000}, {48, 500000}}},
        {"the last of two at one tick", 480, {{480, 1}, {480, 1000000}}, {{960, 1500000}}},
        {"out of order: by tick", 480, {{960, 1000000}, {480, 250000}}, {{960, 750000}, {1440, 1750000}}},
        {"a tempo of 0 stands still", 480, {{480, 0}, {960, 500000}}, {{700, 500000}, {1440, 1000000}}},
        {"25 frames of 40 ticks", 0xE728, {{0, 1}}, {{1000, 1000000}, {1, 1000}}},
        {"24 frames of 100 ticks", 0xE864, {}, {{2400, 1000000}}},
        {"29.97 frames of 4 ticks", 0xE304, {}, {{120, 1001000}, {30000 * 4, 1001000000}}},
        {"30 frames of 80 ticks", 0xE250, {}, {{2400, 1000000}}},
        {"2^32 - 1 ticks at the slowest tempo", 1, {{0, 0xFFFFFF}}, {{0xFFFFFFFF, 0xFFFFFFFFLL * 0xFFFFFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeMap map = TimeMap::OfDivision(c.division, c.tempos);
        ASSERT_TRUE(map.Known());
        for (const auto& [tick, micros] : c.times) EXPECT_EQ(map.MicrosAt(tick), micros) << "tick " << tick;
    }
    for (const int division : {0, 0xE700}) EXPECT_FALSE(TimeMap::OfDivision(division, {}).Known());
}

// Every time rounded down exactly, at any size: against the sum of the
// segments' ticks worked out in 128 bits, for divisions of every size, the
// fastest and the slowest tempos and ticks up to 2^32 - 1 (where the sums
// pass 2^53, and a double no longer holds them).
TEST(TimeMap, TimesRoundedDownExactlyAtAnySize) {
    std::mt19937 random(11);
    for (const int division : {1, 3, 96, 480, 7919, 0x7FFF}) {
        for (const std::uint32_t most : {2u, 500000u, 0xFFFFFFu}) {
            std::vector<smf::TempoMark> tempos;
            for (std::uint64_t tick = 0; tick < 0xFFFFFFFFu; tick += 1 + random() % 0x1FFFFFFF)
                tempos.push_back({static_cast<std::uint32_t>(tick), 1 + static_cast<std::uint32_t>(random() % most)});
            const TimeMap map = TimeMap::OfDivision(division, tempos);
            for (int i = 0; i < 3000; ++i) {
                const std::uint32_t tick = i == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random());
                unsigned __int128 units = 0;
                std::uint32_t from = 0, rate = 500000;
                for (const smf::TempoMark& t : tempos) {
                    if (t.tick > tick) break;
                    units += static_cast<unsigned __int128>(t.tick - from) * rate;
                    from = t.tick;
                    rate = t.microsPerQuarter;
                }
                units += static_cast<unsigned __int128>(tick - from) * rate;
                ASSERT_EQ(map.MicrosAt(tick), static_cast<long long>(units / static_cast<unsigned>(division)))
                    << "division " << division << ", tick " << tick;
            }
        }
    }
}

// The first tick at or after a time is the inverse of the time of a tick,
// asked in order or not: checked tick by tick on maps of many changes.
TEST(TimeMap, FirstTickAtATime) {
    std::mt19937 random(7);
    for (const int division : {1, 7, 96, 480, 0xE728, 0xE304}) {
        std::vector<smf::TempoMark> tempos;
        for (std::uint32_t tick = 0; tick < 3000; tick += 1 + random() % 400)
            tempos.push_back({tick, random() % 8 == 0 ? 0u : static_cast<std::uint32_t>(random() % 2000000)});
        const TimeMap map = TimeMap::OfDivision(division, tempos);
        std::size_t hint = 0;
        long long before = -1;
        for (std::uint32_t tick = 0; tick < 4000; ++tick) {
            const long long micros = map.MicrosAt(tick, hint);
            ASSERT_EQ(micros, map.MicrosAt(tick)) << "with a hint or without";
            ASSERT_GE(micros, before);
            if (micros > before) {
                ASSERT_EQ(map.FirstTickAt(micros), tick) << "division " << division;
            }
            if (micros > before + 1) {
                ASSERT_EQ(map.FirstTickAt(micros - 1), tick);
            }
            before = micros;
        }
        EXPECT_EQ(map.FirstTickAt(0), 0u);
        EXPECT_EQ(map.FirstTickAt(-5), 0u);
    }
    EXPECT_EQ(TimeMap::OfDivision(480, {{100, 0}}).FirstTickAt(1000000), smf::kNoTick) << "time stands still for ever";
    EXPECT_EQ(TimeMap::OfDivision(1, {{0, 1}}).FirstTickAt(1LL << 40), smf::kNoTick);
    EXPECT_EQ(TimeMap().FirstTickAt(1), smf::kNoTick);
}

// Bars and beats against a hand-made table of meter changes: where each
// bar and beat starts, and the ticks within the beat.
TEST(MeterMap, BarsAndBeatsOfMeterChanges) {
    struct Case {
        const char* name;
        int division;
        std::vector<smf::MeterMark> meters;
        std::vector<std::pair<std::uint32_t, const char*>> places;  // tick, "bar:beat:tick"
    };
    const Case cases[] = {
        {"4/4 until a time signature", 480, {}, {{0, "1:1:0"}, {479, "1:1:479"}, {480, "1:2:0"}, {1920, "2:1:0"},
                                                  {4000, "3:1:160"}}},
        {"3/4 from the start", 480, {{0, 3, 2}}, {{1440, "2:1:0"}, {1920, "2:2:0"}, {2880, "3:1:0"}}},
        {"3/4, then 6/8 at bar 3", 480, {{0, 3, 2}, {2880, 6, 3}},
         {{2880, "3:1:0"}, {3120, "3:2:0"}, {2880 + 6 * 240, "4:1:0"}, {2879, "2:3:479"}}},
        {"5/4 cut short by 2/2 within bar 1", 480, {{0, 5, 2}, {1000, 2, 1}},
         {{999, "1:3:39"}, {1000, "2:1:0"}, {1960, "2:2:0"}, {2920, "3:1:0"}}},
        {"7/8 at a bar line of 4/4", 96, {{384, 7, 3}}, {{383, "1:4:95"}, {384, "2:1:0"}, {384 + 7 * 48, "3:1:0"}}},
        {"a beat of 2.5 ticks starts rounded up", 5, {{0, 3, 3}},
         {{0, "1:1:0"}, {2, "1:1:2"}, {3, "1:2:0"}, {5, "1:3:0"}, {7, "1:3:2"}, {8, "2:1:0"}}},
        {"two at one tick: the last holds", 480, {{0, 2, 2}, {0, 3, 2}}, {{960, "1:3:0"}}},
        {"0 beats and a 1/2048 note are left out", 480, {{0, 0, 2}, {0, 3, 11}}, {{1920, "2:1:0"}}},
        {"a change at the same bar line as the one before it", 480, {{1920, 3, 2}, {1920, 2, 2}},
         {{1920, "2:1:0"}, {2880, "3:1:0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeterMap map = MeterMap::OfDivision(c.division, c.meters);
        ASSERT_TRUE(map.Known());
        for (const auto& [tick, text] : c.places) {
            const MeterMap::Place place = map.At(tick);
            EXPECT_EQ(BarText(place), text) << "tick " << tick;
            // The place gives its tick back.
            EXPECT_EQ(map.TickOf(place.bar, place.beat, place.tick), tick);
        }
    }
    EXPECT_FALSE(MeterMap::OfDivision(0, {}).Known());
    EXPECT_FALSE(MeterMap::OfDivision(0xE728, {}).Known());
}

// Every tick of a map of many changes has a place that gives the tick back,
// asked in order with a hint or alone; bars before 1 are tick 0, and beats
// past a bar's last count on.
TEST(MeterMap, PlacesGiveTheirTicksBack) {
    std::mt19937 random(11);
    for (const int division : {1, 3, 480}) {
        std::vector<smf::MeterMark> meters;
        for (std::uint32_t tick = 0; tick < 20000; tick += 1 + random() % 3000)
            meters.push_back({tick, 1 + static_cast<int>(random() % 12), static_cast<int>(random() % 6)});
        const MeterMap map = MeterMap::OfDivision(division, meters);
        std::size_t hint = 0;
        MeterMap::Place last{0, 0, 0};
        for (std::uint32_t tick = 0; tick < 24000; ++tick) {
            const MeterMap::Place place = map.At(tick, hint);
            const MeterMap::Place alone = map.At(tick);
            ASSERT_EQ(BarText(place), BarText(alone));
            ASSERT_EQ(map.TickOf(place.bar, place.beat, place.tick), tick) << BarText(place);
            ASSERT_TRUE(place.bar > last.bar || (place.bar == last.bar && place.beat >= last.beat));
            last = place;
        }
    }
    const MeterMap fourFour = MeterMap::OfDivision(480, {});
    EXPECT_EQ(fourFour.TickOf(0, 1, 0), 0u);
    EXPECT_EQ(fourFour.TickOf(2, 5, 10), 3840u + 10);
    EXPECT_EQ(fourFour.TickOf(1LL << 40, 1, 0), smf::kNoTick);
}

// The tempo, time signature and key signature events of a track, as the
// listing reads it: not those of another length or value or cut off by the
// file's end, and not a tempo that a data byte follows under running status.
TEST(TrackMarks, TempoAndTimeSignatureEvents) {
    const std::vector<std::uint8_t> data = Hex(R"(
        00 FF 51 03 07 A1 20      # tick 0: 500000
        60 FF 58 04 03 02 18 08   # tick 96: 3/4
        00 FF 51 02 07 A1         # tempo of 2 bytes: an unknown meta event
        81 00 FF 51 03 0F 42 40   # tick 224: 1000000
        00 90 3C 64               # a note
        10 FF 58 04 06 03 18 08   # tick 240: 6/8
        00 FF 59 02 FD 01         # tick 240: B flat minor (3 flats)
        00 FF 59 02 08 00         # 8 sharps: no key
        00 FF 59 02 01 02         # mode 2: no key
        00 FF 59 01 01            # one byte: no key
        10 FF 59 02 07 00         # tick 256: C sharp major
        00 FF 51 03 01            # tick 256: a tempo cut off by the end of the data
    )");
    const smf::TrackMarks marks = smf::ReadTrackMarks({data.data(), static_cast<int>(data.size()), 0,
                                                      static_cast<long long>(data.size())});
    ASSERT_EQ(marks.tempos.size(), 2u);
    EXPECT_EQ(marks.tempos[0].tick, 0u);
    EXPECT_EQ(marks.tempos[0].microsPerQuarter, 500000u);
    EXPECT_EQ(marks.tempos[1].tick, 224u);
    EXPECT_EQ(marks.tempos[1].microsPerQuarter, 1000000u);
    ASSERT_EQ(marks.meters.size(), 2u);
    EXPECT_EQ(marks.meters[0].tick, 96u);
    EXPECT_EQ(marks.meters[0].numerator, 3);
    EXPECT_EQ(marks.meters[0].denominatorPower, 2);
    EXPECT_EQ(marks.meters[1].tick, 240u);
    EXPECT_EQ(marks.meters[1].numerator, 6);
    ASSERT_EQ(marks.keys.size(), 2u);
    EXPECT_EQ(marks.keys[0].tick, 240u);
    EXPECT_EQ(marks.keys[0].sharps, -3);
    EXPECT_TRUE(marks.keys[0].minor);
    EXPECT_EQ(marks.keys[1].tick, 256u);
    EXPECT_EQ(marks.keys[1].sharps, 7);
    EXPECT_FALSE(marks.keys[1].minor);
    // A track that starts past the end of the data has none.
    EXPECT_TRUE(smf::ReadTrackMarks({data.data(), 4, 8, 20}).tempos.empty());
}

std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(type, type + 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> File(int format, const std::vector<std::vector<std::uint8_t>>& tracks) {
    std::vector<std::uint8_t> file = Chunk("MThd", {0, static_cast<std::uint8_t>(format), 0,
                                                    static_cast<std::uint8_t>(tracks.size()), 0x01, 0xE0});
    for (const auto& t : tracks) {
        const auto c = Chunk("MTrk", t);
        file.insert(file.end(), c.begin(), c.end());
    }
    return file;
}

// Which tracks' events set a track's time: every track's in format 1 (the
// later track's holds at one tick), the track's own otherwise.
TEST(Timing, EveryTrackInFormat1TheTrackItselfOtherwise) {
    const auto conductor = Hex("00 FF 51 03 0F 42 40   00 FF 58 04 03 02 18 08   00 FF 2F 00");  // 1 s, 3/4
    const auto notes = Hex("83 60 90 3C 64   00 FF 51 03 07 A1 20   00 FF 2F 00");           // tick 480: 0.5 s
    const auto late = Hex("83 60 FF 51 03 1E 84 80   00 FF 2F 00");                           // tick 480: 2 s
    struct Case {
        int format;
        int track;
        long long microsAt960;
        const char* barAt1440;
    };
    const Case cases[] = {
        {1, 0, 1000000 + 2000000, "2:1:0"},  // the conductor's, then the last track's 2 s at 480
        {1, 1, 1000000 + 2000000, "2:1:0"},
        {2, 0, 2000000, "2:1:0"},
        {2, 1, 500000 + 500000, "1:4:0"},
        {2, 2, 500000 + 2000000, "1:4:0"},
        {0, 1, 500000 + 500000, "1:4:0"},
    };
    const std::vector<std::uint8_t> bytes[] = {File(0, {conductor, notes, late}), File(1, {conductor, notes, late}),
                                              File(2, {conductor, notes, late})};
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " track " + std::to_string(c.track));
        const std::vector<std::uint8_t>& file = bytes[c.format];
        const smf::FileLayout layout = smf::ReadFileLayout(file.data(), file.size());
        const smf::Timing timing = smf::TimingOfTrack(layout, file.data(), static_cast<int>(file.size()), c.track);
        EXPECT_EQ(timing.time.MicrosAt(960), c.microsAt960);
        EXPECT_EQ(BarText(timing.meter.At(1440)), c.barAt1440);
    }
}

TEST(PlaceCells, Texts) {
    EXPECT_EQ(TimeText(0), "0:00:00.000");
    EXPECT_EQ(TimeText(1999), "0:00:00.001");
    EXPECT_EQ(TimeText(61'234'999), "0:01:01.234");
    EXPECT_EQ(TimeText(3'600'000'000LL * 125 + 59'000'000), "125:00:59.000");
    EXPECT_EQ(TimeText(0xFFFFFFFFLL * 0xFFFFFF), "20015997:08:46.183");
    EXPECT_EQ(BarText({1, 1, 0}), "1:1:0");
    EXPECT_EQ(BarText({1LL << 42, 255, 4294967295u}), "4398046511104:255:4294967295");
    smf::PlaceCell cell;
    const auto offset = [&cell](std::uint64_t value, int digits) {
        return std::string(cell, smf::WriteOffsetCell(cell, value, digits));
    };
    EXPECT_EQ(offset(0x1A, 4), "001A");
    EXPECT_EQ(offset(0x7FFFFFFE, 8), "7FFFFFFE");
    EXPECT_EQ(offset(0x12345, 4), "12345");
    EXPECT_EQ(smf::OffsetDigits(0), 4);
    EXPECT_EQ(smf::OffsetDigits(0x10000), 4);
    EXPECT_EQ(smf::OffsetDigits(0x10001), 5);
    EXPECT_EQ(smf::OffsetDigits(0x7FFFFFFF), 8);
    EXPECT_EQ(std::string(cell, smf::WriteCountCell(cell, 4294967295u)), "4294967295");
}

}  // namespace
