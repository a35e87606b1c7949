#pragma once
// Files, over POSIX.  Paths are bytes in the file system's own encoding and
// are used as they are: no length limit, no conversion.

#include <functional>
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

// Text made for a file away from it, as CStdioFile would write it: in text
// mode every "\n" becomes "\r\n".
class TextBlock {
public:
    explicit TextBlock(bool textMode) : m_textMode(textMode) {}

    // The texts one after another, as CStdioFile::WriteStrings writes them.
    void Append(std::initializer_list<std::string_view> texts) {
        const size_t room = 2 * TotalLength(texts);  // a byte may become two
        if (m_capacity - m_used < room) grow(room);
        m_used = static_cast<size_t>(PutTexts(m_bytes.get() + m_used, texts, m_textMode) - m_bytes.get());
    }
    std::string_view View() const { return {m_bytes.get(), m_used}; }
    void Clear() { m_used = 0; }

private:
    void grow(size_t room);

    bool m_textMode;
    std::unique_ptr<char[]> m_bytes;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

class CStdioFile : public CFile {
public:
    // In text mode every "\n" is written as "\r\n".
    void WriteString(LPCTSTR text);
    void WriteString(const char* text, size_t length);
    // The texts one after another, as one WriteString of their concatenation
    // would write them, in one pass into the buffer.
    void WriteStrings(std::initializer_list<std::string_view> texts) {
        // In text mode each byte may become two.
        char* const start = reserve(2 * TotalLength(texts));
        if (!start) {
            // Too long to be buffered, or no file.
            writeStringsPiecewise(texts);
            return;
        }
        m_used = static_cast<size_t>(PutTexts(start, texts, m_flags & typeText) - m_buffer.get());
    }

    // Writes the text of count items in order, made a block of consecutive
    // items at a time: make(first, end, block) appends the text of items
    // [first, end) to the block.  Blocks are made on several threads at once
    // while the finished ones are written, so make must only read data that
    // nothing changes meanwhile.  A block that can't be made (no memory)
    // fails the file, as a failed write does.
    using MakeBlock = std::function<void(size_t first, size_t end, TextBlock& block)>;
    void WriteBlocks(size_t count, size_t itemsPerBlock, const MakeBlock& make);

private:
    void writeStringsPiecewise(std::initializer_list<std::string_view> texts);
    void writePiece(const char* text, size_t length);
};
