// The core: the file's layout, row cells and the rows of a track, in plain
// C++ (no Qt, no window).  The decoders' own cases are in test_decode.cpp;
// here, what opening a file and the listings build on.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "smf/EventDecoder.h"
#include "smf/RowCells.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"
#include "tests/TrackFixtures.h"

namespace {

using test::Hex;

// ---------------------------------------------------------------------------
// The file's layout: the header's values and the table of track chunks

struct Chunk {
    std::string type;  // "" for four zero bytes
    long long start, end;
    bool hasBytes;
    bool operator==(const Chunk&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Chunk& c) {
    return os << "{\"" << c.type << "\", " << c.start << ", " << c.end << (c.hasBytes ? ", bytes}" : ", none}");
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The chunks of a layout, as the table of a test case writes them.
std::vector<Chunk> ChunksOf(const smf::FileLayout& layout) {
    std::vector<Chunk> chunks;
    for (const smf::TrackChunk& c : layout.trackChunks) {
        const bool zero = c.type == std::array<char, 4>{};
        chunks.push_back({zero ? "" : std::string(c.type.data(), c.type.size()), c.start, c.end, layout.HasBytes(c)});
    }
    return chunks;
}

// Every header length, chunk length and missing chunk as the open command
// finds it: the header's values from their fixed places, the chunks past a
// header chunk of at least 6 bytes, each chunk's data cut to the bytes left,
// and tracks that the data end before at or past the end, 8 bytes apart.
TEST(FileLayout, HeaderValuesAndTrackChunks) {
    const auto kEnd = Hex("00 FF 2F 00");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int format, tracks, division;
        long long chunksStart;
        std::vector<Chunk> chunks;
    };
    const Case cases[] = {
        {"two tracks",
         Hex("4D 54 68 64 00 00 00 06  00 01 00 02 01 E0   # MThd, 6: format 1, 2 tracks, 480\n"
             "4D 54 72 6B 00 00 00 04  00 FF 2F 00         # MTrk, 4 bytes at 22\n"
             "4D 54 72 6B 00 00 00 05  00 C0 05 00 FF 2F   # MTrk, 5 bytes at 34: the last event cut\n"),
         1, 2, 480, 14, {{"MTrk", 22, 26, true}, {"MTrk", 34, 39, true}}},
        {"header length 10: the chunks start past its 4 extra bytes",
         Hex("4D 54 68 64 00 00 00 0A  00 00 00 01 00 60  01 02 03 04\n"
             "4D 54 72 6B 00 00 00 04") + kEnd,
         0, 1, 96, 18, {{"MTrk", 26, 30, true}}},
        {"header length 2 counts as 6",
         Hex("4D 54 68 64 00 00 00 02  00 00 00 01 00 60  4D 54 72 6B 00 00 00 04") + kEnd,
         0, 1, 96, 14, {{"MTrk", 22, 26, true}}},
        {"header length 0 counts as 6",
         Hex("4D 54 68 64 00 00 00 00  00 00 00 01 00 60  4D 54 72 6B 00 00 00 04") + kEnd,
         0, 1, 96, 14, {{"MTrk", 22, 26, true}}},
        {"header length FFFFFFFF: the chunks start at the end, the tracks past it",
         Hex("4D 54 68 64 FF FF FF FF  00 01 00 02 01 E0  4D 54 72 6B 00 00 00 04") + kEnd,
         1, 2, 480, 26, {{"", 34, 34, false}, {"", 42, 42, false}}},
        {"a chunk longer than the data is cut to them",
         Hex("4D 54 68 64 00 00 00 06  00 00 00 01 01 E0  4D 54 72 6B 00 00 00 64  # 100 bytes declared\n") + kEnd,
         0, 1, 480, 14, {{"MTrk", 22, 26, true}}},
        {"a length of 2^31 or more is cut, not negative",
         Hex("4D 54 68 64 00 00 00 06  00 00 00 01 01 E0  4D 54 72 6B 80 00 00 00") + kEnd,
         0, 1, 480, 14, {{"MTrk", 22, 26, true}}},
        {"offset plus length that wraps in 32 bits: cut, the next chunk at the end",
         Hex("4D 54 68 64 00 00 00 06  00 01 00 02 01 E0\n"
             "4D 54 72 6B FF FF FF F8  00 FF 2F 00   # 22 + FFFFFFF8 wraps to 14\n"
             "4D 54 72 6B 00 00 00 04  00 FF 2F 00\n"),
         1, 2, 480, 14, {{"MTrk", 22, 38, true}, {"", 46, 46, false}}},
        {"more tracks declared than there are: 8 bytes apart past the end",
         Hex("4D 54 68 64 00 00 00 06  00 01 00 03 00 60  4D 54 72 6B 00 00 00 04") + kEnd,
         1, 3, 96, 14, {{"MTrk", 22, 26, true}, {"", 34, 34, false}, {"", 42, 42, false}}},
        {"a chunk header cut in its length is not there",
         Hex("4D 54 68 64 00 00 00 06  00 01 00 02 00 60  4D 54 72 6B 00 00 00 04  00 FF 2F 00\n"
             "4D 54 72 6B 00 00       # 6 of its 8 bytes\n"),
         1, 2, 96, 14, {{"MTrk", 22, 26, true}, {"", 34, 34, false}}},
        {"a chunk header that ends the data: its type, no bytes",
         Hex("4D 54 68 64 00 00 00 06  00 00 00 01 00 60  4D 54 72 6B 00 00 00 04"),
         0, 1, 96, 14, {{"MTrk", 22, 22, false}}},
        {"a chunk of length 0 inside the data has bytes: the event after its header",
         Hex("4D 54 68 64 00 00 00 06  00 00 00 01 00 60  4D 54 72 6B 00 00 00 00") + kEnd,
         0, 1, 96, 14, {{"MTrk", 22, 22, true}}},
        {"a chunk of another type is a track all the same",
         Hex("4D 54 68 64 00 00 00 06  00 01 00 02 00 60\n"
             "58 46 49 48 00 00 00 02  01 02   # XFIH\n"
             "4D 54 72 6B 00 00 00 04  00 FF 2F 00\n"),
         1, 2, 96, 14, {{"XFIH", 22, 24, true}, {"MTrk", 32, 36, true}}},
        {"0 tracks declared, one there",
         Hex("4D 54 68 64 00 00 00 06  00 00 00 00 01 E0  4D 54 72 6B 00 00 00 04") + kEnd, 0, 0, 480, 14, {}},
        {"raw 16-bit values: format FFFF, a time-code division E7 28",
         Hex("4D 54 68 64 00 00 00 06  FF FF 00 01 E7 28  4D 54 72 6B 00 00 00 04") + kEnd,
         65535, 1, 59176, 14, {{"MTrk", 22, 26, true}}},
        {"the header alone", Hex("4D 54 68 64 00 00 00 06  00 00 00 01 01 E0"), 0, 1, 480, 14, {{"", 22, 22, false}}},
        {"13 bytes hold no header", Hex("4D 54 68 64 00 00 00 06  00 00 00 01 01"), 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the bytes of the case, so that the sanitizer build sees a
        // read past them.
        const auto data = std::make_unique<std::uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), data.get());
        const smf::FileLayout layout = smf::ReadFileLayout(data.get(), c.bytes.size());
        EXPECT_EQ(layout.format, c.format);
        EXPECT_EQ(layout.tracks, c.tracks);
        EXPECT_EQ(layout.division, c.division);
        EXPECT_EQ(layout.chunksStart, c.chunksStart);
        EXPECT_EQ(layout.dataSize, static_cast<long long>(c.bytes.size()));
        EXPECT_EQ(ChunksOf(layout), c.chunks);
    }
}

// A header may declare 65535 tracks: the table has every one of them, and
// the ones past the data's end stay 8 bytes apart without wrapping.
TEST(FileLayout, EveryDeclaredTrackHasItsChunk) {
    const auto bytes = Hex("4D 54 68 64 00 00 00 06  00 01 FF FF 01 E0  4D 54 72 6B 00 00 00 04  00 FF 2F 00");
    const smf::FileLayout layout = smf::ReadFileLayout(bytes.data(), bytes.size());
    ASSERT_EQ(layout.trackChunks.size(), 65535u);
    EXPECT_TRUE(layout.HasBytes(layout.trackChunks[0]));
    for (size_t i = 1; i < layout.trackChunks.size(); ++i) {
        const smf::TrackChunk& c = layout.trackChunks[i];
        ASSERT_EQ(c.start, 26 + 8 * static_cast<long long>(i)) << i;
        ASSERT_EQ(c.end, c.start) << i;
        ASSERT_FALSE(layout.HasBytes(c)) << i;
    }
}

// ---------------------------------------------------------------------------
// The position and delta cells

TEST(RowCells, PositionIsTheMeasureAndTheQuarterWithinItTimes48) {
    struct Case {
        int absTime, division;
        const char* text;
    };
    const Case cases[] = {
        // Division 480: a measure is 1920 ticks, a quarter 480.
        {0, 480, "1,0"},
        {480, 480, "1,48"},
        {1000, 480, "1,96"},  // 1000 / 480 truncates to 2
        {1439, 480, "1,96"},
        {1440, 480, "1,144"},
        {1920, 480, "2,0"},
        {4000, 480, "3,0"},  // 4000 mod 1920 = 160, 160 / 480 = 0
        // A time-code division (top bit set) is a plain tick count: E7 28.
        {59176 * 5, 59176, "2,48"},
        {59176 * 4 - 1, 59176, "1,144"},
        {INT_MAX, 65535, "8193,0"},
        // A sum of deltas past 2^31 reads as negative, and so do the numbers.
        {-480, 480, "1,-48"},
        {-1920, 480, "0,0"},
        {INT_MIN, 480, "-1118480,0"},
        {INT_MIN, 1, "-536870911,0"},
        // No ticks per quarter note: no measure, and no division by zero.
        {0, 0, "0,0"},
        {123456, 0, "0,0"},
        {INT_MIN, 0, "0,0"},
    };
    for (const Case& c : cases) {
        smf::NumberCell cell;
        smf::WritePositionCell(cell, c.absTime, c.division);
        EXPECT_STREQ(cell, c.text) << c.absTime << " ticks at division " << c.division;
    }
}

// The texts kept from one row to the next are those written afresh: for
// times that stay in a quarter, cross into the next one, jump back, and run
// past 2^31 into negative numbers and back to zero, and for deltas that
// repeat and change.
TEST(RowCells, CellsOfATrackAreThoseOfEachRow) {
    for (const int division : {0, 1, 3, 480, 65535}) {
        smf::PositionCells positions(division);
        smf::NumberCells deltas;
        unsigned time = 0;
        std::uint32_t seed = 12345;
        // First times chosen around the edges, then a random walk.
        const unsigned chosen[] = {0,          100,        479,        480,         960,          2000,
                                   2001,       0x7FFFFFFBu, 0x80000003u, 0xFFFFFFFFu, 3,            3,
                                   1000,       0,          1919,       1920,        0x80000000u, 0x7FFFFFFFu};
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const unsigned step = (seed >> 8) % 8 == 0 ? (seed >> 4) : (seed >> 16) % 200;
            const size_t chosenCount = std::size(chosen);
            time = static_cast<size_t>(i) < chosenCount ? chosen[i] : i == 10000 ? 0x7FFFFF00u : time + (i % 3 == 0 ? 0 : step);
            const int absTime = static_cast<int>(time);
            smf::NumberCell expected;
            const size_t n = smf::WritePositionCell(expected, absTime, division);
            const std::string_view text = positions.Text(absTime);
            ASSERT_EQ(text, std::string_view(expected, n)) << absTime << " at division " << division;
            ASSERT_EQ(text.data()[text.size()], '\0');
            const int delta = i % 3 == 0 ? 0 : static_cast<int>(step) - (i % 7 == 0 ? 100 : 0);
            const std::string_view deltaText = deltas.Text(delta);
            ASSERT_EQ(deltaText, std::to_string(delta));
            ASSERT_EQ(deltaText.data()[deltaText.size()], '\0');
        }
    }
}

