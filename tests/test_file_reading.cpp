// What 自動 reads a file's texts as: the texts of made files of each kind
// weighed together, a text read by itself where the file's reading can't
// read it, every byte still shown, and the file's texts gathered from its
// tracks within their bounds.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/FileReading.h"
#include "encoding/TextReading.h"
#include "smf/FileTexts.h"
#include "smf/SmfFile.h"
#include "tests/ReadingNames.h"

namespace {

using encoding::Reading;
using test::NameOf;

// Files as their writers made them, and what a person reads them as.
struct MadeFile {
    const char* name;
    std::vector<std::string> texts;
    Reading reads;
};

const std::vector<MadeFile>& MadeFiles() {
    static const std::vector<MadeFile> files = {
        {"a Latin-1 copyright alone", {"Copyright \xa9 2002 Bob"}, Reading::Latin1},
        {"Latin-1 Swedish names", {"Sp\xe5r 1", "Bas", "Trummor"}, Reading::Latin1},
        {"a Latin-1 Sp\xe5r alone", {"Sp\xe5r 1"}, Reading::Latin1},
        {"Latin-1 French", {"Chanson fran\xe7" "aise", "Piano"}, Reading::Latin1},
        {"Latin-1 of several kinds",
         {"Sp\xe5r 1", "Z\xfcrich", "fran\xe7" "aise", "Copyright \xa9 2002-2010 Bob van der Berg"},
         Reading::Latin1},
        {"Latin-1 German", {"F\xfcr Elise", "Gro\xdf" "e Fuge", "St\xe4ndchen"}, Reading::Latin1},
        {"Latin-1 Spanish", {"Canci\xf3n de cuna", "Se\xf1or", "Ni\xf1o"}, Reading::Latin1},
        {"Windows-1252 quotes", {"\x93Hello\x94", "don\x92t stop", "one \x96 two\x85"}, Reading::Latin1},
        {"a Latin-1 \xfc alone", {"\xfc"}, Reading::Latin1},
        {"Latin-1 \xc9mile", {"\xc9mile"}, Reading::Latin1},
        {"Shift-JIS kanji and kana", {"\x82\xb3\x82\xad\x82\xe7", "\x8f\x74\x82\xcc\x8f\xac\x90\xec"}, Reading::Cp932},
        {"Shift-JIS half-width names", {"\xcb\xdf\xb1\xc9", "\xcd\xde\xb0\xbd", "\xc4\xde\xd7\xd1"}, Reading::Cp932},
        {"a Shift-JIS half-width name alone", {"\xcb\xdf\xb1\xc9"}, Reading::Cp932},
        {"a Shift-JIS \xb1 alone", {"\xb1"}, Reading::Cp932},
        {"Shift-JIS full-width katakana", {"\x83\x73\x83\x41\x83\x6d"}, Reading::Cp932},
        {"Shift-JIS half-width and kanji", {"\xd2\xdb\xc3\xde\xa8", "\x94\xba\x91\x74"}, Reading::Cp932},
        {"Shift-JIS, a kanji among letters", {"Piano 1", "Vo.\x89\xcc"}, Reading::Cp932},
        {"UTF-8", {"Caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"}, Reading::Utf8},
        {"Shift-JIS with a UTF-8 title",
         {"\x82\xb3\x82\xad\x82\xe7", "\x8f\x74\x82\xcc", "\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\x88\xe3\x83\xab"},
         Reading::Cp932},
        {"Latin-1 with a UTF-8 copyright", {"Sp\xe5r 1", "Z\xfcrich", "\xc2\xa9 2020"}, Reading::Latin1},
        {"ASCII only", {"Piano", "Bass"}, Reading::Auto},
        {"nothing", {}, Reading::Auto},
    };
    return files;
}

TEST(FileReading, MadeFilesReadAsTheirWritersWroteThem) {
    for (const MadeFile& file : MadeFiles())
        EXPECT_STREQ(NameOf(encoding::FindFileReading(file.texts)), NameOf(file.reads)) << file.name;
}

TEST(FileReading, EachTextReadsTheFilesWayWhereItCanAndByItselfWhereNot) {
    struct Case {
        const char* text;
        Reading reading;
        const char* shown;
    };
    const Case cases[] = {
        // Where the file is Latin-1, what code page 932 also reads is Latin-1.
        {"Copyright \xa9", Reading::AutoLatin1, "Copyright ©"},
        {"Sp\xe5r", Reading::AutoLatin1, "Spår"},
        {"fran\xe7" "aise", Reading::AutoLatin1, "française"},
        {"\x81\x40", Reading::AutoLatin1, "\u3000"},  // 81 is none in Latin-1: by itself
        {"Caf\xc3\xa9", Reading::AutoLatin1, "Café"},  // valid UTF-8 stays UTF-8
        // Where it is code page 932, as the old 自動 read each text.
        {"Copyright \xa9", Reading::AutoCp932, "Copyright ｩ"},
        {"Z\xfcrich", Reading::AutoCp932, "Zürich"},  // FC72 is no pair
        {"\xb1\xdd", Reading::AutoCp932, "ｱﾝ"},
        // UTF-8, and no file: each text by itself.
        {"Sp\xe5r", Reading::AutoUtf8, "Sp蚌"},
        {"Sp\xe5r", Reading::Auto, "Sp蚌"},
        {"\xe6\x97\xa5", Reading::AutoUtf8, "日"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encoding::ToUtf8(c.text, c.reading), c.shown) << c.text << " " << NameOf(c.reading);
        const Reading one = encoding::ReadingOf(c.text, c.reading);
        EXPECT_FALSE(encoding::IsAuto(one));
        EXPECT_EQ(encoding::ToUtf8(c.text, one), c.shown);
    }
    for (const Reading found : {Reading::Cp932, Reading::Utf8, Reading::Latin1, Reading::Auto})
        EXPECT_EQ(encoding::AutoFound(encoding::AutoOf(found)), found);
}

// Whatever 自動 found, each text is read one way (Cp932, UTF-8 or Latin-1)
// from its first byte to its last, so that its bytes come back from what
// is shown as under that reading.
TEST(FileReading, EachTextIsReadOneWayUnderEachFinding) {
    std::mt19937 random(31);
    for (int i = 0; i < 20000; ++i) {
        std::string text(1 + random() % 12, '\0');
        for (char& c : text) c = static_cast<char>(random() % 3 ? 0x80 + random() % 0x80 : random() % 0x80);
        for (const Reading reading : {Reading::Auto, Reading::AutoCp932, Reading::AutoUtf8, Reading::AutoLatin1}) {
            const Reading one = encoding::ReadingOf(text, reading);
            ASSERT_FALSE(encoding::IsAuto(one));
            ASSERT_EQ(encoding::ToUtf8(text, reading), encoding::ToUtf8(text, one)) << NameOf(reading);
        }
    }
}

// A file's bytes: a header and these tracks.
std::vector<std::uint8_t> File(const std::vector<std::vector<std::uint8_t>>& tracks) {
    std::vector<std::uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<std::uint8_t>(tracks.size()), 0x01, 0xE0};
    for (const auto& t : tracks) {
        f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, static_cast<std::uint8_t>(t.size() >> 8), static_cast<std::uint8_t>(t.size())});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

