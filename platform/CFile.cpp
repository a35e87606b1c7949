#include "platform/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The folder and name of a path; "a/b" -> "a/", "b".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Closes a file on a thread of its own; nothing waits for it.
void closeInBackground(int fd) {
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had
    }
}

}  // namespace

CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCTSTR path, UINT flags) {
    Abort();
    m_flags = flags;
    m_failed = false;
    if (!path || !*path) return FALSE;
    if (!(flags & modeWrite)) {
        m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) return FALSE;
        struct stat st {};
        if (fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            return FALSE;
        }
        return TRUE;
    }

    const int create = (flags & modeCreate) ? (O_CREAT | O_TRUNC) : 0;
    struct stat st {};
    const bool exists = ::stat(path, &st) == 0;
    if ((flags & modeReplaceOnClose) && (flags & modeCreate) && (!exists || S_ISREG(st.st_mode))) {
        // Replace the file a link points to, not the link.
        m_target = path;
        if (char* real = exists ? ::realpath(path, nullptr) : nullptr) {
            m_target = real;
            std::free(real);
        }
        std::string temp = folderOf(m_target) + ".tarvok-XXXXXX";
        m_fd = ::mkstemp(temp.data());
        if (m_fd < 0) {
            m_target.clear();
            return FALSE;
        }
        m_temp = temp;
        ::fchmod(m_fd, exists ? (st.st_mode & 07777) : (0666 & ~currentUmask()));
        return TRUE;
    }
    m_fd = ::open(path, O_WRONLY | O_CLOEXEC | create, 0666);
    return m_fd >= 0;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) return 0;
    UINT done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        const size_t chunk = std::min<size_t>(count - done, size_t{1} << 30);
        const ssize_t n = ::read(m_fd, p + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) { writeRaw(static_cast<const char*>(buffer), count); }

void CFile::writeRaw(const char* data, size_t count) {
    if (m_fd < 0) {
        m_failed = true;
        return;
    }
    if (m_used + count > kBufferSize) flushBuffer();
    if (count >= kBufferSize) {
        writeAll(data, count);
        return;
    }
    if (!m_buffer) m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    if (count > 0) std::memcpy(m_buffer.get() + m_used, data, count);
    m_used += count;
}

char* CFile::reserve(size_t count) {
    if (m_fd < 0 || count > kBufferSize / 2) return nullptr;
    if (m_used + count > kBufferSize) flushBuffer();
    if (!m_buffer) m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return m_buffer.get() + m_used;
}

void CFile::flushBuffer() {
    writeAll(m_buffer.get(), m_used);
    m_used = 0;
}

void CFile::writeAll(const char* data, size_t count) {
    // write() may take fewer bytes than asked (a signal, a pipe); a file that
    // takes none (a full disk) has failed, and nothing more goes to it.
    while (count > 0 && !m_failed) {
        const ssize_t n = ::write(m_fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            break;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
}

BOOL CFile::GetStatus(CFileStatus& status) const {
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return FALSE;
    status.m_size = st.st_size;
    return TRUE;
}

BOOL CFile::Close() {
    if (m_fd < 0) return FALSE;
    if (m_used > 0) flushBuffer();
    if (::close(m_fd) != 0) m_failed = true;
    m_fd = -1;
    if (!m_temp.empty()) {
        // The file replaced goes when its last reference does, and freeing a
        // large file takes the file system a while: a reference held across
        // the rename lets that happen away from the caller.
        const int replaced = m_failed ? -1 : ::open(m_target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_failed || ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            ::unlink(m_temp.c_str());
            m_failed = true;
            if (replaced >= 0) ::close(replaced);
        } else if (replaced >= 0) {
            closeInBackground(replaced);
        }
        m_temp.clear();
        m_target.clear();
    }
    return m_failed ? FALSE : TRUE;
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_used = 0;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
    m_target.clear();
}

void CStdioFile::WriteString(LPCTSTR text) {
    if (text) WriteString(text, std::strlen(text));
}

void CStdioFile::WriteString(const char* text, size_t length) { WriteStrings({std::string_view(text, length)}); }

void CStdioFile::writeStringsPiecewise(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) writePiece(text.data(), text.size());
}

void CStdioFile::writePiece(const char* text, size_t length) {
    if (!(m_flags & typeText)) {
        writeRaw(text, length);
        return;
    }
    const char* p = text;
    const char* const end = text + length;
    while (p != end) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lineFeed) break;
        writeRaw(p, static_cast<size_t>(lineFeed - p));
        writeRaw("\r\n", 2);
        p = lineFeed + 1;
    }
    writeRaw(p, static_cast<size_t>(end - p));
}

