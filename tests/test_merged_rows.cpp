// The tracks of a file merged in time order (listing/MergedRows.h), in
// plain C++: against a plain reading of the same file (each track listed
// alone from its start, every row then sorted by tick, stably, as mido's
// merge_tracks sorts), and the cases that show a fault plainly: rows at
// one tick, a track that ends early, running status that stays in its
// track, tracks with no bytes, a merge taken up again from where it stood.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "listing/MergedRows.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"
#include "tests/TrackFixtures.h"
#include "tests/plain/PlainSupport.h"

namespace {

using test::Hex;

// A row as both readings have it: track, row, tick and the four cells.
using Seen = std::tuple<int, int, std::uint32_t, std::string, std::string, std::string, std::string>;

struct File {
    explicit File(const std::vector<std::uint8_t>& smf)
        : bytes(new std::uint8_t[smf.size() + 1]), layout(smf::ReadFileLayout(smf.data(), smf.size())) {
        std::copy(smf.begin(), smf.end(), bytes.get());
        size = static_cast<int>(smf.size());
        std::shared_ptr<std::uint8_t[]> owned = bytes;
        shared = owned;
    }
    listing::MergeFile Merge() const { return {shared, size, &layout, {}}; }
    smf::TrackBytes Track(int t) const {
        const smf::TrackChunk& c = layout.trackChunks[static_cast<size_t>(t)];
        return {bytes.get(), size, c.start, c.end};
    }
    std::shared_ptr<std::uint8_t[]> bytes;
    std::shared_ptr<const std::uint8_t[]> shared;
    int size = 0;
    smf::FileLayout layout;
};

// Each track listed alone from its start, as a player starts it, every row
// then sorted by tick (stably: the tracks' order, then the rows' order).
std::vector<Seen> PlainMerge(const File& f, const std::vector<int>& tracks) {
    std::vector<std::pair<std::uint64_t, Seen>> all;
    for (const int t : tracks) {
        if (!f.layout.HasBytes(f.layout.trackChunks[static_cast<size_t>(t)])) continue;
        smf::RowState from;
        from.StartTrack(f.Track(t).start);
        smf::TrackRows<smf::ViewTexts> rows(f.Track(t), f.layout.division, from, true);
        int row = 0;
        std::uint64_t song = 0;  // the ticks added up without going round at 2^32
        std::uint32_t last = 0;
        rows.Make(1 << 30, [&](const smf::Row& r) {
            const auto tick = static_cast<std::uint32_t>(rows.AbsTime());
            song += tick - last;
            last = tick;
            all.emplace_back(song, Seen{t, row++, tick, std::string(r.position), std::string(r.delta),
                                        std::string(r.name), std::string(r.value)});
        }, [](int, int) {});
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Seen> seen;
    for (auto& [song, s] : all) seen.push_back(std::move(s));
    return seen;
}

Seen SeenOf(const listing::MergedRow& r) {
    return {r.track, r.row, r.tick, std::string(r.cells.position), std::string(r.cells.delta),
            std::string(r.cells.name), std::string(r.cells.value)};
}

// The merge made a few rows at a time, each piece from the state the piece
// before left (as a window's pages or a walk's stretches would take it up).
std::vector<Seen> Merged(const File& f, const std::vector<int>& tracks, int piece = 1 << 30) {
    std::vector<Seen> seen;
    listing::MergeState state = listing::StartOfMerge(f.Merge(), tracks);
    std::shared_ptr<const listing::MergeShared> shared = listing::MakeMergeShared(f.Merge(), state, {});
    long long index = 0;
    while (true) {
        listing::MergedRows<smf::ViewTexts> rows(f.Merge(), state, {}, shared);
        if (rows.Ended()) break;
        rows.Make(piece, [&](const listing::MergedRow& r) {
            EXPECT_EQ(r.index, index++);
            seen.push_back(SeenOf(r));
        });
        state = rows.State();
        EXPECT_EQ(state.index, index);
    }
    return seen;
}

// Real-shaped tracks of every kind of event, whose ticks pass 2^32 (the
// tick shown goes round, the order does not): the merge is the plain one,
// in one piece and taken up again after every row, every 7 and every 1000.
TEST(MergedRows, AreEveryTrackSortedByTickStably) {
    const File f(test::Smf(1, 96, {test::WellFormedTrack(1, 3000), test::WellFormedTrack(2, 1500),
                                   test::WellFormedTrack(3, 4000), Hex("00 FF 2F 00")}));
    const std::vector<Seen> expected = PlainMerge(f, {0, 1, 2, 3});
    ASSERT_EQ(expected.size(), 3001u + 1501u + 4001u + 1u);
    for (const int piece : {1 << 30, 1, 7, 1000}) {
        SCOPED_TRACE(piece);
        const std::vector<Seen> merged = Merged(f, {0, 1, 2, 3}, piece);
        ASSERT_EQ(merged.size(), expected.size());
        const auto differs = std::mismatch(merged.begin(), merged.end(), expected.begin());
        EXPECT_TRUE(differs.first == merged.end())
            << "row " << differs.first - merged.begin() << ": track " << std::get<0>(*differs.first) << " row "
            << std::get<1>(*differs.first) << " tick " << std::get<2>(*differs.first) << " \"" << std::get<5>(*differs.first)
            << "  " << std::get<6>(*differs.first) << "\", not track " << std::get<0>(*differs.second) << " row "
            << std::get<1>(*differs.second) << " tick " << std::get<2>(*differs.second) << " \"" << std::get<5>(*differs.second)
            << "  " << std::get<6>(*differs.second) << "\"";
    }
    // The tracks asked for in any order, and twice, are merged in the file's.
    EXPECT_TRUE(Merged(f, {2, 0, 2}) == PlainMerge(f, {0, 2}));
}

// The cases, each in a small file, as (track, tick, value) of the rows.
TEST(MergedRows, TiesEarlyEndsRunningStatusAndEmptyTracks) {
    using Row = std::tuple<int, std::uint32_t, std::string>;
    const auto rowsOf = [](const File& f, const std::vector<int>& tracks) {
        std::vector<Row> rows;
        for (const Seen& s : Merged(f, tracks)) rows.emplace_back(std::get<0>(s), std::get<2>(s), std::get<6>(s));
        return rows;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> tracks;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"rows at one tick: the tracks' order, then each track's own",
         {Hex("00 90 3C 64  00 90 3E 64  60 80 3C 00"),  // two at 0, one at 96
          Hex("00 C0 05  60 B0 07 64  00 B0 0A 40")},    // one at 0, two at 96
         {{0, 0, "903C64"}, {0, 0, "903E64"}, {1, 0, "C005"}, {0, 96, "803C00"}, {1, 96, "B00764"}, {1, 96, "B00A40"}}},
        {"a track that ends early: the others go on",
         {Hex("00 FF 2F 00"), Hex("00 90 3C 64  83 60 80 3C 00  00 FF 2F 00")},
         {{0, 0, "FF2F00"}, {1, 0, "903C64"}, {1, 480, "803C00"}, {1, 480, "FF2F00"}}},
        {"running status stays in its track: the second starts with none",
         {Hex("00 90 3C 64  10 3E 64"), Hex("00 40 64  10 C0 01")},
         // The first data byte is a row of its own ("Unknown Midi-Event"),
         // and the listing reads on from it, as a first listing does.
         {{0, 0, "903C64"}, {1, 0, ""}, {0, 16, "903E64"}, {1, 64, ""}, {1, 164, ""}, {1, 180, "C001"}}},
        {"a track without events of its own lists what the listing lists: its end",
         {Hex(""), Hex("00 FF 2F 00")},
         {}},  // filled below: the zero-length chunk's one row reads the next chunk's header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const File f(test::Smf(1, 96, c.tracks));
        if (c.rows.empty()) {
            // The listing of a chunk of length 0 still has one row, decoded
            // from the bytes after its header; the merge has it too.
            const std::vector<Seen> plain = PlainMerge(f, {0, 1});
            ASSERT_EQ(plain.size(), 2u);
            EXPECT_TRUE(Merged(f, {0, 1}) == plain);
            continue;
        }
        EXPECT_EQ(rowsOf(f, {0, 1}), c.rows);
    }
    // Tracks the header declares but the file does not hold, and tracks not
    // there at all, have no rows; no track at all gives no row.
    std::vector<std::uint8_t> bytes = test::Smf(1, 96, {Hex("00 FF 2F 00")});
    bytes[11] = 3;  // three tracks declared, one there
    const File declared(bytes);
    EXPECT_EQ(rowsOf(declared, {0, 1, 2, 7, -1}), (std::vector<Row>{{0, 0, "FF2F00"}}));
    EXPECT_EQ(rowsOf(declared, {}), std::vector<Row>{});
}

// What a merged row carries besides its cells: its meaning, its note's
// length (to its track's end where nothing closes it), its time and bar
// under the file's maps.
TEST(MergedRows, CarryMeaningsGatesAndTimes) {
    const File f(test::Smf(1, 96, {Hex("00 FF 51 03 0F 42 40  00 FF 58 04 03 02 18 08  00 FF 2F 00"),  // 1 s a quarter, 3/4
                                   Hex("00 90 3C 64  60 90 3E 64  60 80 3C 00  00 FF 2F 00")}));
    listing::MergeWants wants;
    wants.gates = wants.timing = true;
    listing::MergedRows<smf::NameTexts> rows(f.Merge(), listing::StartOfMerge(f.Merge(), {0, 1}), wants);
    struct Got {
        int track;
        smf::EventKind kind;
        std::optional<std::uint32_t> gate;
        bool closed;
        long long micros;
        long long bar, beat;
        std::optional<long long> gateMicros;
    };
    std::vector<Got> got;
    rows.Make(100, [&](const listing::MergedRow& r) {
        const auto bar = rows.BarOf(r);
        std::optional<long long> gateMicros;
        if (r.gate) gateMicros = rows.GateTimeOf(r, *r.gate);
        got.push_back({r.track, r.meaning.kind, r.gate ? std::optional(r.gate->length) : std::nullopt,
                       r.gate && r.gate->closed, rows.TimeOf(r).value_or(-1), bar ? bar->bar : -1, bar ? bar->beat : -1,
                       gateMicros});
    });
    using K = smf::EventKind;
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].kind, K::Tempo);
    EXPECT_EQ(got[3].kind, K::NoteOn);
    EXPECT_EQ(got[3].gate, 192u);  // closed at 192
    EXPECT_TRUE(got[3].closed);
    EXPECT_EQ(got[3].gateMicros, 2'000'000);
    EXPECT_EQ(got[4].track, 1);
    EXPECT_EQ(got[4].gate, 96u);  // never closed: to its track's last row at 192
    EXPECT_FALSE(got[4].closed);
    EXPECT_EQ(got[4].micros, 1'000'000);
    EXPECT_EQ(got[4].beat, 2);
    EXPECT_EQ(got[5].gate, std::nullopt);  // a note-off
    EXPECT_EQ(got[5].micros, 2'000'000);
    EXPECT_EQ(got[5].beat, 3);
}

