// Listing a track into the event list, and saving the rows as a text file.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/TarvokDlg.h"
#include "listing/TrackPages.h"
#include "hooks/FailurePoints.h"
#include "rows/ListStore.h"
#include "platform/eventlist/ReportView.h"
#include "hooks/Seams.h"
#include "platform/text/Cp932.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;
using test::Sjis;

namespace {

using Row = std::array<std::string, 4>;

// A row, its name written in UTF-8; the list holds it in code page 932.
Row R(std::string position, std::string delta, std::string_view name, std::string value) {
    return {std::move(position), std::move(delta), Sjis(name), std::move(value)};
}

std::vector<Row> RowsOf(const CTarvokDlg& dlg) {
    std::vector<Row> rows;
    for (int r = 0; r < dlg.m_listEvent.GetItemCount(); ++r) {
        Row row;
        for (int c = 0; c < 4; ++c) row[static_cast<size_t>(c)] = dlg.m_listEvent.ItemTextView(r, c);
        rows.push_back(row);
    }
    return rows;
}

std::string AsText(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// The saved form of rows: cells joined by two blanks, CR LF after each line.
std::string Lines(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& r : rows) text += r[0] + "  " + r[1] + "  " + r[2] + "  " + r[3] + "\r\n";
    return text;
}

std::vector<BYTE> Concat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A track of `count` note-on events, four bytes each, and its end.
std::vector<BYTE> LongTrack(int count) {
    std::vector<BYTE> track;
    track.reserve(static_cast<size_t>(count) * 4 + 4);
    for (int i = 0; i < count; ++i) track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return track;
}

// A track of `count` events of every sort from a fixed seed, some of them
// broken: channel messages with and without running status, system
// messages, bytes nothing can place, meta events known and unknown (some of
// a wrong length), texts, exclusive events and long delta times.  The track
// may end without an end-of-track event, or with an event cut short.
std::vector<BYTE> MixedTrack(unsigned seed, int count) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<BYTE> t;
    const auto put = [&](std::initializer_list<int> bytes) {
        for (const int b : bytes) t.push_back(static_cast<BYTE>(b));
    };
    const auto varLen = [&](unsigned value) {
        BYTE groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<BYTE>(value & 0x7F);
            value >>= 7;
        } while (value);
        while (n > 1) t.push_back(static_cast<BYTE>(groups[--n] | 0x80));
        t.push_back(groups[0]);
    };
    const auto data = [&](int n) {
        for (int i = 0; i < n; ++i) t.push_back(static_cast<BYTE>(pick(128)));
    };
    constexpr int kMetaTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x20, 0x21, 0x2F,
                                  0x51, 0x54, 0x58, 0x59, 0x7F, 0x09, 0x60};
    for (int i = 0; i < count; ++i) {
        const int d = pick(20);
        varLen(d < 10 ? 0 : d < 18 ? static_cast<unsigned>(pick(500)) : static_cast<unsigned>(random()));
        const int kind = pick(32);
        if (kind < 12) {
            const int status = 0x80 + 0x10 * pick(7) + pick(16);
            t.push_back(static_cast<BYTE>(status));
            data((status & 0xE0) == 0xC0 ? 1 : 2);
        } else if (kind < 20) {
            data(pick(3));  // continues the last message, or can't be placed
        } else if (kind < 24) {
            const int type = kMetaTypes[pick(std::size(kMetaTypes))];
            const int length = pick(8) == 0 ? pick(6) : type == 0x51 ? 3 : type == 0x58 ? 4 : type == 0x59 ? 2 : pick(12);
            put({0xFF, type});
            varLen(static_cast<unsigned>(length));
            for (int b = 0; b < length; ++b) t.push_back(static_cast<BYTE>(pick(8) == 0 ? 0 : 0x81 + pick(0x7E)));
        } else if (kind < 26) {
            put({pick(2) ? 0xF0 : 0xF7});
            const int length = pick(40);
            varLen(static_cast<unsigned>(length));
            data(length);
        } else if (kind < 29) {
            put({0xF1 + pick(14)});  // system messages and undefined status bytes
            data(pick(3));
        } else {
            put({0xFF});
            if (pick(4) == 0) put({0x2F, 0x00});
        }
    }
    switch (seed % 3) {
    case 0:
        put({0x00, 0xFF, 0x2F, 0x00});
        break;
    case 1:
        put({0x00, 0xF0, 0x81, 0x00, 0x01});  // an exclusive event longer than the rest of the file
        break;
    default:
        put({0x83});  // a delta time cut short
        break;
    }
    return t;
}

const std::string kEndOfTrack = "FF2F00:End of Track";
const std::string kNoteOn = "9nntve:ﾉｰﾄon";
const std::string kNoteOff = "8nntve:ﾉｰﾄoff";

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        hooks::testing::UseSeams();
        dlg.OnInitDialog();
    }
    void TearDown() override { listing::TheListingShape() = kShape; }
    // Tracks listed by threads: the long ones only, every one, none.
    static inline const listing::ListingShape kShape = listing::TheListingShape();
    static constexpr long long kAllOnThreads = 0;
    static constexpr long long kNoneOnThreads = LLONG_MAX;

    // Opens bytes through the open command, as if the user picked the file.
    void open(const std::vector<BYTE>& bytes) {
        AnswerFileDialog(dir.write("song.mid", bytes));
        dlg.OnBrowse();
    }
    // Lists track n (from 1) as the user would: select it, press the button.
    std::vector<Row> list(int track) {
        dlg.m_listTrack.SetCurSel(track - 1);
        dlg.OnAnalyze();
        return RowsOf(dlg);
    }
    // Saves through the save command; the file's bytes.
    std::string save(const std::filesystem::path& path) {
        AnswerFileDialog(path.string());
        dlg.OnSaveResult();
        return AsText(test::ReadFile(path));
    }

    test::TempDir dir;
    CTarvokDlg dlg;
};