TEST(RowCells, DeltaIsTheDecimalTicks) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {200, "200"}, {0x0FFFFFFF, "268435455"}, {-1, "-1"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& [value, text] : cases) {
        smf::NumberCell cell;
        smf::WriteNumberCell(cell, value);
        EXPECT_STREQ(cell, text);
    }
}

// ---------------------------------------------------------------------------
// The rows of a track

// A track's rows as a listing sees them: the four cells, the bar's values,
// and the state after the last row.
struct Listed {
    std::vector<std::string> cells;  // four a row
    std::vector<std::pair<int, int>> bar;  // row, percentage
    smf::RowState after;
    int rows = 0;
};

const smf::RowState kStart{0, 0, {0x92, 0x90}, "name before"};

smf::TrackBytes Bytes(const std::vector<std::uint8_t>& track) {
    return {track.data(), static_cast<int>(track.size()), 0, static_cast<long long>(track.size())};
}

// Appends the rows of one TrackRows::Make call to listed.
void Take(Listed& listed, smf::TrackRows<smf::ViewTexts>& rows, int limit) {
    const int first = listed.rows;
    listed.rows += rows.Make(
        limit,
        [&](const smf::Row& row) {
            for (const std::string_view cell : {row.position, row.delta, row.name, row.value}) listed.cells.emplace_back(cell);
        },
        [&](int i, int percent) { listed.bar.emplace_back(first + i, percent); });
    listed.after = rows.State();
}

