#include "files/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "encoding/TextReading.h"
#include "hooks/Seams.h"
#include "hooks/FailurePoints.h"
#include "hooks/SyncToDisk.h"

namespace files {

namespace {

// The folder of a path; "a/b" -> "a", "b" -> ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder's entry for a file just renamed into it reaches the disk only
// when the folder itself is flushed.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Once the new name is in place there is nothing to undo: a folder that
    // can't be flushed leaves the entry to the file system's own writeback.
    (void)hooks::SyncToDisk(fd);
    ::close(fd);
}

// Closes a file on a thread of its own; nothing waits for it.
void closeInBackground(int fd) {
    try {
        hooks::StartThread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had
    }
}

// The temporary folder: $TMPDIR, else /tmp.
std::string tempFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? std::string(folder) : std::string("/tmp");
}

// An unnamed file (O_TMPFILE) in folder, opened with access (O_WRONLY or
// O_RDWR) and mode as for open(2); -1 with errno.
int openUnnamed(const std::string& folder, int access, mode_t mode) {
    const auto& seams = hooks::testing::TheSeams();
    if (seams.active && seams.unnamedFileError) {
        if (const int error = seams.unnamedFileError(folder.c_str()); error != 0) {
            errno = error;
            return -1;
        }
    }
    return ::open(folder.c_str(), O_TMPFILE | access | O_CLOEXEC, mode);
}

// The errors by which open(2) says that a folder can have no unnamed file:
// EOPNOTSUPP from a file system without them (FAT and NFS among them);
// EISDIR from a kernel older than they are (3.11), which reads the flag as
// O_DIRECTORY and so opens the folder itself for writing; EINVAL, which is
// how the C library's manual says that a kernel lacks them.  Any other error
// is the folder's own (no right to write there, no room, a read-only file
// system, no folder: ENOENT on every kernel), which a named file would meet
// as well.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// An unnamed file in the temporary folder, gone when closed; -1 with errno.
int openSpool() {
    const std::string folder = tempFolder();
    const int fd = openUnnamed(folder, O_RDWR, 0600);
    if (fd >= 0 || !noUnnamedFiles(errno)) return fd;
    // No unnamed files there: a name that lives only until the unlink below.
    std::string name = folder + "/.tarvok-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

// The file a path names, its symbolic links followed (a link may name a
// file that is not there yet: the save makes it).  The path itself where it
// is no link, or where the links go round.
std::string followLinks(const std::string& path) {
    std::string at = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n < 0) return at;  // no link (EINVAL), or nothing there
        if (static_cast<size_t>(n) >= target.size()) return path;
        target.resize(static_cast<size_t>(n));
        at = target.front() == '/' ? target : (at.rfind('/') == std::string::npos ? target : folderOf(at) + "/" + target);
    }
    return path;
}

// File names are UTF-8 on this system, as the window shows and takes them
// (Qt's file dialogs and messages read names so): a name whose bytes are no
// UTF-8 could not be told in a message or picked again in a dialog.
bool isUtf8Name(const char* path) {
    bool valid = true;
    encoding::Read(
        path, encoding::Reading::Utf8, [](char32_t) {}, [&valid](unsigned char) { valid = false; });
    return valid;
}

// A name for a file of the save beside the target: ".tarvok-" and six
// letters or digits, short whatever the target's name.
std::string tempNameIn(const std::string& folder) {
    static std::atomic<std::uint64_t> counter{0};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<std::uint64_t>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    std::string name = folder + "/.tarvok-";
    for (int i = 0; i < 6; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        name += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    return name;
}

// A new file of the save in folder: unnamed (O_TMPFILE), so that nothing of
// it is left if the program dies before it is put in place; a named one
// where the file system has no unnamed files, its name in *name.  mode as
// for open(2); -1 with errno.
int openTempIn(const std::string& folder, mode_t mode, std::string* name) {
    name->clear();
    const int fd = openUnnamed(folder, O_WRONLY, mode);
    if (fd >= 0 || !noUnnamedFiles(errno)) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = tempNameIn(folder);
        const int named = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (named >= 0) *name = std::move(candidate);
        if (named >= 0 || errno != EEXIST) return named;
    }
    return -1;  // errno is EEXIST
}

// Gives the unnamed file fd the name to, which must not exist: 0, or -1
// with errno (EEXIST when it does).
int linkUnnamed(int fd, const std::string& to) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc the file itself is linked, where the user may.
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH);
}

}  // namespace

SaveFile::SaveFile() = default;

SaveFile::~SaveFile() { Abort(); }

void SaveFile::fail(FileError error) {
    if (!m_failed) m_error = error;
    m_failed = true;
}

