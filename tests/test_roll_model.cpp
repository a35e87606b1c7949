// The piano roll's picture in plain C++: its notes kept in eight bytes and
// given back whole, the notes that sound in a stretch of ticks, the cells
// of a zoom against notes painted one over another, the rows of the list as
// times, and the picture made on a thread and without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include "hooks/FailurePoints.h"
#include "roll/model/BarLines.h"
#include "roll/model/Cells.h"
#include "roll/model/ListRows.h"
#include "roll/model/Picture.h"
#include "roll/model/PictureJob.h"
#include "smf/NoteGates.h"
#include "tests/TrackFixtures.h"

namespace roll {
std::ostream& operator<<(std::ostream& os, const PictureNote& n) {
    return os << "{tick " << n.tick << ", length " << n.length << ", row " << n.row << ", track " << n.track << ", key "
              << int(n.key) << ", ch " << int(n.channel) << ", vel " << int(n.velocity) << (n.closed ? "" : ", open")
              << "}";
}
}  // namespace roll

namespace {

using roll::PictureNote;
using test::Hex;

smf::TrackBytes WholeTrack(const std::vector<std::uint8_t>& bytes) {
    return {bytes.data(), static_cast<int>(bytes.size()), 0, static_cast<long long>(bytes.size())};
}

std::shared_ptr<const std::uint8_t[]> Unowned(const std::vector<std::uint8_t>& bytes) {
    return {bytes.data(), [](const std::uint8_t*) {}};
}

smf::Note NoteOf(const PictureNote& n) { return {n.row, n.tick, {n.length, n.closed}, n.key, n.channel, n.velocity}; }

// Notes as a listing of several tracks could hand them over: rows going on,
// ticks that now and then jump far, lengths of every size, notes never
// closed, and a track number for each.
std::vector<PictureNote> RandomNotes(unsigned seed, int count, int tracks) {
    std::mt19937 random(seed);
    std::vector<PictureNote> notes;
    std::uint32_t tick = 0;
    int row = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned r = random() % 100;
        tick += r < 40 ? 0 : r < 90 ? random() % 200 : r < 98 ? random() % 5000 : random() % 200000;
        row += static_cast<int>(random() % 100 < 90 ? random() % 4 : random() % 100);
        PictureNote n;
        n.tick = tick;
        const unsigned l = random() % 100;
        n.length = l < 5 ? 0 : l < 90 ? random() % 2000 : l < 97 ? random() % 300000 : (1u << 24) + random() % 1000;
        n.row = row;
        n.track = static_cast<int>(random() % static_cast<unsigned>(tracks));
        n.key = static_cast<std::uint8_t>(random() % 128);
        n.channel = static_cast<std::uint8_t>(1 + random() % 16);
        n.velocity = static_cast<std::uint8_t>(1 + random() % 127);
        n.closed = random() % 10 != 0;
        notes.push_back(n);
    }
    return notes;
}

// Builds a picture of notes; notes never closed end at their track's end,
// which is given.
roll::Picture PictureOf(std::vector<PictureNote>& notes, const std::vector<std::uint32_t>& trackEnds) {
    roll::PictureBuilder builder;
    for (PictureNote& n : notes) {
        if (!n.closed)
            n.length = trackEnds[static_cast<std::size_t>(n.track)] -
                       std::min(n.tick, trackEnds[static_cast<std::size_t>(n.track)]);
        builder.Add(NoteOf(n), n.track);
    }
    for (std::size_t t = 0; t < trackEnds.size(); ++t) builder.SetTrackEnd(static_cast<int>(t), trackEnds[t]);
    return builder.Finish({}, notes.empty() ? 0 : notes.back().row + 1);
}

