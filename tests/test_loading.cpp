// Opening a file: the open command, loading, the header and the track table,
// and the main window the results show in.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/TarvokDlg.h"
#include "platform/text/Cp932.h"
#include "platform/win/DialogBuilder.h"
#include "platform/eventlist/ReportView.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;
using test::Sjis;

namespace {

// What a user can see of an opened file, and the state behind it.
struct Shown {
    // The four strings are the read-only texts of the header boxes; empty fields and a changed one
    // count as differences alike.
    std::string path, format, tracks, division;
    std::vector<std::string> trackList;
    int selected;
    int rows;
    test::Spans spans;
    // Compared as an address, not by content, so a buffer that was freed and loaded again
    // elsewhere counts as a change even with equal bytes.
    const BYTE* data;
    int size;
    // Defaulted, so a field added to the struct takes part in the before-and-after checks without
    // further work.
    bool operator==(const Shown&) const = default;
};

// Takes the texts, selection and counts from the controls and the spans, buffer and size from the
// dialog's members, so a window that no longer matches its data shows up too.
Shown shown(CTarvokDlg& dlg) {
    // The values are matched to the fields by position, so their order must follow the struct. The
    // empty braces hold the place of trackList, which is filled below.
    Shown s{dlg.m_editPath.GetWindowText().GetString(),
            dlg.m_editFormat.GetWindowText().GetString(),
            dlg.m_editTracks.GetWindowText().GetString(),
            dlg.m_editDivision.GetWindowText().GetString(),
            {},
            dlg.m_listTrack.GetCurSel(),
            dlg.m_listEvent.GetItemCount(),
            test::SpansOf(dlg.m_layout),
            dlg.m_pData,
            dlg.m_nDataSize};
    for (int i = 0; i < dlg.m_listTrack.GetCount(); ++i) s.trackList.push_back(dlg.m_listTrack.GetText(i).GetString());
    return s;
}

class Loading : public ::testing::Test {
protected:
    // Runs before each test body, so the seams are in place before a dialog is made or a file
    // answer is given.
    void SetUp() override { hooks::testing::UseSeams(); }

    // Opens bytes through the open command, as if the user picked the file.
    void open(CTarvokDlg& dlg, const std::vector<BYTE>& bytes, const std::string& name = "song.mid") {
        // The file must exist and the answer must be set before OnBrowse runs, because OnBrowse
        // asks for the file and loads it in the same call.
        AnswerFileDialog(dir.write(name, bytes));
        dlg.OnBrowse();
    }