// ---------------------------------------------------------------------------
// Listing a track

TEST_F(Listing, ListsEveryEventWithItsPositionDeltaNameAndValue) {
    open(test::Smf(1, 480, {Hex(R"(
        00 90 3C 64        # tick 0
        83 60 80 3C 40     # tick 480
        84 08 90 3E 64     # tick 1000
        87 18 3E 00        # tick 1920, running status
        90 20 FF 51 03 07 A1 20   # tick 4000, tempo
        00 FF 2F 00
    )")}));
    EXPECT_EQ(list(1), (std::vector<Row>{
                           R("1,0", "0", kNoteOn, "903C64"),
                           R("1,48", "480", kNoteOff, "803C40"),
                           R("1,96", "520", kNoteOn, "903E64"),
                           R("2,0", "920", kNoteOn, "903E00"),
                           R("3,0", "2080", "FF5103tttttt:ﾃﾝﾎﾟ", "500000"),
                           R("3,0", "0", kEndOfTrack, "FF2F00"),
                       }));
    int lower = -1, upper = -1;
    dlg.m_progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
}

TEST_F(Listing, ListsTheSelectedTrackOnly) {
    open(test::Smf(1, 96, {Hex("00 FF 2F 00"), Hex("00 C1 05  00 FF 2F 00"), Hex("00 FF 2F 00")}));
    EXPECT_EQ(list(2), (std::vector<Row>{R("1,0", "0", "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ", "C105"), R("1,0", "0", kEndOfTrack, "FF2F00")}));
    EXPECT_EQ(list(3), (std::vector<Row>{R("1,0", "0", kEndOfTrack, "FF2F00")}));
}

TEST_F(Listing, EndOfTrackOnlyTrackListsOneRow) {
    open(test::Smf(0, 480, {Hex("00 FF 2F 00")}));
    EXPECT_EQ(list(1), (std::vector<Row>{R("1,0", "0", kEndOfTrack, "FF2F00")}));
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
}

TEST_F(Listing, DivisionZeroShowsNoPositions) {
    open(test::Smf(0, 0, {Hex("00 90 3C 64  8F 00 80 3C 00  00 FF 2F 00")}));
    EXPECT_EQ(list(1), (std::vector<Row>{R("0,0", "0", kNoteOn, "903C64"), R("0,0", "1920", kNoteOff, "803C00"),
                                         R("0,0", "0", kEndOfTrack, "FF2F00")}));
}

// Where the chunk's length and the file's end stand relative to the events.
TEST_F(Listing, TheChunkEndEndsTheListing) {
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        std::vector<Row> rows;
    };
    const std::vector<BYTE> header = Hex("4D 54 68 64 00 00 00 06 00 00 00 01 01 E0");  // format 0, 1 track, 480
    const Case cases[] = {
        {"the end-of-track event is not looked for",
         test::Smf(0, 480, {Hex("00 FF 2F 00  00 90 3C 64")}),
         {R("1,0", "0", kEndOfTrack, "FF2F00"), R("1,0", "0", kNoteOn, "903C64")}},
        {"a chunk of length 0 lists the event after its header",
         Concat(test::Smf(0, 480, {{}}), Hex("00 FF 2F 00")),
         {R("1,0", "0", kEndOfTrack, "FF2F00")}},
        {"a length that cuts an event ends the listing after that event",
         Concat(header, Hex("4D 54 72 6B 00 00 00 03   00 90 3C 64  00 FF 2F 00")),
         {R("1,0", "0", kNoteOn, "903C64")}},
        {"a length that reaches past the file lists up to the file's end",
         Concat(header, Hex("4D 54 72 6B 00 00 10 00   00 90 3C 64  83 60 80 3C 40")),
         {R("1,0", "0", kNoteOn, "903C64"), R("1,48", "480", kNoteOff, "803C40")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.file);
        EXPECT_EQ(list(1), c.rows);
        EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    }
}

TEST_F(Listing, TrackWithoutBytesListsNoRows) {
    // Declares 3 tracks and holds two: the second is a chunk header at the
    // end of the file, the third isn't there at all.
    std::vector<BYTE> file = test::Smf(1, 480, {Hex("00 FF 2F 00"), {}});
    file[11] = 3;
    open(file);
    EXPECT_EQ(dlg.m_listTrack.GetCount(), 3);
    EXPECT_EQ(list(1).size(), 1u);
    EXPECT_TRUE(list(2).empty());
    EXPECT_TRUE(list(3).empty());
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
}

TEST_F(Listing, EventCutByTheFileEndIsTheLastRow) {
    // A note-on without its velocity, and an exclusive event that promises
    // more bytes than the file has: one row each, then the end.
    for (const char* track : {"00 90 3C", "00 F0 7F 7E 09"}) {
        SCOPED_TRACE(track);
        const std::vector<BYTE> file = Concat(Hex("4D 54 68 64 00 00 00 06 00 00 00 01 01 E0  4D 54 72 6B 00 00 00 10"),
                                              Hex(track));
        open(file);
        const std::vector<Row> rows = list(1);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "1,0");
        EXPECT_EQ(rows[0][1], "0");
        EXPECT_EQ(dlg.m_rowState.pos, static_cast<int>(file.size()));
    }
}

TEST_F(Listing, NoTrackSelectedDoesNothing) {
    dlg.OnAnalyze();  // no file yet
    EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 0);

    open(test::Smf(1, 480, {}));  // a header that declares no track
    dlg.OnAnalyze();
    EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 0);

    open(test::Smf(0, 480, {Hex("00 FF 2F 00")}));
    list(1);
    dlg.m_progress.SetPos(40);
    dlg.m_listTrack.SetCurSel(-1);
    dlg.OnAnalyze();
    EXPECT_EQ(RowsOf(dlg), (std::vector<Row>{R("1,0", "0", kEndOfTrack, "FF2F00")}));
    EXPECT_EQ(dlg.m_progress.GetPos(), 40);
}

