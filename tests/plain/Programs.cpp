/*
 * Runs a program as a child process with pipes on its three standard streams, and gathers what it
 * wrote and how it ended. While one thread feeds the input, the calling thread polls both outputs
 * and the child's end against one deadline, then joins the feeder and reaps the child. Feeding and
 * reading at once matters: a child blocked on a full output pipe would otherwise stop reading its
 * input, and both sides would wait. SameText compares long outputs and shows just the place where
 * they part.
 */
#include "tests/plain/Programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace test {

// A run takes well under a second, a few under the sanitizers beside busy
// loops on every processor.
constexpr std::chrono::seconds kRunDeadline{120};

Ran RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of the child, while the copies that dup2 makes on
    // 0, 1 and 2 stay open. A child that held the write end of its own input would never see that
    // input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // This process ignores SIGPIPE (a child may leave before reading its
    // input); the child gets the shell's default unless asked otherwise.
    if (!options.pipeIgnored) {
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        // Drops LC_ALL, LANG, LANGUAGE and the like, so the run doesn't depend on the locale of
        // whoever starts the tests.
        if (!v.starts_with("LC_") && !v.starts_with("LANG")) env.emplace_back(v);
    }
    if (!options.locale.empty()) env.emplace_back("LC_ALL=" + options.locale);
    std::vector<char*> envp, args;
    // Pointers are taken only once env is complete, as a growing vector moves its strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    // The path is not searched for: argv[0] has to name the file itself.
    const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here, or reading its output would never come to an end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Ran ran;
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        ran.err = std::string("spawn failed: ") + std::strerror(spawned);
        return ran;
    }
    // A write may take only part of the input, hence the loop; it stops early when the child no
    // longer reads. Closing the pipe is what tells the child that its input is over. The input is
    // held by reference, so the thread is joined before this function returns.
    std::thread feeder([fd = in[1], &input = options.input] {
        for (size_t at = 0; at < input.size();) {
            const ssize_t n = write(fd, input.data() + at, input.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(fd);
    });
    // Its output and its end, each as it comes, up to a deadline: a run that
    // is not over by then is ended and fails the test with what it wrote.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {ended, POLLIN, 0}};
    std::string* into[2] = {&ran.out, &ran.err};
    const auto deadline = std::chrono::steady_clock::now() + kRunDeadline;
    bool running = ended >= 0;
    int open = 2;
    while (open > 0 || running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamped to 0, because a negative timeout would make poll wait without limit.
        const int polled = poll(fds, 3, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (polled < 0 && errno != EINTR) break;
        if (polled == 0) {
            ADD_FAILURE() << argv[0] << " was still running " << kRunDeadline.count() << " s after it started; it wrote "
                          << ran.out.size() << " bytes and, on standard error: " << ran.err;
            kill(pid, SIGKILL);
            break;
        }
        // The child's end doesn't stop the loop by itself: output may still be in the pipes.
        if (fds[2].fd >= 0 && (fds[2].revents & POLLIN)) {
            fds[2].fd = -1;
            running = false;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe with nothing left in it may report POLLHUP without POLLIN; it still
            // has to be read, to get the 0 that closes it here.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) into[i]->append(buffer, static_cast<size_t>(n));
            // Checked after a whole read, so more than closeOutputAfter bytes may have been kept.
            const bool enough = i == 0 && options.closeOutputAfter > 0 && ran.out.size() >= options.closeOutputAfter;
            if (n <= 0 || enough) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (int i = 0; i < 2; ++i)
        if (fds[i].fd >= 0) close(fds[i].fd);
    if (ended >= 0) close(ended);
    feeder.join();
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ran.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
    return ran;
}

testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    // Stops at the end of the shorter text, so a text that merely goes on differs at the other's
    // length.
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const size_t at = static_cast<size_t>(a - actual.begin());
    // Goes back to the start of the line: for "ab\ncd" against "ab\ncx" at is 4, the newline is at
    // 2, and both excerpts start at 3, "cd" and "cx".
    const size_t line = actual.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    const auto around = [from](const std::string& text) {
        // substr throws past the end, which a shorter expected text could reach.
        return testing::PrintToString(text.substr(std::min(from, text.size()), 160));
    };
    return testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << ", first difference at byte " << at << ":\n  actual   " << around(actual)
                                       << "\n  expected " << around(expected);
}

}  // namespace test
