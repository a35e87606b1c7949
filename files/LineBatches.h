#pragma once
// Writing a long text made of many lines, a batch of lines at a time: for a
// long text the batches are made on several threads at once while the
// finished ones are written in order (work/OrderedWork.h), so that the
// lines are made while the file system writes rather than before.  That
// takes about two fifths off the save of a million rows (bench/NOTES.md,
// "Saving"); a short text is made on the calling thread.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "files/SaveFile.h"
#include "rows/RowLine.h"
#include "rows/SavedLine.h"

namespace files {

// Lines made for a file away from it, as SaveFile::WriteText would write
// them: in text mode every "\n" becomes "\r\n".
class LineBatch {
public:
    explicit LineBatch(bool textMode) : m_textMode(textMode) {}

    // The texts one after another, in one pass.
    void Append(std::initializer_list<std::string_view> texts) {
        const size_t room = 2 * TotalLength(texts);  // a byte may become two
        if (m_capacity - m_used < room) grow(room);
        m_used = static_cast<size_t>(PutTexts(m_bytes.get() + m_used, texts, m_textMode) - m_bytes.get());
    }
    // A row's line in form (rows/RowLine.h), in one pass, whatever the
    // batch's mode.
    template <class Cell>
    void AppendLine(const Cell& cell, const rows::LineForm& form) {
        rows::PutLine(*this, cell, form, m_shown);
    }
    std::string_view View() const { return {m_bytes.get(), m_used}; }
    void Clear() { m_used = 0; }

    // Room for bytes more at the end; Advance(end) keeps what was written
    // there up to end.
    char* Room(size_t bytes) {
        if (m_capacity - m_used < bytes) grow(bytes);
        return m_bytes.get() + m_used;
    }
    void Advance(char* end) { m_used = static_cast<size_t>(end - m_bytes.get()); }

private:
    void grow(size_t room);

    bool m_textMode;
    std::string m_shown;  // a shown line being made
    std::unique_ptr<char[]> m_bytes;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

// make(first, end, batch) appends the lines of items [first, end) to batch;
// it runs on several threads at once, so it must only read data that nothing
// changes meanwhile.
using MakeLineBatch = std::function<void(size_t first, size_t end, LineBatch& batch)>;

// Writes the lines of count items in order to file, made itemsPerBatch items
// a batch.  The first failure: a batch that could not be made (no memory),
// or the file's own; the caller then abandons the file.  With no thread to be
// had, the batches are made on the calling thread.
FileError WriteLineBatches(SaveFile& file, bool textMode, size_t count, size_t itemsPerBatch,
                           const MakeLineBatch& make);

}  // namespace files
