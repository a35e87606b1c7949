// The pages of a listing (listing::TrackPages) on their own, in plain C++:
// made on the caller's thread or by threads, from the state the caller hands
// over, and the state they hand back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "listing/RowPlaces.h"
#include "listing/TrackPages.h"
#include "hooks/FailurePoints.h"
#include "tests/TrackFixtures.h"

namespace {

using test::Hex;

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A page as the caller sees it.
struct Page {
    std::vector<std::string> cells;  // four a row
    std::vector<std::pair<int, int>> progress;
    std::tuple<int, int, int, int, std::string> after;  // cursor, ticks, status, kind, name
    bool last;
    bool operator==(const Page&) const = default;
};

std::tuple<int, int, int, int, std::string> Fields(const smf::RowState& s) {
    return {s.pos, s.absTime, int{s.decoder.status}, s.decoder.lastKind, s.eventName};
}

// A listing of bytes (the whole of them a track) from the given state.  The
// buffer holds exactly the track, so that the sanitizer build sees a read
// past it.
std::unique_ptr<listing::TrackToList> TrackOf(const std::vector<std::uint8_t>& bytes, smf::RowState from,
                                              listing::ListingShape shape) {
    std::shared_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    auto track = std::make_unique<listing::TrackToList>();
    track->bytes = {buffer.get(), static_cast<int>(bytes.size()), 0, static_cast<long long>(bytes.size())};
    track->buffer = std::move(buffer);
    track->division = 96;
    track->columns = 4;
    track->from = std::move(from);
    track->shape = shape;
    return track;
}

// Every page, in order, up to the last.
std::vector<Page> Take(listing::TrackPages& pages) {
    std::vector<Page> taken;
    while (true) {
        const std::unique_ptr<listing::ListedPage> page = pages.next(std::chrono::steady_clock::now() + std::chrono::seconds(10));
        if (!page) {
            if (pages.done()) break;
            continue;
        }
        Page p{{}, page->progress, Fields(page->after), page->last};
        for (int r = 0; r < page->rows.rowCount(); ++r)
            for (int c = 0; c < 4; ++c) p.cells.emplace_back(page->rows.cell(r, c));
        taken.push_back(std::move(p));
        if (page->last) break;
    }
    EXPECT_TRUE(pages.done());
    EXPECT_EQ(pages.next(std::chrono::steady_clock::now()), nullptr);
    return taken;
}

// The caller's state, its name text overwritten and then freed right after
// the pages are made: every row under running status still shows the name
// handed over, on the caller's thread and on threads, where the walk marks
// every stretch with it.  The pages read no text of the caller's: under the
// sanitizer build, a read of the freed name fails the test.
TEST(TrackPages, StartFromTheirOwnCopyOfTheCallersState) {
    // Every event continues the note-on before the track.
    std::vector<std::uint8_t> bytes;
    constexpr int kEvents = 20000;
    for (int i = 0; i < kEvents; ++i) bytes = bytes + Hex("00 40 7F");
    bytes = bytes + Hex("00 FF 2F 00");
    const std::string name = "the name the caller hands over, longer than a short string keeps in place";
    for (const unsigned workers : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        std::unique_ptr<listing::TrackToList> caller = TrackOf(bytes, {0, 0, {0x92, 0x90}, name}, {0, 3, 2});
        listing::TrackPages pages(*caller, workers);
        caller->from.eventName.assign(name.size(), 'x');
        caller.reset();

        const std::vector<Page> taken = Take(pages);
        int rows = 0;
        for (const Page& page : taken) {
            for (size_t cell = 0; cell < page.cells.size(); cell += 4, ++rows) {
                if (rows == kEvents) break;
                ASSERT_EQ(page.cells[cell + 2], name) << "row " << rows;
                ASSERT_EQ(page.cells[cell + 3], "92407F") << "row " << rows;
            }
        }
        EXPECT_EQ(rows, kEvents);
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back().after, Fields({static_cast<int>(bytes.size()), 0, {0x92, 0x2F}, "FF2F00:End of Track"}));
    }
}

