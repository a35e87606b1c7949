/*
 * Builds named byte strings as starting inputs for the fuzz targets: MIDI files whole and damaged,
 * texts in several encodings, find requests, and command lines with a file behind them. Tracks are
 * written as hex dumps that Hex turns into bytes; Chunk, Smf and Riff then wrap them with lengths
 * and counts taken from the data, so those fields agree with the content. Where a seed needs a
 * field that disagrees, it is spelled out in hex or cut afterwards. Nothing here checks the bytes,
 * so a slip in a dump quietly makes another seed.
 */
#include "fuzz/SeedFiles.h"

#include <string_view>

#include "smf/EventTables.h"

namespace fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pairs hex digits in the order they come, whatever stands between them. Blanks are for the reader
// only, and literals may be joined without one as long as each holds whole bytes. An odd digit at
// the end is dropped: "3C 6" gives the single byte 3C.
Bytes Hex(std::string_view dump) {
    Bytes out;
    int high = -1;
    for (const char c : dump) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        // Skipping leaves high as it is, so a byte's two digits may even be parted by a blank.
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// The two must be different vectors: inserting a vector's own range into itself is undefined.
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Takes a by value, so a track shared by several seeds can be extended here without changing the
// others.
Bytes Cat(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}

void Be32(Bytes& out, std::uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
}

// The length counts the data alone, not the 8 bytes of type and length before it: the 4-byte end
// track gives 4D 54 72 6B 00 00 00 04 and then its bytes. The type must be four characters, as
// nothing pads it.
Bytes Chunk(std::string_view type, const Bytes& data) {
    Bytes out(type.begin(), type.end());
    Be32(out, static_cast<std::uint32_t>(data.size()));
    Append(out, data);
    return out;
}

// The division goes out as its raw 16 bits, so one parameter serves both kinds: 480 becomes 01 E0,
// ticks to a quarter note, and 0xE728 becomes E7 28, a time code of 25 frames with 40 ticks each.
Bytes Smf(int format, int division, const std::vector<Bytes>& tracks) {
    const auto n = tracks.size();
    Bytes out = Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n),
                               static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
    for (const Bytes& t : tracks) Append(out, Chunk("MTrk", t));
    return out;
}

Bytes Riff(const Bytes& smf) {
    Bytes out = Hex("52494646");  // RIFF
    // The RIFF size covers all that follows it: RMID, data and the inner length, 4 bytes each,
    // then the file. Both sizes are little-endian, unlike those inside the MIDI file, so Be32
    // can't write them.
    const auto size = static_cast<std::uint32_t>(smf.size() + 12);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    Append(out, Hex("524D4944 64617461"));  // RMID data
    const auto n = static_cast<std::uint32_t>(smf.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    Append(out, smf);
    return out;
}

}  // namespace

