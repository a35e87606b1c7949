#pragma once
// Small hand-made inputs that start the fuzzers off in every corner: MIDI
// files with each event kind, running status, long quantities, RIFF wrappers
// and the usual ways files are broken, and the inputs of the other targets.
// The corpus of real files is read from where it lies; these are the ones
// the program brings itself.

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct SeedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The files above, for the target that opens, lists and saves them.
std::vector<SeedFile> SeedFiles();
// The seeds of the other targets (FuzzTargets.h): files with tempos, time
// signatures and divisions of every kind; texts of every reading; cells and
// needles; go-to places and command lines, each a line before a file.
std::vector<SeedFile> TimingSeeds();
std::vector<SeedFile> ReadingSeeds();
std::vector<SeedFile> FindSeeds();
std::vector<SeedFile> GoToSeeds();
std::vector<SeedFile> ListerSeeds();

}  // namespace fuzz