// The maps read in the walk that pairs the notes (when every track is
// merged from its start) and made apart (a merge of some of them) time the
// rows alike: in format 1 by the tempo events of every track, of two at one
// tick the later track's.
TEST(MergedRows, TimedAlikeWhetherTheMapsComeWithTheNotesOrApart) {
    const File f(test::Smf(1, 96, {Hex("00 FF 51 03 07 A1 20  00 FF 2F 00"),  // 0.5 s a quarter
                                   Hex("00 FF 51 03 0F 42 40  00 FF 2F 00"),  // 1 s, at the same tick: it holds
                                   Hex("60 90 3E 64  60 80 3E 00  00 FF 2F 00")}));
    listing::MergeWants wants;
    wants.gates = wants.timing = true;
    for (const std::vector<int>& tracks : {std::vector<int>{0, 1, 2}, std::vector<int>{2}, std::vector<int>{1, 2}}) {
        SCOPED_TRACE(testing::Message() << tracks.size() << " tracks merged");
        listing::MergedRows<smf::NameTexts> rows(f.Merge(), listing::StartOfMerge(f.Merge(), tracks), wants);
        int notes = 0;
        rows.Make(100, [&](const listing::MergedRow& r) {
            if (!r.gate) return;
            ++notes;
            EXPECT_EQ(rows.TimeOf(r), 1'000'000);
            EXPECT_EQ(rows.GateTimeOf(r, *r.gate), 1'000'000);
            EXPECT_EQ(rows.BarOf(r)->beat, 2);
        });
        EXPECT_EQ(notes, 1);
    }
}

}  // namespace