// All rows in one go.
Listed InOneGo(const smf::TrackBytes& track, int division) {
    Listed listed;
    smf::TrackRows<smf::ViewTexts> rows(track, division, kStart, true);
    Take(listed, rows, INT_MAX);
    EXPECT_TRUE(rows.Ended());
    return listed;
}

// As a listing on threads makes them: a walk without texts marks the state
// every stretch rows, and each stretch is made from its mark by a maker of
// its own, pages rows a call.
Listed InStretches(const smf::TrackBytes& track, int division, int stretch, int page) {
    std::vector<std::pair<smf::RowState, int>> marks;  // where a stretch starts, and its rows
    smf::TrackRows<smf::NameTexts> walk(track, division, kStart, true);
    while (!walk.Ended()) {
        const smf::RowState from = walk.State();
        marks.emplace_back(from, walk.Make(stretch));
    }
    Listed listed;
    for (size_t i = 0; i < marks.size(); ++i) {
        smf::TrackRows<smf::ViewTexts> rows(track, division, marks[i].first, i == 0);
        for (int left = marks[i].second; left > 0; left -= page) Take(listed, rows, std::min(left, page));
        EXPECT_EQ(rows.Ended(), i + 1 == marks.size());
    }
    return listed;
}

// Cut anywhere, into stretches and pages of any size, the rows, the bar's
// values and the state left behind are those of the rows made in one go:
// for tracks with real delta times, running status across the cuts and
// meta and exclusive events beside them.
TEST(TrackRows, RowsMadeInStretchesAreTheRowsMadeInOneGo) {
    struct Case {
        unsigned seed;
        int events, division, stretch, page;
    };
    const Case cases[] = {
        {1, 3000, 480, 1, 1}, {2, 3000, 96, 2, 1},    {3, 3000, 480, 3, 2},   {4, 5000, 0, 7, 3},
        {5, 5000, 59176, 64, 16}, {6, 20000, 480, 1000, 250}, {7, 20000, 24, 4096, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", stretches of " << c.stretch << ", pages of " << c.page);
        const std::vector<std::uint8_t> track = test::WellFormedTrack(c.seed, c.events);
        const Listed whole = InOneGo(Bytes(track), c.division);
        ASSERT_EQ(whole.rows, c.events + 1);
        const Listed cut = InStretches(Bytes(track), c.division, c.stretch, c.page);
        ASSERT_EQ(cut.rows, whole.rows);
        for (size_t i = 0; i < whole.cells.size(); ++i) ASSERT_EQ(cut.cells[i], whole.cells[i]) << "row " << i / 4;
        EXPECT_EQ(cut.bar, whole.bar);
        EXPECT_EQ(cut.after.pos, whole.after.pos);
        EXPECT_EQ(cut.after.absTime, whole.after.absTime);
        EXPECT_EQ(cut.after.decoder.status, whole.after.decoder.status);
        EXPECT_EQ(cut.after.decoder.lastKind, whole.after.decoder.lastKind);
        EXPECT_EQ(cut.after.eventName, whole.after.eventName);
    }
}

