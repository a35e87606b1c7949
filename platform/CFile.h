#pragma once
// Files, over POSIX.  Paths are bytes in the file system's own encoding and
// are used as they are: no length limit, no conversion.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CopyText.h"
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
    void writeAll(const char* data, size_t count);
    // Room for count more bytes at the end of the buffer, flushing it first
    // if need be; null when count is too large to be buffered.
    char* reserve(size_t count);

    static constexpr size_t kBufferSize = size_t{1} << 18;

    int m_fd = -1;
    UINT m_flags = 0;
    bool m_failed = false;
    std::unique_ptr<char[]> m_buffer;  // kBufferSize bytes, allocated on the first write
    size_t m_used = 0;                 // bytes of m_buffer waiting to be written
    std::string m_target;  // with modeReplaceOnClose: the file to replace
    std::string m_temp;    // with modeReplaceOnClose: the file written
};

class CStdioFile : public CFile {
public:
    // In text mode every "\n" is written as "\r\n".
    void WriteString(LPCTSTR text);
    void WriteString(const char* text, size_t length);
    // The texts one after another, as one WriteString of their concatenation
    // would write them, in one pass into the buffer.  Inline, so that a
    // caller's fixed list of texts (a listing line) unrolls.
    void WriteStrings(std::initializer_list<std::string_view> texts) {
        size_t total = 0;
#pragma GCC unroll 16
        for (const std::string_view text : texts) total += text.size();
        // In text mode each byte may become two.
        char* const start = reserve(2 * total);
        if (!start) {
            // Too long to be buffered, or no file.
            writeStringsPiecewise(texts);
            return;
        }
        char* end = start;
#pragma GCC unroll 16
        for (const std::string_view text : texts) end = CopyText(end, text);
        if (m_flags & typeText) end = expandLineFeeds(start, end);
        m_used = static_cast<size_t>(end - m_buffer.get());
    }

private:
    // Turns every "\n" in [begin, end) into "\r\n" in place, with room for
    // one more byte per line feed after end; returns the new end.
    static char* expandLineFeeds(char* begin, char* end);
    void writeStringsPiecewise(std::initializer_list<std::string_view> texts);
    void writePiece(const char* text, size_t length);
};
