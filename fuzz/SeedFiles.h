#pragma once
// Small hand-made MIDI files that start the fuzzer off in every corner of the
// format: each event kind, running status, long quantities, RIFF wrappers and
// the usual ways files are broken.  The corpus of real files is read from
// where it lies; these are the ones the program brings itself.

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct SeedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<SeedFile> SeedFiles();

}  // namespace fuzz
