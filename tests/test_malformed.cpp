// Broken files: what the open command makes of them, and the rows a broken
// track lists.  Every file of the tables also runs through the fuzz harness,
// whose checks (cursor always forward, no row past the track's bytes, the
// saved text equal to the rows) must hold for it.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/TarvokDlg.h"
#include "fuzz/FuzzHarness.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;
using test::Sjis;

namespace {

using Bytes = std::vector<BYTE>;
using Row = std::array<std::string, 4>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Be32(DWORD n) { return {BYTE(n >> 24), BYTE(n >> 16), BYTE(n >> 8), BYTE(n)}; }

// A header chunk with the given length field and values.
Bytes Header(int format, int tracks, int division, DWORD length = 6) {
    return Cat({Hex("4D 54 68 64"), Be32(length), {BYTE(format >> 8), BYTE(format), BYTE(tracks >> 8), BYTE(tracks)},
                {BYTE(division >> 8), BYTE(division)}});
}

// A chunk header that declares `length` bytes, followed by `data` (which may
// be fewer or more).
Bytes ChunkHead(DWORD length, const Bytes& data = {}) { return Cat({Hex("4D 54 72 6B"), Be32(length), data}); }

// A RIFF MIDI file around `data`, whose data chunk declares `declared` bytes.
Bytes Riff(const Bytes& data, DWORD declared) {
    const DWORD size = declared + 12;
    return Cat({Hex("52 49 46 46"), {BYTE(size), BYTE(size >> 8), BYTE(size >> 16), BYTE(size >> 24)},
                Hex("52 4D 49 44  64 61 74 61"),
                {BYTE(declared), BYTE(declared >> 8), BYTE(declared >> 16), BYTE(declared >> 24)}, data});
}

// One format 0 track of these bytes.
Bytes Track(const Bytes& events, int division = 480) { return test::Smf(0, division, {events}); }
// A file that ends inside its one track: the chunk declares exactly the bytes given.
Bytes CutTrack(const Bytes& events) { return Cat({Header(0, 1, 480), ChunkHead(DWORD(events.size()), events)}); }

Row R(std::string position, std::string delta, std::string_view nameUtf8, std::string value) {
    return {std::move(position), std::move(delta), Sjis(nameUtf8), std::move(value)};
}

const Bytes kEnd = Hex("00 FF 2F 00");
const std::string_view kEndName = "FF2F00:End of Track";
const std::string_view kNoteOn = "9nntve:ﾉｰﾄon";
const std::string_view kUnknownMidi = "Unknown Midi-Event";
const std::string_view kUnknownMeta = "Unknown Meta-Event";
const std::string_view kExclusive = "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ";
const std::string_view kText = "FF01LnTx:ﾃｷｽﾄ";
const Row kEndRow = R("1,0", "0", kEndName, "FF2F00");

class Malformed : public ::testing::Test {
protected:
    void SetUp() override {
        hooks::testing::UseSeams();
        dlg.OnInitDialog();
    }
    void open(const Bytes& bytes) {
        AnswerFileDialog(dir.write("broken.mid", bytes));
        dlg.OnBrowse();
    }
    std::vector<Row> list(int track) {
        dlg.m_listTrack.SetCurSel(track - 1);
        dlg.OnAnalyze();
        std::vector<Row> rows;
        for (int r = 0; r < dlg.m_listEvent.GetItemCount(); ++r) {
            Row row;
            for (int c = 0; c < 4; ++c) row[size_t(c)] = dlg.m_listEvent.ItemTextView(r, c);
            rows.push_back(row);
        }
        return rows;
    }