bool SaveFile::Open(const char* path, LineFeeds lineFeeds, FileError* error) {
    Abort();
    m_lineFeeds = lineFeeds;
    m_failed = false;
    m_error = {};
    FileError cause;
    bool opened = false;
    const auto& seams = hooks::testing::TheSeams();
    const int refused = path && seams.active && seams.openError ? seams.openError(path, true) : 0;
    if (!path || !*path) {
        cause = FileError::FromErrno(ENOENT);
    } else if (refused != 0) {
        cause = FileError::FromErrno(refused);
    } else {
        opened = openReplacing(path, cause);
    }
    if (!opened && error) *error = cause;
    return opened;
}

bool SaveFile::openReplacing(const char* path, FileError& error) {
    const auto refuse = [&](int number) {
        error = FileError::FromErrno(number);
        return false;
    };
    struct stat st {};
    const bool exists = ::stat(path, &st) == 0;
    // A name the file system refuses (too long, a file where a folder should
    // be) would show only when the new file is linked in, after the whole
    // text has been written: the lookup tells it now.
    if (!exists && errno != ENOENT) return refuse(errno);
    if (exists && S_ISDIR(st.st_mode)) return refuse(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written directly, never replaced; a pipe
        // that nobody reads is refused rather than waited for.
        m_fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) return refuse(errno);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        return true;
    }
    // Renaming over a file ignores its mode: a file the user may not write
    // is refused here, as creating over it would be.
    if (exists && ::access(path, W_OK) != 0) return refuse(errno);

    if (!isUtf8Name(path)) return refuse(EILSEQ);

    // The new text goes to a file of its own in the folder of the file the
    // path names (symbolic links followed), which Close puts in its place
    // with a rename.  Until then it is no one else's to read: an existing
    // file's mode is given to it once its owner is.
    const std::string target = followLinks(path);
    std::string tempName;
    const int fd = openTempIn(folderOf(target), exists ? 0600 : 0666, &tempName);
    if (fd < 0) {
        const int number = errno;
        // The folder takes no new file, but the file itself may be written.
        if (exists && (number == EACCES || number == EPERM)) return openInPlace(path, error);
        return refuse(number);
    }
    m_fd = fd;
    if (exists) {
        // The new file takes the old one's owner where the user may give it
        // (root: always; others: a group of their own), then its mode, which
        // a change of owner may have cut.
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) (void)::fchown(m_fd, static_cast<uid_t>(-1), st.st_gid);
        ::fchmod(m_fd, st.st_mode & 07777);
    }
    m_replacedSize = exists ? static_cast<long long>(st.st_size) : 0;
    m_replacesFile = exists;
    m_target = target;
    m_tempName = std::move(tempName);
    m_replacing = true;
    return true;
}

bool SaveFile::openInPlace(const char* path, FileError& error) {
    // Nothing of the old text changes until Close has the whole new text
    // and room for it: the text goes to an unnamed file in the temporary
    // folder first.
    m_inPlaceFd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (m_inPlaceFd < 0) {
        error = FileError::FromErrno(errno);
        return false;
    }
    m_fd = openSpool();
    if (m_fd < 0) {
        error = FileError::FromErrno(errno);
        ::close(m_inPlaceFd);
        m_inPlaceFd = -1;
        return false;
    }
    return true;
}

void SaveFile::Write(const char* data, size_t count) { writeRaw(data, count); }

void SaveFile::writeRaw(const char* data, size_t count) {
    if (m_fd < 0) {
        fail(FileError::FromErrno(EBADF));
        return;
    }
    if (m_used + count > kBufferSize) flushBuffer();
    // A piece as large as the buffer goes to the system as it is: a copy
    // through the buffer would add one of the whole text to the thread that
    // writes a listing's line batches (bench/NOTES.md, "Saving").
    if (count >= kBufferSize) {
        writeAll(data, count);
        return;
    }
    if (!m_buffer) m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    if (count > 0) std::memcpy(m_buffer.get() + m_used, data, count);
    m_used += count;
}

void SaveFile::flushBuffer() {
    writeAll(m_buffer.get(), m_used);
    m_used = 0;
}