std::vector<SeedFile> SeedFiles() {
    const Bytes end = Hex("00 FF 2F 00");
    const Bytes metas = Hex(
        "00 FF 00 02 00 01  00 FF 01 05 50 69 61 6E 6F  00 FF 02 00  00 FF 03 04 54 72 6B 31"
        "00 FF 04 03 50 6E 6F  00 FF 05 02 6C 61  00 FF 06 01 41  00 FF 07 01 42"
        "00 FF 20 01 09  00 FF 51 03 07 A1 20  00 FF 54 05 60 00 03 00 00"
        "00 FF 58 04 04 02 18 08  00 FF 59 02 FD 01  00 FF 7F 03 00 00 41  00 FF 21 01 00"
        "00 FF 2F 00");
    // Covers each kind of channel message, then system messages, which belong to a live MIDI
    // stream rather than a file, among them the undefined F4 and F9.
    const Bytes messages = Hex(
        "00 90 3C 64  60 80 3C 40  00 A0 3C 10  00 B0 07 64  00 C0 05  00 D0 20  00 E0 00 40"
        "00 F1 12  00 F2 00 01  00 F3 03  00 F6  00 F8  00 FA  00 FB  00 FC  00 FE  00 F4  00 F9"
        "00 FF 2F 00");
    // Leaves out status bytes. 10 3E 50 reuses 93, and 00 11 reuses C5, which takes one data byte.
    // Later, data bytes follow F1, F8 and a tempo event, where it matters whether a reader still
    // holds a running status.
    const Bytes running = Hex(
        "00 93 3C 64  10 3E 50  10 40 00  00 C5 10  00 11  00 F1 12  00 13  00 F8  00 3C 64"
        "00 FF 51 03 07 A1 20  00 3C  00 FF 2F 00");
    // The length 81 00 is 128, matched by the 256 zero digits. The last F7 event claims 8F FF FF
    // 7F, that is 33554431 bytes, far more than the track has left.
    const Bytes exclusive = Hex(
        "00 F0 05 7E 7F 09 01 F7  00 F0 00  00 F7 02 F3 01  00 F0 81 00" + std::string(256, '0') +
        "00 F7 8F FF FF 7F 00  00 FF 2F 00");
    // Delta times of growing length: 81 48 is 200, FF 7F is 16383, and FF FF FF 7F is 268435455,
    // the largest the file format allows. The next two take five and six bytes, beyond its limit
    // of four.
    const Bytes deltas = Hex(
        "81 48 90 3C 64  FF 7F 80 3C 40  FF FF FF 7F 90 3C 64  FF FF FF FF 7F 80 3C 40"
        "FF FF FF FF FF 0F FF 2F 00");
    Bytes longText = Hex("00 FF 01 81 00");
    // Must add just the 128 bytes that 81 00 announces, or the end event would be read as text or
    // the text as events.
    longText.resize(longText.size() + 128, 'a');
    Append(longText, end);

    // From header-only.mid on, several headers are written by hand because Smf can't state a wrong
    // count or length: more-tracks-declared.mid promises 64 tracks and holds one, and
    // chunk-too-long.mid claims 7FFFFFF0 bytes.
    std::vector<SeedFile> seeds = {
        {"end-only.mid", Smf(0, 480, {end})},
        {"metas.mid", Smf(0, 480, {metas})},
        {"messages.mid", Smf(0, 96, {messages})},
        {"running-status.mid", Smf(1, 480, {running, running})},
        {"exclusive.mid", Smf(0, 480, {exclusive})},
        {"deltas.mid", Smf(0, 480, {deltas})},
        {"long-text.mid", Smf(0, 480, {longText})},
        {"three-tracks.mid", Smf(1, 480, {metas, messages, running})},
        {"division-zero.mid", Smf(0, 0, {messages})},
        {"smpte-division.mid", Smf(0, 0xE728, {messages})},
        {"riff.rmi", Riff(Smf(1, 480, {metas, running}))},
        {"riff-cut.rmi", [&] {
             // The 20 bytes then cut off are the events from F6 to the end of the track, so the
             // file stops cleanly after F3 03 while both RIFF sizes and the track's length still
             // count the lost part.
             Bytes r = Riff(Smf(0, 480, {messages}));
             r.resize(r.size() - 20);
             return r;
         }()},
        {"header-only.mid", Hex("4D546864 00000006 0000 0000 01E0")},
        {"long-header.mid", Cat(Hex("4D546864 00000008 0000 0001 01E0 0000"), Chunk("MTrk", end))},
        {"more-tracks-declared.mid", Cat(Hex("4D546864 00000006 0001 0040 01E0"), Chunk("MTrk", messages))},
        {"chunk-too-long.mid", Cat(Hex("4D546864 00000006 0000 0001 01E0 4D54726B 7FFFFFF0"), messages)},
        {"cut-note.mid", Hex("4D546864 00000006 0000 0001 01E0 4D54726B 00000003 00 90 3C")},
        {"zero-length-track.mid", Smf(1, 480, {Bytes{}, end})},
        {"data-byte-first.mid", Smf(0, 480, {Hex("00 3C 64 00 FF 2F 00")})},
        {"lone-ff.mid", Smf(0, 480, {Hex("00 FF")})},
    };
    return seeds;
}

