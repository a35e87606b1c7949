#pragma once
// The file open now, as the window and tarvok-list both have it: its bytes,
// shared with whatever reads them, where they stand in the file, and what
// its header says; and the one load that makes it, by the open command's
// rules (LoadSmf.h: a regular file read whole, below 2 GiB, "MThd" first,
// a RIFF wrapper taken off).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/FileError.h"
#include "files/LoadSmf.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

namespace session {

struct LoadedFile {
    // The Standard MIDI File from its first byte, in a buffer of one byte
    // more.  Shared, never changed: a listing's threads hold it until they
    // end, so a file opened in its place or a window closed while they run
    // frees nothing they still read.
    std::shared_ptr<const std::uint8_t[]> bytes;
    int size = 0;
    // Where bytes[0] stands in the file: past a RIFF file's headers, 0 for
    // a Standard MIDI File.
    std::size_t dataOffset = 0;
    // The header's values and the track table, read from the bytes.
    smf::FileLayout layout;
    // As the load was given it, in the file system's encoding.
    std::string path;

    const std::uint8_t* data() const { return bytes.get(); }
    bool loaded() const { return bytes != nullptr; }
    // The bytes of a track of the table.
    smf::TrackBytes trackBytes(const smf::TrackChunk& chunk) const { return {data(), size, chunk.start, chunk.end}; }
};

// A load: the file, or why there is none.
struct Loading {
    LoadedFile file;  // not loaded() when refused
    // When refused: what the program says (code page 932), the reason
    // under it in the program's words, and the system's error where it gave
    // one (as LoadedSmf has them).
    const char* failure = nullptr;
    std::string reason;
    files::FileError cause;

    bool loaded() const { return failure == nullptr; }
};

// Loads the file at path.
Loading LoadFile(const std::string& path);
// Loads the bytes read from fd to its end (standard input, which the user
// names with "-"); path is what the file is called.
Loading LoadStream(int fd, const std::string& path);

namespace testing {
// While one lives, every load takes its buffer from allocate (a test's
// refusal, the fuzzer's record of the buffer) instead of new[]; the source
// before comes back after it.
class BuffersFrom {
public:
    explicit BuffersFrom(files::AllocateSmfBuffer allocate);
    ~BuffersFrom();
    BuffersFrom(const BuffersFrom&) = delete;
    BuffersFrom& operator=(const BuffersFrom&) = delete;

private:
    files::AllocateSmfBuffer m_before;
};
}  // namespace testing

}  // namespace session