// Every note comes back as it went in, across blocks started by ticks far
// apart, rows far apart, full blocks and lengths of every size; at most six
// bytes a note, four for its length and twenty a block for notes close
// together.
TEST(RollPicture, KeepsEveryNoteWhole) {
    for (const int tracks : {1, 3}) {
        SCOPED_TRACE(tracks);
        std::vector<PictureNote> notes = RandomNotes(7, 20000, tracks);
        std::vector<std::uint32_t> ends(static_cast<std::size_t>(tracks), notes.back().tick + 5000);
        const roll::Picture picture = PictureOf(notes, ends);
        ASSERT_EQ(picture.Notes(), notes.size());
        EXPECT_EQ(picture.Tracks(), tracks);
        for (std::size_t i = 0; i < notes.size(); ++i) ASSERT_EQ(picture.NoteAt(i), notes[i]) << i;
        EXPECT_EQ(picture.OpenNotes(),
                  static_cast<std::size_t>(
                      std::count_if(notes.begin(), notes.end(), [](const PictureNote& n) { return !n.closed; })));
        int low = 127, high = 0;
        for (const PictureNote& n : notes) low = std::min<int>(low, n.key), high = std::max<int>(high, n.key);
        EXPECT_EQ(picture.LowKey(), low);
        EXPECT_EQ(picture.HighKey(), high);
        std::uint64_t end = ends[0];
        for (const PictureNote& n : notes) end = std::max(end, n.End());
        EXPECT_EQ(picture.EndTick(), end);
    }
    // Notes close together, as a dense track has them.
    std::vector<PictureNote> dense;
    for (int i = 0; i < 100000; ++i) {
        dense.push_back({static_cast<std::uint32_t>(i * 10), 400, i * 3, 0, static_cast<std::uint8_t>(40 + i % 40),
                         static_cast<std::uint8_t>(1 + i % 16), 100, true});
    }
    const roll::Picture picture = PictureOf(dense, {1000000});
    EXPECT_LE(picture.NoteBytes(), dense.size() * (6 + 4) + (dense.size() / 256 + 1) * 20 + 16);
}

// The notes that sound in a stretch of ticks, the last first, are those a
// look at every note finds, for stretches of every size.
TEST(RollPicture, NotesThatSoundInAStretch) {
    std::vector<PictureNote> notes = RandomNotes(11, 5000, 2);
    const std::uint32_t last = notes.back().tick;
    const roll::Picture picture = PictureOf(notes, {last + 100, last + 300000});
    std::mt19937 random(3);
    for (int trial = 0; trial < 300; ++trial) {
        const std::uint64_t from = random() % (last + 1000);
        const std::uint64_t to = from + 1 + random() % (trial % 3 == 0 ? 100 : trial % 3 == 1 ? 20000 : last + 1);
        std::vector<std::size_t> expected, got;
        for (std::size_t i = notes.size(); i-- > 0;) {
            const std::uint64_t end = notes[i].tick + std::max<std::uint32_t>(notes[i].length, 1);
            if (notes[i].tick < to && end > from) expected.push_back(i);
        }
        picture.ForEachBackward(from, to,
                                [&](std::size_t n, std::uint32_t tick, std::uint64_t end, roll::Picture::Bits) {
                                    EXPECT_EQ(tick, notes[n].tick);
                                    EXPECT_EQ(end, notes[n].tick + std::max<std::uint32_t>(notes[n].length, 1));
                                    got.push_back(n);
                                    return true;
                                });
        ASSERT_EQ(got, expected) << "[" << from << ", " << to << ")";
    }
    // Stopped by the first answer of false.
    int asked = 0;
    picture.ForEachBackward(
        0, last + 1, [&](std::size_t, std::uint32_t, std::uint64_t, roll::Picture::Bits) { return ++asked < 3; });
    EXPECT_EQ(asked, 3);
}

// A track whose ticks go back (past 2^32 they count again from 0): its notes
// are all kept and found.
TEST(RollPicture, TicksThatGoBack) {
    std::vector<PictureNote> notes = {
        {4294967000u, 100, 0, 0, 60, 1, 90, true},
        {200, 50, 1, 0, 62, 1, 90, true},
        {300, 50, 2, 0, 64, 1, 90, true},
    };
    const roll::Picture picture = PictureOf(notes, {400});
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(picture.NoteAt(i), notes[i]);
    std::vector<std::size_t> got;
    picture.ForEachBackward(0, 1000, [&](std::size_t n, std::uint32_t, std::uint64_t, roll::Picture::Bits) {
        got.push_back(n);
        return true;
    });
    EXPECT_EQ(got, (std::vector<std::size_t>{2, 1}));
}

