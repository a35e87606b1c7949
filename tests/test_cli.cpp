// tarvok-list, run as the user runs it (a process, its standard input,
// output and error), against the window driven through its commands: the
// same listings byte for byte, the same refusals, and what the command line
// and the terminal add (options, exit status, encodings, a reader that goes,
// the durable -o).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/TarvokDlg.h"
#include "encoding/TextReading.h"
#include "hooks/Seams.h"
#include "tests/TestSupport.h"
#include "tests/TrackFixtures.h"

extern char** environ;

namespace {

using hooks::testing::AnswerFileDialog;
using hooks::testing::TheSeams;
using test::Hex;
using test::Sjis;

// ---------------------------------------------------------------------------
// Running programs

struct Ran {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

struct RunOptions {
    std::string input;            // standard input
    bool pipeIgnored = false;     // SIGPIPE ignored in the child, as some parents leave it
    size_t closeOutputAfter = 0;  // close the reading end after this many bytes (0: read all)
};

// Runs argv[0] with the rest, in the C.UTF-8 locale (messages in UTF-8,
// the system's reasons in English), and gathers what it writes.
Ran RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {}) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // This process ignores SIGPIPE (a child may leave before reading its
    // input); the child gets the shell's default unless asked otherwise.
    if (!options.pipeIgnored) {
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("LC_") && !v.starts_with("LANG")) env.emplace_back(v);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Ran ran;
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        ran.err = std::string("spawn failed: ") + std::strerror(spawned);
        return ran;
    }
    std::thread feeder([fd = in[1], &input = options.input] {
        for (size_t at = 0; at < input.size();) {
            const ssize_t n = write(fd, input.data() + at, input.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(fd);
    });
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&ran.out, &ran.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) into[i]->append(buffer, static_cast<size_t>(n));
            const bool enough = i == 0 && options.closeOutputAfter > 0 && ran.out.size() >= options.closeOutputAfter;
            if (n <= 0 || enough) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    feeder.join();
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ran.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
    return ran;
}

std::vector<std::string> ListCommand(std::vector<std::string> args) {
    args.insert(args.begin(), TARVOK_LIST);
    return args;
}

Ran List(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return RunProgram(ListCommand(args), options);
}

// Texts compared without gtest's diff, which takes memory as the square of
// a long listing's lines: the first line that differs, and the lengths.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const size_t at = static_cast<size_t>(a - actual.begin());
    const size_t line = actual.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    const auto around = [from](const std::string& text) {
        return testing::PrintToString(text.substr(std::min(from, text.size()), 160));
    };
    return testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << ", first difference at byte " << at << ":\n  actual   " << around(actual)
                                       << "\n  expected " << around(expected);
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
        run.tracks = dlg.m_listTrack.GetCount();
        const std::filesystem::path saved = dir.path() / "window-save.txt";
        for (const int track : tracks) {
            dlg.m_listTrack.SetCurSel(track - 1);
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

// Standard input is a file like any other ("-"), pipes included, and named
// 標準入力; a RIFF MIDI file lists as the file it wraps.  -o - is standard
// output.
TEST_F(CliTest, ReadsStandardInputAndRiffFiles) {
    const std::vector<BYTE> smf = test::Smf(0, 480, {Hex("00 FF 03 02 41 42  00 90 3C 64  83 60 3C 00  00 FF 2F 00")});
    const std::string path = dir.write("song.mid", smf);
    const std::string listing = List({path}).out;
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(List({"-"}, {.input = Text(smf)}).out, listing);
    EXPECT_EQ(List({"-o", "-", "-"}, {.input = Text(smf)}).out, listing);

    std::vector<BYTE> riff = Hex("52 49 46 46 00 00 00 00 52 4D 49 44");  // RIFF, size, RMID
    const std::vector<BYTE> data = test::Chunk("data", smf);
    riff.insert(riff.end(), data.begin(), data.end());
    EXPECT_EQ(List({dir.write("song.rmi", riff)}).out, listing);

    const Ran text = List({path, "-"}, {.input = "this is no song, only words"});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out, "==> " + path + " <==\r\n" + listing);
    EXPECT_EQ(text.err, "tarvok-list: 標準入力: MIDIファイルではありません (先頭が MThd ではありません)\n");
}