TEST_F(Listing, RunningStatusCarriesOverAcrossListingsAndFiles) {
    // Track 1 ends on a note-on without an end-of-track event; track 2 starts
    // with data bytes that continue whatever was decoded last.
    open(test::Smf(1, 480, {Hex("00 93 3C 64"), Hex("00 3E 50  00 FF 2F 00")}));
    const std::vector<Row> first = list(1);
    EXPECT_EQ(first, list(1)) << "the same track lists the same rows again";

    EXPECT_EQ(list(2), (std::vector<Row>{R("1,0", "0", kNoteOn, "933E50"), R("1,0", "0", kEndOfTrack, "FF2F00")}));
    // Now the last event was the end of track: the data byte can't be placed
    // and leaves the cursor on itself, so the next delta is read from it
    // (3E = 62 ticks), and so on for the 50.
    const std::string unknown = "Unknown Midi-Event";
    EXPECT_EQ(list(2), (std::vector<Row>{R("1,0", "0", unknown, ""), R("1,0", "62", unknown, ""),
                                         R("1,0", "80", unknown, ""), R("1,0", "0", kEndOfTrack, "FF2F00")}));

    list(1);  // the note-on again; then another file starts in running status
    open(test::Smf(0, 96, {Hex("00 40 7F  00 FF 2F 00")}));
    EXPECT_EQ(list(1)[0], R("1,0", "0", kNoteOn, "93407F"));
}

TEST_F(Listing, LongTextsAreKeptWhole) {
    // 300 bytes of sequencer-specific data and 1000 bytes of exclusive data:
    // two hex digits a byte, nothing cut.
    std::vector<BYTE> track = Hex("00 FF 7F 82 2C");  // length 300
    track.insert(track.end(), 300, 0xAB);
    track.insert(track.end(), {0x00, 0xF0, 0x87, 0x68});  // length 1000
    track.insert(track.end(), 999, 0x12);
    track.insert(track.end(), {0xF7, 0x00, 0xFF, 0x2F, 0x00});
    open(test::Smf(0, 480, {track}));
    const std::vector<Row> rows = list(1);
    ASSERT_EQ(rows.size(), 3u);
    std::string sequencer;
    for (int i = 0; i < 300; ++i) sequencer += "AB";
    EXPECT_EQ(rows[0][3], sequencer);
    std::string sysex;
    for (int i = 0; i < 999; ++i) sysex += "12";
    EXPECT_EQ(rows[1][3], sysex + "f7");

    const std::string saved = save(dir.path() / "long.txt");
    EXPECT_EQ(saved, Lines(rows));
}

TEST_F(Listing, ListsEveryTrackOfTheCorpus) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus of test files";
    int tracks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mid") continue;
        SCOPED_TRACE(entry.path().filename().string());
        TheSeams().messageBoxes.clear();
        AnswerFileDialog(entry.path().string());
        dlg.OnBrowse();
        if (!TheSeams().messageBoxes.empty()) continue;  // not a MIDI file; the last one stays open
        // A file that isn't one may declare thousands of tracks, all past its
        // end: the first hundred and the last one stand for them.
        const int count = dlg.m_listTrack.GetCount();
        for (int t = 1; t <= count; t = (t == 100 && count > 101) ? count : t + 1) {
            SCOPED_TRACE("track " + std::to_string(t));
            const std::vector<Row> rows = list(t);
            ++tracks;
            EXPECT_EQ(dlg.m_progress.GetPos(), 0);
            if (!rows.empty()) {
                EXPECT_LE(dlg.m_rowState.pos, dlg.m_nDataSize);
            }
            // Text mode: every line feed goes out as CR LF, also one inside a
            // meta text.
            std::string expected;
            for (const Row& r : rows) expected += r[0] + "  " + r[1] + "  " + r[2] + "  " + r[3] + "\n";
            for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) expected.insert(at, 1, '\r');
            EXPECT_EQ(save(dir.path() / "corpus.txt"), expected);
        }
    }
    EXPECT_GT(tracks, 50);
}

// Track 2 of the corpus' two-track file, every row.
TEST_F(Listing, ListsACorpusTrackExactly) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty() || !std::filesystem::exists(corpus / "test-2-tracks-type-1.mid")) GTEST_SKIP();
    AnswerFileDialog((corpus / "test-2-tracks-type-1.mid").string());
    dlg.OnBrowse();
    std::vector<Row> expected{R("1,0", "0", "FF01LnTx:ﾃｷｽﾄ", "Track 2")};
    // Division 96: quarter notes one after another, a note each, eight notes
    // of a scale on channel 2.
    const char* notes[] = {"3D", "3F", "41", "42", "44", "46", "48", "49"};
    int tick = 0;
    for (int i = 0; i < 8; ++i) {
        const int on = tick + (i == 0 ? 96 : 0);
        const int off = on + 96;
        auto pos = [](int t) { return std::to_string(t / 384 + 1) + "," + std::to_string((t % 384) / 96 * 48); };
        expected.push_back(R(pos(on), i == 0 ? "96" : "0", kNoteOn, std::string("91") + notes[i] + "7F"));
        expected.push_back(R(pos(off), "96", kNoteOff, std::string("81") + notes[i] + "40"));
        tick = off;
    }
    expected.push_back(R("3,48", "0", "FF01LnTx:ﾃｷｽﾄ", "Thank you!"));
    expected.push_back(R("3,48", "0", kEndOfTrack, "FF2F00"));
    EXPECT_EQ(list(2), expected);
}

// ---------------------------------------------------------------------------
// Saving the rows

class Saving : public Listing {};

