#include "cli/Output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "hooks/FailurePoints.h"

namespace cli {

namespace {

// The reader of the pipe is gone: the end cat meets under a shell, even
// where SIGPIPE was ignored or blocked when the program started.
[[noreturn]] void EndByBrokenPipe() {
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    ::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);
}

struct Piece {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
};

// Pieces waiting for the writer besides the one it writes: half a megabyte
// keeps it fed while the lines of the next piece are slow to come.
constexpr size_t kWaiting = 8;

// The writer starts with a listing's 64th piece (4 MiB): below that the
// thread (its start, and the system's work for the memory that two threads
// share) costs more processor time than the overlap saves wall time, a
// tenth of the processor time of files of real songs, one process each
// (bench/NOTES.md, "tarvok-list").  A pipe is widened from the second piece.
constexpr int kWriterFromPieces = 64;
constexpr int kWidenedFromPieces = 2;

}  // namespace

struct Output::Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> waiting;  // in order
    std::vector<Piece> spare;   // written, to be filled again
    bool writing = false;
    bool stop = false;
    files::FileError error;  // the writer's first failure
    std::thread thread;
};

Output::Output(int fd) : m_fd(fd) {}

void Output::widenPipe() {
    // A pipe holds 64 KiB: the reader is woken for every 64 KiB, and the
    // writer waits for it as often.  A pipe of 1 MiB lets both run while the
    // other does, which halves the wall time of a long listing into `cat`
    // (bench/NOTES.md, "tarvok-list"); where the system allows no wider pipe
    // it stays as it is.
    struct stat st {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISFIFO(st.st_mode)) (void)::fcntl(m_fd, F_SETPIPE_SZ, kPipeBytes);
}

Output::Output(files::SaveFile& file) : m_file(&file) {}

Output::~Output() {
    Flush();
    if (m_writer) {
        {
            std::lock_guard lock(m_writer->mutex);
            m_writer->stop = true;
        }
        m_writer->changed.notify_all();
        m_writer->thread.join();
    }
}

void Output::makeRoom(size_t bytes) {
    // A piece starts small and grows to its full size, so that a short
    // listing (most tracks of real files) takes a few kilobytes.  A full
    // piece without room goes on; the room for one line beyond it is for
    // the rare line longer than a piece (a long exclusive event's).
    constexpr size_t kFullPiece = kPieceBytes + (size_t{1} << 16);
    if (m_used > 0 && (m_capacity >= kFullPiece || m_used + bytes > kFullPiece)) pass();
    const size_t need = m_used + bytes;
    if (m_bytes && need <= m_capacity) return;
    const size_t grown = m_passed > 0 ? kFullPiece : std::max<size_t>(m_capacity * 4, size_t{1} << 14);
    const size_t capacity = std::max(std::min(grown, kFullPiece), need);
    auto piece = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_used > 0) std::memcpy(piece.get(), m_bytes.get(), m_used);
    m_bytes = std::move(piece);
    m_capacity = capacity;
}

files::FileError Output::write(const char* data, size_t count) {
    if (m_file) {
        m_file->Write(data, count);
        return m_file->Error();
    }
    while (count > 0) {
        const ssize_t n = ::write(m_fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) EndByBrokenPipe();
        if (n <= 0) return files::FileError::FromErrno(n < 0 ? errno : EIO);
        data += n;
        count -= static_cast<size_t>(n);
    }
    return {};
}

void Output::startWriter() {
    auto writer = std::make_unique<Writer>();
    Writer* const w = writer.get();
    try {
        w->thread = hooks::StartThread([this, w] {
            std::unique_lock lock(w->mutex);
            while (true) {
                w->changed.wait(lock, [w] { return w->stop || !w->waiting.empty(); });
                if (w->waiting.empty()) return;
                Piece piece = std::move(w->waiting.front());
                w->waiting.pop_front();
                w->writing = true;
                const bool failed = w->error.Failed();
                lock.unlock();
                // After a failure nothing more is written.
                const files::FileError error = failed ? files::FileError{} : write(piece.bytes.get(), piece.used);
                lock.lock();
                if (error.Failed() && !w->error.Failed()) w->error = error;
                w->writing = false;
                piece.used = 0;
                w->spare.push_back(std::move(piece));
                w->changed.notify_all();
            }
        });
    } catch (const std::system_error&) {
        return;  // no thread to be had: the pieces are written as they fill
    }
    m_writer = std::move(writer);
}

void Output::pass() {
    if (m_used == 0) return;
    if (!m_writer) {
        ++m_passed;
        if (m_passed == kWidenedFromPieces) widenPipe();
        if (m_passed == kWriterFromPieces) startWriter();
    }
    if (!m_writer) {
        if (!Failed()) m_error = write(m_bytes.get(), m_used);
        m_used = 0;
        return;
    }
    Writer& w = *m_writer;
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.waiting.size() < kWaiting; });
    if (w.error.Failed() && !m_error.Failed()) m_error = w.error;
    w.waiting.push_back({std::move(m_bytes), m_capacity, m_used});
    m_capacity = 0;
    m_used = 0;
    if (!w.spare.empty()) {
        Piece& spare = w.spare.back();
        m_bytes = std::move(spare.bytes);
        m_capacity = spare.capacity;
        w.spare.pop_back();
    }
    w.changed.notify_all();
}

void Output::PutLarge(std::string_view text) {
    Flush();
    if (m_passed < kWidenedFromPieces) {
        m_passed = kWidenedFromPieces;
        widenPipe();
    }
    if (!Failed() && !text.empty()) m_error = write(text.data(), text.size());
}

void Output::Flush() {
    pass();
    if (!m_writer) return;
    Writer& w = *m_writer;
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.waiting.empty() && !w.writing; });
    if (w.error.Failed() && !m_error.Failed()) m_error = w.error;
}

}  // namespace cli