    test::TempDir dir;
};

// Three tracks of 19, 300 and 5000 bytes, division 480.
std::vector<BYTE> threeTracks() {
    // With a 14-byte header and 8 bytes before each track, the file is 14 + 27 + 308 + 5008 = 5357
    // bytes. The track data are all zero bytes, since these tests look at chunk positions and not
    // at events.
    return test::Smf(1, 480, {std::vector<BYTE>(19), std::vector<BYTE>(300), std::vector<BYTE>(5000)});
}

TEST_F(Loading, ShowsHeaderAndBuildsTrackTable) {
    CTarvokDlg dlg;
    test::WithWindow(dlg, [&] {
        const std::string path = dir.write("song.mid", threeTracks());
        AnswerFileDialog(path);
        dlg.OnBrowse();
        EXPECT_EQ(dlg.m_editPath.GetWindowText().GetString(), path);
        EXPECT_EQ(dlg.m_editFormat.GetWindowText().GetString(), std::string("1"));
        EXPECT_EQ(dlg.m_editTracks.GetWindowText().GetString(), std::string("3"));
        EXPECT_EQ(dlg.m_editDivision.GetWindowText().GetString(), std::string("480"));
        // The data of the second track start at 14 + 8 + 19 + 8 = 49.
        EXPECT_EQ(test::SpansOf(dlg.m_layout), (test::Spans{{22, 41}, {49, 349}, {357, 5357}}));
        // The layout is checked apart from the boxes above, which show the same three numbers as
        // text.
        EXPECT_EQ(dlg.m_layout.format, 1);
        EXPECT_EQ(dlg.m_layout.tracks, 3);
        EXPECT_EQ(dlg.m_layout.division, 480);
        // The list box shows the numbers, right-aligned, with "1" selected.
        auto* list = qobject_cast<QListWidget*>(dlg.m_listTrack.GetSafeWidget());
        // A failed ASSERT leaves just this lambda, so the checks after WithWindow still run.
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("3"));
        EXPECT_TRUE(list->item(0)->textAlignment() & Qt::AlignRight);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(dlg.m_listTrack.GetCurSel(), 0);
    });
    // Exactly one request proves that a single open command asks for a file once. The size is
    // asserted because the next line indexes the list.
    ASSERT_EQ(TheSeams().fileRequests.size(), 1u);
    const auto& request = TheSeams().fileRequests[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(request.filters, (Filters{{Sjis("MIDIﾌｧｲﾙ(*.RMI;*.MID)"), "*.RMI;*.MID"},
                                        {Sjis("すべてのﾌｧｲﾙ (*.*)"), "*.*"}}));
}

// Every file that can't be loaded says so, with the file and the reason
// under the text, and leaves the window and the loaded file exactly as they
// were.  Faults a test can't make for real (a disk that fails part-way, an
// open refused to root) come from the seams.
TEST_F(Loading, FailedOpenKeepsEverything) {
    CTarvokDlg dlg;
    // A good file is loaded first, so that each failure below has something to lose.
    open(dlg, threeTracks());
    const Shown before = shown(dlg);
    // Without this check, a first load that failed would let all the later comparisons pass on an
    // empty window.
    ASSERT_NE(before.data, nullptr);
    const std::string fifo = (dir.path() / "pipe.mid").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string unreadable = dir.write("unreadable.mid", threeTracks());
    // Mode 0 refuses the open to an ordinary user but not to root, which is why its case is marked
    // asUser.
    chmod(unreadable.c_str(), 0);
    // Created empty and stretched by truncate in its cases, so 2 GiB need not be written. The
    // sizes tried are 2147483648 and 2147483647, both above the 2147483646 that the message must
    // name.
    const std::string large = dir.write("large.mid", {});
    const std::string ok = dir.write("ok.mid", threeTracks());

    auto& seams = TheSeams();
    // One failing open: fault is run just before the open, message is the whole text of the box,
    // and reason is a piece that must occur in its details.
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> fault;
        std::string message;
        const char* reason;  // UTF-8
        bool asUser = false;  // root reads anything
    };
    const auto none = [] {};
    // The order counts, because several cases share one file. The case that cuts ok.mid leaves it
    // at 200 bytes, which still holds the whole header, so the later case without memory fails at
    // the allocation and not at the header.
    const Case cases[] = {
        {"missing file", (dir.path() / "missing.mid").string(), none, Sjis("入力ファイルが開けません"),
         "そのようなファイルやフォルダはありません"},
        {"a folder", dir.path().string(), none, Sjis("入力ファイルが開けません"), "フォルダです"},
        // A pipe would wait for a writer; a device may never end.
        {"a named pipe", fifo, none, Sjis("入力ファイルが開けません"), "通常のファイルではありません"},
        {"a device", "/dev/zero", none, Sjis("入力ファイルが開けません"), "通常のファイルではありません"},
        {"a file without read permission", unreadable, none, Sjis("入力ファイルが開けません"), "許可がありません", true},
        {"an open refused", ok, [&] { seams.openError = [](const char*, UINT) { return EACCES; }; },
         Sjis("入力ファイルが開けません"), "許可がありません"},
        {"a read error after 100 bytes", ok,
         [&] {
             // Stands in for read and keeps its contract: a byte count on success, -1 with errno
             // set on failure.
             seams.read = [](int fd, void* buffer, size_t count, long long offset) -> ssize_t {
                 if (offset >= 100) {
                     errno = EIO;
                     return -1;
                 }
                 // The first call, at offset 0, yields at most 100 bytes, so the next one arrives
                 // at offset 100 and fails. The loader has thus already taken good data when the
                 // error comes.
                 return ::read(fd, buffer, std::min<size_t>(count, 100 - static_cast<size_t>(offset)));
             };
         },
         Sjis("入力ファイルが開けません"), "入出力エラーです"},
        {"a file cut short while it is read", ok,
         [&] {
             // Shortens the 5357-byte file to 200 bytes before reading, so the data end earlier
             // than the size at opening promised. The path is captured by value, so the stored
             // function holds its own copy.
             seams.read = [path = ok](int fd, void* buffer, size_t count, long long) {
                 if (truncate(path.c_str(), 200) != 0) return ssize_t{-1};
                 return ::read(fd, buffer, count);
             };
         },
         Sjis("入力ファイルが開けません"), "読んでいる間にファイルが短くなりました"},
        {"2 GiB", large, [&] { ASSERT_EQ(truncate(large.c_str(), 1LL << 31), 0); }, Sjis("ファイルが大きすぎます"),
         "2147483646"},
        {"2 GiB less one byte", large, [&] { ASSERT_EQ(truncate(large.c_str(), (1LL << 31) - 1), 0); },
         Sjis("ファイルが大きすぎます"), "2147483646"},
        {"empty file", dir.write("e.mid", {}), none, Sjis("MIDIファイルではありません"), "14"},
        {"13 bytes", dir.write("s.mid", Hex("4d546864 00000006 0001 0001 01")), none, Sjis("MIDIファイルではありません"),
         "14"},
        {"RIFF without data chunk", dir.write("r.rmi", Hex("52494646 04000000 524d4944")), none,
         Sjis("MIDIファイルではありません"), "14"},
        {"a text file", dir.write("t.mid", std::vector<BYTE>(40, 'x')), none, Sjis("MIDIファイルではありません"), "MThd"},
        {"no memory", ok, [] { CTarvokDlg::s_pfnAllocateBuffer = [](size_t) -> BYTE* { return nullptr; }; },
         Sjis("メモリの確保に失敗"), "メモリが足りません"},
    };
    // The allocator is a static member shared by all dialogs, so it is kept here and put back
    // after each case.
    const auto allocate = CTarvokDlg::s_pfnAllocateBuffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skips the case before anything is changed, so the following cases start from the same
        // state.
        if (c.asUser && geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.name << ": root reads it anyway\n";
            continue;
        }
        seams.messageBoxes.clear();
        // Run here and not while the table is built, since a fault left active would spoil the
        // other cases.
        c.fault();
        AnswerFileDialog(c.path);
        dlg.OnBrowse();
        // The hooks are reset before the checks, because a failed ASSERT below leaves the test and
        // would otherwise hand a broken allocator on to later tests.
        CTarvokDlg::s_pfnAllocateBuffer = allocate;
        seams.openError = nullptr;
        seams.read = nullptr;
        // Comparing the whole list also catches a second message box, not just a wrong text.
        EXPECT_EQ(seams.messageBoxes, std::vector<std::string>{c.message});
        ASSERT_EQ(seams.messageDetails.size(), 1u);
        const std::string& detail = seams.messageDetails[0];
        // The details must begin with the full path on a line of its own.
        EXPECT_EQ(detail.substr(0, c.path.size() + 1), c.path + "\n");
        // The search starts behind the path, so digits such as "14" in a folder name can't be
        // taken for the reason.
        EXPECT_NE(detail.find(c.reason, c.path.size()), std::string::npos) << detail;
        // Covers the buffer address too, so the old data must not even have been replaced by an
        // equal copy.
        EXPECT_EQ(shown(dlg), before);
    }
    // The file that could not be read whole opens once it can.
    std::ofstream(ok, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(threeTracks().data()),
                                                                 static_cast<std::streamsize>(threeTracks().size()));
    AnswerFileDialog(ok);
    dlg.OnBrowse();
    EXPECT_EQ(dlg.m_editPath.GetWindowText().GetString(), ok);
    // The size is back to 5357, so neither the 200-byte cut nor an earlier failure has left a
    // trace.
    EXPECT_EQ(dlg.m_nDataSize, static_cast<int>(threeTracks().size()));
}