TEST_F(Saving, WritesOneLinePerRowAsTheCellsStand) {
    // Meta texts go out as the file had them (here Shift-JIS bytes of a
    // track name and a lyric), an exclusive event of length 0 leaves an empty
    // value, so its line ends in two blanks.
    const std::string name = Sjis("ピアノ");
    std::vector<BYTE> track = Hex("00 FF 03");
    track.push_back(static_cast<BYTE>(name.size()));
    track.insert(track.end(), name.begin(), name.end());
    track = Concat(track, Hex(R"(
        00 C0 05
        83 60 90 3C 64
        83 60 3C 00
        00 F0 00
        8F 00 FF 2F 00
    )"));
    open(test::Smf(0, 480, {Hex("00 FF 2F 00"), track}));
    list(2);
    TheSeams().fileRequests.clear();
    const std::string saved = save(dir.path() / "track2.txt");

    const std::string expected = "1,0  0  " + Sjis("FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名") + "  " + name + "\r\n" +
                                 "1,0  0  " + Sjis("Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ") + "  C005\r\n" +
                                 "1,48  480  " + Sjis(kNoteOn) + "  903C64\r\n" +
                                 "1,96  480  " + Sjis(kNoteOn) + "  903C00\r\n" +
                                 "1,96  0  " + Sjis("F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ") + "  \r\n" +
                                 "2,96  1920  FF2F00:End of Track  FF2F00\r\n";
    EXPECT_EQ(saved, expected);

    ASSERT_EQ(TheSeams().fileRequests.size(), 1u);
    const auto& request = TheSeams().fileRequests[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.flags, DWORD{OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT});
    // The saved file's own type first, the default; the UTF-8 text after it.
    EXPECT_EQ(request.filters, (std::vector<std::pair<std::string, std::string>>{
                                   {Sjis("TXTﾌｧｲﾙ(*.TXT)"), "*.TXT"},
                                   {Sjis("テキスト UTF-8 (*.txt)"), "*.txt"},
                                   {Sjis("すべてのﾌｧｲﾙ (*.*)"), "*.*"}}));
    EXPECT_TRUE(TheSeams().messageBoxes.empty());
}

// The file type "テキスト UTF-8" saves the lines as the list shows them, in
// UTF-8: the program's names (half-width katakana too) and the file's texts
// converted, each line and each line feed in a text ended by CR LF, a byte
// that is no character kept as its hex value.  For texts of code page 932
// that is the saved file's text converted (by Qt's converter here).  The
// other two types save the cells' bytes, as before.
TEST_F(Saving, Utf8FileTypeSavesTheLinesAsShown) {
    const std::string name = Sjis("ピアノ");
    std::vector<BYTE> track = Hex("00 FF 03");
    track.push_back(static_cast<BYTE>(name.size()));
    track.insert(track.end(), name.begin(), name.end());
    track = Concat(track, Hex("00 FF 05 04 61 0A 62 0D  00 C0 05  83 60 90 3C 64  00 FF 2F 00"));
    open(test::Smf(0, 480, {track}));
    list(1);
    const std::string cp932 = save(dir.path() / "cp932.txt");
    ASSERT_EQ(std::count(cp932.begin(), cp932.end(), '\n'), 6);

    const auto saveAs = [&](int fileType) {
        const std::filesystem::path path = dir.path() / ("type" + std::to_string(fileType) + ".txt");
        AnswerFileDialog(path.string(), fileType);
        dlg.OnSaveResult();
        return AsText(test::ReadFile(path));
    };
    const std::string utf8 = saveAs(2);
    EXPECT_EQ(utf8, Cp932ToUnicode(cp932).toStdString());
    EXPECT_EQ(utf8, "1,0  0  FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名  ピアノ\r\n"
                    "1,0  0  FF05LnTx:歌詞  a\r\nb\r\r\n"
                    "1,0  0  Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ  C005\r\n"
                    "1,48  480  9nntve:ﾉｰﾄon  903C64\r\n"
                    "1,48  0  FF2F00:End of Track  FF2F00\r\n");
    EXPECT_EQ(saveAs(1), cp932);
    EXPECT_EQ(saveAs(3), cp932);
    EXPECT_TRUE(TheSeams().messageBoxes.empty());

    // A text that is no code page 932 (F1 begins a character of the writer's
    // own font, which the window shows as a byte): nothing of it is lost.
    open(test::Smf(0, 480, {Hex("00 FF 01 03 F1 40 41  00 FF 2F 00")}));
    list(1);
    EXPECT_EQ(saveAs(2), "1,0  0  FF01LnTx:ﾃｷｽﾄ  ‹F1›@A\r\n1,0  0  FF2F00:End of Track  FF2F00\r\n");
}

TEST_F(Saving, LineFeedInACellIsWrittenAsCrLf) {
    open(test::Smf(0, 480, {Hex("00 FF 05 04 61 0A 62 0D  00 FF 2F 00")}));  // lyric "a\nb\r"
    list(1);
    EXPECT_EQ(save(dir.path() / "lyric.txt"), "1,0  0  " + Sjis("FF05LnTx:歌詞") + "  a\r\nb\r\r\n" +
                                                  "1,0  0  FF2F00:End of Track  FF2F00\r\n");
}

TEST_F(Saving, EmptyListEmptiesTheFile) {
    const std::string target = dir.write("old.txt", Hex("41 42 43"));
    EXPECT_EQ(save(target), "");
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(TheSeams().messageBoxes.empty());
}

TEST_F(Saving, CancelledDialogWritesNothing) {
    open(test::Smf(0, 480, {Hex("00 FF 2F 00")}));
    list(1);
    AnswerFileDialog(std::nullopt);
    dlg.OnSaveResult();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.txt"));
    EXPECT_TRUE(TheSeams().messageBoxes.empty());
    EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 1);
}