// The picture of a listed track: its notes as the note lengths pair them,
// a note never closed measured to the track's end.
TEST(RollPicture, MadeFromTheListingsNoteLengths) {
    const auto bytes = Hex(R"(
        00 90 3C 64     # row 0, tick 0: C4, channel 1
        60 91 40 50     # row 1, tick 96: E4, channel 2, never closed
        60 80 3C 40     # row 2, tick 192: C4 off
        00 FF 51 03 07 A1 20
        30 90 43 7F     # row 4, tick 240: G4
        30 43 00        # row 5, tick 288: off under running status
        60 FF 2F 00     # row 6, tick 384: the end
    )");
    const auto gates =
        std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(Unowned(bytes), WholeTrack(bytes), {}));
    const roll::Picture picture = roll::MakePicture(gates, {});
    EXPECT_TRUE(picture.BorrowsLengths());
    ASSERT_EQ(picture.Notes(), 3u);
    EXPECT_EQ(picture.NoteAt(0), (PictureNote{0, 192, 0, 0, 60, 1, 100, true}));
    EXPECT_EQ(picture.NoteAt(1), (PictureNote{96, 288, 1, 0, 64, 2, 80, false}));
    EXPECT_EQ(picture.NoteAt(2), (PictureNote{240, 48, 4, 0, 67, 1, 127, true}));
    EXPECT_EQ(picture.EndTick(), 384u);
    EXPECT_EQ(picture.Rows(), 7);
    EXPECT_EQ(picture.ChannelsUsed(), 0b11);
    EXPECT_TRUE(picture.Complete());
    EXPECT_EQ(roll::MakePicture(std::make_shared<const smf::NoteGates>(), {}).Notes(), 0u);
    EXPECT_EQ(roll::MakePicture(nullptr, {}).Notes(), 0u);
    // Stopped before it starts: no notes, and it says so.
    std::stop_source stop;
    stop.request_stop();
    const roll::Picture stopped = roll::MakePicture(gates, {}, stop.get_token());
    EXPECT_EQ(stopped.Notes(), 0u);
    EXPECT_FALSE(stopped.Complete());
}

// ---------------------------------------------------------------------------
// Cells

// The cells of a view as notes painted one over another in row order show
// them: each note's columns from its start's to its end's, a later note on
// top, its note-on marked in its first column when it spans three or more.
std::vector<std::uint16_t> Painted(const std::vector<PictureNote>& notes, const roll::View& view,
                                   const roll::Shown& shown) {
    std::vector<std::uint16_t> cells(static_cast<std::size_t>(view.columns) * view.Rows(), 0);
    for (const PictureNote& n : notes) {
        if (!shown.ShowsChannel(n.channel) || n.key < view.lowKey || n.key > view.highKey) continue;
        const double x0f = view.ColumnOf(n.tick);
        const double x1f = view.ColumnOf(static_cast<double>(n.tick) + std::max<std::uint32_t>(n.length, 1));
        if (x1f <= 0 || x0f >= view.columns) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(x0f)));
        const int x1 = std::max(x0, std::min(view.columns - 1, static_cast<int>(std::ceil(x1f)) - 1));
        const int colour = shown.byTrack ? n.track % 16 : n.channel - 1;
        const auto value = static_cast<std::uint16_t>(roll::cell::kFilled | colour | ((n.velocity >> 4) << 4) |
                                                      (n.closed ? 0 : roll::cell::kOpen));
        for (int x = x0; x <= x1; ++x) {
            const bool start = x == x0 && x0f >= 0 && x1 - x0 >= 2;
            cells[static_cast<std::size_t>(view.highKey - n.key) * view.columns + x] =
                value | (start ? roll::cell::kStart : 0);
        }
    }
    return cells;
}

