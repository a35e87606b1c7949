#pragma once
// Listing a long track on several threads at once.
//
// The rows of a track can't be made from just anywhere in it: where an event
// starts, and what a running-status byte continues, is known only from the
// events before it.  So one thread walks the track without making any texts
// (a few instructions an event) and marks where every stretch of
// kPagesPerStretch pages of rows starts, with everything the listing carries
// from row to row at that point.  Worker threads take the stretches as they
// are marked and make their rows, a page at a time, exactly as the listing
// loop would one row after another; the caller takes the pages in order.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ListStore.h"
#include "platform/Types.h"
#include "smf/EventDecoder.h"

namespace listing {

// The track to list and how the listing starts.
struct TrackToList {
    const BYTE* data = nullptr;  // the loaded file, size bytes
    int size = 0;
    long long start = 0;  // the track's first byte, and the end of its chunk
    long long end = 0;
    int division = 0;
    int columns = 0;                  // of the list the rows go to
    smf::DecoderState decoder;        // as the last listing left it
    // The name of the event decoded last, which an event under running
    // status goes on showing.
    std::string_view eventName;
};

// What the listing carries from one row to the next.
struct RowState {
    int pos = 0;      // the cursor
    int absTime = 0;  // the ticks
    smf::DecoderState decoder;
    std::string_view eventName;  // shown again by an event under running status
};

// One page of rows, and what the listing does and has after them.
struct ListedPage {
    ListStore::Page rows;
    // The values the progress bar takes after rows of this page: the row
    // within the page and the percentage, in order.
    std::vector<std::pair<int, int>> progress;
    // After the page's last row: the state, and the last event's value.
    RowState after;
    std::string eventValue;
    bool last = false;  // the track's last row is this page's last
};

class ThreadedListing {
public:
    static constexpr int kPagesPerStretch = 4;

    // Starts listing with workers threads besides the walking one.  Without
    // threads to be had, started() is false and nothing runs.
    ThreadedListing(const TrackToList& track, unsigned workers);
    ~ThreadedListing();  // stops
    ThreadedListing(const ThreadedListing&) = delete;
    ThreadedListing& operator=(const ThreadedListing&) = delete;

    bool started() const { return m_started; }
    // The next page in order, or null if it isn't made by the time until.
    // After the page marked last, or once stopped, always null.  A failure of
    // one of the threads (out of memory) is thrown here.
    std::unique_ptr<ListedPage> next(std::chrono::steady_clock::time_point until);
    // No page will come any more: the last one was taken, or the threads stopped.
    bool done() {
        std::lock_guard lock(m_mutex);
        return m_finished || m_stopping;
    }
    // Ends every thread's work and waits for them: afterwards nothing reads
    // the track's data any more.
    void stop();

private:
    struct Stretch {
        int rows = 0;   // rows in the stretch
        RowState from;  // its name a decoder table's, or m_firstName
        std::vector<std::unique_ptr<ListedPage>> pages;  // made so far, in order
    };

    struct Rows;

    void walk();
    void work();
    // Makes the stretch's rows and hands out its pages; false once the
    // listing ends with them, or stops.
    bool makeRows(Rows& rows, Stretch& stretch, bool first);
    // A thread failed (out of memory): everything stops, and the caller
    // gets the failure from next().
    void fail();
    int percentAt(long long pos) const { return static_cast<int>((pos - m_track.start) * 100 / span()); }
    long long span() const { return m_track.end - m_track.start; }

    const TrackToList m_track;
    const std::string m_firstName;  // the track's eventName, kept while the threads run
    std::mutex m_mutex;
    std::condition_variable m_stretchMarked;  // for workers: a stretch marked, the walk ended, or stop
    std::condition_variable m_pageMade;       // for the caller: a page made, or stop
    std::deque<Stretch> m_stretches;    // in track order; never shrinks while threads run
    size_t m_claimed = 0;               // stretches taken by a worker
    size_t m_taken = 0;                 // stretch and page the caller takes next
    size_t m_takenPage = 0;
    bool m_walked = false;  // every stretch is marked
    bool m_stopping = false;
    bool m_finished = false;  // the caller has had the last page
    bool m_started = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

}  // namespace listing