namespace {

// A line and a file after it, as SplitLine reads them.
Bytes Line(std::string_view line, const Bytes& file) {
    // No length is stored for the line; the 0A alone parts it from the file, so the line itself
    // must not contain one.
    Bytes out(line.begin(), line.end());
    out.push_back('\n');
    Append(out, file);
    return out;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A conductor track (tempos and time signatures) and a track of notes, in
// format 1: the second track's times and bars come from the first.
const Bytes& ConductedSong() {
    // At 96 ticks to the quarter, the first tempo of one second holds to tick 480, then half a
    // second. The change to 6/8 at 480 falls inside the second 3/4 bar (288 to 576), and 7/16
    // follows at 624. Notes start at ticks 0, 96 and 608. GoToSeeds picks its targets by these
    // numbers, so change them together.
    static const Bytes song = Smf(1, 96,
                                  {Hex("00 FF 51 03 0F 42 40  00 FF 58 04 03 02 18 08  83 60 FF 51 03 07 A1 20"
                                       "00 FF 58 04 06 03 18 08  81 10 FF 58 04 07 04 18 08  00 FF 2F 00"),
                                   Hex("00 90 3C 64  60 3E 64  82 40 80 3C 40  81 40 90 40 64  00 FF 05 02 6C 61"
                                       "83 00 80 40 40  00 FF 2F 00")});
    return song;
}

}  // namespace

std::vector<SeedFile> TimingSeeds() {
    const Bytes notes = Hex("00 90 3C 64  60 80 3C 40  81 40 90 3E 64  8F 00 80 3E 40  00 FF 2F 00");
    // Tempo and time signature events of every kind: the slowest and a
    // still tempo, two at one tick, a signature within a bar, signatures of
    // 0 beats and of a 1/2048 note (none), a 1/1024 note, 255 beats.
    const Bytes marks = Hex(
        "00 FF 51 03 FF FF FF  00 FF 51 03 07 A1 20  00 FF 58 04 06 03 18 08  30 90 3C 64"
        "50 FF 58 04 05 02 18 08  60 FF 51 03 00 00 00  60 FF 58 04 00 02 18 08  00 FF 58 04 03 0B 18 08"
        "40 FF 58 04 FF 0A 18 08  40 FF 51 03 00 00 01  81 00 FF 58 04 02 00 18 08  83 60 80 3C 40  00 FF 2F 00");
    // Deltas of 2^28 - 1 ticks: past 2^32 ticks after the sixteenth.
    Bytes far;
    // Sixteen of these deltas add up to 4294967280, just 16 short of 2^32, so the last two events
    // lie beyond what a 32-bit tick can hold.
    for (int i = 0; i < 18; ++i) Append(far, Hex("FF FF FF 7F 90 3C 64"));
    Append(far, Hex("00 FF 2F 00"));
    // In marks-format2.mid the notes appear twice, the second time behind a tempo of their own
    // (65536), since the tracks of a format 2 file are independent of each other.
    std::vector<SeedFile> seeds = {
        {"conducted.mid", ConductedSong()},
        {"marks-format0.mid", Smf(0, 480, {marks})},
        {"marks-format2.mid", Smf(2, 96, {marks, notes, Cat(Hex("00 FF 51 03 01 00 00"), notes)})},
        {"past-2^32-ticks.mid", Smf(0, 1, {far})},
        {"division-one.mid", Smf(1, 1, {marks, notes})},
        {"riff-conducted.rmi", Riff(ConductedSong())},
    };
    // Time-code divisions: 24, 25, 29.97 and 30 frames, 128 frames of one
    // tick, and 0 ticks a frame (no time).
    for (const int division : {0xE828, 0xE728, 0xE350, 0xE250, 0x8001, 0xE700})
        seeds.push_back({"time-code-" + std::to_string(division) + ".mid", Smf(0, division, {marks})});
    return seeds;
}

// Each text sits on an edge of some reading. In user-defined.txt, F9 is in the area the reference
// table leaves out, so it is marked alone and FC 41 then pairs. The overlong forms, the surrogate
// ED A0 80 and F4 90, past U+10FFFF, fail at the lead or second byte. The lookalikes spell out
// ‹F1› as real characters, in UTF-8 and in Windows-1252, to be told apart from a marker.
std::vector<SeedFile> ReadingSeeds() {
    return {
        {"ascii.txt", Text("Piano 1")},
        {"shift-jis.txt", Hex("83 73 83 41 83 6D 20 B1 B2 B3 20 87 90 81 E0")},  // ピアノ ｱｲｳ ≒≒
        {"utf-8.txt", Hex("E6 97 A5 E6 9C AC E8 AA 9E 20 F0 9F 98 80")},      // 日本語 😀
        {"latin-1.txt", Hex("53 65 F1 6F 72 20 93 71 94 20 80 81 8D")},       // Señor “q” € and three holes
        {"user-defined.txt", Hex("F0 40 F9 FC 41")},
        {"lone-bytes.txt", Hex("81 41 E0 A0 80 FD FE FF 00 42")},
        {"overlong-and-surrogates.txt", Hex("61 E0 80 AF 62 F0 80 80 AF ED A0 80 F4 90 80 80 C0 AF")},
        {"marker-lookalikes.txt", Hex("E2 80 B9 46 31 E2 80 BA 8B 46 31 9B")},
        {"line-feeds.txt", Hex("6C 61 0A 0D 0A 83 41")},
    };
}

namespace {

// A find input: how the needle is made and its bytes, the copies, then the
// rows (each a shape byte and its cells).
Bytes FindInput(int how, const Bytes& needle, int copies, const std::vector<std::vector<Bytes>>& rows) {
    // The second byte counts the needle in the unit its kind uses: 16-bit units for kind 1, so 41
    // FF counts as 1, and bytes for kinds 0 and 3. Only the low two bits choose the kind; 0x40 and
    // 0x80 pass through untouched.
    Bytes out = {static_cast<std::uint8_t>(how), static_cast<std::uint8_t>((how & 3) == 1 ? needle.size() / 2 : needle.size())};
    if ((how & 3) == 2) out.back() = 2;  // a piece of 3 characters
    Append(out, needle);
    // Stored less one, so copies must be at least 1; 0 would wrap to 255.
    out.push_back(static_cast<std::uint8_t>(copies - 1));
    // No count of rows is written. The row with 2,96 becomes 01, 04 and its four characters, 01
    // and 7, then the name index 02, then 05 and the bytes of Café.
    for (const std::vector<Bytes>& row : rows) {
        // Four cells, or three and the index of a text event's name.
        const bool text = row.size() == 3;
        out.push_back(text ? 1 : 0);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (text && c == 2) out.push_back(2);  // the lyric, among the texts' names
            // One byte of length, so a cell must stay under 256 bytes.
            out.push_back(static_cast<std::uint8_t>(row[c].size()));
            Append(out, row[c]);
        }
    }
    return out;
}

Bytes Name(std::string_view name) { return Bytes(name.begin(), name.end()); }

}  // namespace

