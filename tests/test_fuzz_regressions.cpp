// Files through the fuzz harness's checks: the seed files, the shared corpus
// of public test files, and every input the fuzzer found that broke a check,
// each kept as a row with what it broke.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"
#include "fuzz/SeedFiles.h"
#include "tests/TestSupport.h"

using test::Hex;

namespace {

void ExpectChecksHold(const std::string& name, const std::vector<BYTE>& bytes) {
    SCOPED_TRACE(name);
    const fuzz::RunReport report = fuzz::RunFile(bytes.data(), bytes.size());
    EXPECT_EQ(report.failure, "");
}

TEST(FuzzReplay, SeedFiles) {
    for (const fuzz::SeedFile& seed : fuzz::SeedFiles()) ExpectChecksHold(seed.name, seed.bytes);
}

// Every regular file of a folder through the checks; the number of files.
int ReplayFolder(const std::filesystem::path& corpus) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        const fuzz::RunReport report = [&] {
            const std::vector<BYTE> bytes = test::ReadFile(entry.path());
            return fuzz::RunFile(bytes.data(), bytes.size());
        }();
        EXPECT_EQ(report.failure, "") << entry.path();
        ++files;
    }
    return files;
}

TEST(FuzzReplay, SharedCorpus) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus of test files";
    EXPECT_GT(ReplayFolder(corpus), 0);
}

// The work corpus of a local fuzzing campaign, when there is one.
TEST(FuzzReplay, LocalWorkCorpus) {
    const auto corpus = std::filesystem::path(TARVOK_SOURCE_DIR) / "fuzz" / "corpus-work" / "corpus";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no local fuzzing corpus";
    ReplayFolder(corpus);
}

// What the fuzzer found, minimised.  Each row: the bytes, and what went
// wrong before the fix.
struct Finding {
    const char* what;
    std::vector<BYTE> bytes;
};

TEST(FuzzRegressions, Findings) {
    const Finding findings[] = {
        // A text file read as a header declares 8294 tracks ("not a midi
        // file": tracks 0x2066), none of which has a byte.  Listing them all
        // ran past the time limit: every listing emptied the event list, and
        // emptying it allocated and zero-filled a fresh 1 MiB text block.
        {"thousands of tracks past the end", Hex("6E 6F 74 20 61 20 6D 69 64 69 20 66 69 6C 65")},
        // The second track starts under the first one's running status, and
        // such a row keeps the name text the first track left.  The checks
        // once compared it with the texts of the second track's own listing.
        {"running status across tracks keeps the name",
         Hex("4D546864 00000006 0001 0002 01E0  4D54726B 00000004 00 E0 00 40"
             "4D54726B 00000007 00 10 20 00 FF 2F 00")},
    };
    for (const Finding& f : findings) ExpectChecksHold(f.what, f.bytes);
}

}  // namespace
