#pragma once
// Files, over POSIX, without Qt: the window and tarvok-list save through
// the same code.  Paths are bytes in the file system's own encoding and are
// used as they are: no length limit, no conversion.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "classic/CString.h"
#include "classic/Types.h"

struct CFileStatus {
    long long m_size = 0;
};

// Why a file could not be opened, read or written: the system's error
// number, or a cause the system has no number for.
struct CFileException {
    enum Cause {
        none,
        osError,         // m_lOsError says why
        notRegularFile,  // a pipe, a device, a socket: refused for reading
        endOfFile,       // the file ended before the size it had when opened
    };
    Cause m_cause = none;
    int m_lOsError = 0;

    static CFileException FromErrno(int error) { return {osError, error}; }
    bool Failed() const { return m_cause != none; }
    // The cause in words, code page 932: "許可がありません", ... (the system's
    // own text for the less common errors).
    CString GetReason() const;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // With modeCreate | modeWrite: the data go to a new, unnamed file
        // beside the target, which is flushed to disk and replaces the target
        // only when Close succeeds.  A failed write leaves the target as it
        // was and no file behind.  The replaced file keeps its permissions
        // (and its owner where the user may set it); a symbolic link is
        // followed.  An existing target the user may not write is refused.
        // A writable target in a folder that can't take a new file is written
        // in place, once the disk has room for all of it.  A target that is
        // not a regular file (a device) is written directly.
        modeReplaceOnClose = 0x10000,
    };

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE if the file can't be opened, with the cause in *error.  For
    // reading, only a regular file opens; nothing waits for a pipe or a
    // device.
    virtual BOOL Open(LPCTSTR path, UINT flags, CFileException* error = nullptr);
    // Bytes read; fewer at the end of the file or on an error (GetError).
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    BOOL GetStatus(CFileStatus& status) const;
    // Finishes the file; FALSE if any write failed or the file could not be
    // put in place (GetError says why).
    virtual BOOL Close();
    // Closes without keeping what was written to a replacing file.
    void Abort();
    // The first failure since Open.
    const CFileException& GetError() const { return m_error; }

protected:
    void writeRaw(const char* data, size_t count);
    void flushBuffer();
    void writeAll(const char* data, size_t count);
    void fail(CFileException error);

    static constexpr size_t kBufferSize = size_t{1} << 18;

    int m_fd = -1;
    UINT m_flags = 0;
    bool m_failed = false;
    CFileException m_error;
    std::unique_ptr<char[]> m_buffer;  // kBufferSize bytes, allocated on the first write
    size_t m_used = 0;                 // bytes of m_buffer waiting to be written

private:
    BOOL openForReading(LPCTSTR path, CFileException& error);
    BOOL openReplacing(LPCTSTR path, CFileException& error);
    BOOL openInPlace(LPCTSTR path, CFileException& error);
    void finishReplacing();
    // Renames the new file over the target; false, with the failure, if it
    // could not be.  m_fd is closed either way.
    bool putInPlace();
    bool closeReplacing();
    // Closes the new file and removes it where it has a name of its own.
    void discardReplacing();
    void finishInPlace();

    long long m_offset = 0;  // reading: bytes read so far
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

class CStdioFile : public CFile {
public:
    // In text mode every "\n" is written as "\r\n".
    void WriteString(LPCTSTR text);
    void WriteString(const char* text, size_t length);

private:
    void writePiece(const char* text, size_t length);
};
