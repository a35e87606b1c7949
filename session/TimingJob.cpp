/*
 * Makes one track's timing, on a thread or inside the constructor, and publishes it once: Run
 * stores the result, raises an atomic flag, wakes waiters, then calls the callback. A process-wide
 * hold can keep threads waiting before Run.
 */
#include "session/TimingJob.h"

#include <system_error>

#include "hooks/FailurePoints.h"

namespace session {

namespace {

// The tests' hold (testing::HoldTimings).
struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};
Hold& TheHold() {
    static Hold hold;
    return hold;
}

}  // namespace

namespace testing {
HoldTimings::HoldTimings() {
    std::lock_guard lock(TheHold().mutex);
    TheHold().held = true;
}
HoldTimings::~HoldTimings() { release(); }
void HoldTimings::release() {
    {
        std::lock_guard lock(TheHold().mutex);
        // One flag, not a count: with two holds alive, the first release frees the jobs of both.
        TheHold().held = false;
    }
    TheHold().released.notify_all();
}
}  // namespace testing

TimingJob::TimingJob(std::shared_ptr<const std::uint8_t[]> bytes, int size, smf::FileLayout layout, int track,
                     std::function<void()> ready, Where where)
    : m_bytes(std::move(bytes)), m_size(size), m_layout(std::move(layout)), m_track(track), m_ready(std::move(ready)) {
    if (where == OnThisThread) {
        // Here ready() runs before the constructor returns, so before the caller has the job.
        Run();
        return;
    }
    try {
        m_thread = hooks::StartThread([this] {
            {
                std::unique_lock lock(TheHold().mutex);
                TheHold().released.wait(lock, [] { return !TheHold().held; });
            }
            Run();
        });
    } catch (const std::system_error&) {
        // No thread: made here, as the thread would have made it.
        Run();
    }
}

TimingJob::~TimingJob() {
    if (m_thread.joinable()) m_thread.join();
}

void TimingJob::Run() {
    // Must come before the flag's release store: Result() reads the pointer without the lock once
    // it sees the flag.
    m_timing = std::make_unique<smf::Timing>(smf::TimingOfTrack(m_layout, m_bytes.get(), m_size, m_track));
    {
        // Without the lock, the flag could change between a waiter's check and its sleep, losing
        // the wake-up.
        std::lock_guard lock(m_mutex);
        m_done.store(true, std::memory_order_release);
    }
    m_made.notify_all();
    if (m_ready) m_ready();
}

const smf::Timing& TimingJob::Wait() const {
    std::unique_lock lock(m_mutex);
    m_made.wait(lock, [this] { return m_done.load(std::memory_order_acquire); });
    return *m_timing;
}

}  // namespace session
