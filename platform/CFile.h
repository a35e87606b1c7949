#pragma once
// Files, over POSIX.  Paths are bytes in the file system's own encoding and
// are used as they are: no length limit, no conversion.

#include <string>

#include "platform/Types.h"

struct CFileStatus {
    long long m_size = 0;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // With modeCreate | modeWrite: the data go to a new file beside the
        // target, which replaces the target only when Close succeeds.  A failed
        // write leaves the target as it was and no partial file behind.
        // A target that is not a regular file (a device) is written directly.
        modeReplaceOnClose = 0x10000,
    };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE if the file can't be opened (for reading: also if it is a directory).
    virtual BOOL Open(LPCTSTR path, UINT flags);
    UINT Read(void* buffer, UINT count);  // bytes read; fewer at the end of the file or on error
    void Write(const void* buffer, UINT count);
    BOOL GetStatus(CFileStatus& status) const;
    // Finishes the file; FALSE if any write failed or the file could not be
    // put in place.
    virtual BOOL Close();
    // Closes without keeping what was written to a replacing file.
    void Abort();

protected:
    void writeRaw(const char* data, size_t count);
    void flushBuffer();

    int m_fd = -1;
    UINT m_flags = 0;
    bool m_failed = false;
    std::string m_buffer;
    std::string m_target;  // with modeReplaceOnClose: the file to replace
    std::string m_temp;    // with modeReplaceOnClose: the file written
};

class CStdioFile : public CFile {
public:
    // In text mode every "\n" is written as "\r\n".
    void WriteString(LPCTSTR text);
    void WriteString(const char* text, size_t length);
};
