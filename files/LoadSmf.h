#pragma once
// Loading a Standard MIDI File whole, by the rules the window's open command
// and tarvok-list share: only a regular file is opened (nothing waits for a
// pipe or a device), it is read whole, it stays below 2 GiB (offsets are
// 32-bit signed ints), and its data begin with "MThd", inside a RIFF wrapper
// for RIFF MIDI files, which is taken off.  A file that can't be loaded has
// the text the program shows and the reason under it: the system's, or the
// program's own where the system has none.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/FileError.h"

namespace files {

// Where the buffer of a load comes from: size bytes, freed with delete[],
// or null when there is no memory for them.
using AllocateSmfBuffer = std::uint8_t* (*)(std::size_t size);

struct LoadedSmf {
    // The Standard MIDI File from its first byte (a RIFF file's data chunk
    // moved to the front), in a buffer of one byte more than the file.
    std::unique_ptr<std::uint8_t[]> data;
    int size = 0;
    // Where data's first byte stands in the file: past a RIFF file's
    // headers, 0 for a Standard MIDI File.
    std::size_t dataOffset = 0;
    // Null when loaded; else what the program says (code page 932), with
    // the reason under it, in the program's words (FileError::Reason);
    // cause is the system's error where the system gave one.
    const char* failure = nullptr;
    std::string reason;
    FileError cause;

    bool Loaded() const { return failure == nullptr; }
};

// Loads the file at path.
LoadedSmf LoadSmfFile(const char* path, AllocateSmfBuffer allocate);
// Loads the bytes read from fd to its end, whatever it is (a pipe too):
// standard input, which the user names with "-".
LoadedSmf LoadSmfStream(int fd, AllocateSmfBuffer allocate);

}  // namespace files
