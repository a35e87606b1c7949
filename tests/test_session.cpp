// What the program knows of the open file, without a window: the one load,
// the places go to reads, and the listing's start, the state it carries on
// and the timing it makes, across tracks and files; the notes and the rows'
// classes made once a listing, on a thread or without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hooks/FailurePoints.h"
#include "listing/TrackPages.h"
#include "session/GoToPlace.h"
#include "session/LoadedFile.h"
#include "session/Session.h"
#include "session/TimingJob.h"
#include "hooks/FailurePoints.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"
#include "tests/TrackFixtures.h"
#include "tests/plain/PlainSupport.h"

using test::Hex;

namespace {

// The text of each kind, read as its cell writes it and in the shorter
// forms a person writes; blanks around it left out.
TEST(GoToPlace, ReadsEveryKindOfPlace) {
    using K = session::PlaceKind;
    using session::Place;
    struct Case {
        K kind;
        const char* text;
        std::optional<Place> place;
    };
    const Case cases[] = {
        {K::Row, "12", session::RowNumber{12}},
        {K::Row, " 7 ", session::RowNumber{7}},
        {K::Row, "0", std::nullopt},
        {K::Row, "-1", std::nullopt},
        {K::Row, "1x", std::nullopt},
        {K::Row, "", std::nullopt},
        {K::Row, "1234567890123456789", std::nullopt},  // 19 digits: past any row
        {K::Tick, "0", session::TickPlace{0}},
        {K::Tick, "+5", std::nullopt},
        {K::Measure, "3", smf::PositionPlace{3, 0}},
        {K::Measure, "3,96", smf::PositionPlace{3, 96}},
        {K::Measure, "0", std::nullopt},
        {K::Measure, "0,0", std::nullopt},  // a division of 0's cell
        {K::Measure, "3,", std::nullopt},
        {K::Measure, "3,48,1", std::nullopt},
        {K::Measure, "-1,-48", std::nullopt},
        {K::Bar, "5", smf::BarPlace{5, 1, 0}},
        {K::Bar, "5:3", smf::BarPlace{5, 3, 0}},
        {K::Bar, "5:3:120", smf::BarPlace{5, 3, 120}},
        {K::Bar, "5:0", std::nullopt},
        {K::Bar, "0:1:0", std::nullopt},
        {K::Bar, "5:1:2:3", std::nullopt},
        {K::Time, "83.5", session::TimePlace{83'500'000}},
        {K::Time, "1:23.456", session::TimePlace{83'456'000}},
        {K::Time, "1:02:03.0000019", session::TimePlace{3'723'000'001}},
        {K::Time, "0:01:02.345", session::TimePlace{62'345'000}},  // as the cell writes it
        {K::Time, "2", session::TimePlace{2'000'000}},
        {K::Time, "1:60", std::nullopt},
        {K::Time, "1.", std::nullopt},
        {K::Time, ".5", std::nullopt},
        {K::Time, "1:2:3:4", std::nullopt},
        {K::Time, "1.2e3", std::nullopt},
        {K::Time, "1.2.3", std::nullopt},
        {K::Tick, "-0", std::nullopt},
        {K::Bar, "5:-0:1", std::nullopt},
        {K::Time, "-0.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(session::ReadPlace(c.kind, c.text), c.place);
    }
}

// The file of these bytes, as the open command loads it.
session::LoadedFile Loaded(const std::vector<std::uint8_t>& bytes) {
    const test::TempDir dir;
    session::Loading loading = session::LoadFile(dir.write("song.mid", bytes));
    EXPECT_TRUE(loading.loaded());
    return std::move(loading.file);
}

// One load for the window and tarvok-list: the Standard MIDI File from its
// first byte (a RIFF file's data moved to the front, where they stood in
// the file kept), its layout and path; a refusal loads nothing and says
// why; the buffers come from where a test says.
TEST(Session, OneLoadMakesTheFileOrSaysWhyNot) {
    const test::TempDir dir;
    const std::vector<std::uint8_t> smf = test::Smf(1, 96, {Hex("00 C0 05"), Hex("00 FF 2F 00")});
    std::vector<std::uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a',
                                      static_cast<std::uint8_t>(smf.size()), 0, 0, 0};
    riff[4] = static_cast<std::uint8_t>(riff.size() - 8 + smf.size());
    riff.insert(riff.end(), smf.begin(), smf.end());
    const std::string path = dir.write("song.rmi", riff);
    session::Loading loading = session::LoadFile(path);
    ASSERT_TRUE(loading.loaded());
    const session::LoadedFile& file = loading.file;
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.dataOffset, 20u);
    ASSERT_EQ(file.size, static_cast<int>(smf.size()));
    EXPECT_TRUE(std::equal(smf.begin(), smf.end(), file.data()));
    EXPECT_EQ(test::SpansOf(file.layout), (test::Spans{{22, 25}, {33, 37}}));

    const session::Loading missing = session::LoadFile((dir.path() / "none.mid").string());
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(missing.file.loaded());
    EXPECT_EQ(missing.cause.cause, files::FileError::kSystem);
    {
        const session::testing::BuffersFrom refused([](std::size_t) -> std::uint8_t* { return nullptr; });
        const session::Loading none = session::LoadFile(path);
        EXPECT_FALSE(none.loaded());
        EXPECT_EQ(std::string(none.failure), test::Sjis("メモリの確保に失敗"));
    }
    EXPECT_TRUE(session::LoadFile(path).loaded()) << "the buffers from new[] again";
}

// Lists track (from 0) of the session's file whole, as the window and
// tarvok-list do; the rows.
int ListWhole(session::Session& session, int track) {
    const std::optional<session::ListingStart> start = session.startListing(track);
    if (!start) return -1;
    smf::TrackRows<smf::NameTexts> rows(start->bytes, start->division, start->from, true);
    const int made = rows.Make(1 << 30);
    session.endListing(rows.State());
    return made;
}

// Each listing starts at its track's first byte at tick 0, with the
// running status, kind and name the one before left, in the next file too;
// a track without bytes lists nothing and leaves them; a new file has no
// track listed.
TEST(Session, AListingCarriesOnFromTheOneBeforeAcrossFiles) {
    const std::vector<std::uint8_t> file = test::Smf(1, 96, {Hex("00 92 40 7F  10 41 7F"), Hex("20 42 7F  00 FF 2F 00")});
    session::Session session;
    EXPECT_FALSE(session.startListing(0)) << "no file";
    session.open(Loaded(file));
    ASSERT_EQ(ListWhole(session, 0), 2);
    EXPECT_EQ(session.listing().left.decoder.status, 0x92);
    EXPECT_EQ(session.listing().left.absTime, 16);

    const std::optional<session::ListingStart> second = session.startListing(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->from.pos, session.file().layout.trackChunks[1].start);
    EXPECT_EQ(second->from.absTime, 0);
    EXPECT_EQ(second->from.decoder.status, 0x92) << "running status from the track before";
    EXPECT_EQ(second->from.eventName, session.listing().left.eventName);
    EXPECT_EQ(session.listing().track, 1);
    EXPECT_TRUE(session.listing().running);
    session.endListing(second->from);
    EXPECT_FALSE(session.listing().running);

    // A file that declares two tracks and holds one.
    session.open(Loaded(test::Smf(0, 96, {Hex("00 C0 05")})));
    EXPECT_EQ(session.listing().track, -1);
    EXPECT_EQ(session.listing().places.buffer(), nullptr);
    std::vector<std::uint8_t> cut = test::Smf(0, 96, {Hex("00 C0 05")});
    cut[11] = 2;
    session.open(Loaded(cut));
    EXPECT_FALSE(session.startListing(1));
    EXPECT_EQ(session.listing().track, -1);
    EXPECT_EQ(session.listing().left.decoder.status, 0x92) << "left as it was";
    ASSERT_EQ(ListWhole(session, 0), 1);
    EXPECT_EQ(session.listing().left.decoder.status, 0xC0);
}

// The timing is made once a file where every track has the same (format
// 1), once a track otherwise, and none while no track is listed.
TEST(Session, TheTimingIsMadeOnceAFileOrATrack) {
    const std::vector<std::uint8_t> tempo = Hex("00 FF 51 03 0F 42 40  00 FF 2F 00");  // 1 s a quarter
    for (const int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        session::Session session;
        session.open(Loaded(test::Smf(format, 96, {tempo, Hex("00 FF 2F 00")})));
        EXPECT_EQ(session.timing(), nullptr);
        EXPECT_FALSE(session.timingPending());
        ListWhole(session, 0);
        const smf::Timing* first = session.waitForTiming();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(session.timing(), first);
        EXPECT_FALSE(session.timingPending());
        ListWhole(session, 1);
        const smf::Timing* second = session.waitForTiming();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second == first, format == 1);
        // The first track's tempo in format 1; the second track's own
        // (none: 500,000 us a quarter) otherwise.
        EXPECT_EQ(second->time.MicrosAt(96), format == 1 ? 1'000'000 : 500'000);
        session.open(Loaded(test::Smf(format, 96, {tempo})));
        EXPECT_EQ(session.timing(), nullptr);
    }
}

// The notes' lengths and the rows' classes are made once a listing, when
// first asked for: on a thread of their own for a long track (done said on
// it), before makeNotes returns for a short one or where no thread can be
// had; a second ask starts nothing, and a new listing forgets them.
TEST(Session, TheNotesAreMadeOnceAListing) {
    const std::vector<std::uint8_t> file =
        test::Smf(0, 96, {Hex("00 90 3C 64  00 B1 07 64  60 80 3C 40  00 FF 2F 00")});
    const listing::ListingShape shape = listing::TheListingShape();
    struct Case {
        const char* what;
        long long threadedFrom;
        long threadStarts;
        bool threaded;
    };
    const Case cases[] = {
        {"a short track", shape.threadedFrom, -1, false},
        {"a long track", 0, -1, true},
        {"a long track, no thread to be had", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listing::TheListingShape().threadedFrom = c.threadedFrom;
        session::Session session;
        session.open(Loaded(file));
        session.makeNotes();
        EXPECT_FALSE(session.notesAsked()) << "no listing, no notes";
        ASSERT_EQ(ListWhole(session, 0), 4);
        hooks::testing::g_threadStartsBeforeFailure = c.threadStarts;
        std::mutex mutex;
        std::condition_variable told;
        int said = 0;
        std::thread::id on;
        session.makeNotes([&] {
            std::lock_guard lock(mutex);
            ++said;
            on = std::this_thread::get_id();
            told.notify_all();
        });
        hooks::testing::g_threadStartsBeforeFailure = -1;
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(30), [&] { return said == 1; })) << "the notes made";
            EXPECT_EQ(on != std::this_thread::get_id(), c.threaded);
        }
        const session::ListingNotes* notes = session.notes();
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(session.sharedNotes().get(), notes);
        ASSERT_EQ(notes->Rows(), 4);
        using smf::EventClass;
        using smf::RowClass;
        const std::vector<RowClass>& classes = *notes->classes;
        EXPECT_EQ(classes[0].bits, RowClass::Of(EventClass::Notes, 1).bits);
        EXPECT_EQ(classes[1].bits, RowClass::Of(EventClass::Controllers, 2).bits);
        EXPECT_EQ(classes[2].bits, RowClass::Of(EventClass::Notes, 1).bits);
        EXPECT_EQ(classes[3].bits, RowClass::Of(EventClass::OtherMeta).bits);
        ASSERT_EQ(notes->gates->Notes(), 1u);
        const std::optional<smf::Gate> gate = notes->gates->GateOfRow(0);
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->length, 96u);
        EXPECT_TRUE(gate->closed);
        EXPECT_LE(notes->MemoryUse(), notes->gates->MemoryUse() + 4u) << "a byte a row for the classes";