TEST_F(Loading, CancelChangesNothing) {
    CTarvokDlg dlg;
    open(dlg, threeTracks());
    const Shown before = shown(dlg);
    // An answer without a path stands for a cancelled dialog.
    AnswerFileDialog(std::nullopt);
    dlg.OnBrowse();
    EXPECT_EQ(shown(dlg), before);
    EXPECT_TRUE(TheSeams().messageBoxes.empty());
}

TEST_F(Loading, HeaderAndChunkWalkCases) {
    // A single end-of-track event of 4 bytes, which makes each such chunk 12 bytes long with its
    // head.
    const std::vector<BYTE> track = Hex("00 ff 2f 00");
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        std::string format, tracks, division;
        // Start and end offsets of the track data, with the end not included. Left empty for a
        // file with tracks, it means that the spans are not compared.
        test::Spans spans;
        int selected;
    };
    // Takes the header by value, so it can append a track chunk to its own copy and return that.
    const auto withTrack = [&](std::vector<BYTE> header) {
        const auto chunk = test::Chunk("MTrk", track);
        header.insert(header.end(), chunk.begin(), chunk.end());
        return header;
    };
    // The header takes 8 + 10 = 18 bytes, so the track data start at 18 + 8 = 26 and end at 30.
    const auto longHeader = withTrack(Hex("4d546864 0000000a 0000 0001 0060  01020304"));  // 4 extra header bytes
    // All 6 header bytes are there although the length says 2. Going by the 2 would look for the
    // track at offset 10; the expected start of 22 shows that 6 are skipped.
    const auto shortHeader = withTrack(Hex("4d546864 00000002 0000 0001 0060"));
    std::vector<BYTE> cut = test::Smf(0, 96, {std::vector<BYTE>(100)});
    // Offset 21 is the lowest byte of the big-endian length at 18 to 21. The span must end with
    // the file, at 14 + 8 + 100 = 122, not at 22 + 144 = 166.
    cut[21] = 0x90;  // the chunk declares 144 bytes; 100 are there
    std::vector<BYTE> huge = test::Smf(0, 96, {track, track});
    // The file has 14 + 12 + 12 = 38 bytes, so the first track is held to 22 to 38. The walk then
    // goes on from 38, which puts the second track at 38 + 8 = 46, past the end and empty.
    huge[18] = 0x80;  // first chunk length 0x80000004: a negative int, and past the end
    std::vector<BYTE> tooMany = test::Smf(1, 96, {track});
    tooMany[10] = 0x00;
    // Offsets 10 and 11 hold the track count, high byte first, so this gives 0 * 256 + 200.
    tooMany[11] = 200;  // 200 tracks declared, one present
    // The LIST chunk has 3 bytes of content and a pad byte to make it even. A walk that forgot the
    // pad would miss the data chunk after it. The outer RIFF length is 0, and the file must load
    // all the same.
    std::vector<BYTE> riff = Hex("52494646 00000000 524d4944  4c495354 03000000 616263 00  64617461");
    const std::vector<BYTE> smf = test::Smf(1, 480, {track, track});
    // Appends the length of the data chunk low byte first, as RIFF stores it: 38 becomes 26 00 00
    // 00 in hex. The chunk lengths inside the MIDI data are the other way round.
    for (int shift = 0; shift < 32; shift += 8) riff.push_back(static_cast<BYTE>(smf.size() >> shift));
    riff.insert(riff.end(), smf.begin(), smf.end());
    std::vector<BYTE> riffCut = riff;
    // The data chunk still declares 38 bytes but 36 are there, so the second track ends at 36
    // instead of 38.
    riffCut.resize(riffCut.size() - 2);  // the data chunk's last two bytes are missing

    // In the RIFF cases the spans count from the start of the MIDI data, not of the file, so they
    // equal those of the bare file. The time-code division is shown as an unsigned number: 0xE728
    // is 59176.
    const std::vector<Case> cases = {
        {"0 tracks", test::Smf(0, 96, {}), "0", "0", "96", {}, LB_ERR},
        {"header length 10", longHeader, "0", "1", "96", {{26, 30}}, 0},
        {"header length 2 counts as 6", shortHeader, "0", "1", "96", {{22, 26}}, 0},
        {"chunk cut short", cut, "0", "1", "96", {{22, 122}}, 0},
        {"length of 2^31 or more", huge, "0", "2", "96", {{22, 38}, {46, 46}}, 0},
        {"more tracks than chunks", tooMany, "1", "200", "96", {}, 0},
        {"time-code division raw", test::Smf(0, 0xE728, {track}), "0", "1", "59176", {{22, 26}}, 0},
        {"RIFF wrapper", riff, "1", "2", "480", {{22, 26}, {34, 38}}, 0},
        {"RIFF data chunk cut", riffCut, "1", "2", "480", {{22, 26}, {34, 36}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so a load that fails can't pass on the values of the case
        // before.
        CTarvokDlg dlg;
        open(dlg, c.bytes);
        EXPECT_EQ(dlg.m_editFormat.GetWindowText().GetString(), c.format);
        EXPECT_EQ(dlg.m_editTracks.GetWindowText().GetString(), c.tracks);
        EXPECT_EQ(dlg.m_editDivision.GetWindowText().GetString(), c.division);
        // An empty list is a real expectation when there are no tracks. For the 200-track case it
        // means unchecked here; the next test looks at those spans.
        if (!c.spans.empty() || c.tracks == "0") {
            EXPECT_EQ(test::SpansOf(dlg.m_layout), c.spans);
        }
        EXPECT_EQ(dlg.m_listTrack.GetCurSel(), c.selected);
        // The list box has a line for each declared track, even if the file holds no chunk for it.
        EXPECT_EQ(dlg.m_listTrack.GetCount(), dlg.m_layout.tracks);
        // Every track of the table lies inside the data or starts past its end.
        ASSERT_EQ(dlg.m_layout.trackChunks.size(), static_cast<size_t>(dlg.m_layout.tracks));
        for (const auto& [start, end] : test::SpansOf(dlg.m_layout)) {
            EXPECT_GE(end, start);
            // A track that starts past the end is let off the second check, as the one at 46 to 46
            // in a 38-byte file.
            if (start <= dlg.m_nDataSize) {
                EXPECT_LE(end, dlg.m_nDataSize);
            }
        }
    }
}

TEST_F(Loading, TracksDeclaredBeyondTheFileStartPastTheEnd) {
    CTarvokDlg dlg;
    std::vector<BYTE> bytes = test::Smf(1, 96, {Hex("00 ff 2f 00")});
    // The high byte at offset 10 is already 0, so changing the low one is enough to declare 200
    // tracks in a file of 26 bytes.
    bytes[11] = 200;
    open(dlg, bytes);
    const test::Spans spans = test::SpansOf(dlg.m_layout);
    ASSERT_EQ(spans.size(), 200u);
    EXPECT_EQ(spans[0], (std::pair<long long, long long>{22, 26}));
    // Index 199 is the last line, as the list counts from 0 and its labels from 1.
    EXPECT_EQ(dlg.m_listTrack.GetText(199), CString("200"));
    for (size_t t = 1; t < 200; ++t) {
        // Start equals end, so code that walks the track from start to end finds no bytes to read
        // outside the buffer.
        EXPECT_EQ(spans[t].second, spans[t].first);
        EXPECT_GE(spans[t].first, dlg.m_nDataSize);
    }
}

TEST_F(Loading, PathsAreNeverCut) {
    // The first name mixes a Japanese character with an accented letter that code page 932 lacks,
    // so a path passed through that code page would not survive. The second is 244 bytes long,
    // close to the 255 that common file systems allow for a name.
    const std::string names[] = {
        "曲-é.mid",
        std::string(240, 'a') + ".mid",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CTarvokDlg dlg;
        test::WithWindow(dlg, [&] {
            // Deep folders make the full path longer than 300 bytes.
            auto folder = dir.path() / "日本語のフォルダ" / std::string(100, 'f') / std::string(100, 'g');
            // Succeeds as well when the folders exist already, as they do for the second name.
            std::filesystem::create_directories(folder);
            const std::string path = (folder / name).string();
            // Makes sure the path is longer than a 255-byte buffer could hold, however short the
            // temporary folder's own path is.
            ASSERT_GT(path.size(), 255u);
            std::filesystem::copy_file(dir.write("src.mid", threeTracks()), path,
                                       std::filesystem::copy_options::overwrite_existing);
            AnswerFileDialog(path);
            dlg.OnBrowse();
            EXPECT_TRUE(TheSeams().messageBoxes.empty());
            // The stored path must match byte for byte, while the check of the edit box below
            // compares the same path decoded from UTF-8.
            EXPECT_EQ(dlg.m_szPath.GetString(), path);
            EXPECT_EQ(dlg.m_layout.tracks, 3);
            auto* edit = qobject_cast<QLineEdit*>(dlg.m_editPath.GetSafeWidget());
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->text(), QString::fromUtf8(path.c_str()));
        });
    }
}

