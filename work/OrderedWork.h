#pragma once
// Work made on several threads and taken in order.  A walk marks the items
// one after another, on a thread of its own (where a track's stretch of
// rows starts can only be known from the rows before it); workers make
// the marked items, several at once; one thread, the taker, takes what
// they made in the walk's order, each item in one part or in several as
// its worker hands them over.  The listing's pages (listing/TrackPages.h),
// tarvok-list's lines (cli/StretchLines.h) and the save's line batches
// (files/LineBatches.h) are made so.
//
// The items live in slots that the caller holds: item i in slot i % slots,
// the walk's until it is marked, then a worker's until it is made, then
// the taker's until its next call to Next.  So at most slots items are held
// at once, whatever the length of the work, and a slot's memory serves
// every item that passes through it.  The walk, the workers and the taker
// wait on each other only when the slots are all in use: each is woken
// only when what it waits for may have come.
//
// The first failure of the walk or a worker (an exception: no memory)
// stops everything and is thrown to the taker from Next.  When no thread
// can be started for the walk and one worker at least, nothing is made (the
// walk may have marked a few items), and the caller does the work itself.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace work {

// Workers to ask for, for any ordered work: up to four, and a core left
// for the walk and one for the taker; none on a machine of fewer than three
// cores.  Past four the rows of a listing come no faster (the memory they
// are written to is the limit), and eight made the save of a million rows
// slower than four, all eight contending for the one writer
// (bench/NOTES.md, "Saving" and "tarvok-list").
unsigned Workers();

// A value on cache lines of its own, for what one thread changes at every
// row (a walk's cursor, a worker's page or batch being made): beside what
// another thread changes, each change would take the line from the other's
// core.  The workers' page writers and the walk kept next to each other and
// to the work's lock took the listing of a million rows on four workers
// from 15 to 25 ms (tarvok_bench_decode, BM_DecodeFormatStoreOnThreads);
// the save's batches side by side cost a fifth more processor time than on
// lines of their own (bench/NOTES.md, "Saving").
template <class T>
struct alignas(64) OwnLines {
    template <class... Args>
    explicit OwnLines(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

class OrderedWork {
public:
    // walk(slot): marks the next item in slot; true when it is the last.
    // Runs on the walk's thread, one item after another.
    using Walk = std::function<bool(std::size_t slot)>;

    // An item for a worker to make.
    class Job {
    public:
        std::size_t slot;
        std::size_t item;  // counted from 0
        unsigned worker;   // from 0, for what each worker keeps of its own
        // Gives the taker what of the item is made since the last hand-over,
        // as the item's next part; false once the work has stopped (the rest
        // of the item need not be made).  The item is taken whole once make
        // returns.
        bool HandOver() const { return m_work.handOver(slot, item); }

    private:
        friend class OrderedWork;
        Job(OrderedWork& work, std::size_t s, std::size_t i, unsigned w) : slot(s), item(i), worker(w), m_work(work) {}
        OrderedWork& m_work;
    };
    // make(job): makes the job's item in its slot, and hands it over in one
    // part or several.  Runs on several workers at once.
    using Make = std::function<void(const Job& job)>;

    // Items marked by walk, made by make on workers threads.
    OrderedWork(std::size_t slots, Walk walk, Make make, unsigned workers);
    // count items known from the start, item i in slot i % slots: no walk.
    OrderedWork(std::size_t slots, std::size_t count, Make make, unsigned workers);
    ~OrderedWork();  // stops
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // False when the threads could not be started: nothing is done, and
    // Next has nothing.
    bool Started() const { return m_started; }

    // A part taken: the slot of its item, and its number among the item's
    // parts, from 0.
    struct Part {
        std::size_t slot;
        int index;
    };
    // The next part in order, once it is handed over; nothing once every
    // item is taken, or the work stopped, and from the first until it has
    // waited past until.  The slot of the part taken before is handed back
    // to the walk here, once its item is taken whole.  The first failure of
    // the walk or a worker is thrown here, once.
    std::optional<Part> Next(std::chrono::steady_clock::time_point until);
    std::optional<Part> Next();  // however long it takes
    // Every item taken, the work stopped, or a failure thrown.
    bool Done();

    // Ends the walk's and the workers' work and waits for them.
    void Stop();

private:
    struct SlotState {
        int parts = 0;       // handed over
        bool whole = false;  // make has returned
    };

    void start(unsigned workers);
    void walk();
    void work(unsigned worker);
    bool handOver(std::size_t slot, std::size_t item);
    void fail();
    // Under the lock: the next part, or nothing yet; hands back taken items.
    std::optional<Part> look();

    const std::size_t m_slotCount;
    const Walk m_walk;
    const Make m_make;
    bool m_started = false;

    std::mutex m_mutex;
    std::condition_variable m_marked;  // for workers: an item marked, a slot free (no walk), the walk ended, or stop
    std::condition_variable m_freed;   // for the walk: a slot handed back, or stop
    std::condition_variable m_made;    // for the taker: a part of its item, its item whole, or stop
    std::vector<SlotState> m_slots;
    std::size_t m_markedItems = 0;  // items marked (with no walk: every item)
    bool m_walked = false;          // the last item is marked
    std::size_t m_claimed = 0;      // items a worker has taken
    std::size_t m_taking = 0;       // the item the taker takes parts of
    int m_partsTaken = 0;           // of that item
    bool m_done = false;  // every item taken, or the failure thrown
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

}  // namespace work
