#pragma once
// Starting a thread in a way that tests can make fail.  A thread start fails
// at the system's thread or memory limits (std::system_error, EAGAIN); every
// caller falls back to doing the work on its own thread, and the seam lets a
// test see that it does.

#include <system_error>
#include <thread>
#include <utility>

#include "platform/Testing.h"

namespace platform {

template <class F>
std::thread StartThread(F&& body) {
    const auto& seams = testing::TheSeams();
    if (seams.active && seams.threadStartFails && seams.threadStartFails())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread start");
    return std::thread(std::forward<F>(body));
}

}  // namespace platform
