#include "files/LoadSmf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "files/Texts.h"
#include "hooks/Seams.h"
#include "smf/SmfFile.h"

namespace files {

namespace {

LoadedSmf Refused(const char* text, std::string reason) {
    LoadedSmf refused;
    refused.failure = text;
    refused.reason = std::move(reason);
    return refused;
}

LoadedSmf Refused(const char* text, const FileError& cause) {
    LoadedSmf refused = Refused(text, cause.Reason());
    refused.cause = cause;
    return refused;
}

// Files from this size on can't be loaded.
constexpr long long kTooLarge = INT_MAX;

// The checks once the bytes are read: a Standard MIDI File, whose data move
// to the front of the buffer when a RIFF wrapper holds them, so that every
// offset counts from the file's first byte, with no second buffer.
LoadedSmf Checked(std::unique_ptr<std::uint8_t[]> buffer, size_t size) {
    const smf::DataSpan span = smf::LocateSmfData(buffer.get(), size);
    const bool shortData = span.size < static_cast<size_t>(smf::kHeaderBytes);
    if (shortData || std::memcmp(buffer.get() + span.offset, "MThd", 4) != 0)
        return Refused(kNotMidiText, shortData ? kShortHeaderReason : kNoMThdReason);
    if (span.offset != 0) std::memmove(buffer.get(), buffer.get() + span.offset, span.size);
    LoadedSmf loaded;
    loaded.data = std::move(buffer);
    loaded.size = static_cast<int>(span.size);
    loaded.dataOffset = span.offset;
    return loaded;
}

// The file at path opened for reading, or -1 with the cause in error.
int OpenToRead(const char* path, FileError& error) {
    const auto& seams = hooks::testing::TheSeams();
    const int refused = path && seams.active && seams.openError ? seams.openError(path, false) : 0;
    if (!path || !*path || refused != 0) {
        error = FileError::FromErrno(!path || !*path ? ENOENT : refused);
        return -1;
    }
    // Opening a pipe for reading waits for a writer, and a device may wait
    // for its hardware: without O_NONBLOCK the open itself can block for
    // good.  Only a regular file is read, so nothing ever waits.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = FileError::FromErrno(errno);
        return -1;
    }
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        error = !known                ? FileError::FromErrno(errno)
                : S_ISDIR(st.st_mode) ? FileError::FromErrno(EISDIR)
                                      : FileError{FileError::kNotRegularFile};
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to count bytes of fd into buffer: fewer at the end of the file,
// or on an error, the first of which goes to error.
size_t ReadUpTo(int fd, std::uint8_t* buffer, size_t count, FileError& error) {
    const auto& seams = hooks::testing::TheSeams();
    const bool seamed = seams.active && seams.read;
    size_t done = 0;
    while (done < count) {
        const size_t piece = std::min<size_t>(count - done, size_t{1} << 30);
        const ssize_t n = seamed ? seams.read(fd, buffer + done, piece, static_cast<long long>(done))
                                 : ::read(fd, buffer + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !error.Failed()) error = FileError::FromErrno(errno);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

LoadedSmf LoadSmfFile(const char* path, AllocateSmfBuffer allocate) {
    FileError error;
    const int fd = OpenToRead(path, error);
    if (fd < 0) return Refused(kInputOpenFailedText, error);
    struct stat st {};
    const long long fileSize = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    if (fileSize < 0 || fileSize >= kTooLarge) {
        ::close(fd);
        return Refused(kTooLargeText, kTooLargeReason);
    }
    const auto size = static_cast<size_t>(fileSize);
    // The file goes into a buffer of its own; whatever the caller has loaded
    // stays until this one has been read whole.
    std::unique_ptr<std::uint8_t[]> buffer(allocate(size + 1));
    if (!buffer) {
        ::close(fd);
        return Refused(kOutOfMemoryText, FileError::FromErrno(ENOMEM));
    }
    const size_t read = ReadUpTo(fd, buffer.get(), size, error);
    if (::close(fd) != 0 && !error.Failed()) error = FileError::FromErrno(errno);
    // A read that fails, or a file cut shorter since it was opened, loads
    // nothing rather than the first part as if it were the whole.
    if (read != size) return Refused(kInputOpenFailedText, error.Failed() ? error : FileError{FileError::kEndOfFile});
    return Checked(std::move(buffer), read);
}

LoadedSmf LoadSmfStream(int fd, AllocateSmfBuffer allocate) {
    // The size is known only at the end: the bytes gather here first.
    std::string bytes;
    try {
        constexpr size_t kPiece = size_t{1} << 16;
        while (true) {
            const size_t at = bytes.size();
            bytes.resize(at + kPiece);
            const ssize_t n = ::read(fd, bytes.data() + at, kPiece);
            if (n < 0 && errno == EINTR) {
                bytes.resize(at);
                continue;
            }
            if (n < 0) return Refused(kInputOpenFailedText, FileError::FromErrno(errno));
            bytes.resize(at + static_cast<size_t>(n));
            if (static_cast<long long>(bytes.size()) >= kTooLarge) return Refused(kTooLargeText, kTooLargeReason);
            if (n == 0) break;
        }
    } catch (const std::bad_alloc&) {
        return Refused(kOutOfMemoryText, FileError::FromErrno(ENOMEM));
    }
    std::unique_ptr<std::uint8_t[]> buffer(allocate(bytes.size() + 1));
    if (!buffer) return Refused(kOutOfMemoryText, FileError::FromErrno(ENOMEM));
    if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return Checked(std::move(buffer), bytes.size());
}

}  // namespace files
