/*
 * Runs a flush through fsync or the tests' seam, timing it by the wall clock and the calling
 * thread's processor clock, and adds both to one total behind a mutex, failed flushes included.
 */
#include "hooks/SyncToDisk.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "hooks/Seams.h"

namespace hooks {

namespace {

std::mutex g_costMutex;
SyncCost g_cost;

double threadCpuSeconds() {
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

}  // namespace

int SyncToDisk(int fd) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds();
    const auto& seams = testing::TheSeams();
    const int result = seams.active && seams.sync ? seams.sync(fd) : ::fsync(fd);
    // Kept because the clock calls and the lock that follow may change errno, which the caller
    // reads after -1.
    const int error = errno;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = threadCpuSeconds() - cpu;
    {
        std::lock_guard lock(g_costMutex);
        g_cost.wallSeconds += seconds;
        g_cost.cpuSeconds += cpuSeconds;
    }
    errno = error;
    return result;
}

SyncCost TotalSyncCost() {
    std::lock_guard lock(g_costMutex);
    return g_cost;
}

}  // namespace hooks