// The command line and the files: each case's exit status, what goes to
// standard output, and the message on standard error.  A file that can't be
// listed says why and leaves nothing on standard output; the other files
// are listed.  Nothing waits for a pipe or a device.
TEST_F(CliTest, OptionsAndRefusals) {
    const std::string song = dir.write("song.mid", test::Smf(1, 480, {Hex("00 FF 2F 00"), Hex("00 FF 2F 00")}));
    const std::string listing = List({"-t", "1", song}).out;
    ASSERT_EQ(listing, "1,0  0  FF2F00:End of Track  FF2F00\r\n");
    const std::string empty = dir.write("empty.mid", {});
    const std::string notes = dir.write("notes.txt", Hex("68 65 6C 6C 6F 20 77 6F 72 6C 64 20 31 32 33 34"));
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A file of 2 GiB, all a hole: too large before a byte is read.
    const std::string large = (dir.path() / "large.mid").string();
    {
        const int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, INT_MAX), 0);
        close(fd);
    }
    const std::string missing = (dir.path() / "missing.mid").string();
    const std::string usage =
        "Usage: tarvok-list [OPTION]... FILE...\nTry 'tarvok-list --help' for more information.\n";
    const auto bad = [&](const std::string& why) { return "tarvok-list: " + why + "\n" + usage; };

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // "*": anything but empty
        std::string err;
    };
    const Case cases[] = {
        {"no file", {}, 2, "", bad("no file named")},
        {"an unknown option", {"--frobnicate", song}, 2, "", bad("unrecognized option '--frobnicate'")},
        {"an unknown short option", {"-x", song}, 2, "", bad("unrecognized option '-x'")},
        {"-t without its value", {song, "-t"}, 2, "", bad("option '-t' requires an argument")},
        {"--track without its value", {song, "--track"}, 2, "", bad("option '--track' requires an argument")},
        {"track 0", {"-t", "0", song}, 2, "", bad("invalid track list '0'")},
        {"a track past 65535", {"-t", "65536", song}, 2, "", bad("invalid track list '65536'")},
        {"an empty track in the list", {"-t", "1,,2", song}, 2, "", bad("invalid track list '1,,2'")},
        {"a word for a track", {"--track=first", song}, 2, "", bad("invalid track list 'first'")},
        {"an unknown encoding", {"-e", "latin1", song}, 2, "", bad("invalid encoding 'latin1' (cp932 or utf-8)")},
        {"an unknown reading", {"--texts=ebcdic", song}, 2, "",
         bad("invalid reading of texts 'ebcdic' (cp932, utf-8, latin1 or auto)")},
        {"help beside an unknown option", {"--help", "--frobnicate"}, 2, "", bad("unrecognized option '--frobnicate'")},
        {"help", {"-h"}, 0, "*", ""},
        {"the version", {"--version"}, 0, "tarvok-list 1.00\n", ""},
        {"a missing file", {missing}, 1, "", "tarvok-list: " + missing + ": 入力ファイルが開けません (No such file or directory)\n"},
        {"a folder", {dir.path().string()}, 1, "",
         "tarvok-list: " + dir.path().string() + ": 入力ファイルが開けません (Is a directory)\n"},
        {"a pipe", {fifo}, 1, "",
         "tarvok-list: " + fifo + ": 入力ファイルが開けません (通常のファイルではありません (パイプやデバイスなど))\n"},
        {"a device", {"/dev/zero"}, 1, "",
         "tarvok-list: /dev/zero: 入力ファイルが開けません (通常のファイルではありません (パイプやデバイスなど))\n"},
        {"an empty file", {empty}, 1, "", "tarvok-list: " + empty + ": MIDIファイルではありません (ヘッダの 14 バイトに足りません)\n"},
        {"a text file", {notes}, 1, "", "tarvok-list: " + notes + ": MIDIファイルではありません (先頭が MThd ではありません)\n"},
        {"a file too large", {large}, 1, "",
         "tarvok-list: " + large + ": ファイルが大きすぎます (開けるのは 2147483646 バイトまでのファイルです)\n"},
        {"a track the file lacks", {"-t", "1,3", song}, 1, "",
         "tarvok-list: " + song + ": そのトラックはありません (トラック 3 を指定しましたが、Track数は 2 です)\n"},
        {"a good file and a missing one", {"-t1", song, missing}, 1, "==> " + song + " <==\r\n" + listing,
         "tarvok-list: " + missing + ": 入力ファイルが開けません (No such file or directory)\n"},
        {"options after the files, and --", {song, "--track", "2", "--", "-t"}, 1, "==> " + song + " <==\r\n" + listing,
         "tarvok-list: -t: 入力ファイルが開けません (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran ran = List(c.args);
        EXPECT_EQ(ran.exitCode, c.exitCode);
        if (c.out == "*") EXPECT_FALSE(ran.out.empty());
        else EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, c.err);
    }
    EXPECT_TRUE(List({"--help"}).out.starts_with(usage.substr(0, usage.find('\n') + 1)));
}