void TextBlock::grow(size_t room) {
    const size_t capacity = std::max({m_capacity * 2, m_used + room, size_t{1} << 16});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_used > 0) std::memcpy(bytes.get(), m_bytes.get(), m_used);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

namespace {

// Threads that make blocks while the caller writes them; a few are enough
// for the file system to become the limit.
constexpr unsigned kMaxBlockMakers = 4;

}  // namespace

void CStdioFile::WriteBlocks(size_t count, size_t itemsPerBlock, const MakeBlock& make) {
    if (m_fd < 0) {
        m_failed = true;
        return;
    }
    itemsPerBlock = std::max<size_t>(itemsPerBlock, 1);
    const size_t blocks = count / itemsPerBlock + (count % itemsPerBlock != 0);
    const bool textMode = m_flags & typeText;
    // Block i into a cleared block; false if it couldn't be made.
    const auto makeBlock = [&](size_t i, TextBlock& block) {
        block.Clear();
        const size_t first = i * itemsPerBlock;
        try {
            make(first, std::min(count, first + itemsPerBlock), block);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    };
    if (m_used > 0) flushBuffer();

    const unsigned makers = std::min<size_t>({std::thread::hardware_concurrency(), kMaxBlockMakers, blocks});
    if (makers <= 1) {
        TextBlock block(textMode);
        for (size_t i = 0; i < blocks && !m_failed; ++i) {
            if (!makeBlock(i, block)) m_failed = true;
            if (!m_failed) writeAll(block.View().data(), block.View().size());
        }
        return;
    }

    // Block i is made in slot i % window; a maker waits while its block would
    // be more than a window ahead of the next one to be written, so at most
    // window blocks are held at once.
    struct Slot {
        TextBlock block;
        bool ready = false;
        bool failed = false;
    };
    const size_t window = 2 * size_t{makers};
    std::vector<Slot> slots;
    slots.reserve(window);
    for (size_t i = 0; i < window; ++i) slots.push_back(Slot{TextBlock(textMode)});
    std::mutex mutex;
    // Threads are woken only when what they wait for may have come: the
    // writer when the block it waits for is ready, makers when a slot is
    // handed back while one of them waits for it.
    std::condition_variable blockReady;
    std::condition_variable slotFree;
    size_t nextToMake = 0;
    size_t written = 0;
    unsigned makersWaiting = 0;
    bool writerWaiting = false;
    bool stop = false;

    const auto maker = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            const size_t i = nextToMake;
            if (i >= blocks || stop) return;
            ++nextToMake;
            ++makersWaiting;
            slotFree.wait(lock, [&] { return stop || i < written + window; });
            --makersWaiting;
            if (stop) return;
            Slot& slot = slots[i % window];
            lock.unlock();
            const bool failed = !makeBlock(i, slot.block);
            lock.lock();
            slot.failed = failed;
            slot.ready = true;
            if (writerWaiting && i == written) blockReady.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(makers);
    for (unsigned t = 0; t < makers; ++t) threads.emplace_back(maker);

    for (size_t i = 0; i < blocks; ++i) {
        Slot& slot = slots[i % window];
        {
            std::unique_lock lock(mutex);
            writerWaiting = true;
            blockReady.wait(lock, [&] { return slot.ready; });
            writerWaiting = false;
        }
        // A ready slot belongs to this thread until it is handed back.
        if (slot.failed) m_failed = true;
        if (!m_failed) writeAll(slot.block.View().data(), slot.block.View().size());
        std::lock_guard lock(mutex);
        slot.ready = false;
        written = i + 1;
        if (m_failed) stop = true;
        if (makersWaiting > 0) slotFree.notify_all();
        if (stop) break;
    }
    for (std::thread& t : threads) t.join();
}
