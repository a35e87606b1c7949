#pragma once
// Where tarvok-list's lines go, a large piece at a time: standard output,
// or a file written as the window saves (files::SaveFile: the new text
// flushed to disk, then put in place of the old file, which keeps its mode
// and links; a failed or abandoned listing leaves the old file).
//
// The pieces are written as they fill, on the calling thread; once a
// listing has filled a few megabytes they grow to a megabyte
// (kLongPieceBytes).  One piece is held, whatever the listing's length.
// (A thread of its own that wrote them while the next were made cost more
// processor time in its hand-overs than its overlap saved wall time:
// bench/NOTES.md, "tarvok-list".)

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "files/SaveFile.h"

namespace cli {

class Output {
public:
    // Lines gather into pieces of this size, a pipe's (64 KiB).  A piece is
    // memory the process touches anew, page by page: pieces of 256 KiB took
    // a tenth more processor time for files of real songs, one process each
    // (bench/NOTES.md, "tarvok-list"), and buy nothing a pipe or a file's
    // pages take.
    static constexpr size_t kPieceBytes = size_t{1} << 16;
    // The pieces of a long listing, from its 4th MiB: a widened pipe's
    // (kPipeBytes), so that each write fills the pipe and wakes its reader
    // once.  At 64 KiB a listing of 328 MB into cat took 8 % more
    // processor time, its system time 64 ms against 36 (bench/NOTES.md,
    // "tarvok-list").
    static constexpr size_t kLongPieceBytes = size_t{1} << 20;

    // Standard output (or any descriptor).
    explicit Output(int fd);
    // A save opened by the caller, who closes it after Flush.
    explicit Output(files::SaveFile& file);
    ~Output();  // flushes
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for bytes more at the end; Advance(end) keeps what was written
    // there up to end.
    char* Room(size_t bytes) {
        if (m_capacity - m_used < bytes) makeRoom(bytes);
        return m_bytes.get() + m_used;
    }
    void Advance(char* end) {
        m_used = static_cast<size_t>(end - m_bytes.get());
        if (m_used >= m_passAt) pass();
    }
    // A text of its own, as long as a piece or longer: written at once
    // after what has gathered, without a copy into a piece.
    void PutLarge(std::string_view text);
    void Put(std::string_view text) {
        char* to = Room(text.size());
        if (!text.empty()) std::memcpy(to, text.data(), text.size());
        Advance(to + text.size());
    }

    // Writes everything so far and returns once it is written.  A reader of
    // standard output that has gone (a pipe closed by `head`) ends the
    // program at once, by SIGPIPE, as it ends cat: quietly, with the
    // shell's status 141.  Other failures are kept (Failed, Error), and
    // nothing more is written.
    void Flush();
    bool Failed() const { return m_error.Failed(); }
    const files::FileError& Error() const { return m_error; }

private:
    void makeRoom(size_t bytes);
    // The piece so far is written.
    void pass();
    void widenPipe();
    static constexpr int kPipeBytes = 1 << 20;
    // Writes to the descriptor or the file; the first failure.
    files::FileError write(const char* data, size_t count);

    int m_fd = -1;
    files::SaveFile* m_file = nullptr;
    std::unique_ptr<char[]> m_bytes;  // the piece being filled
    size_t m_used = 0;
    size_t m_capacity = 0;
    size_t m_passAt = kPieceBytes;  // a piece goes on once it holds this much
    int m_passed = 0;  // pieces passed on
    files::FileError m_error;
};

}  // namespace cli