// --header: the header's values as the window's boxes show them, and each
// track's chunk: its type (any type is a track), where its data start and
// end, its bytes, and the rows the window's listing of the tracks in that
// order has.  A chunk past the file's end has no type and nothing to list.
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
                           "Track  Chunk  Start  End  Bytes  Events\r\n"
                           "1  MTrk  22  29  7  " + events[0] + "\r\n"
                           "2  XTrk  37  41  4  " + events[1] + "\r\n"
                           "3  MTrk  49  52  3  " + events[2] + "\r\n");
    EXPECT_EQ(List({"--header", "-e", "utf-8", "--lf", "-t", "2", path}).out,
              "Format  1\nTrack数  3\n分解能  480\nTrack  Chunk  Start  End  Bytes  Events\n2  XTrk  37  41  4  1\n");
    const std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 45);
    EXPECT_EQ(List({"--header", "--lf", dir.write("cut.mid", cut)}).out,
              Sjis("Format  1\nTrack数  3\n分解能  480\n") +
                  "Track  Chunk  Start  End  Bytes  Events\n1  MTrk  22  29  7  " + events[0] +
                  "\n2  XTrk  37  41  4  " + events[1] + "\n3  -  49  49  0  0\n");
}

// -e utf-8 writes every line as the window shows it: for texts that are
// valid code page 932 (and no NUL, which is shown as a marker), exactly
// what an independent conversion of the code page 932 lines gives (iconv),
// with CR LF or LF alike.  The program's half-width names are converted
// too.  --texts reads the file's texts another way; bytes that a reading
// can't place are shown as their hex values.
TEST_F(CliTest, Utf8LinesAreTheCp932LinesConverted) {
    std::vector<std::string> files;
    if (const auto corpus = test::CorpusDir(); !corpus.empty())
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
            if (entry.path().extension() == ".mid") files.push_back(entry.path().string());
    const std::string lyric = Sjis("さくら さくら");
    std::vector<BYTE> track = Hex("00 FF 05");
    track.push_back(static_cast<BYTE>(lyric.size()));
    track.insert(track.end(), lyric.begin(), lyric.end());
    const std::vector<BYTE> rest = Hex("00 FF 01 03 61 0A 62  00 C0 05  00 FF 2F 00");
    track.insert(track.end(), rest.begin(), rest.end());
    const std::string lyricFile = dir.write("lyric.mid", test::Smf(0, 480, {track}));
    files.push_back(lyricFile);
    std::sort(files.begin(), files.end());
    int compared = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        for (const bool lf : {false, true}) {
            std::vector<std::string> cp932 = {path}, utf8 = {"-e", "utf-8", path};
            if (lf) {
                cp932.insert(cp932.begin(), "--lf");
                utf8.insert(utf8.begin(), "--lf");
            }
            const Ran bytes = List(cp932);
            if (bytes.exitCode != 0) break;
            const Ran converted = RunProgram({"/usr/bin/iconv", "-f", "CP932", "-t", "UTF-8"}, {.input = bytes.out});
            // Texts that are no code page 932 (or hold a character of its
            // user-defined area, which the window shows as bytes) are no case
            // for an independent conversion.
            if (converted.exitCode != 0 || converted.out.find("\xEE") != std::string::npos) break;
            EXPECT_TRUE(SameText(List(utf8).out, converted.out));
            ++compared;
        }
    }
    EXPECT_GE(compared, 2);
    const std::string& path = lyricFile;
    const std::string shown = List({"-e", "utf-8", "--lf", "-t", "1", path}).out;
    EXPECT_NE(shown.find("FF05LnTx:歌詞  さくら さくら\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ  C005\n"), std::string::npos);
    const std::string latin1 = List({"-e", "utf-8", "--texts", "latin1", "--lf", path}).out;
    EXPECT_NE(latin1.find("FF05LnTx:歌詞  \u201A\u00B3"), std::string::npos) << latin1;  // 82 B3: ‚³
    const std::string utf8 = List({"-e", "utf-8", "--texts=utf-8", "--lf", path}).out;
    EXPECT_NE(utf8.find("FF05LnTx:歌詞  ‹82›‹B3›"), std::string::npos) << utf8;
}