TEST_F(Saving, LongPathIsUsedWhole) {
    std::filesystem::path folder = dir.path();
    for (int i = 0; i < 6; ++i) folder /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const auto target = folder / "listing.txt";
    ASSERT_GT(target.string().size(), 360u);
    open(test::Smf(0, 480, {Hex("00 FF 2F 00")}));
    list(1);
    EXPECT_EQ(save(target), "1,0  0  FF2F00:End of Track  FF2F00\r\n");
}

// Lists the end-of-track-only track, so there is a line to write.
TEST_F(Saving, FailedSaveKeepsTheTargetAndSaysWhy) {
    open(test::Smf(0, 480, {Hex("00 FF 2F 00")}));
    list(1);
    const std::string notAFolder = dir.write("plain", Hex("00"));
    struct Case {
        std::string path;
        const char* message;
        const char* reason;  // under the text, after the path (UTF-8)
    };
    const Case cases[] = {
        {notAFolder + "/listing.txt", "出力ファイルが開けません", "パスの途中にフォルダでないものがあります"},
        {"/dev/full", "出力ファイルに書き込めません", "ディスクに空きがありません"},  // a device that is always full
        {dir.path().string(), "出力ファイルが開けません", "フォルダです"},
        // Refused before the text is made, not when it is put in place.
        {(dir.path() / std::string(300, 'n')).string(), "出力ファイルが開けません", "ファイル名が長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TheSeams().messageBoxes.clear();
        AnswerFileDialog(c.path);
        dlg.OnSaveResult();
        EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{Sjis(c.message)});
        ASSERT_EQ(TheSeams().messageDetails.size(), 1u);
        EXPECT_EQ(TheSeams().messageDetails[0], c.path + "\n" + c.reason);
    }
    EXPECT_EQ(test::ReadFile(notAFolder), Hex("00"));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(Saving, FullDiskKeepsTheExistingFile) {
    // A file-size limit makes every write past 16 bytes fail as a full disk
    // would; the existing listing must survive and no partial file remain.
    std::vector<BYTE> track;
    for (int i = 0; i < 100; ++i) track = Concat(track, Hex("00 90 3C 64"));
    open(test::Smf(0, 480, {Concat(track, Hex("00 FF 2F 00"))}));
    list(1);
    const std::vector<BYTE> old = Hex("6F 6C 64 20 6C 69 73 74 69 6E 67 0D 0A");
    const std::string target = dir.write("keep.txt", old);

    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TheSeams().messageBoxes.clear();
    AnswerFileDialog(target);
    dlg.OnSaveResult();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{Sjis("出力ファイルに書き込めません")});
    EXPECT_EQ(test::ReadFile(target), old);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names.size(), 2u) << "song.mid and keep.txt only";
}

// Through the save command: a flush that fails keeps the listing the user
// had, byte for byte, leaves no file of the save behind and says so, with
// the file and the reason under the text.
TEST(DurableSave, TheSaveCommandTellsOfAFailedFlush) {
    hooks::testing::UseSeams();
    test::TempDir dir;
    CTarvokDlg dlg;
    dlg.OnInitDialog();
    const std::vector<BYTE> song = test::Smf(0, 480, {test::Hex("00 90 3C 64  00 FF 2F 00")});
    hooks::testing::AnswerFileDialog(dir.write("song.mid", song));
    dlg.OnBrowse();
    dlg.m_listTrack.SetCurSel(0);
    dlg.OnAnalyze();
    ASSERT_EQ(dlg.m_listEvent.GetItemCount(), 2);
    const std::vector<BYTE> old = test::Hex("6F 6C 64 0D 0A 83 7C 00");
    const std::string target = dir.write("keep.txt", old);

    for (const int failure : {EIO, ENOSPC}) {
        SCOPED_TRACE(failure);
        TheSeams().messageBoxes.clear();
        {
            test::Flushes seam(target, true, false, failure);
            hooks::testing::AnswerFileDialog(target);
            dlg.OnSaveResult();
        }
        EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{test::Sjis("出力ファイルに書き込めません")});
        ASSERT_EQ(TheSeams().messageDetails.size(), 1u);
        EXPECT_EQ(TheSeams().messageDetails[0],
                  target + "\n" + (failure == EIO ? "入出力エラーです" : "ディスクに空きがありません"));
        EXPECT_EQ(test::ReadFile(target), old);
        EXPECT_EQ(test::Names(dir.path()), (std::vector<std::string>{"keep.txt", "song.mid"}));
    }
}

// ---------------------------------------------------------------------------
// The listing in a window: the view, the buttons and the close box

QPushButton* Button(CTarvokDlg& dlg, int id) { return qobject_cast<QPushButton*>(dlg.ControlWidget(id)); }

// Runs fn at the first moment the listing in the window lets window events
// through; queued on the window, so that a call that never came goes with it.
template <typename Fn>
void AtFirstPump(CTarvokDlg& window, Fn fn) {
    QMetaObject::invokeMethod(window.GetSafeWidget(), fn, Qt::QueuedConnection);
}

class ListingInWindow : public Listing {
protected:
    // Long enough that the window gets its messages through many times: the
    // listing lets them through after every page here (a frame of 0), however
    // fast rows are made.
    static constexpr int kEvents = 1000000;
    void SetUp() override {
        hooks::testing::UseSeams();
        listing::TheListingShape().frame = std::chrono::milliseconds(0);
    }
    std::vector<BYTE> longFile() { return test::Smf(0, 480, {LongTrack(kEvents)}); }
};

TEST_F(ListingInWindow, ViewShowsEveryRowAndTheButtonsComeBack) {
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {Hex("00 90 3C 64  83 60 80 3C 40  00 FF 2F 00")}));
        list(1);
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->model()->rowCount(), 3);
        EXPECT_EQ(view->model()->data(view->model()->index(1, 0)).toString(), "1,48");
        EXPECT_EQ(qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS))->value(), 0);
        EXPECT_TRUE(Button(dlg, IDC_BROWSE)->isEnabled());
        EXPECT_TRUE(Button(dlg, IDC_ANALYZE)->isEnabled());
    });
}