        session.makeNotes([&] { ++said; });
        session.waitForNotes();
        EXPECT_EQ(said, 1) << "made once a listing";
        ListWhole(session, 0);
        EXPECT_FALSE(session.notesAsked());
        EXPECT_EQ(session.notes(), nullptr);
    }
    listing::TheListingShape() = shape;
}

// Where the timings are made beside the listings (the window's session), the
// timing is made on a thread of its own, which says so when it is done, and
// by the listing's start where no thread can be had; a go-to of a bar or a
// time says it is not there yet; once the session is closed, or gone,
// nothing is said any more.  Elsewhere (tarvok-list's) none is made until
// it is asked for.
TEST(Session, TheTimingIsMadeBesideTheListing) {
    const std::vector<std::uint8_t> file = test::Smf(0, 96, {Hex("00 FF 51 03 0F 42 40  60 90 3C 64  00 FF 2F 00")});
    std::atomic<int> told{0};
    {
        session::Session session;
        session.makeTimingsBeside([&told] { ++told; });
        session.open(Loaded(file));
        {
            session::testing::HoldTimings hold;
            ListWhole(session, 0);
            EXPECT_TRUE(session.timingPending());
            EXPECT_EQ(session.timing(), nullptr);
            EXPECT_EQ(session::FindRow(session, session::TimePlace{1'000'000}, 3).outcome, session::GoToRow::NotYet);
            EXPECT_EQ(session::FindRow(session, smf::BarPlace{1, 2, 0}, 3).outcome, session::GoToRow::NotYet);
            EXPECT_NE(session::FindRow(session, session::TickPlace{96}, 3).outcome, session::GoToRow::NotYet)
                << "a tick needs no timing";
            EXPECT_EQ(told, 0);
        }
        ASSERT_NE(session.waitForTiming(), nullptr);
        EXPECT_NE(session::FindRow(session, session::TimePlace{1'000'000}, 3).outcome, session::GoToRow::NotYet);
        // Said once it was made, from its thread: by the time the session
        // ends, that thread has.
        session.open(Loaded(file));
        session::testing::HoldTimings hold;
        ListWhole(session, 0);
        session.close();
        hold.release();
    }
    EXPECT_EQ(told, 1) << "the timing of the closed session is made, and said to no one";

    hooks::testing::g_threadStartsBeforeFailure = 0;
    session::Session session;
    session.makeTimingsBeside([&told] { ++told; });
    session.open(Loaded(file));
    ListWhole(session, 0);
    hooks::testing::g_threadStartsBeforeFailure = -1;
    EXPECT_FALSE(session.timingPending()) << "made as the listing started";
    ASSERT_NE(session.timing(), nullptr);
    EXPECT_EQ(session.timing()->time.MicrosAt(96), 1'000'000);
    EXPECT_EQ(told, 2);

    session::Session lister;
    lister.open(Loaded(file));
    session::testing::HoldTimings hold;  // no thread makes it
    ListWhole(lister, 0);
    EXPECT_FALSE(lister.timingPending());
    ASSERT_NE(lister.timing(), nullptr) << "made when asked for";
}

}  // namespace