// What ends a listing: the chunk's end, also inside an event, and a cursor
// that does not move; and the bar, which moves after every row but the last.
TEST(TrackRows, EndsAtTheChunksEndOrWhereTheCursorStops) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        long long end;  // of the chunk
        int rows;
        std::vector<std::pair<int, int>> bar;
    };
    const std::vector<std::uint8_t> notes = {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Case cases[] = {
        {"whole track", notes, 11, 3, {{0, 36}, {1, 63}}},
        {"end inside the second event", notes, 5, 2, {{0, 80}}},
        {"empty chunk: one row from the bytes after it", notes, 0, 1, {}},
        // A chunk longer than the data, and a delta time cut short by their
        // end: its row, then one more at the end of the data, where the
        // cursor no longer moves.
        {"cut delta", {0x00, 0x90, 0x3C, 0x64, 0x81}, 100, 3, {{0, 4}, {1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const smf::TrackBytes track{c.bytes.data(), static_cast<int>(c.bytes.size()), 0, c.end};
        Listed listed;
        smf::TrackRows<smf::ViewTexts> rows(track, 480, kStart, true);
        Take(listed, rows, INT_MAX);
        EXPECT_EQ(listed.rows, c.rows);
        EXPECT_EQ(listed.bar, c.bar);
        EXPECT_TRUE(rows.Ended());
        EXPECT_EQ(rows.Make(10, [](const smf::Row&) {}, [](int, int) {}), 0);
    }
}

// A track that starts under running status goes on from the state the
// listing before left: its first rows have that name and that status, and
// so does the state after them, made from a name the rows keep themselves
// (the state they started from is gone by then: the sanitizer build sees a
// read of it).
TEST(TrackRows, FirstRowContinuesTheStateItStartsFrom) {
    const std::vector<std::uint8_t> track = Hex("00 40 7F  00 41 7F  00 FF 2F 00");
    for (const bool cells : {true, false}) {
        SCOPED_TRACE(cells ? "with cells" : "without");
        const std::string name = "name before, longer than a short string keeps in place";
        auto from = std::make_unique<smf::RowState>(smf::RowState{0, 0, {0x92, 0x90}, name});
        std::optional<smf::TrackRows<smf::ViewTexts>> withCells;
        std::optional<smf::TrackRows<smf::NameTexts>> names;
        if (cells) {
            withCells.emplace(Bytes(track), 480, *from, true);
        } else {
            names.emplace(Bytes(track), 480, *from, true);
        }
        from->eventName.assign(name.size(), 'x');
        from.reset();
        Listed listed;
        if (cells) {
            Take(listed, *withCells, 2);
            ASSERT_EQ(listed.rows, 2);
            EXPECT_EQ(listed.cells[2], name);
            EXPECT_EQ(listed.cells[3], "92407F");
            EXPECT_EQ(listed.cells[6], name);
            EXPECT_EQ(listed.cells[7], "92417F");
        } else {
            ASSERT_EQ(names->Make(2), 2);
            listed.after = names->State();
        }
        EXPECT_EQ(listed.after.pos, 6);
        EXPECT_EQ(listed.after.decoder.status, 0x92);
        EXPECT_EQ(listed.after.decoder.lastKind, 0x90);
        EXPECT_EQ(listed.after.eventName, name);
    }
}

}  // namespace
