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

// A UTF-8 form of a character that has a shorter one (overlong: a slash,
// NUL, the last character of each length, in two, three and four bytes),
// a surrogate (ED A0..BF), a value past U+10FFFF and the five- and six-byte
// forms of old are no characters: under UTF-8 each of their bytes is shown
// as itself, and 自動 does not take the text for UTF-8, even beside a
// character of more than one byte.  The shortest forms at each boundary
// are characters.
TEST(TextReading, Utf8RefusesOverlongFormsSurrogatesAndValuesPastTheLast) {
    struct Case {
        const char* what;
        std::string_view form;
        const char* shown;  // under UTF-8, between "a" and "b"
    };
    const Case cases[] = {
        {"a slash in two bytes", "\xc0\xaf", "‹C0›‹AF›"},
        {"NUL in two bytes", "\xc0\x80", "‹C0›‹80›"},
        {"U+007F in two bytes", "\xc1\xbf", "‹C1›‹BF›"},
        {"a slash in three bytes", "\xe0\x80\xaf", "‹E0›‹80›‹AF›"},
        {"NUL in three bytes", "\xe0\x80\x80", "‹E0›‹80›‹80›"},
        {"U+07FF in three bytes", "\xe0\x9f\xbf", "‹E0›‹9F›‹BF›"},
        {"a slash in four bytes", "\xf0\x80\x80\xaf", "‹F0›‹80›‹80›‹AF›"},
        {"U+07FF in four bytes", "\xf0\x80\x9f\xbf", "‹F0›‹80›‹9F›‹BF›"},
        {"U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", "‹F0›‹8F›‹BF›‹BF›"},
        {"the first high surrogate", "\xed\xa0\x80", "‹ED›‹A0›‹80›"},
        {"the last high surrogate", "\xed\xaf\xbf", "‹ED›‹AF›‹BF›"},
        {"the first low surrogate", "\xed\xb0\x80", "‹ED›‹B0›‹80›"},
        {"the last low surrogate", "\xed\xbf\xbf", "‹ED›‹BF›‹BF›"},
        {"a pair of surrogates (U+1F3B5 as UTF-16 has it)", "\xed\xa0\xbc\xed\xbe\xb5",
         "‹ED›‹A0›‹BC›‹ED›‹BE›‹B5›"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "‹F4›‹90›‹80›‹80›"},
        {"a lead byte past F4", "\xf5\x80\x80\x80", "‹F5›‹80›‹80›‹80›"},
        {"a five-byte form", "\xf8\x88\x80\x80\x80", "‹F8›‹88›‹80›‹80›‹80›"},
        {"a six-byte form", "\xfc\x84\x80\x80\x80\x80", "‹FC›‹84›‹80›‹80›‹80›‹80›"},
    };
    const Case shortest[] = {
        {"U+0080", "\xc2\x80", "\u0080"},
        {"U+0800", "\xe0\xa0\x80", "\u0800"},
        {"U+D7FF, before the surrogates", "\xed\x9f\xbf", "\ud7ff"},
        {"U+E000, after them", "\xee\x80\x80", "\ue000"},
        {"U+10000", "\xf0\x90\x80\x80", "\U00010000"},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", "\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "a" + std::string(c.form) + "b";
        EXPECT_EQ(encoding::ToUtf8(text, Reading::Utf8), "a" + std::string(c.shown) + "b");
        // 自動 reads it another way, and shows what that way shows.
        for (const std::string& automatic : {text, "\xc3\xa9" + text}) {
            const Reading taken = encoding::AutoReadingOf(automatic);
            EXPECT_NE(taken, Reading::Utf8) << testing::PrintToString(automatic);
            EXPECT_EQ(encoding::ToUtf8(automatic, Reading::Auto), encoding::ToUtf8(automatic, taken));
        }
    }
    for (const Case& c : shortest) {
        SCOPED_TRACE(c.what);
        const std::string text = "a" + std::string(c.form) + "b";
        EXPECT_EQ(encoding::ToUtf8(text, Reading::Utf8), "a" + std::string(c.shown) + "b");
        EXPECT_EQ(encoding::AutoReadingOf(text), Reading::Utf8);
        EXPECT_EQ(encoding::ToUtf8(text, Reading::Auto), "a" + std::string(c.shown) + "b");
    }
}

// Code page 932's user-defined area, lead bytes F0 to F9 with any trail
// byte, holds characters of the writer's own font: under Shift-JIS its
// lead byte shows as itself at both ends of the area (a trail byte that is
// ASCII stays a character; one that is no character alone is marked too),
// and 自動 reads a text with one as Latin-1.  The pair after the area (FA40,
// ⅰ) is a character again.
TEST(TextReading, TheUserDefinedAreaOfCodePage932IsShownAsBytesAtBothEnds) {
    struct Case {
        std::string_view pair;
        const char* shiftJis;  // between "a" and "b"
        const char* latin1;
    };
    const Case cases[] = {
        {"\xf0\x40", "‹F0›@", "ð@"},
        {"\xf0\xfc", "‹F0›‹FC›", "ðü"},
        {"\xf9\x40", "‹F9›@", "ù@"},
        {"\xf9\xfc", "‹F9›‹FC›", "ùü"},
    };
    for (const Case& c : cases) {
        const std::string text = "a" + std::string(c.pair) + "b";
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(encoding::ToUtf8(text, Reading::Cp932), "a" + std::string(c.shiftJis) + "b");
        EXPECT_EQ(encoding::Cp932Char(static_cast<unsigned char>(c.pair[0]) * 256u + static_cast<unsigned char>(c.pair[1])),
                  0);
        EXPECT_EQ(encoding::AutoReadingOf(text), Reading::Latin1);
        EXPECT_EQ(encoding::ToUtf8(text, Reading::Auto), "a" + std::string(c.latin1) + "b");
    }
    EXPECT_EQ(encoding::ToUtf8("a\xfa\x40" "b", Reading::Cp932), "aⅰb");
    EXPECT_EQ(encoding::AutoReadingOf("a\xfa\x40" "b"), Reading::Cp932);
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