std::vector<std::uint16_t> CellsOf(const roll::Cells& cells) {
    std::vector<std::uint16_t> out;
    for (int r = 0; r < cells.Rows(); ++r) out.insert(out.end(), cells.Row(r), cells.Row(r) + cells.Columns());
    return out;
}

// Notes at known ticks and keys give known cells, at two zooms.
TEST(RollCells, NotesAtKnownTicksAndKeys) {
    std::vector<PictureNote> notes = {
        {0, 480, 0, 0, 60, 1, 100, true},   // C4, a quarter note from 0
        {480, 240, 2, 0, 62, 2, 64, true},  // D4, an eighth from 480, channel 2
        {960, 0, 4, 0, 60, 1, 127, true},   // C4 of no length: one tick
        {1200, 0, 6, 0, 64, 3, 30, false},  // E4 never closed: to the end, 1920
    };
    const roll::Picture picture = PictureOf(notes, {1920});
    roll::Cells cells;
    // 10 ticks a column, keys 60..64 (row 0 is 64).
    const roll::View fine{0, 10, 200, 60, 64};
    cells.Make(picture, fine, {});
    using namespace roll::cell;
    EXPECT_EQ(cells.At(0, 4), kFilled | kStart | 0 | (6 << 4));  // C4's note-on
    EXPECT_EQ(cells.At(47, 4), kFilled | 0 | (6 << 4));          // its last column
    EXPECT_EQ(cells.At(48, 4), 0);
    EXPECT_EQ(cells.At(48, 2), kFilled | kStart | 1 | (4 << 4));  // D4
    EXPECT_EQ(cells.At(71, 2), kFilled | 1 | (4 << 4));
    EXPECT_EQ(cells.At(72, 2), 0);
    EXPECT_EQ(cells.At(96, 4), kFilled | 0 | (7 << 4));  // one tick: a column, no mark
    EXPECT_EQ(cells.At(97, 4), 0);
    EXPECT_EQ(cells.At(120, 0), kFilled | kStart | kOpen | 2 | (1 << 4));
    EXPECT_EQ(cells.At(191, 0), kFilled | kOpen | 2 | (1 << 4));
    EXPECT_EQ(cells.At(192, 0), 0);
    EXPECT_EQ(cells.OpenEnds(), (std::vector<int>{191, -1, -1, -1, -1}));
    EXPECT_EQ(CellsOf(cells), Painted(notes, fine, {}));
    // 100 ticks a column: C4 in columns 0..4, D4 in 4..7 on another row, the
    // short C4 in column 9, E4 from 12 to 19.
    const roll::View coarse{0, 100, 20, 60, 64};
    cells.Make(picture, coarse, {});
    EXPECT_EQ(cells.At(0, 4), kFilled | kStart | (6 << 4));
    EXPECT_EQ(cells.At(4, 4), kFilled | (6 << 4));
    EXPECT_EQ(cells.At(5, 4), 0);
    EXPECT_EQ(cells.At(4, 2), kFilled | kStart | 1 | (4 << 4));
    EXPECT_EQ(cells.At(7, 2), kFilled | 1 | (4 << 4));
    EXPECT_EQ(cells.At(9, 4), kFilled | (7 << 4));
    EXPECT_EQ(cells.At(12, 0) & kOpen, kOpen);
    EXPECT_EQ(cells.At(19, 0) & kOpen, kOpen);
    EXPECT_EQ(CellsOf(cells), Painted(notes, coarse, {}));
    // Channel 2 hidden: D4 is gone; no notes shown: nothing.
    roll::Shown noChannel2;
    noChannel2.channels = 0xFFFF & ~2;
    cells.Make(picture, coarse, noChannel2);
    EXPECT_EQ(cells.At(4, 2), 0);
    EXPECT_EQ(cells.At(0, 4) & kFilled, kFilled);
    roll::Shown noNotes;
    noNotes.notes = false;
    cells.Make(picture, coarse, noNotes);
    EXPECT_EQ(CellsOf(cells), std::vector<std::uint16_t>(20 * 5, 0));
}