// A reader that goes away (`| head`) ends tarvok-list at once and quietly,
// as it ends cat: by SIGPIPE, whose status a shell gives as 141, even where
// the program was started with SIGPIPE ignored; nothing on standard error.
TEST_F(CliTest, EndsQuietlyWhenTheReaderGoes) {
    const std::string path = dir.write("long.mid", test::Smf(0, 480, {test::WellFormedTrack(3, 300000)}));
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as a shell leaves it");
        const Ran ran = List({path}, {.input = {}, .pipeIgnored = ignored, .closeOutputAfter = 100});
        EXPECT_EQ(ran.signal, SIGPIPE);
        EXPECT_EQ(ran.err, "");
        EXPECT_GE(ran.out.size(), 100u);
    }
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// -o writes as the window saves: the listing replaces the old file whole,
// which keeps its mode and the symbolic link to it, and nothing else stays
// behind; a file that can't be made is refused before anything is read; a
// listing with a file that could not be listed, or a disk that fills up,
// leaves the old file as it was.
TEST_F(CliTest, OutputFileIsSavedAsTheWindowSaves) {
    const std::string song = dir.write("song.mid", test::Smf(0, 480, {test::WellFormedTrack(4, 20000)}));
    const std::string listing = List({song}).out;
    ASSERT_GT(listing.size(), 100000u);
    const std::filesystem::path folder = dir.path() / "out";
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "listing.txt";
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("listing.txt", (folder / "link.txt").c_str()), 0);

    Ran ran = List({"-o", (folder / "link.txt").string(), song});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(SameText(Text(test::ReadFile(target)), listing));
    struct stat st {};
    ASSERT_EQ(lstat((folder / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"link.txt", "listing.txt"}));

    std::ofstream(target, std::ios::trunc) << "old";
    ran = List({"--output", target.string(), song, (dir.path() / "missing.mid").string()});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(Text(test::ReadFile(target)), "old");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"link.txt", "listing.txt"}));

    const std::string nowhere = (dir.path() / "no" / "such.txt").string();
    ran = List({"-o", nowhere, "/dev/zero"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err, "tarvok-list: " + nowhere + ": 出力ファイルが開けません (No such file or directory)\n");

    test::SmallDisk disk(dir.path() / "disk", 64 * 1024);
    if (disk.path().empty()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and mount rights)";
    const std::filesystem::path full = disk.path() / "keep.txt";
    std::ofstream(full) << "old";
    ran = List({"-o", full.string(), song});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err, "tarvok-list: " + full.string() + ": 出力ファイルに書き込めません (No space left on device)\n");
    EXPECT_EQ(Text(test::ReadFile(full)), "old");
    EXPECT_EQ(Names(disk.path()), std::vector<std::string>{"keep.txt"});
}

// tarvok-list is built on the core without Qt: no Qt and no X library is
// loaded with it.
TEST_F(CliTest, LinksNoQtAndNoX) {
    const Ran ldd = RunProgram({"/usr/bin/ldd", TARVOK_LIST});
    ASSERT_TRUE(ldd.exitCode == 0 || ldd.out.find("not a dynamic executable") != std::string::npos ||
                ldd.err.find("not a dynamic executable") != std::string::npos)
        << ldd.err;
    for (const char* library : {"Qt", "libX", "xcb", "libGL", "libEGL", "wayland"})
        EXPECT_EQ(ldd.out.find(library), std::string::npos) << ldd.out;
}

// The manual page reads as one: man finds no fault in its markup, and
// lexgrog finds its name line.
TEST_F(CliTest, ManualPageIsWellFormed) {
    const std::string page = TARVOK_SOURCE_DIR "/cli/tarvok-list.1";
    if (access("/usr/bin/man", X_OK) != 0 || access("/usr/bin/lexgrog", X_OK) != 0)
        GTEST_SKIP() << "man-db is not installed (./dev test installs it)";
    const Ran man = RunProgram({"/usr/bin/man", "--warnings", "-l", page});
    EXPECT_EQ(man.exitCode, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("tarvok-list"), std::string::npos);
    const Ran lexgrog = RunProgram({"/usr/bin/lexgrog", page});
    EXPECT_EQ(lexgrog.exitCode, 0) << lexgrog.err;
    EXPECT_NE(lexgrog.out.find("\"tarvok-list - list the events of Standard MIDI Files"), std::string::npos)
        << lexgrog.out;
}

}  // namespace