std::vector<SeedFile> FindSeeds() {
    // Picked by position: reordering these tables would silently put another name into the rows.
    const Bytes noteOn = Name(smf::ChannelMessages()[1].name);
    const Bytes tempo = Name(smf::MetaEvents()[10].name);
    const std::vector<std::vector<Bytes>> rows = {
        {Text("1,0"), Text("0"), noteOn, Text("903C64")},
        {Text("1,48"), Text("96"), noteOn, Text("3E64")},
        {Text("2,0"), Text("0"), tempo, Text("500000")},
        {Text("2,96"), Text("7"), Text("Caf\xc3\xa9")},
        {Text("3,0"), Text("0"), Hex("83 73 83 41 83 6D F1")},
        {Text("3,48"), Text("1"), Hex("53 65 F1 6F 72 00 87 90")},
        {Text("4,0"), Text("0"), Name(smf::kExclusiveName), Text("7e7f0901f7")},
        {Text("5,0"), Text("0"), Text("\\Twin ~Peaks~")},
        {Text("5,48"), Text("12"), Hex("83 65 83 93 83 7C 82 60 82 61")},  // テンポＡＢ
    };
    return {
        {"note-name.find", FindInput(0, Hex("B9 B0 C4"), 1, rows)},                 // ﾉｰﾄ
        {"e-acute.find", FindInput(3, Hex("C3 A9"), 2, rows)},                      // é
        {"piece-of-a-cell.find", FindInput(2, Hex("05 03 01"), 1, rows)},
        {"full-width-a.find", FindInput(1, Hex("41 FF"), 1, rows)},                 // Ａ
        {"marker.find", FindInput(0, Hex("F1"), 4, rows)},                          // ‹F1› under Shift-JIS
        {"long-repeated.find", FindInput(3, Text("End"), 4, {rows[0], rows[1], rows[2], rows[0], rows[1], rows[2]})},
        {"yen-twin.find", FindInput(3, Hex("C2 A5 54 77 69 6E"), 1, rows)},          // ¥Twin
        {"tempo-full-width.find", FindInput(3, Hex("E3 83 86 E3 83 B3 E3 83 9D"), 1, rows)},  // テンポ
        {"tempo-half-width.find", FindInput(0, Hex("C3 DD CE DF"), 1, rows)},       // ﾃﾝﾎﾟ
        {"other-widths-of-a-piece.find", FindInput(2 | 0x40, Hex("06 03 00"), 1, rows)},
        {"every-other-width.find", FindInput(3 | 0x40 | 0x80, Text("Twin ~P"), 1, rows)},
    };
}