// The bar and the buttons are painted when the pump lets events through
// (their own immediate repaints are held back until then): a long listing
// shows the buttons greyed while it runs, and row by row the bar between 0
// and 100; the last paint after it shows the bar at 0 and the buttons enabled.
TEST_F(ListingInWindow, BarAndButtonsArePaintedWhileTheListingRuns) {
    const long long threadedByDefault = listing::TheListingShape().threadedFrom;
    for (const long long threadedFrom : {kNoneOnThreads, kAllOnThreads}) {
        SCOPED_TRACE(threadedFrom);
        listing::TheListingShape().threadedFrom = threadedFrom;
        test::WithWindow(dlg, [&] {
            open(longFile());
            auto* bar = qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS));
            auto* analyze = Button(dlg, IDC_ANALYZE);
            ASSERT_NE(bar, nullptr);
            struct Painted : QObject {
                QWidget *bar, *button;
                std::vector<int> values;
                std::vector<bool> enabled;
                bool eventFilter(QObject* o, QEvent* e) override {
                    if (e->type() == QEvent::Paint && o == bar) values.push_back(static_cast<QProgressBar*>(bar)->value());
                    if (e->type() == QEvent::Paint && o == button) enabled.push_back(button->isEnabled());
                    return false;
                }
            } painted;
            painted.bar = bar;
            painted.button = analyze;
            qApp->installEventFilter(&painted);
            list(1);
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            qApp->removeEventFilter(&painted);
            // Row by row the bar moves between the pumps, a frame apart; the
            // threads may make every row within a frame of their first pump.
            if (threadedFrom == kNoneOnThreads) {
                EXPECT_TRUE(std::any_of(painted.values.begin(), painted.values.end(), [](int v) { return v > 0 && v < 100; }))
                    << testing::PrintToString(painted.values);
            }
            ASSERT_FALSE(painted.values.empty());
            EXPECT_EQ(painted.values.back(), 0);
            EXPECT_NE(std::find(painted.enabled.begin(), painted.enabled.end(), false), painted.enabled.end());
            ASSERT_FALSE(painted.enabled.empty());
            EXPECT_TRUE(painted.enabled.back());
        });
    }
    listing::TheListingShape().threadedFrom = threadedByDefault;
}

// The bar shows (cursor - start) * 100 / span after every row but the last,
// and 0 at the end: every value it takes, for tracks whose events are not all
// of one size and whose spans are not multiples of 100.
TEST_F(ListingInWindow, ProgressTakesEveryPercentageAtItsRow) {
    const std::vector<BYTE> noteOn = Hex("00 90 3C 64"), running = Hex("00 3C 64"), tempo = Hex("00 FF 51 03 07 A1 20");
    const std::vector<BYTE> end = Hex("00 FF 2F 00");
    for (const auto& [repeats, threadedFrom] : std::vector<std::pair<int, long long>>{
             {0, kNoneOnThreads}, {1, kNoneOnThreads}, {3, kNoneOnThreads}, {40, kNoneOnThreads}, {700, kNoneOnThreads},
             {0, kAllOnThreads}, {3, kAllOnThreads}, {700, kAllOnThreads}, {7000, kAllOnThreads}}) {
        SCOPED_TRACE(testing::Message() << repeats << " repeats, threads from " << threadedFrom);
        listing::TheListingShape().threadedFrom = threadedFrom;
        // The track, and the cursor after each of its events.
        std::vector<BYTE> track;
        std::vector<long long> ends;
        const auto add = [&](const std::vector<BYTE>& event) {
            track.insert(track.end(), event.begin(), event.end());
            ends.push_back(static_cast<long long>(track.size()));
        };
        add(noteOn);
        for (int i = 0; i < repeats; ++i)
            for (const auto* event : {&running, &tempo, &noteOn, &running, &running}) add(*event);
        add(end);
        const long long span = static_cast<long long>(track.size());
        std::vector<int> expected;
        for (size_t i = 0; i + 1 < ends.size(); ++i) {
            const int value = static_cast<int>(ends[i] * 100 / span);
            if (value != (expected.empty() ? 0 : expected.back())) expected.push_back(value);
        }
        if (!expected.empty() && expected.back() != 0) expected.push_back(0);

        test::WithWindow(dlg, [&] {
            open(test::Smf(0, 480, {track}));
            auto* bar = qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS));
            ASSERT_NE(bar, nullptr);
            std::vector<int> values;
            const auto connection = QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
            EXPECT_EQ(list(1).size(), ends.size());
            QObject::disconnect(connection);
            EXPECT_EQ(values, expected);
        });
    }
}

