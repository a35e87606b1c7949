// What a track says it is: the first sequence/track name and instrument name
// events, found by walking its events as a listing does (no Qt).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "smf/SmfFile.h"
#include "smf/TrackNames.h"
#include "tests/TrackFixtures.h"

namespace {

using test::Hex;

std::vector<std::uint8_t> FileOf(const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::vector<std::uint8_t> file = Hex("4D546864 00000006 0001 0000 01E0");  // MThd, format 1, division 480
    file[11] = static_cast<std::uint8_t>(chunks.size());
    for (const auto& c : chunks) file.insert(file.end(), c.begin(), c.end());
    return file;
}

std::vector<std::uint8_t> Chunk(const std::vector<std::uint8_t>& data, const char* type = "MTrk") {
    std::vector<std::uint8_t> c(type, type + 4);
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

std::string Shown(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }

TEST(TrackNames, TheFirstNameAndInstrumentEventsOfTheTrack) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> track;
        std::optional<std::string> name, instrument;
    };
    const Case cases[] = {
        {"both", Hex(R"(00 FF 03 05 50 69 61 6E 6F    # track name "Piano"
                        00 FF 04 04 4B 65 79 73       # instrument "Keys"
                        00 FF 2F 00)"), "Piano", "Keys"},
        {"the first of each, in either order", Hex(R"(00 FF 04 01 41    # instrument "A"
                                                     00 FF 03 01 42     # name "B"
                                                     00 FF 03 01 43     # name "C"
                                                     00 FF 04 01 44     # instrument "D"
                                                     00 FF 2F 00)"), "B", "A"},
        {"after notes under running status", Hex(R"(00 90 3C 64  10 3E 64  10 3C 00
                                                   00 FF 03 03 42 61 73    # name "Bas"
                                                   00 FF 2F 00)"), "Bas", std::nullopt},
        {"Shift-JIS bytes as they are", Hex("00 FF 03 04 83 73 83 41  00 FF 2F 00"), "\x83\x73\x83\x41", std::nullopt},
        {"an empty name is a name", Hex("00 FF 03 00  00 FF 2F 00"), "", std::nullopt},
        {"zero bytes end the text", Hex("00 FF 03 04 41 62 00 00  00 FF 2F 00"), "Ab", std::nullopt},
        {"other texts are no names", Hex(R"(00 FF 01 01 54  00 FF 02 01 43  00 FF 05 01 4C
                                           00 F0 02 7E F7  00 FF 2F 00)"), std::nullopt, std::nullopt},
        {"none", Hex("00 90 3C 64  00 FF 2F 00"), std::nullopt, std::nullopt},
        {"a text cut by the data's end", Hex("00 FF 03 10 61 62 63"), "abc", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> file = FileOf({Chunk(c.track)});
        const smf::FileLayout layout = smf::ReadFileLayout(file.data(), file.size());
        ASSERT_EQ(layout.trackChunks.size(), 1u);
        const smf::TrackNames names = smf::ReadTrackNames(file.data(), file.size(), layout.trackChunks[0]);
        EXPECT_EQ(Shown(names.name), Shown(c.name)) << c.what;
        EXPECT_EQ(Shown(names.instrument), Shown(c.instrument)) << c.what;
    }
}

// The walk ends where a listing ends (the chunk's end, a cursor that stops),
// and after the events it may look through.
TEST(TrackNames, TheWalkEndsWhereAListingEndsOrAfterItsEvents) {
    const auto named = Hex("00 FF 03 01 4E  00 FF 2F 00");  // name "N"
    // A chunk that ends before its name event: the name is in the next chunk.
    std::vector<std::uint8_t> notes = Hex("00 90 3C 64  00 3C 00");
    const std::vector<std::uint8_t> file = FileOf({Chunk(notes), Chunk(named), Chunk(named, "XFIH")});
    const smf::FileLayout layout = smf::ReadFileLayout(file.data(), file.size());
    ASSERT_EQ(layout.trackChunks.size(), 3u);
    EXPECT_EQ(Shown(smf::ReadTrackNames(file.data(), file.size(), layout.trackChunks[0]).name), "none");
    EXPECT_EQ(Shown(smf::ReadTrackNames(file.data(), file.size(), layout.trackChunks[1]).name), "\"N\"");
    // Any chunk type is a track.
    EXPECT_EQ(Shown(smf::ReadTrackNames(file.data(), file.size(), layout.trackChunks[2]).name), "\"N\"");

    // Up to maxEvents events: the name is the third.
    const std::vector<std::uint8_t> late = FileOf({Chunk(Hex("00 90 3C 64  00 3C 00  00 FF 03 01 4C  00 FF 2F 00"))});
    const smf::FileLayout lateLayout = smf::ReadFileLayout(late.data(), late.size());
    EXPECT_EQ(Shown(smf::ReadTrackNames(late.data(), late.size(), lateLayout.trackChunks[0], 2).name), "none");
    EXPECT_EQ(Shown(smf::ReadTrackNames(late.data(), late.size(), lateLayout.trackChunks[0], 3).name), "\"L\"");

    // A track declared past the data's end, and data that end inside a
    // delta time: nothing found, nothing read past the end.
    std::vector<std::uint8_t> cut = FileOf({Chunk(Hex("00 90 3C 64 81"))});
    cut[11] = 2;
    const smf::FileLayout cutLayout = smf::ReadFileLayout(cut.data(), cut.size());
    ASSERT_EQ(cutLayout.trackChunks.size(), 2u);
    for (const smf::TrackChunk& chunk : cutLayout.trackChunks) {
        const smf::TrackNames names = smf::ReadTrackNames(cut.data(), cut.size(), chunk);
        EXPECT_FALSE(names.name || names.instrument);
    }
    // A name after the first kTrackNameEvents events is not looked for.
    std::vector<std::uint8_t> longTrack;
    for (int i = 0; i < smf::kTrackNameEvents; ++i) longTrack.insert(longTrack.end(), {0x00, 0x90, 0x3C, 0x64});
    for (const std::uint8_t b : Hex("00 FF 03 01 4C  00 FF 2F 00")) longTrack.push_back(b);
    const std::vector<std::uint8_t> big = FileOf({Chunk(longTrack)});
    const smf::FileLayout bigLayout = smf::ReadFileLayout(big.data(), big.size());
    EXPECT_EQ(Shown(smf::ReadTrackNames(big.data(), big.size(), bigLayout.trackChunks[0]).name), "none");
    EXPECT_EQ(Shown(smf::ReadTrackNames(big.data(), big.size(), bigLayout.trackChunks[0], smf::kTrackNameEvents + 1).name),
              "\"L\"");
}

}  // namespace
