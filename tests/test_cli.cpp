// tarvok-list, run as the user runs it (a process, its standard input,
// output and error), against the window driven through its commands: the
// same listings byte for byte, the same refusals, the same header.  What
// the command line and the terminal add on their own (options, exit
// status, encodings, a reader that goes, the durable -o), without Qt:
// tests/test_cli_process.cpp.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/TarvokDlg.h"
#include "encoding/TextReading.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"
#include "tests/WindowControls.h"
#include "tests/TrackFixtures.h"
#include "tests/plain/Programs.h"

namespace {

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;
using test::Ran;
using test::RunOptions;
using test::RunProgram;
using test::SameText;
using test::Sjis;

// The command, writing the saved file's bytes (-e cp932) whatever the
// locale, unless args say otherwise.
std::vector<std::string> ListCommand(std::vector<std::string> args) {
    args.insert(args.begin(), {TARVOK_LIST, "-e", "cp932"});
    return args;
}

Ran List(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return RunProgram(ListCommand(args), options);
}

std::string Utf8(std::string_view cp932) { return encoding::ToUtf8(cp932, encoding::Reading::Cp932); }

std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// "1,2,3": the track numbers as -t takes them.
std::string TrackList(const std::vector<int>& tracks) {
    std::string list;
    for (const int t : tracks) list += (list.empty() ? "" : ",") + std::to_string(t);
    return list;
}

// ---------------------------------------------------------------------------
// The window

// A newly started window opens path and lists the tracks in turn, saving
// each listing through the save command.
struct WindowRun {
    std::vector<std::string> saves;  // one per track listed
    std::string message;             // UTF-8; empty when the file opened
    std::string detail;              // the lines under it: the path, the reason
    int tracks = 0;
};

class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
    void SetUp() override { hooks::testing::UseSeams(); }

    WindowRun window(const std::string& path, const std::vector<int>& tracks) {
        WindowRun run;
        CTarvokDlg dlg;
        dlg.OnInitDialog();
        TheSeams().messageBoxes.clear();
        AnswerFileDialog(path);
        dlg.OnBrowse();
        if (!TheSeams().messageBoxes.empty()) {
            run.message = Utf8(TheSeams().messageBoxes[0]);
            run.detail = TheSeams().messageDetails[0];
            return run;
        }
        run.tracks = test::TrackList(dlg).GetCount();
        const std::filesystem::path saved = dir.path() / "window-save.txt";
        for (const int track : tracks) {
            test::TrackList(dlg).SetCurSel(track - 1);
            dlg.OnAnalyze();
            AnswerFileDialog(saved.string());
            dlg.OnSaveResult();
            run.saves.push_back(Text(test::ReadFile(saved)));
        }
        return run;
    }
    // The tracks of a file as the window's track list has them.
    int tracksOf(const std::string& path) { return window(path, {}).tracks; }

    test::TempDir dir;
};

// Every track of every file of the shared corpus, and a file of long tracks
// that the window lists on threads, one carrying its running status into
// the next: tarvok-list's output is the window's
// saved files for the same listings, byte for byte.  In order (the default,
// each track after a line naming it), backwards (what a track carries to
// the next differs), and each track alone, listed first after the file is
// opened (the window's save of it, nothing else).  A file the window
// refuses is refused with the same text and reason, and nothing on
// standard output.
TEST_F(CliTest, ListsEveryCorpusTrackAsTheWindowSavesIt) {
    std::vector<std::string> files;
    if (const auto corpus = test::CorpusDir(); !corpus.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    } else {
        std::cout << "[ SKIPPED  ] the shared corpus is absent: only the long tracks\n";
    }
    std::sort(files.begin(), files.end());
    // The first track ends under running status (no end-of-track event),
    // which the second one's first event continues.
    std::vector<BYTE> first = test::WellFormedTrack(1, 120000);
    first.resize(first.size() - 4);
    for (const BYTE b : Hex("00 90 3C 64")) first.push_back(b);
    std::vector<BYTE> second = Hex("00 3E 64");
    for (const BYTE b : test::WellFormedTrack(2, 90000)) second.push_back(b);
    files.push_back(dir.write("long.mid", test::Smf(1, 480, {first, second})));
    int listed = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const int count = tracksOf(path);
        // A broken file may declare thousands of tracks past its end: the
        // first hundred and the last stand for them.
        std::vector<int> forward;
        for (int t = 1; t <= count; t = (t == 100 && count > 101) ? count : t + 1) forward.push_back(t);
        std::vector<int> backward(forward.rbegin(), forward.rend());

        for (const std::vector<int>* order : {&forward, &backward}) {
            const WindowRun win = window(path, *order);
            const Ran cli = List({"-t", order->empty() ? "all" : TrackList(*order), path});
            if (!win.message.empty()) {
                EXPECT_EQ(cli.exitCode, 1);
                EXPECT_EQ(cli.out, "");
                const std::string reason = win.detail.substr(win.detail.find('\n') + 1);
                EXPECT_EQ(cli.err, "tarvok-list: " + path + ": " + win.message + " (" + reason + ")\n");
                break;
            }
            std::string expected;
            for (size_t i = 0; i < order->size(); ++i) {
                if (order->size() > 1) expected += "# Track " + std::to_string((*order)[i]) + "\r\n";
                expected += win.saves[i];
            }
            EXPECT_EQ(cli.exitCode, 0) << cli.err;
            EXPECT_TRUE(SameText(cli.out, expected));
            listed += static_cast<int>(order->size());
        }
        for (const int track : forward) {
            SCOPED_TRACE(track);
            const WindowRun win = window(path, {track});
            if (!win.message.empty()) break;
            EXPECT_TRUE(SameText(List({"-t", std::to_string(track), path}).out, win.saves[0]));
        }
    }
    EXPECT_GT(listed, files.size() > 1 ? 100 : 2);
}