// Long tracks are listed by several threads at once: the rows, the values
// the bar takes, and what the listing leaves behind (cursor, ticks, running
// status, the last event's texts) are those of the listing on the window's
// thread, for tracks of every sort of event, whole or cut short, with rows
// in part and whole pages and stretches, starting in running status from
// the listing before.  (The last event's value is the last row's.)  Long well-formed tracks (real delta times, running
// status across the hand-offs, meta and exclusive events beside them) cross
// many stretches, at the listing's own sizes and at small ones.
TEST_F(ListingInWindow, ThreadsListEveryTrackAsTheWindowsThreadDoes) {
    struct Listed {
        std::vector<Row> rows;
        std::vector<int> bar;
        int pos, absTime, status, lastKind;
        std::string name;
    };
    const auto listWith = [&](const listing::ListingShape& shape) {
        listing::TheListingShape() = shape;
        dlg.m_rowState.decoder = {0x92, 0x90};
        dlg.m_rowState.eventName = "name before";
        Listed listed{};
        auto* bar = qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS));
        const auto connection = QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { listed.bar.push_back(v); });
        listed.rows = list(1);
        QObject::disconnect(connection);
        listed.pos = dlg.m_rowState.pos;
        listed.absTime = dlg.m_rowState.absTime;
        listed.status = dlg.m_rowState.decoder.status;
        listed.lastKind = dlg.m_rowState.decoder.lastKind;
        listed.name = dlg.m_rowState.eventName;
        return listed;
    };
    const int page = ListStore::kPageRows;
    const int stretch = 4 * page;
    const listing::ListingShape own = kShape;
    const listing::ListingShape small{0, 5, 3};
    const listing::ListingShape tiny{0, 1, 1};
    struct Case {
        std::vector<BYTE> track;
        listing::ListingShape onThreads;
    };
    const auto threaded = [](listing::ListingShape shape) {
        shape.threadedFrom = 0;
        return shape;
    };
    const Case cases[] = {
        {MixedTrack(1, 70000), threaded(own)},
        {MixedTrack(2, 50000), threaded(own)},
        {MixedTrack(3, 20000), small},
        {MixedTrack(4, 3), threaded(own)},
        {Concat(Hex("40 7F"), LongTrack(stretch - 2)), threaded(own)},  // running status at once; one stretch
        {LongTrack(2 * stretch - 1), threaded(own)},
        {LongTrack(page), threaded(own)},
        {Hex("00 90"), threaded(own)},
        {test::WellFormedTrack(5, 3 * stretch + 1234), threaded(own)},
        {Concat(Hex("00 40 7F"), test::WellFormedTrack(6, 3000)), small},
        {test::WellFormedTrack(7, 600), tiny},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        test::WithWindow(dlg, [&] {
            open(test::Smf(0, 96 + static_cast<int>(i), {cases[i].track}));
            listing::ListingShape onWindow = cases[i].onThreads;
            onWindow.threadedFrom = kNoneOnThreads;
            const Listed byRow = listWith(onWindow);
            const Listed onThreads = listWith(cases[i].onThreads);
            ASSERT_EQ(onThreads.rows.size(), byRow.rows.size());
            for (size_t r = 0; r < byRow.rows.size(); ++r) ASSERT_EQ(onThreads.rows[r], byRow.rows[r]) << "row " << r;
            EXPECT_EQ(onThreads.bar, byRow.bar);
            EXPECT_EQ(onThreads.pos, byRow.pos);
            EXPECT_EQ(onThreads.absTime, byRow.absTime);
            EXPECT_EQ(onThreads.status, byRow.status);
            EXPECT_EQ(onThreads.lastKind, byRow.lastKind);
            EXPECT_EQ(onThreads.name, byRow.name);
            EXPECT_EQ(qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS))->model()->rowCount(),
                      static_cast<int>(byRow.rows.size()));
        });
    }
}

// Threads that can't be had (a limit on threads or memory): the listing is
// made with the threads it got, or on the window's thread without any, and
// its rows are the same.
TEST_F(ListingInWindow, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {test::WellFormedTrack(8, 3000)}));
        listing::TheListingShape() = {kNoneOnThreads, 5, 3};
        const std::vector<Row> byRow = list(1);
        for (const long granted : {0L, 1L, 2L}) {
            SCOPED_TRACE(testing::Message() << granted << " threads granted");
            listing::TheListingShape() = {kAllOnThreads, 5, 3};
            hooks::testing::g_threadStartsBeforeFailure = granted;
            const std::vector<Row> rows = list(1);
            hooks::testing::g_threadStartsBeforeFailure = -1;
            EXPECT_EQ(rows, byRow);
            EXPECT_TRUE(TheSeams().messageBoxes.empty());
        }
    });
}

// Memory that runs out at the first, a middle or the last stretch, on the
// window's thread and on threads, or that is short before the listing
// starts: the listing stops with the rows it has (the first rows of the
// track), says so once, and leaves the window as after any listing; the
// rows can be saved and the track listed again.
TEST_F(ListingInWindow, MemoryRunningOutStopsTheListingWithTheRowsItHas) {
    const std::string outOfMemory = Sjis("メモリの確保に失敗");
    test::WithWindow(dlg, [&] {
        open(test::Smf(0, 480, {test::WellFormedTrack(9, 6000)}));
        for (const long long threadedFrom : {kNoneOnThreads, kAllOnThreads}) {
            SCOPED_TRACE(threadedFrom == kAllOnThreads ? "on threads" : "on the window's thread");
            listing::TheListingShape() = {threadedFrom, 5, 3};
            constexpr long kPlenty = 1000000000;
            hooks::testing::g_allocationsBeforeFailure = kPlenty;
            const std::vector<Row> all = list(1);
            const long used = kPlenty - hooks::testing::g_allocationsBeforeFailure;
            ASSERT_GT(used, 10);
            // On threads, which worker makes which rows, and so how many
            // blocks of texts each one's store grows, changes from run to
            // run: the last allocations are taken a few pages before the end.
            const long last = threadedFrom == kAllOnThreads ? used - 20 : used - 1;
            for (const long granted : {0L, used / 2, last, -2L}) {
                SCOPED_TRACE(testing::Message() << granted << " allocations granted of " << used);
                TheSeams().messageBoxes.clear();
                if (granted == -2) {
                    // Short before it starts: a track long enough to ask.
                    listing::TheListingShape().memoryAskedFrom = 0;
                    hooks::testing::g_memoryLeft = 0;
                } else {
                    hooks::testing::g_allocationsBeforeFailure = granted;
                }
                const std::vector<Row> rows = list(1);
                hooks::testing::g_allocationsBeforeFailure = -1;
                hooks::testing::g_memoryLeft = -1;
                listing::TheListingShape().memoryAskedFrom = listing::ListingShape{}.memoryAskedFrom;
                EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{outOfMemory});
                ASSERT_LT(rows.size(), all.size());
                EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin()));
                EXPECT_FALSE(dlg.m_bListing);
                EXPECT_EQ(dlg.m_progress.GetPos(), 0);
                EXPECT_TRUE(Button(dlg, IDC_BROWSE)->isEnabled());
                EXPECT_TRUE(Button(dlg, IDC_ANALYZE)->isEnabled());
                EXPECT_EQ(save(dir.path() / "so-far.txt"), Lines(rows));
            }
            TheSeams().messageBoxes.clear();
            EXPECT_EQ(list(1), all);
            // A track too short to ask is listed whole while memory is
            // short, as long as what it takes can be had.
            hooks::testing::g_memoryLeft = 0;
            EXPECT_EQ(list(1), all);
            hooks::testing::g_memoryLeft = -1;
            EXPECT_TRUE(TheSeams().messageBoxes.empty());
        }
    });
}

