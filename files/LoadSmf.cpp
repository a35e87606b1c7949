#include "files/LoadSmf.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "files/CFile.h"
#include "files/Texts.h"
#include "smf/SmfFile.h"

namespace {

LoadedSmf Refused(const char* text, CString reason) {
    LoadedSmf refused;
    refused.failure = text;
    refused.reason = std::move(reason);
    return refused;
}

LoadedSmf Refused(const char* text, const CFileException& cause) {
    LoadedSmf refused = Refused(text, cause.GetReason());
    refused.cause = cause;
    return refused;
}

// Files from this size on can't be loaded.
constexpr long long kTooLarge = INT_MAX;

// The checks once the bytes are read: a Standard MIDI File, whose data move
// to the front of the buffer when a RIFF wrapper holds them, so that every
// offset counts from the file's first byte, with no second buffer.
LoadedSmf Checked(std::unique_ptr<BYTE[]> buffer, size_t size) {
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

}  // namespace

LoadedSmf LoadSmfFile(const char* path, AllocateSmfBuffer allocate) {
    CStdioFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error))
        return Refused(kInputOpenFailedText, error);
    CFileStatus status;
    file.GetStatus(status);
    if (status.m_size < 0 || status.m_size >= kTooLarge) return Refused(kTooLargeText, kTooLargeReason);
    const auto size = static_cast<size_t>(status.m_size);
    // The file goes into a buffer of its own; whatever the caller has loaded
    // stays until this one has been read whole.
    std::unique_ptr<BYTE[]> buffer(allocate(size + 1));
    if (!buffer) return Refused(kOutOfMemoryText, CFileException::FromErrno(ENOMEM));
    const UINT read = file.Read(buffer.get(), static_cast<UINT>(size));
    file.Close();
    // A read that fails, or a file cut shorter since it was opened, loads
    // nothing rather than the first part as if it were the whole.
    if (read != size) {
        const CFileException cause =
            file.GetError().Failed() ? file.GetError() : CFileException{CFileException::endOfFile};
        return Refused(kInputOpenFailedText, cause);
    }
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
            if (n < 0) return Refused(kInputOpenFailedText, CFileException::FromErrno(errno));
            bytes.resize(at + static_cast<size_t>(n));
            if (static_cast<long long>(bytes.size()) >= kTooLarge) return Refused(kTooLargeText, kTooLargeReason);
            if (n == 0) break;
        }
    } catch (const std::bad_alloc&) {
        return Refused(kOutOfMemoryText, CFileException::FromErrno(ENOMEM));
    }
    std::unique_ptr<BYTE[]> buffer(allocate(bytes.size() + 1));
    if (!buffer) return Refused(kOutOfMemoryText, CFileException::FromErrno(ENOMEM));
    if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return Checked(std::move(buffer), bytes.size());
}