// Pages made by threads are the pages the caller's thread makes: the same
// rows a page, the same steps of the bar, the same last page, and after
// every page the same state, the one handed back when the listing ends
// there.  For well-formed and broken tracks, starting in running status or
// not, at the listing's own sizes and at small ones that cut every few rows,
// with every thread granted, with too few to share the work (the caller's
// thread makes the pages), and with one worker alone.
TEST(TrackPages, PagesOnThreadsArePagesOnTheCallersThread) {
    const listing::ListingShape own;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> track;
        listing::ListingShape shape;
    };
    const Case cases[] = {
        {"a long well-formed track", test::WellFormedTrack(11, 3 * own.pageRows * own.pagesPerStretch + 777), own},
        {"starting in running status, small pages", Hex("00 40 7F") + test::WellFormedTrack(12, 5000), {0, 5, 3}},
        {"a page a row", test::WellFormedTrack(13, 300), {0, 1, 1}},
        {"cut inside its last event", test::WellFormedTrack(14, 2000) + Hex("00 F0 81 00 01"), {0, 7, 2}},
        {"one row", Hex("00 90"), {0, 5, 3}},
    };
    const smf::RowState from{0, 0, {0x92, 0x90}, "name before"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listing::TrackPages inlinePages(*TrackOf(c.track, from, c.shape), 0);
        const std::vector<Page> expected = Take(inlinePages);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(expected.back().last);
        for (const long granted : {-1L, 1L, 2L}) {
            SCOPED_TRACE(testing::Message() << granted << " threads granted");
            hooks::testing::g_threadStartsBeforeFailure = granted;
            listing::TrackPages pages(*TrackOf(c.track, from, c.shape), 2);
            hooks::testing::g_threadStartsBeforeFailure = -1;
            const std::vector<Page> taken = Take(pages);
            ASSERT_EQ(taken.size(), expected.size());
            for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], expected[i]) << "page " << i;
        }
    }
}