// Something run by the messages let through moves the bar: the listing puts
// it back where it belongs at its next row.
TEST_F(ListingInWindow, BarMovedDuringTheListingIsPutBack) {
    std::vector<int> values;
    test::WithWindow(dlg, [&] {
        open(longFile());
        auto* bar = qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS));
        ASSERT_NE(bar, nullptr);
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
        AtFirstPump(dlg, [&] { dlg.m_progress.SetPos(100); });
        list(1);
    });
    EXPECT_EQ(dlg.m_listEvent.GetItemCount(), kEvents + 1);
    const auto spike = std::find(values.begin(), values.end(), 100);
    ASSERT_NE(spike, values.end());
    ASSERT_NE(spike + 1, values.end());
    // The messages may come before the bar has left 0.
    EXPECT_GE(spike[1], spike == values.begin() ? 0 : spike[-1]);
    EXPECT_LT(spike[1], 100);
    EXPECT_EQ(values.back(), 0);
}

// Something run by the messages empties the list: the rows are no longer
// the listing's, and it stops, leaving the window as after any listing.
TEST_F(ListingInWindow, ListEmptiedDuringTheListingStopsIt) {
    test::WithWindow(dlg, [&] {
        open(longFile());
        AtFirstPump(dlg, [&] { dlg.m_listEvent.DeleteAllItems(); });
        list(1);
        EXPECT_EQ(dlg.m_listEvent.GetItemCount(), 0);
        EXPECT_FALSE(dlg.m_bListing);
        EXPECT_EQ(dlg.m_progress.GetPos(), 0);
        EXPECT_TRUE(Button(dlg, IDC_ANALYZE)->isEnabled());
        EXPECT_EQ(list(1).size(), static_cast<size_t>(kEvents + 1));
    });
}

TEST_F(ListingInWindow, ButtonsDuringALongListing) {
    const std::string saved = (dir.path() / "so-far.txt").string();
    bool pumped = false;
    int rowsAtSave = -1;
    test::WithWindow(dlg, [&] {
        open(longFile());
        TheSeams().fileRequests.clear();
        AtFirstPump(dlg, [&] {
            pumped = true;
            // Open and list are off while the listing runs; a list command
            // that still arrives is ignored.
            EXPECT_FALSE(Button(dlg, IDC_BROWSE)->isEnabled());
            EXPECT_FALSE(Button(dlg, IDC_ANALYZE)->isEnabled());
            const int rows = dlg.m_listEvent.GetItemCount();
            EXPECT_GT(rows, 0);
            QTest::mouseClick(Button(dlg, IDC_BROWSE), Qt::LeftButton);
            QTest::mouseClick(Button(dlg, IDC_ANALYZE), Qt::LeftButton);
            dlg.OnAnalyze();
            EXPECT_EQ(dlg.m_listEvent.GetItemCount(), rows);
            EXPECT_TRUE(TheSeams().fileRequests.empty());
            // Save works, on the rows listed so far.
            rowsAtSave = dlg.m_listEvent.GetItemCount();
            AnswerFileDialog(saved);
            QTest::mouseClick(Button(dlg, IDC_SAVE), Qt::LeftButton);
        });
        list(1);
        EXPECT_EQ(dlg.m_listEvent.GetItemCount(), kEvents + 1);
        EXPECT_TRUE(Button(dlg, IDC_BROWSE)->isEnabled());
        EXPECT_TRUE(Button(dlg, IDC_ANALYZE)->isEnabled());
        EXPECT_EQ(qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS))->model()->rowCount(), kEvents + 1);
    });
    ASSERT_TRUE(pumped);
    ASSERT_GT(rowsAtSave, 0);
    ASSERT_LT(rowsAtSave, kEvents);
    const std::string text = AsText(test::ReadFile(saved));
    const std::string line = "1,0  0  " + Sjis(kNoteOn) + "  903C64\r\n";
    ASSERT_EQ(text.size(), line.size() * static_cast<size_t>(rowsAtSave));
    EXPECT_EQ(text.substr(0, line.size()), line);
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
    EXPECT_TRUE(TheSeams().messageBoxes.empty());
}

TEST_F(ListingInWindow, CloseBoxStopsTheListing) {
    bool pumped = false;
    int rowsAtClose = -1;
    EXPECT_EQ(test::RunModal(dlg,
                             [&] {
                                 open(longFile());
                                 AtFirstPump(dlg, [&] {
                                     pumped = true;
                                     rowsAtClose = dlg.m_listEvent.GetItemCount();
                                     dlg.GetSafeWidget()->close();
                                 });
                                 list(1);
                             }),
              IDCANCEL);
    ASSERT_TRUE(pumped);
    // The listing stopped right after the close: at most the row it was on.
    EXPECT_GE(dlg.m_listEvent.GetItemCount(), rowsAtClose);
    EXPECT_LE(dlg.m_listEvent.GetItemCount(), rowsAtClose + 1);
    EXPECT_FALSE(dlg.m_bListing);
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    EXPECT_EQ(dlg.m_pData, nullptr);
}

}  // namespace