    test::TempDir dir;
    CTarvokDlg dlg;
};

// What the window shows of an opened file, and the state behind it.
struct Shown {
    std::string path, format, tracks, division;
    int trackCount, selected, rows;
    test::Spans spans;
    const BYTE* data;
    int size;
    bool operator==(const Shown&) const = default;
};
Shown ShownBy(CTarvokDlg& dlg) {
    return {dlg.m_editPath.GetWindowText().GetString(),
            dlg.m_editFormat.GetWindowText().GetString(),
            dlg.m_editTracks.GetWindowText().GetString(),
            dlg.m_editDivision.GetWindowText().GetString(),
            dlg.m_listTrack.GetCount(),
            dlg.m_listTrack.GetCurSel(),
            dlg.m_listEvent.GetItemCount(),
            test::SpansOf(dlg.m_layout),
            dlg.m_pData,
            dlg.m_nDataSize};
}

// ---------------------------------------------------------------------------
// Opening: the header values and the track table, or the refusal

struct Opening {
    const char* what;
    Bytes bytes;
    bool refused = false;  // "MIDIファイルではありません", and nothing changes
    int format = 0, tracks = 0, division = 0;
    // Where the tracks' data start and end, the first of them; every track
    // after them is missing: it starts 8 bytes (its chunk header) past the
    // end of the one before, and has no bytes.
    test::Spans spans = {};
    int size = -1;                // bytes of MIDI data loaded; -1: the whole file
};

Opening Refused(const char* what, Bytes bytes) { return {what, std::move(bytes), true}; }

std::vector<Opening> OpeningCases() {
    const Bytes one = ChunkHead(4, kEnd);
    std::vector<Opening> cases = {
        Refused("empty file", {}),
        Refused("one byte", Hex("4D")),
        Refused("MThd alone", Hex("4D 54 68 64")),
        Refused("RIFF MIDI file without a data chunk", Hex("52494646 10000000 524D4944 4C495354 04000000 61626364")),
        Refused("RIFF data chunk shorter than a header", Riff(Hex("4D 54 68 64 00 00 00 06 00"), 9)),
        {"header length 0xFFFFFFFF: the chunks would start past the end", Cat({Header(1, 2, 480, 0xFFFFFFFF), one}),
         false, 1, 2, 480, {{34, 34}}},
        {"header length 0 counts as 6", Cat({Header(0, 1, 96, 0), one}), false, 0, 1, 96, {{22, 26}}},
        {"header length 8: the chunks start past its 2 extra bytes", Cat({Header(0, 1, 96, 8), Hex("00 00"), one}),
         false, 0, 1, 96, {{24, 28}}},
        {"0 tracks declared, one present", Cat({Header(0, 0, 480), one}), false, 0, 0, 480, {}},
        {"64 tracks declared, one present", Cat({Header(1, 64, 480), one}), false, 1, 64, 480, {{22, 26}}},
        {"1000 tracks declared, one present", Cat({Header(1, 1000, 480), one}), false, 1, 1000, 480, {{22, 26}}},
        {"65535 tracks declared, one present", Cat({Header(1, 65535, 480), one}), false, 1, 65535, 480, {{22, 26}}},
        {"65535 tracks declared, none present", Header(1, 65535, 480), false, 1, 65535, 480, {{22, 22}}},
        {"chunk length past the end", Cat({Header(0, 1, 480), ChunkHead(100, kEnd)}), false, 0, 1, 480, {{22, 26}}},
        {"chunk length 0x80000000", Cat({Header(0, 1, 480), ChunkHead(0x80000000, kEnd)}), false, 0, 1, 480, {{22, 26}}},
        {"chunk length 0xFFFFFFF0", Cat({Header(0, 1, 480), ChunkHead(0xFFFFFFF0, kEnd)}), false, 0, 1, 480, {{22, 26}}},
        // 22 + 0xFFFFFFF8 wraps to 14 in 32 bits: the walk would go back to
        // the header.  Cut to the 16 bytes left, the second chunk starts at
        // the end.
        {"offset plus length that wraps", Cat({Header(1, 2, 480), ChunkHead(0xFFFFFFF8, kEnd), one}), false, 1, 2, 480,
         {{22, 38}}},
        {"chunk header cut in its length", Cat({Header(1, 2, 480), one, Hex("4D 54 72 6B 00 00")}), false, 1, 2, 480,
         {{22, 26}}},
        {"RIFF file whose data chunk is cut", Riff(Cat({Header(0, 1, 480), one}), 100), false, 0, 1, 480, {{22, 26}}, 26},
        {"RIFF file with a chunk before its data", Cat({Hex("52494646 00000000 524D4944 4C495354 03000000 616263 00"),
                                                        Hex("64617461 1A000000"), Header(0, 1, 480), one}),
         false, 0, 1, 480, {{22, 26}}, 26},
        Refused("RIFF of another form", Hex("52494646 10000000 524D4958 01E0 00000000 00000000")),
        Refused("a text file", {'M', 'T', 'h', 'e', ' ', 't', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e', '\n'}),
        Refused("MThd one byte late", Cat({Hex("00"), Header(0, 1, 480), ChunkHead(4, kEnd)})),
        Refused("RIFF MIDI data not starting with MThd", Riff(Cat({Hex("4D 54 72 6B"), Be32(6), Hex("0000 0001 01E0")}), 14)),
        {"division 0", Cat({Header(0, 1, 0), one}), false, 0, 1, 0, {{22, 26}}},
        {"division E7 28 is a plain count", Cat({Header(0, 1, 0xE728), one}), false, 0, 1, 59176, {{22, 26}}},
    };
    // The header cut at every byte: refused up to 13 bytes, read at 14.
    const Bytes header = Header(1, 1, 480);
    for (size_t n = 0; n < header.size(); ++n) cases.push_back(Refused("header cut short", Bytes(header.begin(), header.begin() + long(n))));
    cases.push_back({"header alone", header, false, 1, 1, 480, {{22, 22}}});
    return cases;
}

TEST_F(Malformed, OpeningTable) {
    for (const Opening& c : OpeningCases()) {
        SCOPED_TRACE(::testing::Message() << c.what << " (" << c.bytes.size() << " bytes)");
        // A well-formed file first: a refused file must leave it in place.
        open(Track(kEnd));
        const Shown before = ShownBy(dlg);
        TheSeams().messageBoxes.clear();
        open(c.bytes);
        if (c.refused) {
            EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{Sjis("MIDIファイルではありません")});
            // Under the text: the file, and why.
            const std::string file = (dir.path() / "broken.mid").string() + "\n";
            ASSERT_EQ(TheSeams().messageDetails.size(), 1u);
            EXPECT_EQ(TheSeams().messageDetails[0].substr(0, file.size()), file);
            EXPECT_GT(TheSeams().messageDetails[0].size(), file.size());
            EXPECT_EQ(ShownBy(dlg), before);
        } else {
            EXPECT_TRUE(TheSeams().messageBoxes.empty());
            EXPECT_EQ(dlg.m_editFormat.GetWindowText().GetString(), std::to_string(c.format));
            EXPECT_EQ(dlg.m_editTracks.GetWindowText().GetString(), std::to_string(c.tracks));
            EXPECT_EQ(dlg.m_editDivision.GetWindowText().GetString(), std::to_string(c.division));
            EXPECT_EQ(dlg.m_nDataSize, c.size < 0 ? int(c.bytes.size()) : c.size);
            test::Spans spans = c.spans;
            while (spans.size() < size_t(c.tracks)) {
                const long long start = (spans.empty() ? 14 : spans.back().second) + 8;
                spans.emplace_back(start, start);
            }
            EXPECT_EQ(test::SpansOf(dlg.m_layout), spans);
            EXPECT_EQ(dlg.m_listTrack.GetCount(), c.tracks);
            EXPECT_EQ(dlg.m_listTrack.GetCurSel(), c.tracks > 0 ? 0 : -1);
            EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 0);
        }
        EXPECT_EQ(fuzz::RunFile(c.bytes.data(), c.bytes.size()).failure, "");
    }
}

TEST_F(Malformed, TracksWithoutBytesListNothing) {
    // The second declared track is missing: it starts past the end of the
    // file, lists no rows and leaves running status as the first left it.
    open(Cat({Header(1, 3, 480), ChunkHead(3, Hex("00 90 3C")), ChunkHead(0)}));
    EXPECT_EQ(list(1), (std::vector<Row>{R("1,0", "0", kNoteOn, "903C4D")}));
    EXPECT_EQ(list(3), std::vector<Row>{});
    EXPECT_EQ(dlg.m_rowState.decoder.lastKind, 0x90);
    // No track at all: the list is left alone and nothing is decoded.
    open(Cat({Header(0, 0, 480), ChunkHead(4, kEnd)}));
    dlg.OnAnalyze();
    EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 0);
    EXPECT_EQ(dlg.m_rowState.decoder.lastKind, 0x90);
}