void SaveFile::writeAll(const char* data, size_t count) {
    // write() may take fewer bytes than asked (a signal, a pipe); a file that
    // takes none (a full disk) has failed, and nothing more goes to it.
    while (count > 0 && !m_failed) {
        const ssize_t n = ::write(m_fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(FileError::FromErrno(n < 0 ? errno : EIO));
            break;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
}

bool SaveFile::Close() {
    if (m_fd < 0) return false;
    if (m_used > 0) flushBuffer();
    if (m_replacing) {
        finishReplacing();
    } else if (m_inPlaceFd >= 0) {
        finishInPlace();
    } else {
        if (::close(m_fd) != 0) fail(FileError::FromErrno(errno));
        m_fd = -1;
    }
    return !m_failed;
}

void SaveFile::finishReplacing() {
    // The new text is on the disk before it replaces the old one, so that
    // after a power cut the name holds one or the other, never an empty
    // file; the folder is flushed after the rename so that the new entry is
    // there too.
    if (!m_failed && hooks::SyncToDisk(m_fd) != 0) fail(FileError::FromErrno(errno));
    if (!m_failed) {
        // The file replaced is freed when its last reference goes, and
        // freeing a large file takes the file system a while: a reference
        // held across the rename and closed on a thread of its own takes
        // that out of the save.  It buys about a sixth of the save of a
        // million rows over its last copy; below kFreedAwaySize the thread
        // costs about the time it saves (bench/NOTES.md, "Saving").
        const int replaced = m_replacedSize >= kFreedAwaySize
                                 ? ::open(m_target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                 : -1;
        if (putInPlace()) {
            syncFolder(folderOf(m_target));
            if (replaced >= 0) closeInBackground(replaced);
        } else if (replaced >= 0) {
            ::close(replaced);
        }
    }
    discardReplacing();
}

bool SaveFile::putInPlace() {
    // An unnamed file gets its name: the target's own where there was no
    // file, or one of its own beside it, which the rename then moves over
    // the target in one step.
    if (m_tempName.empty()) {
        if (!m_replacesFile && linkUnnamed(m_fd, m_target) == 0) return closeReplacing();
        if (errno != EEXIST && !m_replacesFile) {
            fail(FileError::FromErrno(errno));
            return false;
        }
        for (int attempt = 0; m_tempName.empty(); ++attempt) {
            std::string name = tempNameIn(folderOf(m_target));
            if (linkUnnamed(m_fd, name) == 0) {
                m_tempName = std::move(name);
            } else if (errno != EEXIST || attempt == 100) {
                fail(FileError::FromErrno(errno));
                return false;
            }
        }
    }
    if (!closeReplacing()) return false;
    if (::rename(m_tempName.c_str(), m_target.c_str()) != 0) {
        fail(FileError::FromErrno(errno));
        return false;
    }
    m_tempName.clear();  // it is the target now
    return true;
}

bool SaveFile::closeReplacing() {
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) == 0) return true;
    fail(FileError::FromErrno(errno));
    return false;
}

void SaveFile::discardReplacing() {
    if (m_fd >= 0) ::close(m_fd);
    // A named file of the save that is not the target now goes.
    if (!m_tempName.empty()) ::unlink(m_tempName.c_str());
    m_fd = -1;
    m_tempName.clear();
    m_target.clear();
    m_replacing = false;
    m_replacesFile = false;
}

void SaveFile::finishInPlace() {
    const off_t size = ::lseek(m_fd, 0, SEEK_CUR);
    if (size < 0) fail(FileError::FromErrno(errno));
    // Reserve the whole new size first: a full disk fails here, before a
    // byte of the old text has changed.
    if (!m_failed && size > 0) {
        if (const int number = ::posix_fallocate(m_inPlaceFd, 0, size); number != 0)
            fail(FileError::FromErrno(number));
    }
    std::vector<char> chunk;
    for (off_t at = 0; !m_failed && at < size;) {
        if (chunk.empty()) chunk.resize(size_t{1} << 20);
        const ssize_t got = ::pread(m_fd, chunk.data(), std::min<off_t>(size - at, static_cast<off_t>(chunk.size())), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            fail(FileError::FromErrno(got < 0 ? errno : EIO));
            break;
        }
        for (ssize_t put = 0; put < got && !m_failed;) {
            const ssize_t n = ::pwrite(m_inPlaceFd, chunk.data() + put, static_cast<size_t>(got - put), at + put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(FileError::FromErrno(n < 0 ? errno : EIO));
            else put += n;
        }
        at += got;
    }
    if (!m_failed && ::ftruncate(m_inPlaceFd, size) != 0) fail(FileError::FromErrno(errno));
    if (!m_failed && hooks::SyncToDisk(m_inPlaceFd) != 0) fail(FileError::FromErrno(errno));
    if (::close(m_inPlaceFd) != 0) fail(FileError::FromErrno(errno));
    ::close(m_fd);
    m_inPlaceFd = -1;
    m_fd = -1;
}

void SaveFile::Abort() {
    if (m_replacing) {
        discardReplacing();
    } else if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (m_inPlaceFd >= 0) ::close(m_inPlaceFd);
    m_inPlaceFd = -1;
    m_fd = -1;
    m_used = 0;
    m_target.clear();
}

void SaveFile::WriteText(std::string_view text) {
    if (m_lineFeeds == LineFeeds::kAsTheyAre) {
        writeRaw(text.data(), text.size());
        return;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lineFeed) break;
        writeRaw(p, static_cast<size_t>(lineFeed - p));
        writeRaw("\r\n", 2);
        p = lineFeed + 1;
    }
    writeRaw(p, static_cast<size_t>(end - p));
}

}  // namespace files
