#pragma once
// The durable save, over POSIX, without Qt: the window and tarvok-list save
// through it.  The text goes to a new, unnamed file beside the target,
// which is flushed to disk and replaces the target only when Close
// succeeds: a failed write leaves the target as it was and no file behind.
// Paths are bytes in the file system's own encoding and are used as they
// are: no length limit, no conversion.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "files/FileError.h"

namespace files {

// How WriteText writes line feeds: as they are, or each as CR LF (the
// saved listing's own line ends).
enum class LineFeeds { kAsTheyAre, kAsCrLf };

class SaveFile {
public:
    SaveFile();
    ~SaveFile();  // abandons what Close has not put in place
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Opens a save to path; false if it can't be, with the cause in *error.
    // The replaced file keeps its permissions (and its owner where the user
    // may set it); a symbolic link is followed.  An existing target the user
    // may not write is refused.  A writable target in a folder that can't
    // take a new file is written in place, once the disk has room for all of
    // it.  A target that is not a regular file (a device) is written
    // directly.
    bool Open(const char* path, LineFeeds lineFeeds, FileError* error = nullptr);
    // The bytes as they are.
    void Write(const char* data, std::size_t count);
    // A text, its line feeds as Open was told.
    void WriteText(std::string_view text);
    // Finishes the file; false if any write failed or the file could not be
    // put in place (Error says why).
    bool Close();
    // Closes without keeping what was written.
    void Abort();
    // The first failure since Open.
    const FileError& Error() const { return m_error; }

private:
    bool openReplacing(const char* path, FileError& error);
    bool openInPlace(const char* path, FileError& error);
    void writeRaw(const char* data, std::size_t count);
    void flushBuffer();
    void writeAll(const char* data, std::size_t count);
    void fail(FileError error);
    void finishReplacing();
    // Renames the new file over the target; false, with the failure, if it
    // could not be.  m_fd is closed either way.
    bool putInPlace();
    bool closeReplacing();
    // Closes the new file and removes it where it has a name of its own.
    void discardReplacing();
    void finishInPlace();

    static constexpr std::size_t kBufferSize = std::size_t{1} << 18;

    int m_fd = -1;
    LineFeeds m_lineFeeds = LineFeeds::kAsTheyAre;
    bool m_failed = false;
    FileError m_error;
    std::unique_ptr<char[]> m_buffer;  // kBufferSize bytes, allocated on the first write
    std::size_t m_used = 0;            // bytes of m_buffer waiting to be written

    // Replacing: the new file (m_fd is its descriptor), put in place by
    // Close, and the file it replaces (symbolic links followed).  The new
    // file has no name (O_TMPFILE) until Close gives it one, or, where the
    // file system has no unnamed files, the name m_tempName beside the
    // target.
    bool m_replacing = false;
    bool m_replacesFile = false;  // the target exists
    std::string m_target;
    std::string m_tempName;
    long long m_replacedSize = 0;  // bytes of the file replaced, 0 if none
    // Replaced files from this size on are freed on a thread of their own.
    static constexpr long long kFreedAwaySize = 1LL << 20;
    // Writing in place: the target; m_fd is then an unnamed file in the
    // temporary folder that holds the text until Close copies it over.
    int m_inPlaceFd = -1;
};

}  // namespace files
