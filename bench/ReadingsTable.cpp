// The table of what each reading, the old 自動 (each text by itself) and 自動
// (the file's texts weighed together) show for the texts of made files and
// of the Standard MIDI Files in the folders given (those with texts past
// ASCII), as Markdown, for bench/NOTES.md.
//
//   tarvok_readings_table [FOLDER...]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encoding/FileReading.h"
#include "encoding/TextReading.h"
#include "smf/FileTexts.h"
#include "smf/SmfFile.h"

namespace {

using encoding::Reading;

// Made files and files found in folders go through the same steps: a list of raw texts reaches
// PrintFile, which has one reading found for the whole list and then prints a row for each text
// with bytes past ASCII, once per reading. The texts stay undecoded bytes until Cell turns them
// into UTF-8, so each column starts from the same bytes. The table goes to standard output as it
// is made, heading first.
struct MadeFile {
    const char* name;  // UTF-8
    std::vector<std::string> texts;
};

// The texts are raw bytes in the encoding under test, while the names are UTF-8. A literal is
// split where a letter from a to f follows an escape: "\xe7" "aise" keeps E7 and the a apart, as a
// hex escape takes in every hex digit after it.
const std::vector<MadeFile> kMadeFiles = {
    {"Latin-1: a copyright alone", {"Copyright \xa9 2002 Bob"}},
    {"Latin-1: Swedish names", {"Sp\xe5r 1", "Bas", "Trummor"}},
    {"Latin-1: Spår alone", {"Sp\xe5r 1"}},
    {"Latin-1: French", {"Chanson fran\xe7" "aise", "Piano"}},
    {"Latin-1: the issue's file", {"Sp\xe5r 1", "Z\xfcrich", "fran\xe7" "aise", "Copyright \xa9 2002-2010 Bob van der Berg"}},
    {"Latin-1: German", {"F\xfcr Elise", "Gro\xdf" "e Fuge", "St\xe4ndchen", "Gr\xfc\xdf Gott"}},
    {"Latin-1: Spanish", {"Canci\xf3n de cuna", "Se\xf1or", "Ni\xf1o"}},
    {"Windows-1252: quotes and dashes", {"\x93Hello\x94", "don\x92t stop", "one \x96 two\x85"}},
    {"Latin-1: ü alone", {"\xfc"}},
    {"Latin-1: Émile alone", {"\xc9mile"}},
    {"Latin-1: © alone", {"\xa9"}},
    {"Shift-JIS: kanji and kana lyrics", {"\x82\xb3\x82\xad\x82\xe7 \x82\xb3\x82\xad\x82\xe7", "\x8f\x74\x82\xcc\x8f\xac\x90\xec",
                                          "\x8d\xec\x8e\x8c\x81\x46\x8d\x82\x96\xec\x92\x43\x94\x56"}},
    {"Shift-JIS: half-width katakana names", {"\xcb\xdf\xb1\xc9", "\xcd\xde\xb0\xbd", "\xc4\xde\xd7\xd1", "\xbd\xc4\xd8\xdd\xb8\xde\xbd"}},
    {"Shift-JIS: one half-width name", {"\xcb\xdf\xb1\xc9"}},
    {"Shift-JIS: ｱ alone", {"\xb1"}},
    {"Shift-JIS: full-width katakana", {"\x83\x73\x83\x41\x83\x6d"}},
    {"Shift-JIS: half-width and kanji", {"\xd2\xdb\xc3\xde\xa8", "\x94\xba\x91\x74"}},
    {"Shift-JIS: a kanji among letters", {"Piano 1", "Vo.\x89\xcc"}},
    {"UTF-8", {"Caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "Z\xc3\xbcrich"}},
    {"UTF-8: © alone", {"\xc2\xa9 2002"}},
    {"mixed: Shift-JIS and a UTF-8 title", {"\x82\xb3\x82\xad\x82\xe7", "\x8f\x74\x82\xcc\x8f\xac\x90\xec",
                                            "\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\x88\xe3\x83\xab"}},
    {"mixed: Latin-1 and a UTF-8 copyright", {"Sp\xe5r 1", "Z\xfcrich", "\xc2\xa9 2020"}},
    {"mixed: Shift-JIS and a Latin-1 copyright", {"\x83\x73\x83\x41\x83\x6d", "\x83\x78\x81\x5b\x83\x58", "Copyright \xa9 1998"}},
    {"short: Café", {"Caf\xe9"}},
    {"short: C3 BD (Shift-JIS ﾃｽ)", {"\xc3\xbd"}},
};

// A reading other than the three named, such as Auto, gives "-".
const char* NameOf(Reading r) {
    return r == Reading::Cp932 ? "Shift-JIS" : r == Reading::Utf8 ? "UTF-8" : r == Reading::Latin1 ? "Latin-1" : "-";
}

// A cell of the table: the text as shown, its bars escaped.
std::string Cell(const std::string& text, Reading reading) {
    // Bars are escaped after the conversion, not before: in Shift-JIS the byte 7C can be the
    // second half of a character, but in UTF-8 it is always a real bar.
    std::string shown = encoding::ToUtf8(text, reading), out;
    for (char c : shown) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

// The reading is found from all the texts, plain ASCII ones too, though those get no row of their
// own.
void PrintFile(const std::string& name, const std::vector<std::string>& texts) {
    const Reading found = encoding::FindFileReading(texts);
    std::printf("| **%s** | | | | | 自動 (%s) |\n", name.c_str(), NameOf(found));
    for (const std::string& t : texts) {
        // The cast matters where char is signed: E5 would be negative there and never reach 0x80.
        if (std::none_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) continue;
        std::string hex;
        for (unsigned char c : t) {
            // Room for two digits, a space and the closing zero.
            char b[4];
            // An ASCII byte takes the empty format, which leaves b empty, so "Sp\xe5r 1" gives "E5
            // ".
            std::snprintf(b, sizeof b, c >= 0x80 ? "%02X " : "", c);
            hex += b;
        }
        // The hex brings its own trailing space, hence none before the second bar. Auto judges
        // this text by itself; AutoOf(found) carries the finding for the whole file.
        std::printf("| %s| %s | %s | %s | %s | %s |\n", hex.c_str(), Cell(t, Reading::Cp932).c_str(),
                    Cell(t, Reading::Utf8).c_str(), Cell(t, Reading::Latin1).c_str(), Cell(t, Reading::Auto).c_str(),
                    Cell(t, encoding::AutoOf(found)).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("| bytes past ASCII | Shift-JIS | UTF-8 | Latin-1 | old 自動 | 自動 |\n|---|---|---|---|---|---|\n");
    for (const MadeFile& f : kMadeFiles) PrintFile(f.name, f.texts);
    int files = 0, withTexts = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
            if (entry.is_regular_file()) paths.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the rows of a folder in the same order
        // from run to run.
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            const smf::DataSpan span = smf::LocateSmfData(bytes.data(), bytes.size());
            // The size is tested first, so the four bytes are read only when the span holds them.
            if (span.size < 4 || std::string(bytes.begin() + static_cast<long>(span.offset),
                                              bytes.begin() + static_cast<long>(span.offset) + 4) != "MThd")
                continue;
            ++files;
            // The layout and the texts are both read from this start, so that their offsets agree
            // when the MIDI data begins further into the file.
            const std::uint8_t* data = bytes.data() + span.offset;
            const std::vector<std::string> texts = smf::ReadFileTexts(data, span.size, smf::ReadFileLayout(data, span.size));
            if (texts.empty()) continue;
            ++withTexts;
            PrintFile(path.filename().string(), texts);
        }
    }
    // The leading blank line ends the Markdown table.
    if (argc > 1) std::printf("\n%d files looked through, %d with texts past ASCII.\n", files, withTexts);
}
