// Reading the bytes of a file's texts as characters: each reading on valid,
// invalid, cut-short and mixed texts, and what the automatic reading takes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "encoding/TextReading.h"
#include "rows/ShownLine.h"
#include "tests/ReadingNames.h"

namespace {

using encoding::Reading;

using test::NameOf;

TEST(TextReading, EachReadingShowsWhatItCanPlaceAndMarksTheRestByteByByte) {
    struct Case {
        std::string_view bytes;
        Reading reading;
        const char* shown;  // UTF-8
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        // Code page 932.
        {"Piano", Reading::Cp932, "Piano"},
        {"\x93\xfa\x96\x7b\x8c\xea", Reading::Cp932, "日本語"},
        {"\xb1\xdd\xc3\xde", Reading::Cp932, "ｱﾝﾃﾞ"},                 // half-width katakana, one byte each
        {"\x81\x40\x81\x5f\x81\x60", Reading::Cp932, "\u3000＼～"},    // 815F and 8160 as the system maps them
        {"a\\~", Reading::Cp932, "a\\~"},                               // 5C and 7E stay ASCII
        {"\x93", Reading::Cp932, "‹93›"},                               // a lead byte at the end
        {"\x93 ", Reading::Cp932, "‹93› "},                             // a lead byte before a byte no trail
        {"\x80\xa0\xfd\xfe\xff", Reading::Cp932, "‹80›‹A0›‹FD›‹FE›‹FF›"},  // single bytes that are none
        {"\xeb\x40", Reading::Cp932, "‹EB›@"},                          // an unassigned pair: the trail stays
        {"Se\xf1or", Reading::Cp932, "Se‹F1›or"},                       // the user-defined area is not read
        {"a\0b"sv, Reading::Cp932, "a‹00›b"},
        // UTF-8.
        {"Caf\xc3\xa9", Reading::Utf8, "Café"},
        {"\xe6\x97\xa5\xe6\x9c\xac", Reading::Utf8, "日本"},
        {"\xe2\x80\x9cquotes\xe2\x80\x9d", Reading::Utf8, "“quotes”"},
        {"\xf0\x9f\x8e\xb5", Reading::Utf8, "🎵"},
        {"\xe6\x97", Reading::Utf8, "‹E6›‹97›"},                        // a sequence cut short by the end
        {"\xe6\x97" "A", Reading::Utf8, "‹E6›‹97›A"},                   // ... and by an ASCII byte
        {"\x97x", Reading::Utf8, "‹97›x"},                              // a lone continuation byte
        {"\xc0\xaf", Reading::Utf8, "‹C0›‹AF›"},                        // an overlong slash
        {"\xed\xa0\x80", Reading::Utf8, "‹ED›‹A0›‹80›"},                // a surrogate
        {"\xf4\x90\x80\x80", Reading::Utf8, "‹F4›‹90›‹80›‹80›"},        // past U+10FFFF
        {"Se\xf1or", Reading::Utf8, "Se‹F1›or"},
        {"x\0y"sv, Reading::Utf8, "x‹00›y"},
        // Latin-1, with Windows-1252 above 0x7F where Latin-1 has controls.
        {"Se\xf1or", Reading::Latin1, "Señor"},
        {"Caf\xe9", Reading::Latin1, "Café"},
        {"\x80\x93\x94\x85", Reading::Latin1, "€“”…"},
        {"\x81\x8d\x8f\x90\x9d", Reading::Latin1, "‹81›‹8D›‹8F›‹90›‹9D›"},  // the five 1252 leaves out
        {"\xc3\xa9", Reading::Latin1, "Ã©"},
        {"\0"sv, Reading::Latin1, "‹00›"},
        // Automatic, per text.
        {"Caf\xc3\xa9", Reading::Auto, "Café"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", Reading::Auto, "日本語"},
        {"\x93\xfa\x96\x7b\x8c\xea", Reading::Auto, "日本語"},
        {"\xb1\xdd\xc3\xde", Reading::Auto, "ｱﾝﾃﾞ"},
        {"Se\xf1or", Reading::Auto, "Señor"},
        {"Caf\xe9", Reading::Auto, "Café"},  // E9 leads a pair, and nothing follows: not code page 932
        {"plain", Reading::Auto, "plain"},
        {"", Reading::Auto, ""},
        {"\xe6", Reading::Auto, "æ"},  // cut-short UTF-8, and a lead byte alone: Latin-1
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding::ToUtf8(c.bytes, c.reading), c.shown)
            << NameOf(c.reading) << " of " << testing::PrintToString(std::string(c.bytes));
}

TEST(TextReading, AutomaticReadingTakesUtf8OnlyWithAMultibyteCharacterAndShiftJisOnlyOutsideItsPrivateArea) {
    struct Case {
        std::string_view bytes;
        Reading taken;
    };
    const Case cases[] = {
        {"ASCII only", Reading::Cp932},                 // reads the same every way
        {"\xc3\xa9", Reading::Utf8},                     // valid UTF-8 and valid Shift-JIS: UTF-8
        {"\x82\xa0", Reading::Cp932},                    // あ in Shift-JIS, no UTF-8
        {"\xe3\x81\x82", Reading::Utf8},                 // あ in UTF-8
        {"\xf1\x6f", Reading::Latin1},                   // a user-defined Shift-JIS pair
        {"\x82", Reading::Latin1},                       // a lead byte alone
        {"\xa0", Reading::Latin1},                       // a byte code page 932 has no character for
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding::AutoReadingOf(c.bytes), c.taken) << testing::PrintToString(std::string(c.bytes));
}

TEST(TextReading, ReadingCallsBackInOrderAndMarksEveryByteItCantPlace) {
    // The bytes of every reading come back whole: characters and marks
    // together cover the text in order, whatever it holds.
    const std::string bytes = "a\x82\xa0\xff\xe3\x81\x82\x80z";
    for (const Reading reading : {Reading::Cp932, Reading::Utf8, Reading::Latin1, Reading::Auto}) {
        std::u32string seen;
        int marks = 0;
        encoding::Read(
            bytes, reading, [&](char32_t c) { seen += c; },
            [&](unsigned char b) {
                seen += U'‹';
                seen += static_cast<char32_t>(b);
                ++marks;
            });
        EXPECT_EQ(seen.front(), U'a') << NameOf(reading);
        EXPECT_EQ(seen.back(), U'z') << NameOf(reading);
        EXPECT_GT(marks, 0) << NameOf(reading);  // no reading places FF and 80 both
    }
}

// A text too long to show whole is cut where a character ends, as the
// whole text reads: never inside a pair or a sequence, a marked byte alone.
TEST(TextReading, TextsAreCutWhereACharacterOfTheirReadingEnds) {
    struct Case {
        std::string_view bytes;
        Reading reading;
        std::size_t limit, cut;
    };
    const Case cases[] = {
        {"abc", Reading::Cp932, 5, 3},                      // short enough: whole
        {"ab\x93\xfa", Reading::Cp932, 3, 2},              // not inside 日
        {"ab\x93\xfa", Reading::Cp932, 4, 4},
        {"\xeb\x81\x40", Reading::Cp932, 2, 1},            // EB is no pair's lead here: 8140 is the pair
        {"\xe6\x97\xa5x", Reading::Utf8, 2, 0},            // not inside 日
        {"\xe6\x97\xa5x", Reading::Utf8, 3, 3},
        {"\xe6\x97x", Reading::Utf8, 1, 1},                 // a cut-short sequence is marked a byte at a time
        {"Se\xf1or", Reading::Latin1, 3, 3},
        {"\xe6\x97\xa5\xe6\x9c\xac", Reading::Auto, 4, 3},  // read as UTF-8, its whole being so
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding::CutBefore(c.bytes, c.reading, c.limit), c.cut)
            << NameOf(c.reading) << " of " << testing::PrintToString(std::string(c.bytes)) << " within " << c.limit;
}

// The line of a row as it is shown: the program's own texts in code page
// 932, the value of a text event under the reading chosen for the file's
// texts, line feeds as the line's end.
TEST(ShownLine, OnlyTheValueOfATextEventIsReadAsTheFileTextsAre) {
    struct Case {
        std::string_view name, value;
        Reading texts;
        std::string_view lineEnd;
        const char* line;
    };
    // Names as the tables have them, in code page 932.
    const std::string_view lyric = "FF05LnTx:\x89\xcc\x8e\x8c";  // FF05LnTx:歌詞
    const std::string_view noteOn = "9nntve:\xc9\xb0\xc4on";     // 9nntve:ﾉｰﾄon
    const Case cases[] = {
        {lyric, "Se\xf1or", Reading::Cp932, "\n", "1,0  0  FF05LnTx:歌詞  Se‹F1›or\n"},
        {lyric, "Se\xf1or", Reading::Latin1, "\n", "1,0  0  FF05LnTx:歌詞  Señor\n"},
        {lyric, "Caf\xc3\xa9", Reading::Auto, "\r\n", "1,0  0  FF05LnTx:歌詞  Café\r\n"},
        {lyric, "one\ntwo", Reading::Utf8, "\r\n", "1,0  0  FF05LnTx:歌詞  one\r\ntwo\r\n"},
        {noteOn, "903C64", Reading::Latin1, "\n", "1,0  0  9nntve:ﾉｰﾄon  903C64\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        const std::string_view cells[] = {"1,0", "0", c.name, c.value};
        rows::AppendShownLine(line, [&cells](int column) { return cells[column]; }, c.texts, c.lineEnd);
        EXPECT_EQ(line, c.line) << testing::PrintToString(std::string(c.value));
    }
    EXPECT_TRUE(smf::IsTextEventName(lyric));
    EXPECT_FALSE(smf::IsTextEventName(noteOn));
    EXPECT_FALSE(smf::IsTextEventName("FF7FLnDt:"));
}

}  // namespace
