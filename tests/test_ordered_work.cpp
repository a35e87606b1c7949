// Ordered work on threads (work/OrderedWork.h) on its own, in plain C++:
// every part of every item in the walk's order, whatever the slots, the
// workers and the parts of each item; no more items held than slots; the
// first failure on the taker; a stop; a deadline; and nothing done when no
// thread can be had.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hooks/FailurePoints.h"
#include "work/OrderedWork.h"

namespace {

using Clock = std::chrono::steady_clock;
// Long enough for any machine; a test that waits this long has failed.
constexpr auto kDeadline = std::chrono::seconds(30);

// The parts an item is made in: none for every seventh, else 1 to 3.
int PartsOf(std::size_t item) { return item % 7 == 3 ? 0 : static_cast<int>(item % 3) + 1; }

// What the taker reads of a slot: the item marked there and the parts made.
struct Slot {
    std::size_t marked = 0;
    std::vector<std::string> parts;
};

// Every part taken, as "item.part", and the most items ever marked ahead of
// the one being taken.
struct Taken {
    std::vector<std::string> parts;
    std::size_t mostAhead = 0;
};

Taken TakeAll(work::OrderedWork& work, std::vector<Slot>& slots, const std::atomic<std::size_t>* marked) {
    Taken taken;
    std::size_t item = 0;
    while (true) {
        const auto part = work.Next(Clock::now() + kDeadline);
        if (!part) break;
        const Slot& slot = slots[part->slot];
        taken.parts.push_back(slot.parts.at(static_cast<std::size_t>(part->index)));
        item = slot.marked;
        if (marked) taken.mostAhead = std::max(taken.mostAhead, *marked - item);
    }
    EXPECT_TRUE(work.Done()) << "Next gave nothing before the deadline, after item " << item;
    return taken;
}

std::vector<std::string> Expected(std::size_t items) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < items; ++i)
        for (int p = 0; p < PartsOf(i); ++p) parts.push_back(std::to_string(i) + "." + std::to_string(p));
    return parts;
}

// Makes the job's item in its slot, a part at a time.
void MakeParts(std::vector<Slot>& slots, const work::OrderedWork::Job& job, bool walked) {
    Slot& slot = slots[job.slot];
    if (!walked) slot.marked = job.item;
    EXPECT_EQ(slot.marked, job.item);
    slot.parts.assign(3, "");
    for (int p = 0; p < PartsOf(job.item); ++p) {
        slot.parts[static_cast<std::size_t>(p)] = std::to_string(job.item) + "." + std::to_string(p);
        if (!job.HandOver()) return;
    }
}

TEST(OrderedWork, TakesEveryPartInTheWalksOrder) {
    struct Shape {
        std::size_t items, slots;
        unsigned workers;
    };
    // One slot (nothing ahead), fewer slots than workers, more; one item, none.
    for (const Shape shape : {Shape{200, 1, 1}, Shape{200, 2, 4}, Shape{500, 9, 4}, Shape{1, 3, 2}, Shape{300, 17, 3}}) {
        SCOPED_TRACE(testing::Message() << shape.items << " items, " << shape.slots << " slots, " << shape.workers
                                        << " workers");
        {
            SCOPED_TRACE("walked");
            std::vector<Slot> slots(shape.slots);
            std::atomic<std::size_t> marked{0};
            std::size_t next = 0;
            work::OrderedWork work(
                shape.slots,
                [&](std::size_t slot) {
                    slots[slot].marked = next++;
                    ++marked;
                    return next == shape.items;
                },
                [&](const work::OrderedWork::Job& job) { MakeParts(slots, job, true); }, shape.workers);
            ASSERT_TRUE(work.Started());
            const Taken taken = TakeAll(work, slots, &marked);
            EXPECT_EQ(taken.parts, Expected(shape.items));
            EXPECT_LE(taken.mostAhead, shape.slots);
        }
        for (const std::size_t items : {shape.items, std::size_t{0}}) {
            SCOPED_TRACE(testing::Message() << items << " items known from the start");
            std::vector<Slot> slots(shape.slots);
            work::OrderedWork work(
                shape.slots, items, [&](const work::OrderedWork::Job& job) { MakeParts(slots, job, false); },
                shape.workers);
            EXPECT_EQ(work.Started(), items > 0);
            EXPECT_EQ(TakeAll(work, slots, nullptr).parts, Expected(items));
        }
    }
}