TEST_F(Loading, CorpusFilesOpen) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no shared corpus";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // The comparison is case-sensitive, so files ending in ".MID" are passed over.
        if (entry.path().extension() != ".mid") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // The seams outlive the dialogs of this loop, so a message from an earlier file must be
        // dropped first.
        TheSeams().messageBoxes.clear();
        CTarvokDlg dlg;
        AnswerFileDialog(entry.path().string());
        dlg.OnBrowse();
        const auto bytes = test::ReadFile(entry.path());
        // The size is tested first, so the four bytes are taken from files that have them. Such
        // files must be refused, and the header checks below don't apply to them.
        if (bytes.size() < 14 || std::string(bytes.begin(), bytes.begin() + 4) != "MThd") {
            EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{Sjis("MIDIファイルではありません")});
            continue;
        }
        // Track count from the raw bytes, high byte first: 00 02 gives 2. It is worked out apart
        // from the loader, so the two can disagree.
        EXPECT_EQ(dlg.m_layout.tracks, bytes[10] * 256 + bytes[11]);
        EXPECT_EQ(dlg.m_nDataSize, static_cast<int>(bytes.size()));
    }
    CTarvokDlg dlg;
    const auto two = corpus / "test-2-tracks-type-1.mid";
    // Without this file the test ends here and passes, as the loop has done its checks already.
    if (!std::filesystem::exists(two)) return;
    AnswerFileDialog(two.string());
    dlg.OnBrowse();
    EXPECT_EQ(dlg.m_layout.format, 1);
    EXPECT_EQ(dlg.m_layout.tracks, 2);
}