// Many notes of every length over one another, at zooms from far out to a
// column a tick and scrolled anywhere, by channel and by track: the cells
// are those of painting every note in row order.
TEST(RollCells, AsNotesPaintedInRowOrder) {
    std::vector<PictureNote> notes = RandomNotes(5, 4000, 4);
    const std::uint32_t last = notes.back().tick;
    const roll::Picture picture = PictureOf(notes, {last + 10, last + 20000, last, last + 1});
    std::mt19937 random(17);
    roll::Cells cells;
    for (int trial = 0; trial < 60; ++trial) {
        roll::View view;
        view.columns = 1 + static_cast<int>(random() % 400);
        const double span = static_cast<double>(picture.EndTick());
        view.ticksPerColumn = trial % 4 == 0 ? span / view.columns : std::pow(10.0, (random() % 700) / 100.0 - 1.5);
        view.startTick = trial % 4 == 0 ? 0 : (random() % (last + 1)) - 0.37 * (trial % 2);
        view.lowKey = static_cast<int>(random() % 60);
        view.highKey = view.lowKey + static_cast<int>(random() % 68);
        roll::Shown shown;
        shown.byTrack = trial % 3 == 0;
        if (trial % 5 == 0) shown.channels = static_cast<std::uint16_t>(random());
        cells.Make(picture, view, shown);
        ASSERT_EQ(CellsOf(cells), Painted(notes, view, shown))
            << "trial " << trial << ": start " << view.startTick << ", " << view.ticksPerColumn << " ticks a column";
    }
}

// Bar lines under the time signatures: each bar's and its beats' where they
// stand apart, every fourth bar's far out (counted from bar 1), none
// without a meter.
TEST(RollBarLines, UnderTheTimeSignatures) {
    // 96 ticks a quarter: 4/4, then 3/4 from bar 3 (tick 768).
    const smf::MeterMap meter = smf::MeterMap::OfDivision(96, {{768, 3, 2}});
    roll::View view{0, 1, 1920, 60, 71};
    roll::BarLines lines = roll::BarLinesOf(meter, view, 4, 6);
    ASSERT_GE(lines.bars.size(), 4u);
    EXPECT_EQ(lines.step, 1);
    const std::uint64_t ticks[] = {0, 384, 768, 1056};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines.bars[i].tick, ticks[i]);
        EXPECT_EQ(lines.bars[i].bar, static_cast<long long>(i) + 1);
        EXPECT_EQ(lines.columns[ticks[i]], 2) << ticks[i];
    }
    EXPECT_EQ(lines.columns[96], 1);   // a beat of 4/4
    EXPECT_EQ(lines.columns[864], 1);  // a beat of 3/4
    EXPECT_EQ(lines.columns[97], 0);
    // Beats 3 columns apart: no beat lines.
    view.ticksPerColumn = 32;
    lines = roll::BarLinesOf(meter, view, 4, 6);
    EXPECT_EQ(lines.columns[3], 0);
    EXPECT_EQ(lines.columns[12], 2);  // bar 2 at tick 384
    // Scrolled into bar 2: the lines from bar 3 on.
    view = {500, 1, 1000, 60, 71};
    lines = roll::BarLinesOf(meter, view, 4, 6);
    ASSERT_FALSE(lines.bars.empty());
    EXPECT_EQ(lines.bars[0].bar, 3);
    EXPECT_EQ(lines.columns[768 - 500], 2);
    // 1,000 bars of 4/4 over 1,920 columns: every fourth bar's line.
    const smf::MeterMap fourFour = smf::MeterMap::OfDivision(96, {});
    view = {0, 200, 1920, 60, 71};
    lines = roll::BarLinesOf(fourFour, view, 4, 6);
    EXPECT_EQ(lines.step, 4);
    ASSERT_GE(lines.bars.size(), 3u);
    EXPECT_EQ(lines.bars[1].bar, 5);
    EXPECT_EQ(lines.bars[1].tick, 4u * 384);
    EXPECT_TRUE(roll::BarLinesOf(smf::MeterMap(), view, 4, 6).bars.empty());
}

