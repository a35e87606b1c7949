#include "cli/StretchLines.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "hooks/FailurePoints.h"
#include "rows/SavedLine.h"

namespace cli {

unsigned StretchWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 3 ? 0 : std::min(cores - 2, 4u);
}

namespace {

// Where a stretch of rows starts and what it holds.
struct Stretch {
    smf::RowState from;
    int rows = 0;
    bool first = false;  // the track's first rows
    bool last = false;   // the track's last rows
};

// Stretch i is marked, made and written in slot i % slots; the slot is the
// walk's until marked, a worker's until ready, the writer's until written.
struct Slot {
    explicit Slot(const LineStyle& style) : lines(style.NewBatch()) {}
    Stretch stretch;
    files::LineBatch lines;
    bool ready = false;
    smf::RowState after;  // for the last stretch: the state after its last row
};

}  // namespace

std::optional<smf::RowState> WriteLinesOnThreads(const smf::TrackBytes& track, int division, const smf::RowState& from,
                                                 const LineStyle& style, Output& out, unsigned workers,
                                                 const StretchShape& shape) {
    if (workers == 0) return std::nullopt;
    const size_t ahead = shape.stretchesAhead > 0 ? static_cast<size_t>(shape.stretchesAhead) : 2 * size_t{workers};
    const size_t count = ahead + 1;
    std::vector<Slot> slots;
    slots.reserve(count);
    for (size_t i = 0; i < count; ++i) slots.emplace_back(style);

    std::mutex mutex;
    std::condition_variable marks;   // for workers: a stretch marked, the walk ended, or stop
    std::condition_variable places;  // for the walk: a slot written, or stop
    std::condition_variable made;    // for the writer: a stretch made, or stop
    size_t marked = 0;   // stretches the walk has marked
    bool walked = false;  // the walk has marked the last
    size_t claimed = 0;  // stretches a worker has taken
    size_t written = 0;
    bool stop = false;
    std::exception_ptr failure;
    const auto fail = [&] {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        marks.notify_all();
        places.notify_all();
        made.notify_all();
    };

    const auto walk = [&] {
        try {
            smf::TrackRows<smf::NameTexts> names(track, division, from, true);
            while (true) {
                smf::RowState at = names.State();
                {
                    std::unique_lock lock(mutex);
                    places.wait(lock, [&] { return stop || marked < written + count; });
                    if (stop) return;
                }
                const int rows = names.Make(shape.rowsPerStretch);
                std::lock_guard lock(mutex);
                Slot& slot = slots[marked % count];
                slot.stretch = {std::move(at), rows, marked == 0, names.Ended()};
                ++marked;
                walked = names.Ended();
                marks.notify_one();
                if (walked) {
                    marks.notify_all();
                    return;
                }
            }
        } catch (...) {
            fail();
        }
    };
    const auto work = [&] {
        try {
            while (true) {
                Slot* slot;
                {
                    std::unique_lock lock(mutex);
                    marks.wait(lock, [&] { return stop || claimed < marked || walked; });
                    if (stop || claimed == marked) return;
                    slot = &slots[claimed++ % count];
                }
                const Stretch& stretch = slot->stretch;
                slot->lines.Clear();
                smf::TrackRows<smf::ViewTexts> rows(track, division, stretch.from, stretch.first);
                rows.Make(
                    stretch.rows,
                    [&](const smf::Row& row) {
                        const std::string_view cells[rows::kSavedCells] = {row.position, row.delta, row.name, row.value};
                        AppendLine(slot->lines, cells, style);
                    },
                    [](int, int) {});
                if (stretch.last) slot->after = rows.State();
                std::lock_guard lock(mutex);
                slot->ready = true;
                made.notify_one();
            }
        } catch (...) {
            fail();
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(workers + 1);  // no thread is left behind by a vector that can't grow
    const auto stopAll = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        marks.notify_all();
        places.notify_all();
        made.notify_all();
        for (std::thread& t : threads) t.join();
    };
    // Fewer workers than asked for do the same work; without the walk or
    // without a worker there is nothing to do it, and the caller lists the
    // track itself.
    try {
        threads.push_back(hooks::StartThread(walk));
        for (unsigned i = 0; i < workers; ++i) threads.push_back(hooks::StartThread(work));
    } catch (const std::system_error&) {
    }
    if (threads.size() < 2) {
        stopAll();
        return std::nullopt;
    }

    smf::RowState after;
    for (size_t i = 0;; ++i) {
        Slot& slot = slots[i % count];
        {
            std::unique_lock lock(mutex);
            made.wait(lock, [&] { return stop || (i < marked && slot.ready); });
            if (stop) break;
        }
        // A made stretch is this thread's until it is handed back.
        out.PutLarge(slot.lines.View());
        const bool last = slot.stretch.last;
        if (last) after = std::move(slot.after);
        std::lock_guard lock(mutex);
        slot.ready = false;
        written = i + 1;
        places.notify_one();
        if (last || out.Failed()) break;
    }
    stopAll();
    if (failure) std::rethrow_exception(failure);
    return after;
}

}  // namespace cli
