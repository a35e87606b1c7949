#include "work/OrderedWork.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "hooks/FailurePoints.h"

namespace work {

unsigned Workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 3 ? 0 : std::min(cores - 2, 4u);
}

OrderedWork::OrderedWork(std::size_t slots, Walk walk, Make make, unsigned workers)
    : m_slotCount(std::max<std::size_t>(slots, 1)), m_walk(std::move(walk)), m_make(std::move(make)),
      m_slots(m_slotCount) {
    start(workers);
}

OrderedWork::OrderedWork(std::size_t slots, std::size_t count, Make make, unsigned workers)
    : m_slotCount(std::max<std::size_t>(slots, 1)), m_make(std::move(make)), m_slots(m_slotCount) {
    m_markedItems = count;
    m_walked = true;
    if (count > 0) start(workers);
    else m_done = true;
}

OrderedWork::~OrderedWork() { Stop(); }

void OrderedWork::start(unsigned workers) {
    m_threads.reserve(workers + 1);  // no thread is left behind by a vector that can't grow
    try {
        if (m_walk) m_threads.push_back(hooks::StartThread([this] { walk(); }));
        for (unsigned i = 0; i < workers; ++i) m_threads.push_back(hooks::StartThread([this, i] { work(i); }));
    } catch (const std::system_error&) {
        // Fewer workers than asked for do the same work, in more time.
    }
    // Without the walk, or without a worker, there is nothing to do the work.
    if (m_threads.size() < (m_walk ? 2u : 1u)) {
        Stop();
        std::lock_guard lock(m_mutex);
        m_done = true;
        return;
    }
    m_started = true;
}

void OrderedWork::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_marked.notify_all();
    m_freed.notify_all();
    m_made.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
}

void OrderedWork::fail() {
    {
        std::lock_guard lock(m_mutex);
        // The first failure is the taker's; one that comes after the taker
        // has had the last part or a failure is no one's.
        if (!m_failure && !m_done) m_failure = std::current_exception();
        m_stopping = true;
    }
    m_marked.notify_all();
    m_freed.notify_all();
    m_made.notify_all();
}

void OrderedWork::walk() {
    try {
        for (std::size_t item = 0;; ++item) {
            const std::size_t slot = item % m_slotCount;
            {
                std::unique_lock lock(m_mutex);
                m_freed.wait(lock, [&] { return m_stopping || item < m_taking + m_slotCount; });
                if (m_stopping) return;
            }
            const bool last = m_walk(slot);
            {
                std::lock_guard lock(m_mutex);
                ++m_markedItems;
                m_walked = last;
            }
            if (last) {
                m_marked.notify_all();
                return;
            }
            m_marked.notify_one();
        }
    } catch (...) {
        fail();
    }
}

bool OrderedWork::handOver(std::size_t slot, std::size_t item) {
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return false;
        ++m_slots[slot].parts;
        wake = item == m_taking;
    }
    // The taker is woken only for the item it takes.
    if (wake) m_made.notify_one();
    return true;
}

void OrderedWork::work(unsigned worker) {
    try {
        while (true) {
            std::size_t item;
            {
                std::unique_lock lock(m_mutex);
                m_marked.wait(lock, [this] {
                    return m_stopping || (m_claimed < m_markedItems && m_claimed < m_taking + m_slotCount) ||
                           (m_walked && m_claimed == m_markedItems);
                });
                if (m_stopping || m_claimed == m_markedItems) return;
                item = m_claimed++;
            }
            const std::size_t slot = item % m_slotCount;
            m_make(Job(*this, slot, item, worker));
            bool wake;
            {
                std::lock_guard lock(m_mutex);
                m_slots[slot].whole = true;
                wake = item == m_taking;
            }
            if (wake) m_made.notify_one();
        }
    } catch (...) {
        fail();
    }
}

std::optional<OrderedWork::Part> OrderedWork::look() {
    while (m_taking < m_markedItems) {
        SlotState& state = m_slots[m_taking % m_slotCount];
        if (m_partsTaken < state.parts) return Part{m_taking % m_slotCount, m_partsTaken++};
        if (!state.whole) return std::nullopt;
        // The item is taken whole: its slot goes back to the walk (or, with
        // no walk, to the workers).
        const bool last = m_walked && m_taking + 1 == m_markedItems;
        state = {};
        ++m_taking;
        m_partsTaken = 0;
        if (m_walk) m_freed.notify_one();
        else m_marked.notify_one();
        if (last) {
            m_done = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<OrderedWork::Part> OrderedWork::Next(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(m_mutex);
    // After the wait has timed out, one more look, for a part handed over
    // just as the time ran out.
    for (bool timedOut = false;; timedOut = m_made.wait_until(lock, until) == std::cv_status::timeout) {
        if (m_failure) {
            const std::exception_ptr failure = std::exchange(m_failure, nullptr);
            m_done = true;
            std::rethrow_exception(failure);
        }
        if (m_done || m_stopping) return std::nullopt;
        if (std::optional<Part> part = look()) return part;
        if (m_done || timedOut) return std::nullopt;
    }
}

std::optional<OrderedWork::Part> OrderedWork::Next() {
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_failure) {
            const std::exception_ptr failure = std::exchange(m_failure, nullptr);
            m_done = true;
            std::rethrow_exception(failure);
        }
        if (m_done || m_stopping) return std::nullopt;
        if (std::optional<Part> part = look()) return part;
        if (m_done) return std::nullopt;
        m_made.wait(lock);
    }
}

bool OrderedWork::Done() {
    std::lock_guard lock(m_mutex);
    // A failure stops the work but is not done until Next has thrown it: a
    // taker that asks after a Next that came back empty would else end
    // without telling why.
    return m_done || (m_stopping && !m_failure);
}

}  // namespace work
