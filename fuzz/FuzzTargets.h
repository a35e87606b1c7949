#pragma once
// The fuzz targets, one for each kind of input the program takes.  Each is
// a name, the checks that one input goes through (what broke first, or
// nothing), and the seeds it starts from.  The libFuzzer programs
// (tarvok_fuzz_NAME, FuzzTarget.cpp) and the replay in the tests run the
// same checks.
//
//   file     a file opened, every track listed and saved (FuzzHarness.h)
//   timing   the tempo and meter maps and the Meas, Tick, 時間, 小節:拍,
//            Offset and No. cells of every row of a file's first tracks,
//            against a slow reference, each cell read back by the go-to
//            box and gone to, and the made columns searched
//   readings a file's text under the four readings: every byte comes back
//            from the shown text, as a character or a marker
//   find     the find's byte answer against the shown text, for cells and
//            needles of the input, under each reading and both cases
//   goto     the go-to box's text (a line before the file) read and gone to
//   lister   tarvok-list's command line (a line before the file): its
//            output against the window's rows, and the lines made on
//            threads against those made on one

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/SeedFiles.h"

namespace fuzz {

std::string CheckTiming(const std::uint8_t* data, std::size_t size);
std::string CheckReadings(const std::uint8_t* data, std::size_t size);
std::string CheckFind(const std::uint8_t* data, std::size_t size);
std::string CheckGoTo(const std::uint8_t* data, std::size_t size);
std::string CheckLister(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;
    std::string (*check)(const std::uint8_t* data, std::size_t size);
    std::vector<SeedFile> (*seeds)();
    // Whether the shared corpus of MIDI files seeds it too: its inputs are
    // files (or a line and a file, SplitLine).
    bool takesFiles;
    // Whether its checks need Qt's widgets (a QApplication, offscreen).
    bool usesWidgets;
};

std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

}  // namespace fuzz