// Several files: each after a line naming it, each listed as a newly
// started window lists it; nothing carries from one to the next.  Here the
// first file ends under running status, which a window would carry into
// the second's first track: a new window shows its first data bytes as an
// unknown event.  --rows-only leaves the lines naming files and tracks out;
// --lf ends every line, those inside a text too, with LF alone.
TEST_F(CliTest, SeveralFilesEachAsANewWindowListsThem) {
    const std::string first = dir.write("first.mid", test::Smf(1, 96, {Hex("00 FF 05 03 61 0A 62  00 90 3C 64"),
                                                                      Hex("00 3E 64  00 FF 2F 00")}));
    const std::string second = dir.write("second.mid", test::Smf(0, 96, {Hex("00 40 64  60 80 40 00")}));
    const WindowRun a = window(first, {1, 2});
    const WindowRun b = window(second, {1});
    ASSERT_EQ(a.saves.size(), 2u);
    ASSERT_EQ(b.saves.size(), 1u);
    // Running status carried from track 1 to track 2 in the first file, and
    // none into the second.
    EXPECT_NE(a.saves[1].find("903E64"), std::string::npos);
    EXPECT_EQ(b.saves[0].find("9040"), std::string::npos);

    const Ran both = List({first, second});
    EXPECT_EQ(both.exitCode, 0);
    EXPECT_EQ(both.out, "==> " + first + " <==\r\n# Track 1\r\n" + a.saves[0] + "# Track 2\r\n" + a.saves[1] +
                            "==> " + second + " <==\r\n" + b.saves[0]);
    EXPECT_EQ(List({"--rows-only", first, second}).out, a.saves[0] + a.saves[1] + b.saves[0]);

    std::string lf = a.saves[0] + a.saves[1];
    for (size_t at = 0; (at = lf.find("\r\n", at)) != std::string::npos;) lf.erase(at, 1);
    EXPECT_EQ(List({"--lf", "--rows-only", first}).out, lf);
    EXPECT_NE(lf.find("a\nb"), std::string::npos);
}

// --header: the header's values as the window's boxes show them, and each
// track's chunk: its type (any type is a track), where its data start and
// end, the length it declares, the bytes of it the file holds, and the rows
// the window's listing of the tracks in that order has.  A chunk past the file's end has no type and nothing to list.
TEST_F(CliTest, HeaderTellsTheLayout) {
    const auto concat = [](std::initializer_list<std::vector<BYTE>> parts) {
        std::vector<BYTE> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Three tracks declared: data at 22..29, 37..41 and 49..52.
    const std::vector<BYTE> bytes = concat({test::Chunk("MThd", Hex("00 01  00 03  01 E0")),
                                            test::Chunk("MTrk", Hex("00 90 3C 64  00 3E 64")),
                                            test::Chunk("XTrk", Hex("00 FF 2F 00")), test::Chunk("MTrk", Hex("00 40 64"))});
    const std::string path = dir.write("layout.mid", bytes);
    const WindowRun win = window(path, {1, 2, 3});
    ASSERT_EQ(win.saves.size(), 3u);
    std::string events[3];
    for (int i = 0; i < 3; ++i)
        events[i] = std::to_string(std::count(win.saves[static_cast<size_t>(i)].begin(), win.saves[static_cast<size_t>(i)].end(), '\n'));
    EXPECT_EQ(events[0], "2");
    const Ran ran = List({"--header", path});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, Sjis("Format  1\r\nTrack数  3\r\n分解能  480\r\n") +
                           "Track  Chunk  Start  End  Length  Bytes  Events\r\n"
                           "1  MTrk  22  29  7  7  " + events[0] + "\r\n"
                           "2  XTrk  37  41  4  4  " + events[1] + "\r\n"
                           "3  MTrk  49  52  3  3  " + events[2] + "\r\n");
    EXPECT_EQ(List({"--header", "-e", "utf-8", "--lf", "-t", "2", path}).out,
              "Format  1\nTrack数  3\n分解能  480\nTrack  Chunk  Start  End  Length  Bytes  Events\n2  XTrk  37  41  4  4  1\n");
    // Cut inside track 2's data, and inside track 3's header: the length
    // declared beside the bytes there, none where the header is cut.
    const std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 45);
    EXPECT_EQ(List({"--header", "--lf", dir.write("cut.mid", cut)}).out,
              Sjis("Format  1\nTrack数  3\n分解能  480\n") +
                  "Track  Chunk  Start  End  Length  Bytes  Events\n1  MTrk  22  29  7  7  " + events[0] +
                  "\n2  XTrk  37  41  4  4  " + events[1] + "\n3  -  49  49  -  0  0\n");
    const std::vector<BYTE> inData(bytes.begin(), bytes.begin() + 39);
    EXPECT_EQ(List({"--header", "--lf", "-t", "2", dir.write("in-data.mid", inData)}).out,
              Sjis("Format  1\nTrack数  3\n分解能  480\n") +
                  "Track  Chunk  Start  End  Length  Bytes  Events\n2  XTrk  37  39  4  2  1\n");
}

}  // namespace
