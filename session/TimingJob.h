#pragma once
// The timing of a track (smf::TimingOfTrack: its tempo and meter maps, from
// every track of a format 1 file) made off the caller's thread: a walk of
// the whole file, which the window's thread would otherwise spend in the
// frame of the first paint of 時間 or 小節:拍 or the first go-to of a time or
// bar: 9.7 ms at 1,000,000 events, 96 ms at 10,000,000, where that first
// paint now takes 1.8 ms and that go-to 0.01 ms (bench/NOTES.md, "Find, go
// to and the extra columns").  A thread
// of its own makes it beside the listing; where no thread can be had, the
// caller's thread makes it before the job's start returns.
//
// The job owns its thread and holds the file's bytes while it runs: its end
// waits for the walk to end (it reads the bytes once, a few milliseconds
// to a few hundred at most; there is nothing in it to stop).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "smf/SmfFile.h"
#include "smf/TempoMap.h"

namespace session {

class TimingJob {
public:
    // Where it is made: on a thread of its own where one can be had, or on
    // the caller's, before the start returns.
    enum Where { OnAThread, OnThisThread };
    // Starts making the timing of track (from 0) of the file whose bytes
    // these are; ready() is called once it is there, on the thread that made
    // it.
    TimingJob(std::shared_ptr<const std::uint8_t[]> bytes, int size, smf::FileLayout layout, int track,
              std::function<void()> ready, Where where = OnAThread);
    ~TimingJob();
    TimingJob(const TimingJob&) = delete;
    TimingJob& operator=(const TimingJob&) = delete;

    // Whether a thread of its own makes it (false: made before the start
    // returned).
    bool Threaded() const { return m_thread.joinable(); }
    // The timing once made, else null.
    const smf::Timing* Result() const { return m_done.load(std::memory_order_acquire) ? m_timing.get() : nullptr; }
    // The timing, waiting until it is made.
    const smf::Timing& Wait() const;

private:
    void Run();

    const std::shared_ptr<const std::uint8_t[]> m_bytes;
    const int m_size;
    const smf::FileLayout m_layout;
    const int m_track;
    const std::function<void()> m_ready;
    std::unique_ptr<smf::Timing> m_timing;
    std::atomic<bool> m_done{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_made;
    std::thread m_thread;
};

namespace testing {
// While one lives, the timings made on threads of their own wait before
// they are made until it is released (or gone): a test sees the window as
// it is while the timing is being made, however fast the machine.  Those
// made on the caller's thread don't wait.
class HoldTimings {
public:
    HoldTimings();
    ~HoldTimings();
    HoldTimings(const HoldTimings&) = delete;
    HoldTimings& operator=(const HoldTimings&) = delete;
    void release();
};
}  // namespace testing

}  // namespace session
