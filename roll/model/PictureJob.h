#pragma once
// A picture made off the caller's thread: a thread of its own makes it while
// the caller (the window) goes on answering, and says when it is done.
// Where no thread can be had, the caller's thread makes it before the job
// returns from its start, and says so the same way.
//
// The job owns its thread: its end asks the making to stop and waits for
// it (a picture stops between rows, within a few milliseconds).

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "roll/model/Picture.h"

namespace roll {

class PictureJob {
public:
    using Make = std::function<Picture(std::stop_token)>;
    // Starts make.  done is called once make has returned, on the thread
    // that ran it, unless the job was stopped first.
    PictureJob(Make make, std::function<void()> done);
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    // Whether a thread of its own makes it (false: it was made on the
    // caller's thread, before the start returned).
    bool Threaded() const { return m_thread.joinable(); }
    // The picture once done, else null.
    std::shared_ptr<const Picture> Result() const;

private:
    void Run();

    const Make m_make;
    const std::function<void()> m_done;
    std::stop_source m_stop;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Picture> m_result;
    std::thread m_thread;
};

}  // namespace roll
