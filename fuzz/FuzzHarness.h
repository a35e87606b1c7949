#pragma once
// One input file through the whole program, headless: opened by the open
// command (RIFF unwrapping included), every declared track listed in turn
// with the decoder's running-status state carried from track to track, and
// the first listings saved as the save command writes them.  Every step is
// checked against what the file format allows; the libFuzzer entry point and
// the corpus replay test both run it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

struct RunReport {
    bool loaded = false;     // the open command took the file
    int tracks = 0;          // tracks the header declares
    long long rows = 0;      // rows listed over all tracks
    int saves = 0;           // listings saved and read back
    std::string failure;     // what broke first; empty when every check held
};

RunReport RunFile(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