// Stopped part-way, the pages give no more: the last page taken, and the
// state after it, are the caller's thread's.
TEST(TrackPages, StoppedPagesGiveNoMore) {
    const std::vector<std::uint8_t> track = test::WellFormedTrack(15, 3000);
    const smf::RowState from{0, 0, {0x00, smf::kUnknownKind}, ""};
    const listing::ListingShape shape{0, 5, 3};
    listing::TrackPages inlinePages(*TrackOf(track, from, shape), 0);
    const std::vector<Page> all = Take(inlinePages);
    ASSERT_GT(all.size(), 4u);
    for (const unsigned workers : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        listing::TrackPages pages(*TrackOf(track, from, shape), workers);
        std::unique_ptr<listing::ListedPage> page;
        for (int i = 0; i < 4; ++i) {
            do {
                page = pages.next(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            } while (!page);
        }
        EXPECT_EQ(Fields(page->after), all[3].after);
        pages.stop();
        EXPECT_TRUE(pages.done());
        EXPECT_EQ(pages.next(std::chrono::steady_clock::now()), nullptr);
    }
}

// Where each row stands, made again from the state each page started from
// (the listing's start, then each page's state after), is where one walk
// through the whole track finds it: on threads and on the caller's thread,
// from a running status carried over from the listing before, and the first
// row at or after a tick is the first of that walk's.
TEST(RowPlaces, FromEachPagesStateAsOneWalkFindsThem) {
    // Few enough events that their ticks stay below 2^32.
    const std::vector<std::uint8_t> track = Hex("40 7F") + test::WellFormedTrack(21, 400);
    const smf::RowState from{0, 0, {0x92, 0x90}, "the name"};
    // One walk: the cursor before each row, the ticks after its delta, the
    // decoder's state before it.
    std::vector<listing::RowPlace> expected;
    {
        smf::DecoderState decoder = from.decoder;
        smf::NameTexts texts{};
        std::uint32_t ticks = 0;
        for (int pos = 0;;) {
            smf::ByteReader reader(track.data(), static_cast<int>(track.size()), pos);
            ticks += reader.VarLen();
            const smf::DecoderState decoderBefore = decoder;
            smf::DecodeEventAt(reader, decoder, texts);
            ASSERT_TRUE(expected.empty() || ticks >= expected.back().tick);
            expected.push_back({pos, ticks, decoderBefore});
            const int before = pos;
            pos = reader.Pos();
            if (pos >= static_cast<int>(track.size()) || pos <= before) break;
        }
    }
    for (const unsigned workers : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        std::unique_ptr<listing::TrackToList> toList = TrackOf(track, from, {0, 7, 3});
        listing::RowPlaces places;
        places.start(toList->buffer, toList->bytes);
        listing::TrackPages pages(*toList, workers);
        smf::RowState pageFrom = from;
        while (true) {
            const std::unique_ptr<listing::ListedPage> page =
                pages.next(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            if (!page) {
                if (pages.done()) break;
                continue;
            }
            places.addPage(places.rowCount(), page->rows.rowCount(), pageFrom);
            pageFrom = page->after;
            if (page->last) break;
        }
        toList.reset();  // the places hold the file
        ASSERT_EQ(places.rowCount(), static_cast<int>(expected.size()));
        for (int row = 0; row < places.rowCount(); ++row) {
            int first = -1;
            const std::span<const listing::RowPlace> page = places.pageOf(row, first);
            ASSERT_GE(row, first);
            ASSERT_LT(row - first, static_cast<int>(page.size()));
            const listing::RowPlace& place = page[static_cast<size_t>(row - first)];
            ASSERT_EQ(place.pos, expected[static_cast<size_t>(row)].pos) << "row " << row;
            ASSERT_EQ(place.tick, expected[static_cast<size_t>(row)].tick) << "row " << row;
            // The running status it was read under, for its meaning.
            ASSERT_EQ(place.before.status, expected[static_cast<size_t>(row)].before.status) << "row " << row;
            ASSERT_EQ(place.before.lastKind, expected[static_cast<size_t>(row)].before.lastKind) << "row " << row;
        }
        int none = -1;
        EXPECT_TRUE(places.pageOf(places.rowCount(), none).empty());
        EXPECT_TRUE(places.pageOf(-1, none).empty());
        std::vector<std::uint64_t> ticks = {0, expected.back().tick + std::uint64_t{1}, std::uint64_t{1} << 32};
        for (size_t row = 0; row < expected.size(); row += 13) {
            ticks.push_back(expected[row].tick);
            ticks.push_back(expected[row].tick + std::uint64_t{1});
        }
        for (const std::uint64_t tick : ticks) {
            const auto at = std::find_if(expected.begin(), expected.end(),
                                         [tick](const listing::RowPlace& p) { return p.tick >= tick; });
            EXPECT_EQ(places.firstRowAt(tick), at == expected.end() ? -1 : static_cast<int>(at - expected.begin()))
                << "tick " << tick;
        }
        places.clear();
        EXPECT_EQ(places.rowCount(), 0);
        EXPECT_EQ(places.firstRowAt(0), -1);
    }
}

}  // namespace

// A failure on one of the threads (memory running out) reaches a caller
// that takes the pages as the window does, asking done() whenever next()
// comes back without a page: every listing that runs out ends by the
// failure, none as if its pages were all there.  (When done() said so as
// soon as the failure had stopped the pages, about 1 listing in 100 here
// ended without a word, with the rows it had.)
TEST(TrackPages, AFailureOnAThreadReachesACallerThatAsksWhetherTheyAreDone) {
    const std::vector<std::uint8_t> track = test::WellFormedTrack(9, 6000);
    int failed = 0;
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        hooks::testing::g_allocationsBeforeFailure = 40 + run % 50;
        listing::TrackPages pages(*TrackOf(track, smf::RowState{}, {0, 5, 3}), 4);
        try {
            while (true) {
                if (const auto page = pages.next(std::chrono::steady_clock::now())) {
                    ASSERT_FALSE(page->last) << "the whole track listed: the failure came too late";
                } else if (pages.done()) {
                    ADD_FAILURE() << "the pages were done before the failure was thrown";
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            ++failed;
            EXPECT_TRUE(pages.done());
        }
        hooks::testing::g_allocationsBeforeFailure = -1;
    }
    EXPECT_EQ(failed, 200);
}
