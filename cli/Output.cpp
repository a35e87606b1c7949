#include "cli/Output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// A pipe is widened from the second piece; pieces grow to
// kLongPieceBytes from the 64th (4 MiB of lines).
constexpr int kWidenedFromPieces = 2;
constexpr int kLongFromPieces = 64;

}  // namespace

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

Output::~Output() { Flush(); }

void Output::makeRoom(size_t bytes) {
    // A piece starts small and grows to its full size, so that a short
    // listing (most tracks of real files) takes a few kilobytes.  A full
    // piece without room goes on; the room for one line beyond it is for
    // the rare line longer than a piece (a long exclusive event's).
    const size_t fullPiece = m_passAt + (size_t{1} << 16);
    if (m_used > 0 && (m_capacity >= fullPiece || m_used + bytes > fullPiece)) pass();
    const size_t need = m_used + bytes;
    if (m_bytes && need <= m_capacity) return;
    const size_t grown = m_passed > 0 ? fullPiece : std::max<size_t>(m_capacity * 4, size_t{1} << 14);
    const size_t capacity = std::max(std::min(grown, fullPiece), need);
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

void Output::pass() {
    if (m_used == 0) return;
    ++m_passed;
    if (m_passed == kWidenedFromPieces) widenPipe();
    if (m_passed == kLongFromPieces) m_passAt = kLongPieceBytes;
    if (!Failed()) m_error = write(m_bytes.get(), m_used);
    m_used = 0;
}

void Output::PutLarge(std::string_view text) {
    Flush();
    if (m_passed < kWidenedFromPieces) {
        m_passed = kWidenedFromPieces;
        widenPipe();
    }
    if (!Failed() && !text.empty()) m_error = write(text.data(), text.size());
}

void Output::Flush() { pass(); }

}  // namespace cli