// The open dialog's first filter matches MIDI files whatever the case of
// their names.
TEST_F(Loading, OpenFilterIgnoresCase) {
    // One byte of content will do, since the filter looks at names. The text file is the one that
    // must not match.
    for (const char* name : {"song.mid", "SONG.MID", "Take.Rmi", "notes.txt"}) dir.write(name, {1});
    // Label and pattern alternate between the bars, and a double bar ends the list.
    CFileDialog cfd(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "MIDI (*.RMI;*.MID)|*.RMI;*.MID|All (*.*)|*.*||");
    QFileDialog dialog;
    cfd.Configure(dialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    // The spy must exist before the folder is set, because the model reads folders in the
    // background and its signal could otherwise be missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    const QString path = QString::fromStdString(dir.path().string());
    // Signals for other folders may come first, so it waits until the last one names this folder.
    // It gives up when 2 seconds pass without a signal.
    while (loaded.wait(2000))
        if (loaded.last().at(0).toString() == path) break;
    const QModelIndex root = model->index(QString::fromStdString(dir.path().string()));
    QStringList visible;
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex i = model->index(r, 0, root);
        // Qt's model can show names that fail the filter as disabled instead of hiding them, so
        // the enabled rows are the ones that count as matches.
        if (model->flags(i) & Qt::ItemIsEnabled) visible << i.data().toString();
    }
    // Gives a fixed order whatever the model's own. The sort is case-sensitive, so capitals come
    // before small letters.
    visible.sort();
    EXPECT_EQ(visible, (QStringList{"SONG.MID", "Take.Rmi", "song.mid"}));
}