// ---------------------------------------------------------------------------
// Listing: the rows of broken tracks

struct Listing {
    const char* what;
    Bytes file;
    std::vector<Row> rows;  // of track 1, listed right after the open
};

std::string As(char c, size_t n) { return std::string(n, c); }
Bytes Text(size_t n) { return Bytes(n, 'a'); }

std::vector<Listing> ListingCases() {
    const Row f8 = R("1,0", "-1", "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", "F8");
    std::vector<Listing> cases = {
        {"delta of 5 bytes: all 32 bits set", Track(Cat({Hex("8F FF FF FF 7F F8"), kEnd})), {f8, R("1,0", "0", kEndName, "FF2F00")}},
        {"delta of 6 bytes: the first bits shift out", Track(Cat({Hex("81 80 80 80 80 01 F8"), kEnd})),
         {R("1,0", "1", "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", "F8"), R("1,0", "0", kEndName, "FF2F00")}},
        {"delta of 20 bytes", Track(Cat({Bytes(19, 0xFF), Hex("7F F8"), kEnd})), {f8, R("1,0", "0", kEndName, "FF2F00")}},
        {"a first event that is a data byte: the cursor stays, the byte is read as the next delta",
         Track(Hex("00 3C 40 00 FF 2F 00")),
         {R("1,0", "0", kUnknownMidi, ""), R("1,0", "60", kUnknownMidi, ""), R("1,0", "64", kUnknownMidi, ""), kEndRow}},
        {"running status continues a note, not a meta event",
         Track(Cat({Hex("00 90 3C 64  00 3E 50  00 FF 51 03 07 A1 20  00 3C"), kEnd})),
         {R("1,0", "0", kNoteOn, "903C64"), R("1,0", "0", kNoteOn, "903E50"), R("1,0", "0", "FF5103tttttt:ﾃﾝﾎﾟ", "500000"),
          R("1,0", "0", kUnknownMidi, ""), R("1,0", "60", kUnknownMidi, ""), kEndRow}},
        {"running status after exclusive data", Track(Cat({Hex("00 C5 10  00 F0 01 F7  00 3C"), kEnd})),
         {R("1,0", "0", "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ", "C510"), R("1,0", "0", kExclusive, "f7"), R("1,0", "0", kUnknownMidi, ""),
          R("1,0", "60", kUnknownMidi, ""), kEndRow}},
        {"a note cut after its first data byte by the file's end", CutTrack(Hex("00 90 3C")),
         {R("1,0", "0", kNoteOn, "903C")}},
        {"a note cut by its chunk's end reads on and ends the listing",
         Cat({Header(1, 2, 480), ChunkHead(3, Hex("00 90 3C")), ChunkHead(4, kEnd)}), {R("1,0", "0", kNoteOn, "903C4D")}},
        {"meta length 0", Track(Cat({Hex("00 FF 01 00"), kEnd})), {R("1,0", "0", kText, ""), kEndRow}},
        {"meta length 127", Track(Cat({Hex("00 FF 01 7F"), Text(127), kEnd})), {R("1,0", "0", kText, As('a', 127)), kEndRow}},
        {"meta length 128, a two-byte quantity", Track(Cat({Hex("00 FF 01 81 00"), Text(128), kEnd})),
         {R("1,0", "0", kText, As('a', 128)), kEndRow}},
        {"meta length 255", Track(Cat({Hex("00 FF 01 81 7F"), Text(255), kEnd})), {R("1,0", "0", kText, As('a', 255)), kEndRow}},
        {"meta length 256", Track(Cat({Hex("00 FF 01 82 00"), Text(256), kEnd})), {R("1,0", "0", kText, As('a', 256)), kEndRow}},
        {"sequencer-specific data of 128 bytes", Track(Cat({Hex("00 FF 7F 81 00"), Bytes(128, 0xAB), kEnd})),
         {R("1,0", "0", "FF7FLnDt:ｼｰｹﾝｻｰ固有", [] {
              std::string hex;
              for (int i = 0; i < 128; ++i) hex += "AB";
              return hex;
          }()),
          kEndRow}},
        {"meta length 256 with the text cut short", CutTrack(Cat({Hex("00 FF 01 82 00"), Text(10)})),
         {R("1,0", "0", kText, As('a', 10))}},
        {"meta length 100000 with the text cut short", CutTrack(Cat({Hex("00 FF 01 86 8D 20"), Text(10)})),
         {R("1,0", "0", kText, As('a', 10))}},
        {"tempo of length 0, 1 and 4: skipped whole",
         Track(Cat({Hex("00 FF 51 00  00 FF 51 01 07  00 FF 51 04 00 07 A1 20"), kEnd})),
         {R("1,0", "0", kUnknownMeta, "51"), R("1,0", "0", kUnknownMeta, "51"), R("1,0", "0", kUnknownMeta, "51"), kEndRow}},
        {"a lone FF at the end", CutTrack(Hex("00 FF")), {R("1,0", "0", kUnknownMeta, "")}},
        {"a meta type with no length at the end", CutTrack(Hex("00 FF 51")), {R("1,0", "0", kUnknownMeta, "51")}},
        {"exclusive of length 0", Track(Cat({Hex("00 F0 00"), kEnd})), {R("1,0", "0", kExclusive, ""), kEndRow}},
        {"exclusive of length 8F FF FF 7F reaches the end", CutTrack(Hex("00 F0 8F FF FF 7F 01 02 03")),
         {R("1,0", "0", kExclusive, "010203")}},
        {"exclusive length of a 5-byte quantity, 2^31", CutTrack(Hex("00 F0 88 80 80 80 00 01 02")),
         {R("1,0", "0", kExclusive, "0102")}},
        {"exclusive length cut by the end", CutTrack(Hex("00 F0 81")), {R("1,0", "0", kExclusive, "")}},
        {"F7 escapes", Track(Cat({Hex("00 F7 02 F3 01  00 F7 01 F8"), kEnd})),
         {R("1,0", "0", kExclusive, "f301"), R("1,0", "0", kExclusive, "f8"), kEndRow}},
        {"system messages cut by the end", CutTrack(Hex("00 F2 01")), {R("1,0", "0", "F2DlDm:ｿﾝｸﾞﾎﾟｼﾞｼｮﾝﾎﾟｲﾝﾀ", "F201")}},
        {"division 0: no positions", Track(Cat({Hex("00 90 3C 64  83 60 80 3C 40"), kEnd}), 0),
         {R("0,0", "0", kNoteOn, "903C64"), R("0,0", "480", "8nntve:ﾉｰﾄoff", "803C40"), R("0,0", "0", kEndName, "FF2F00")}},
        {"division E7 28: 59176 ticks a quarter", Track(Cat({Hex("83 E7 28 F8"), kEnd}), 0xE728),
         {R("1,48", "62376", "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", "F8"), R("1,48", "0", kEndName, "FF2F00")}},
    };
    // Undefined status bytes: the cursor stays on them, so the next delta
    // time starts with that byte and continues into the next.
    const std::pair<BYTE, const char*> undefined[] = {{0xF4, "8,96"}, {0xF5, "8,144"}, {0xF9, "9,0"}, {0xFD, "9,48"}};
    for (const auto& [status, position] : undefined)
        cases.push_back({"undefined status byte", Track(Cat({Bytes{0x00, status}, Hex("00 FF 2F 00")})),
                         {R("1,0", "0", kUnknownMidi, ""),
                          R(position, std::to_string((status & 0x7F) << 7), kEndName, "FF2F00")}});
    // 17 deltas of FF FF FF 7F: the absolute time wraps past 2^31 to negative
    // and on round to positive again.
    Bytes wrapping;
    for (int i = 0; i < 17; ++i) wrapping = Cat({wrapping, Hex("FF FF FF 7F F8")});
    const char* positions[17] = {"139811,0",    "279621,48",   "419431,48",   "559241,96",   "699051,96",  "838861,144",
                                 "978671,144",  "1118482,0",   "-978669,-144", "-838859,-144", "-699049,-96", "-559239,-96",
                                 "-419429,-48", "-279619,-48", "-139809,0",   "1,0",         "139811,0"};
    Listing wraps{"17 deltas of FF FF FF 7F", Track(Cat({wrapping, kEnd})), {}};
    for (const char* p : positions) wraps.rows.push_back(R(p, "268435455", "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", "F8"));
    wraps.rows.push_back(R("139811,0", "0", kEndName, "FF2F00"));
    cases.push_back(wraps);
    return cases;
}

TEST_F(Malformed, ListingTable) {
    for (const Listing& c : ListingCases()) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh decoder: nothing to continue.
        CTarvokDlg fresh;
        fresh.OnInitDialog();
        AnswerFileDialog(dir.write("broken.mid", c.file));
        fresh.OnBrowse();
        ASSERT_TRUE(TheSeams().messageBoxes.empty());
        fresh.m_listTrack.SetCurSel(0);
        fresh.OnAnalyze();
        std::vector<Row> rows;
        for (int r = 0; r < fresh.m_listEvent.GetItemCount(); ++r) {
            Row row;
            for (int col = 0; col < 4; ++col) row[size_t(col)] = fresh.m_listEvent.ItemTextView(r, col);
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(fuzz::RunFile(c.file.data(), c.file.size()).failure, "");
    }
}

}  // namespace