// A failure of the walk or of a worker stops the work and comes to the
// taker, once, after the parts handed over before it in order or not at all.
TEST(OrderedWork, GivesTheFirstFailureToTheTaker) {
    for (const bool inWalk : {true, false}) {
        SCOPED_TRACE(inWalk ? "in the walk" : "in a worker");
        std::vector<Slot> slots(4);
        std::size_t next = 0;
        work::OrderedWork work(
            slots.size(),
            [&](std::size_t slot) {
                if (inWalk && next == 50) throw std::runtime_error("walk");
                slots[slot].marked = next++;
                return false;  // no end but the failure
            },
            [&](const work::OrderedWork::Job& job) {
                if (!inWalk && job.item == 50) throw std::runtime_error("worker");
                MakeParts(slots, job, true);
            },
            3);
        ASSERT_TRUE(work.Started());
        std::size_t parts = 0;
        try {
            while (work.Next(Clock::now() + kDeadline)) ++parts;
            ADD_FAILURE() << "no failure after " << parts << " parts";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), inWalk ? "walk" : "worker");
        }
        EXPECT_LE(parts, Expected(50).size());
        EXPECT_TRUE(work.Done());
        EXPECT_FALSE(work.Next(Clock::now()).has_value());
    }
}

// Stopped by the taker, the work gives no more, and a worker making an item
// is told to leave the rest of it.
TEST(OrderedWork, StopsWhenTheTakerStops) {
    std::vector<Slot> slots(3);
    std::atomic<bool> leftOff{false};
    work::OrderedWork work(
        slots.size(), 1000000,
        [&](const work::OrderedWork::Job& job) {
            slots[job.slot].parts = {"part"};
            while (job.HandOver()) {
            }
            leftOff = true;
        },
        2);
    ASSERT_TRUE(work.Next(Clock::now() + kDeadline).has_value());
    work.Stop();
    EXPECT_TRUE(leftOff);
    EXPECT_TRUE(work.Done());
    EXPECT_FALSE(work.Next(Clock::now() + kDeadline).has_value());
}

// A part not handed over by the deadline: nothing, and the work goes on.
TEST(OrderedWork, WaitsNoLongerThanTold) {
    std::vector<Slot> slots(2);
    std::atomic<bool> open{false};
    work::OrderedWork work(
        slots.size(), 1,
        [&](const work::OrderedWork::Job& job) {
            while (!open) std::this_thread::yield();
            slots[job.slot].parts = {"late"};
            job.HandOver();
        },
        1);
    EXPECT_FALSE(work.Next(Clock::now() + std::chrono::milliseconds(20)).has_value());
    EXPECT_FALSE(work.Done());
    open = true;
    const auto part = work.Next(Clock::now() + kDeadline);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(slots[part->slot].parts[0], "late");
    EXPECT_FALSE(work.Next(Clock::now() + kDeadline).has_value());
    EXPECT_TRUE(work.Done());
}

// Without a thread for the walk, or for a worker, nothing is made and the
// work is not started; one worker of the several asked for does it all.
TEST(OrderedWork, TellsWhenNoThreadCanBeHad) {
    for (const long starts : {0L, 1L, 2L}) {
        SCOPED_TRACE(testing::Message() << starts << " threads granted");
        std::vector<Slot> slots(4);
        std::atomic<int> made{0};
        std::size_t next = 0;
        hooks::testing::g_threadStartsBeforeFailure = starts;
        work::OrderedWork work(
            slots.size(),
            [&](std::size_t slot) {
                slots[slot].marked = next++;
                return next == 20;
            },
            [&](const work::OrderedWork::Job& job) {
                ++made;
                MakeParts(slots, job, true);
            },
            3);
        hooks::testing::g_threadStartsBeforeFailure = -1;
        EXPECT_EQ(work.Started(), starts == 2);
        if (starts < 2) {
            EXPECT_EQ(made, 0);
            EXPECT_TRUE(work.Done());
            EXPECT_FALSE(work.Next(Clock::now()).has_value());
        } else {
            EXPECT_EQ(TakeAll(work, slots, nullptr).parts, Expected(20));
        }
    }
}

}  // namespace