std::vector<SeedFile> GoToSeeds() {
    // The kind ('0' row, '1' Meas, '2' bar, '3' tick, '4' time), the track
    // ('1' the first with bytes), the text.
    std::vector<SeedFile> seeds;
    // Read "32 608" as kind 3 (tick), track 2, tick 608, where the third note and the lyric stand.
    // 0:04.334 lies just after tick 416, which falls at 4.3333 seconds, and 1:9 asks for a ninth
    // beat in a bar of three.
    const std::pair<const char*, const char*> lines[] = {
        {"row", "01 3"},          {"meas", "11 2,96"},          {"bar", "22 3:1:32"},
        {"tick", "32 608"},       {"time", "42 0:04.334"},      {"hours", "41 1:02:03.456789"},
        {"full-width", "02 \xef\xbc\x94"}, {"blanks", "31   97  "}, {"beat-past-bar", "22 1:9"},
    };
    for (const auto& [name, line] : lines) seeds.push_back({std::string("goto-") + name, Line(line, ConductedSong())});
    // With 25 frames of 40 ticks there are 1000 ticks a second, so 0.5 means tick 500, past the
    // last event at 480.
    seeds.push_back({"goto-time-code", Line("41 0.5", Smf(0, 0xE728, {Hex("00 90 3C 64 83 60 80 3C 40 00 FF 2F 00")}))});
    return seeds;
}

std::vector<SeedFile> ListerSeeds() {
    std::vector<SeedFile> seeds;
    // Gives the options something to act on: a lyric ending in a line feed, a track that starts
    // with data bytes and no status, and a text in Shift-JIS bytes that the encodings read
    // differently.
    const Bytes three = Smf(1, 480, {Hex("00 FF 03 04 54 72 6B 31  00 FF 2F 00"),
                                     Hex("00 93 3C 64  10 3E 50  00 FF 05 03 6C 61 0A  00 FF 2F 00"),
                                     Hex("00 3C 64  00 FF 01 04 83 73 83 41  00 FF 2F 00")});
    const char* lines[] = {
        "song.mid",
        "-t 3,1 song.mid",
        "-e utf-8 --texts=auto song.mid",
        "-e utf-8 --texts=latin1 --lf song.mid",
        "--lf --rows-only - song.mid -",
        "--header -t 2,3 song.mid",
        "-o out.txt song.mid song.mid",
        "-o out.txt -t 9 song.mid",
        "nofile.mid song.mid",
        "--help",
        "--version",
        "-x song.mid",
        "-t",
        "--texts=sjis song.mid",
        "-- -t",
        "-e cp932 -t all song.mid",
    };
    // Seeds are named by position, so a line inserted in the middle renames those after it.
    int i = 0;
    for (const char* line : lines) seeds.push_back({"lister-" + std::to_string(++i), Line(line, three)});
    return seeds;
}

}  // namespace fuzz
