#pragma once
// Writing a long text made of many lines, a batch of lines at a time: for a
// long text the batches are made on several threads at once while the
// finished ones are written in order (work/OrderedWork.h), so that the
// lines are made while the file system writes rather than before.  That takes about two fifths off
// the save of a million rows (bench/NOTES.md, "Saving"); a short text is
// made on the calling thread.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "encoding/TextReading.h"
#include "files/SaveFile.h"
#include "rows/SavedLine.h"
#include "rows/ShownLine.h"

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
    // A row's saved line (rows/SavedLine.h), in one pass.
    template <class Cell>
    void AppendSavedLine(const Cell& cell) {
        const size_t room = 2 * rows::SavedLineLength(cell);  // a byte may become two
        if (m_capacity - m_used < room) grow(room);
        m_used = static_cast<size_t>(rows::PutSavedLine(m_bytes.get() + m_used, cell, m_textMode) - m_bytes.get());
    }
    // A row's line as the list shows it, in UTF-8 (rows/ShownLine.h): the
    // file's texts read as texts says, the line and any line feed in a text
    // ended by lineEnd.  Written as it is made, whatever the batch's mode.
    template <class Cell>
    void AppendShownLine(const Cell& cell, encoding::Reading texts, std::string_view lineEnd) {
        m_shown.clear();
        rows::AppendShownLine(m_shown, cell, texts, lineEnd);
        if (m_capacity - m_used < m_shown.size()) grow(m_shown.size());
        std::memcpy(m_bytes.get() + m_used, m_shown.data(), m_shown.size());
        m_used += m_shown.size();
    }
    std::string_view View() const { return {m_bytes.get(), m_used}; }
    void Clear() { m_used = 0; }

private:
    void grow(size_t room);

    bool m_textMode;
    std::string m_shown;  // the shown line being made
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