// The main window: every control of its template where the template puts it.
TEST(MainWindow, ControlsAndColumns) {
    CTarvokDlg dlg;
    test::WithWindow(dlg, [&] {
        QWidget* window = dlg.GetSafeWidget();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvok"));
        const DialogTemplate* t = AfxFindDialogTemplate(IDD_TARVOK_DIALOG);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->items.size(), 18u);
        // The size of a dialog unit depends on the font, so expected places are computed from the
        // window's font instead of being fixed in pixels.
        const DialogBaseUnits units = BaseUnitsOf(window->font());
        EXPECT_EQ(window->size(), DialogUnitsToPixels(0, 0, 315, 211, units).size());
        // It opens at the template's size and is never made smaller.
        EXPECT_EQ(window->minimumSize(), window->size());

        // Position and size are in dialog units. The id is -1 for labels and group boxes, and type
        // is the widget class expected for the control.
        struct Expected {
            int id;
            const char* type;
            const char* text;  // UTF-8
            int x, y, w, h;
        };
        // Listed in the order of the template, because the loop pairs the two by index.
        const Expected controls[] = {
            {1000, "QLineEdit", "", 51, 31, 212, 13},       {-1, "QLabel", "MIDI File", 18, 33, 29, 9},
            {1001, "QPushButton", "参照", 265, 31, 30, 15},  {-1, "QLabel", "Format", 24, 60, 23, 9},
            {1002, "QLineEdit", "", 51, 58, 30, 13},         {-1, "QLabel", "Track数", 23, 74, 26, 9},
            {1003, "QLineEdit", "", 51, 72, 30, 13},         {-1, "QLabel", "分解能", 24, 87, 25, 9},
            {1004, "QLineEdit", "", 51, 85, 30, 13},         {-1, "QGroupBox", "Midi File 解析", 15, 48, 76, 55},
            {-1, "QGroupBox", "Track解析", 107, 48, 103, 55}, {1005, "ReportView", "", 15, 109, 281, 89},
            {1006, "QListWidget", "", 117, 58, 25, 40},      {1007, "QPushButton", "解析開始", 151, 58, 47, 26},
            {1009, "QPushButton", "結果保存", 151, 85, 47, 14}, {1010, "QPushButton", "Help", 265, 70, 30, 14},
            {-1, "QLabel", "TARVOK  V1.00", 53, 14, 206, 11}, {1011, "QProgressBar", "", 213, 93, 82, 10},
        };
        for (size_t i = 0; i < std::size(controls); ++i) {
            const Expected& e = controls[i];
            const DialogItem& item = t->items[i];
            SCOPED_TRACE(e.text);
            EXPECT_EQ(item.id, e.id);
            // The list view and the progress bar have a caption in the template that their widgets
            // don't show, so theirs are given here and not in the table.
            EXPECT_EQ(std::string(item.text ? item.text : ""), e.id == 1005 ? std::string("List1") : e.id == 1011 ? std::string("Progress1") : Sjis(e.text));
            EXPECT_EQ((std::tuple{item.x, item.y, item.w, item.h}), (std::tuple{e.x, e.y, e.w, e.h}));
            // Find the widget: by id, or by its place for controls without one.
            const QRect where = DialogUnitsToPixels(e.x, e.y, e.w, e.h, units);
            // The id -1 is shared by several controls and can't tell them apart, so a widget is
            // found by its exact place and its class.
            QWidget* w = nullptr;
            for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->geometry() == where && child->inherits(e.type)) w = child;
            ASSERT_TRUE(w) << e.type;
            if (e.id != -1) {
                // The lookup by id must lead to the very widget found at that place.
                EXPECT_EQ(w, dlg.ControlWidget(e.id));
            }
            const QString text = QString::fromUtf8(e.text);
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                EXPECT_EQ(b->text(), text);
            }
            if (auto* l = qobject_cast<QLabel*>(w)) {
                EXPECT_EQ(l->text(), text);
            }
            if (auto* g = qobject_cast<QGroupBox*>(w)) {
                EXPECT_EQ(g->title(), text);
            }
        }
        // No OK or Cancel button; header boxes right-aligned.
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            EXPECT_NE(b->text(), QStringLiteral("OK"));
            // With no default button, Enter can't press one of the commands by accident.
            EXPECT_FALSE(b->isDefault());
        }
        for (int id : {1002, 1003, 1004}) {
            EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.ControlWidget(id))->alignment() & Qt::AlignRight);
        }

        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        ASSERT_TRUE(view && view->model());
        RECT rc;
        dlg.m_listEvent.GetClientRect(&rc);
        // The columns are measured against the client area, so the expected widths follow the real
        // size of the view.
        const int width = rc.right - rc.left;
        const QString titles[] = {"Meas", "dTime", "Event-Name", "Event-Value"};
        // Whole-number division rounds down: a width of 505 gives 50, 50, 202 and 202, together
        // 504, so the columns never exceed the view.
        const int widths[] = {width / 10, width / 10, width * 4 / 10, width * 4 / 10};
        ASSERT_EQ(view->model()->columnCount(), 4);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            EXPECT_EQ(view->horizontalHeader()->sectionSize(c), widths[c]);
        }
        EXPECT_TRUE(view->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignRight);
        // Nothing has been opened yet, so both pointers must still be null.
        EXPECT_EQ(dlg.m_pData, nullptr);
        EXPECT_EQ(dlg.m_spData, nullptr);
    });
}

// Enter, Esc and the close box end the window.
TEST(MainWindow, EnterEscAndCloseBoxEndIt) {
    struct Case {
        const char* name;
        std::function<void(CTarvokDlg&)> act;
        INT_PTR result;
    };
    // The keys go to the path box, not to the window, so they must find their way from a control
    // to the dialog. Enter gives IDOK although the window has no OK button.
    const Case cases[] = {
        {"Enter", [](CTarvokDlg& d) { QTest::keyClick(d.ControlWidget(IDC_PATH), Qt::Key_Return); }, IDOK},
        {"Esc", [](CTarvokDlg& d) { QTest::keyClick(d.ControlWidget(IDC_PATH), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CTarvokDlg& d) { d.GetSafeWidget()->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dialog of its own for each case, as the one before has already ended.
        CTarvokDlg dlg;
        // Fails at the deadline if the window never ends.
        EXPECT_EQ(test::RunModal(dlg, [&] { c.act(dlg); }), c.result);
    }
}

}  // namespace