std::vector<std::uint8_t> Text(std::uint8_t type, const std::string& text) {
    std::vector<std::uint8_t> e = {0x00, 0xFF, type, static_cast<std::uint8_t>(text.size())};
    e.insert(e.end(), text.begin(), text.end());
    return e;
}

TEST(FileTexts, TheTextEventsOfEveryTrackPastAsciiWithinTheirBounds) {
    std::vector<std::uint8_t> first, second;
    for (const auto& e : {Text(0x03, "Sp\xe5r"), Text(0x03, "Bass"), Text(0x08, "Pr\xf6gram"),  // FF08 is no text event
                          std::vector<std::uint8_t>{0x00, 0x90, 0x3C, 0x64}, Text(0x05, "l\xe5t")})
        first.insert(first.end(), e.begin(), e.end());
    for (const auto& e : {Text(0x01, "Z\xfcrich"), Text(0x07, std::string("a\0\xe9", 3)), Text(0x02, "\xa9")})
        second.insert(second.end(), e.begin(), e.end());
    const std::vector<std::uint8_t> file = File({first, second});
    const smf::FileLayout layout = smf::ReadFileLayout(file.data(), file.size());
    EXPECT_EQ(smf::ReadFileTexts(file.data(), file.size(), layout),
              (std::vector<std::string>{"Sp\xe5r", "l\xe5t", "Z\xfcrich", "\xa9"}));  // the value ends at a zero byte
    // Bounded by events walked and bytes kept.
    EXPECT_EQ(smf::ReadFileTexts(file.data(), file.size(), layout, 4), (std::vector<std::string>{"Sp\xe5r"}));
    EXPECT_EQ(smf::ReadFileTexts(file.data(), file.size(), layout, 100, 6),
              (std::vector<std::string>{"Sp\xe5r", "l\xe5t"}));
    // A file cut inside a text reads nothing past its end.
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(size));
        const smf::FileLayout l = smf::ReadFileLayout(cut.data(), cut.size());
        for (const std::string& t : smf::ReadFileTexts(cut.data(), cut.size(), l)) EXPECT_LE(t.size(), size);
    }
}

}  // namespace