// ---------------------------------------------------------------------------
// The list's rows, and the picture made off the caller's thread

TEST(RollListRows, TicksOfRowsAndRowsAtTicks) {
    const auto bytes = Hex(R"(
        00 90 3C 64     # row 0, tick 0
        60 80 3C 40     # row 1, tick 96
        00 FF 01 01 41  # row 2, tick 96
        60 B0 07 64     # row 3, tick 192
        00 FF 2F 00     # row 4, tick 192
    )");
    const roll::PlacesRows rows(roll::PlacesOfTrack(Unowned(bytes), WholeTrack(bytes)));
    ASSERT_EQ(rows.RowCount(), 5);
    const std::uint32_t ticks[] = {0, 96, 96, 192, 192};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(rows.TickOfRow(r), ticks[r]) << r;
    EXPECT_EQ(rows.FirstRowAt(0), 0);
    EXPECT_EQ(rows.FirstRowAt(1), 1);
    EXPECT_EQ(rows.FirstRowAt(96), 1);
    EXPECT_EQ(rows.FirstRowAt(97), 3);
    EXPECT_EQ(rows.FirstRowAt(193), -1);
    // Across pages of 4,096 rows: a note-on every 10 ticks and its note-off
    // at the same tick as the next.
    std::vector<std::uint8_t> track;
    for (int i = 0; i < 5000; ++i) track.insert(track.end(), {0x0A, 0x90, 0x3C, 0x64, 0x00, 0x80, 0x3C, 0x40});
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    const auto places = roll::PlacesOfTrack(Unowned(track), WholeTrack(track));
    const roll::PlacesRows many(places);
    ASSERT_EQ(many.RowCount(), 10001);
    for (int r : {0, 4095, 4096, 9999, 10000}) {
        EXPECT_EQ(many.TickOfRow(r), static_cast<std::uint32_t>((r / 2 + (r < 10000 ? 1 : 0)) * 10)) << r;
        EXPECT_EQ(many.FirstRowAt(many.TickOfRow(r)), std::min(r - r % 2, 9998)) << r;
    }
    EXPECT_EQ(roll::PlacesRows(nullptr).FirstRowAt(0), -1);
}

class PictureJobs : public ::testing::Test {
protected:
    void TearDown() override { hooks::testing::g_threadStartsBeforeFailure = -1; }
};

// Made on a thread of its own, which says when it is done; made on the
// caller's thread, before the start returns, where no thread can be had;
// stopped when the job ends first.
TEST_F(PictureJobs, OnAThreadOrWithout) {
    const std::vector<std::uint8_t> track = test::WellFormedTrack(9, 20000);
    const auto gates =
        std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(Unowned(track), WholeTrack(track), {}));
    const auto make = [gates](std::stop_token stop) { return roll::MakePicture(gates, {}, stop); };
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    {
        roll::PictureJob job(make, [&] {
            std::lock_guard lock(mutex);
            done = true;
            cv.notify_all();
        });
        EXPECT_TRUE(job.Threaded());
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) << "the picture was not made";
        lock.unlock();
        ASSERT_TRUE(job.Result());
        EXPECT_EQ(job.Result()->Notes(), gates->Notes());
    }
    hooks::testing::g_threadStartsBeforeFailure = 0;
    bool here = false;
    roll::PictureJob job(make, [&] { here = true; });
    EXPECT_FALSE(job.Threaded());
    EXPECT_TRUE(here);
    ASSERT_TRUE(job.Result());
    EXPECT_EQ(job.Result()->Notes(), gates->Notes());
    hooks::testing::g_threadStartsBeforeFailure = -1;
    // Ended at once: the making stops and nothing is said.
    std::atomic<bool> said = false;
    {
        roll::PictureJob stopped(
            [gates](std::stop_token stop) {
                while (!stop.stop_requested()) std::this_thread::yield();
                return roll::MakePicture(gates, {}, stop);
            },
            [&] { said = true; });
    }
    EXPECT_FALSE(said);
}

}  // namespace
