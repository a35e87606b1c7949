// Inputs through the fuzz targets' checks (fuzz/FuzzTargets.h): each
// target's seeds, the shared corpus of public test files through the
// targets that take files, a local fuzzing campaign's work corpus, and every
// input the fuzzer found that broke a check, each kept as a row with what it
// broke.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/SeedFiles.h"
#include "tests/TestSupport.h"

using test::Hex;

namespace {

const fuzz::Target& TargetNamed(std::string_view name) {
    const fuzz::Target* target = fuzz::FindTarget(name);
    if (!target) throw std::invalid_argument(std::string(name));
    return *target;
}

std::string Check(const fuzz::Target& target, const std::vector<BYTE>& bytes) {
    return target.check(bytes.data(), bytes.size());
}

TEST(FuzzReplay, EveryTargetsSeeds) {
    for (const fuzz::Target& target : fuzz::Targets()) {
        const std::vector<fuzz::SeedFile> seeds = target.seeds();
        EXPECT_FALSE(seeds.empty()) << target.name;
        for (const fuzz::SeedFile& seed : seeds)
            EXPECT_EQ(target.check(seed.bytes.data(), seed.bytes.size()), "") << target.name << ": " << seed.name;
    }
}

// Every regular file of a folder through a target's checks; the number of files.
int ReplayFolder(const fuzz::Target& target, const std::filesystem::path& corpus) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(Check(target, test::ReadFile(entry.path())), "") << target.name << ": " << entry.path();
        ++files;
    }
    return files;
}

TEST(FuzzReplay, SharedCorpus) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus of test files";
    for (const fuzz::Target& target : fuzz::Targets())
        if (target.takesFiles) {
            EXPECT_GT(ReplayFolder(target, corpus), 0) << target.name;
        }
}

// The work corpus of a local fuzzing campaign, when there is one: a folder
// of each target's (fuzz/run-fuzzer).  It may hold thousands of inputs, so
// it is replayed by a test of its own (fuzz_work_corpus), which asks for it.
TEST(FuzzReplay, LocalWorkCorpus) {
    if (!std::getenv("TARVOK_FUZZ_WORK_CORPUS")) GTEST_SKIP() << "replayed by the test fuzz_work_corpus";
    const auto work = std::filesystem::path(TARVOK_SOURCE_DIR) / "fuzz" / "corpus-work";
    bool any = false;
    for (const fuzz::Target& target : fuzz::Targets()) {
        const auto corpus = work / std::string(target.name) / "corpus";
        if (!std::filesystem::is_directory(corpus)) continue;
        any = true;
        ReplayFolder(target, corpus);
    }
    if (!any) GTEST_SKIP() << "no local fuzzing corpus";
}

// What the fuzzer found, minimised.  Each row: the target, the input, and
// what went wrong before the fix.
struct Finding {
    const char* target;
    const char* what;
    std::vector<BYTE> bytes;
};

TEST(FuzzRegressions, Findings) {
    const Finding findings[] = {
        // A text file read as a header declares 8294 tracks ("not a midi
        // file": tracks 0x2066), none of which has a byte.  Listing them all
        // ran past the time limit: every listing emptied the event list, and
        // emptying it allocated and zero-filled a fresh 1 MiB text block.
        {"file", "thousands of tracks past the end", Hex("6E 6F 74 20 61 20 6D 69 64 69 20 66 69 6C 65")},
        // The second track starts under the first one's running status, and
        // such a row keeps the name text the first track left.  The checks
        // once compared it with the texts of the second track's own listing.
        {"file", "running status across tracks keeps the name",
         Hex("4D546864 00000006 0001 0002 01E0  4D54726B 00000004 00 E0 00 40"
             "4D54726B 00000007 00 10 20 00 FF 2F 00")},
        // The go-to box read "-0" as a tick (or a time, or a bar's tick) of
        // 0: the count was read by from_chars, which takes a minus sign.
        {"goto", "a minus sign is no digit", Hex("33 31 20 2D 30")},  // "31 -0": a tick, "-0"
        // tarvok-list -e utf-8 --texts=auto reads a file's texts the way
        // they weigh together (here Latin-1: "8A 83 41" is "ŠƒA"); the checks
        // once read the window's rows with each text weighed by itself (code
        // page 932: "潟A"), and its lines on threads without the file's weight.
        {"lister", "自動 weighs the file's texts together",
         Hex("2D 65 20 75 74 66 2D 38 20 2D 2D 74 65 78 74 73 3D 61 75 74 6F 20 73 6F 6E 67 2E 6D 69 64 0A 4D 54 68 64 00"
             "00 00 06 00 01 00 1E EE 47 00 90 62 00 72 6B 00 00 00 00 00 00 00 00 00 0F 00 3C 64 00 00 83 73 83 41 00 FF"
             "2F FF FF 08 00 03 05 6C 61 0A 00 FF 2F 00 4D 54 72 6B 00 00 00 0F 00 3C 64 00 FF 01 04 7D 8A 83 41 00 FF 00"
             "2F 00")},
        // A header of 65,535 tracks over a file of one: tarvok-list told
        // each missing track in a line of its own, 65,534 lines, past the
        // time limit.  The tracks missing one after another are one line.
        {"lister", "tens of thousands of tracks past the end",
         Hex("73 6F 6E 67 2E 6D 69 64 0A  4D546864 00000006 0001 FFFF 0060  4D54726B 00000004 00 FF 2F 00")},
    };
    for (const Finding& f : findings) EXPECT_EQ(Check(TargetNamed(f.target), f.bytes), "") << f.target << ": " << f.what;
}

}  // namespace
