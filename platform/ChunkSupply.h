#pragma once
// Fresh memory for a structure that grows by large chunks, made ready on a
// thread of its own.
//
// The first write to each new page of memory costs the system time to hand
// the page out and clear it: for a list of a million rows that is tens of
// milliseconds in the thread that fills the list.  A supply keeps a few
// chunks allocated and written to ahead of need, so the filling thread finds
// them ready; when none is ready it makes one itself, as it would without a
// supply.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/FailurePoints.h"

template <class T>
class ChunkSupply {
public:
    // Chunks of count elements, up to ahead of them ready at a time.
    ChunkSupply(size_t count, size_t ahead) : m_count(count), m_ahead(ahead) {
        try {
            m_thread = platform::StartThread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: every chunk is made on demand.
        }
    }
    ~ChunkSupply() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wanted.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }
    ChunkSupply(const ChunkSupply&) = delete;
    ChunkSupply& operator=(const ChunkSupply&) = delete;

    size_t count() const { return m_count; }

    // A chunk of count() elements, their values unspecified.
    std::unique_ptr<T[]> take() {
        std::unique_ptr<T[]> chunk;
        {
            std::lock_guard lock(m_mutex);
            if (!m_ready.empty()) {
                chunk = std::move(m_ready.front());
                m_ready.pop_front();
            }
        }
        m_wanted.notify_one();
        return chunk ? std::move(chunk) : std::make_unique_for_overwrite<T[]>(m_count);
    }

private:
    void run() {
        // Writing one element in each 4 KiB is what makes the system hand
        // the memory out.
        constexpr size_t kStride = 4096 / sizeof(T) > 0 ? 4096 / sizeof(T) : 1;
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wanted.wait(lock, [this] { return m_stop || m_ready.size() < m_ahead; });
            if (m_stop) return;
            lock.unlock();
            std::unique_ptr<T[]> chunk;
            try {
                chunk = std::make_unique_for_overwrite<T[]>(m_count);
                for (size_t i = 0; i < m_count; i += kStride) chunk[i] = T{};
            } catch (const std::bad_alloc&) {
                // Out of memory: the filling thread will find out for itself.
            }
            lock.lock();
            if (!chunk) return;
            m_ready.push_back(std::move(chunk));
        }
    }

    const size_t m_count;
    const size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::deque<std::unique_ptr<T[]>> m_ready;
    bool m_stop = false;
    std::thread m_thread;
};
