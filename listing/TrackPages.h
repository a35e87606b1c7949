#pragma once
// The rows of a track to list, a page at a time, made on the caller's
// thread or by several threads at once.
//
// The rows of a track can't be made from just anywhere in it: where an event
// starts, and what a running-status byte continues, is known only from the
// events before it.  So on threads (work/OrderedWork.h), one thread walks
// the track without making any texts (a few instructions an event) and
// marks where every stretch of rows starts, with everything the listing
// carries from row to row at that point.  Worker threads take the stretches
// as they are marked and make their rows, a page at a time, exactly as the
// caller's thread would one row after another (smf::TrackRows, in both
// cases); the caller takes the pages in order.  Without threads (too few
// cores, or none could be started) the caller's thread makes each page when
// it asks for it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rows/ListStore.h"
#include "smf/TrackRows.h"
#include "work/OrderedWork.h"

namespace listing {

// How a listing is cut up.  Tests and the fuzzer make the pieces small, so
// that short tracks cross many of their boundaries.
struct ListingShape {
    // Tracks of at least this many bytes are listed on threads, if the
    // machine has the cores for it.  Below it, threads cost more to start
    // than they save.
    long long threadedFrom = 256 * 1024;
    // Rows of a page: what the list takes over in one piece, and how often
    // the caller's thread may let window messages through while it makes
    // rows itself.  A page of the list store's own size is taken over
    // without a copy.
    int pageRows = ListStore::kPageRows;
    // Pages of a stretch: the rows one worker makes from one marked state.
    int pagesPerStretch = 4;
    // Stretches marked or made ahead of the one the caller takes pages of,
    // for each worker.  The pages go into the list anyway, so the memory
    // they hold is the list's; the stretches ahead keep the workers going
    // while the caller's thread lets window messages through: with two a
    // worker a million rows took a third more wall time than with eight,
    // which list as fast as no bound (bench/NOTES.md, "Ordered work").
    int stretchesAheadPerWorker = 8;
    // Window messages are let through once a frame of the screen while a
    // listing runs.  Tests that act while a listing runs shorten it, so that
    // a listing is sure to let them through many times.
    std::chrono::milliseconds frame{16};
    // Tracks of at least this many bytes ask how much memory is left before
    // they start and again every few megabytes of rows.  A shorter track's
    // rows fit in a tenth of the listing's reserve (about 25 bytes of rows a
    // byte of track at most: two-byte events under running status), so it
    // never asks: asking reads /proc/meminfo, which was 7% of the processor
    // time of listing a track of 50 events through the real window (perf,
    // 24 listings).  Memory that runs out anyway is caught where it is taken.
    long long memoryAskedFrom = 256 * 1024;
};

// The shape every listing takes; tests change it.
ListingShape& TheListingShape();

// The track to list and how the listing starts.  The pages keep a copy of
// their own: the caller's may change or go once they are made.
struct TrackToList {
    // The loaded file, held as long as any thread reads it.
    std::shared_ptr<const std::uint8_t[]> buffer;
    smf::TrackBytes bytes;  // into buffer
    int division = 0;
    int columns = 0;      // of the list the rows go to
    smf::RowState from;   // the track's start, and the state the last listing left
    ListingShape shape;
};

// One page of rows, and what the listing does and has after them.
struct ListedPage {
    ListStore::Page rows;
    // The values the progress bar takes after rows of this page: the row
    // within the page and the percentage, in order.
    std::vector<std::pair<int, int>> progress;
    // The state after the page's last row: what the listing hands back when
    // this is the last page it puts into the list (the track's last, or the
    // last before it stopped).
    smf::RowState after;
    bool last = false;  // the track's last row is this page's last
};

class TrackPages {
public:
    // Makes the track's pages with workers threads besides the walking one;
    // with 0 workers, or when threads can't be started, on the caller's
    // thread in next().
    TrackPages(TrackToList track, unsigned workers);
    ~TrackPages();  // stops
    TrackPages(const TrackPages&) = delete;
    TrackPages& operator=(const TrackPages&) = delete;

    // The next page in order.  On threads, null if it isn't made by the time
    // until; on the caller's thread, made now.  After the page marked last,
    // or once stopped, always null.  A failure (out of memory, here or on
    // one of the threads) is thrown here.
    std::unique_ptr<ListedPage> next(std::chrono::steady_clock::time_point until);
    // No page will come any more: the last one was taken, or the pages stopped.
    bool done() { return m_finished || m_stopped || (m_work && m_work->Done()); }
    // Ends every thread's work and waits for them.
    void stop();

private:
    // A stretch of rows, made in a slot of the work.
    struct Stretch {
        int rows = 0;  // rows in the stretch
        smf::RowState from;
        // Its pages, each the worker's until it hands it over.
        std::vector<std::unique_ptr<ListedPage>> pages;
    };
    using Rows = smf::TrackRows<smf::ViewTexts>;

    // The walk's step: marks the next stretch in slot; true for the last.
    bool markStretch(Stretch& stretch);
    // A worker's: makes the job's stretch's pages and hands each over.
    void makeStretch(const work::OrderedWork::Job& job);
    // Makes up to count rows into a page of its own, and what the caller
    // needs after them.
    std::unique_ptr<ListedPage> makePage(Rows& rows, ListStore::PageWriter& writer, int count);
    int stretchRows() const { return m_track.shape.pageRows * m_track.shape.pagesPerStretch; }

    const TrackToList m_track;
    // Without threads: the rows made so far, on the caller's thread.
    std::optional<Rows> m_inlineRows;
    std::optional<ListStore::PageWriter> m_inlineWriter;

    // On threads: the stretches, the walk through the track, each worker's
    // pages (whose texts share the worker's arena), and the work.
    std::vector<Stretch> m_stretches;
    std::optional<work::OwnLines<smf::TrackRows<smf::NameTexts>>> m_walker;
    std::vector<work::OwnLines<ListStore::PageWriter>> m_writers;
    std::optional<work::OrderedWork> m_work;
    bool m_stopped = false;
    bool m_finished = false;  // the caller has had the last page
};

}  // namespace listing
