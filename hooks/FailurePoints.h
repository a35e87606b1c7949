#pragma once
// The places where the program asks the system for a thread or for a large
// block of memory.  Either can be refused (a limit on threads or on the
// address space), and every caller has a way on without it: work done on the
// calling thread, a listing stopped with the rows it has.  Tests make the
// requests fail here, after a given number of them, to see that way taken.

#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace hooks {

namespace testing {
// Requests granted before every further one fails; negative: none fails.
inline std::atomic<long> g_threadStartsBeforeFailure{-1};
inline std::atomic<long> g_allocationsBeforeFailure{-1};
// What MemoryLeft() says, when not negative.
inline std::atomic<long long> g_memoryLeft{-1};

// True when this request is to fail.
inline bool RefuseRequest(std::atomic<long>& left) {
    long n = left.load(std::memory_order_relaxed);
    while (n > 0 && !left.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
    }
    return n == 0;
}
}  // namespace testing

// std::thread(f), which throws std::system_error when no thread can be had.
template <class F>
std::thread StartThread(F&& f) {
    if (testing::RefuseRequest(testing::g_threadStartsBeforeFailure))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::forward<F>(f));
}

// Called before each large allocation of the row store; throws
// std::bad_alloc where a test has said so.
inline void CheckAllocation() {
    if (testing::RefuseRequest(testing::g_allocationsBeforeFailure)) throw std::bad_alloc();
}

// Bytes the process may still allocate, as far as the system tells: the
// memory it has available for programs, and what is left below any limit
// set on the process's address space or data.  Reading it costs some tens of
// microseconds (/proc/meminfo; /proc/self/status only under a limit).
std::size_t MemoryLeft();

}  // namespace hooks
