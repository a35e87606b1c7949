/*
 * Keeps the targets in one constant table, handed out whole or searched by exact name.
 */
#include "fuzz/FuzzTargets.h"

#include <array>

#include "fuzz/FuzzHarness.h"

namespace fuzz {

namespace {

std::string CheckFile(const std::uint8_t* data, std::size_t size) { return RunFile(data, size).failure; }

// The closing flags are takesFiles, then usesWidgets: only timing sets both.
constexpr std::array<Target, 6> kTargets = {{
    {"file", CheckFile, SeedFiles, true, false},
    {"timing", CheckTiming, TimingSeeds, true, true},
    {"readings", CheckReadings, ReadingSeeds, false, false},
    {"find", CheckFind, FindSeeds, false, false},
    {"goto", CheckGoTo, GoToSeeds, true, false},
    {"lister", CheckLister, ListerSeeds, true, false},
}};

}  // namespace

std::span<const Target> Targets() { return kTargets; }

// The result points into the static table, so callers never free it; null means no such name.
const Target* FindTarget(std::string_view name) {
    for (const Target& t : kTargets)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace fuzz
