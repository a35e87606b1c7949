/*
 * Runs the make function on a thread started by the constructor and keeps its picture under a
 * mutex; a stop seen once the making returns drops both the result and the call of m_done.
 */
#include "roll/model/PictureJob.h"

#include <system_error>

#include "hooks/FailurePoints.h"

namespace roll {

PictureJob::PictureJob(Make make, std::function<void()> done) : m_make(std::move(make)), m_done(std::move(done)) {
    try {
        m_thread = hooks::StartThread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: made here, as a thread would have made it.
        Run();
    }
}

PictureJob::~PictureJob() {
    m_stop.request_stop();
    if (m_thread.joinable()) m_thread.join();
}

void PictureJob::Run() {
    auto picture = std::make_shared<const Picture>(m_make(m_stop.get_token()));
    if (m_stop.stop_requested()) return;
    {
        // The lock ends before m_done runs, so m_done may call Result.
        std::lock_guard lock(m_mutex);
        m_result = std::move(picture);
    }
    if (m_done) m_done();
}

std::shared_ptr<const Picture> PictureJob::Result() const {
    std::lock_guard lock(m_mutex);
    return m_result;
}

}  // namespace roll
