// tarvok-list run as the user runs it (a process, its standard input,
// output and error), on its own: what the command line and the terminal
// add (options, exit status, encodings, a reader that goes, the durable
// -o), its manual page, and that it loads no Qt.  Against the window's
// listings: tests/test_cli.cpp.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/TrackFixtures.h"
#include "tests/plain/PlainSupport.h"
#include "tests/plain/Programs.h"

namespace {

using test::Hex;
using test::Names;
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

// The command as a user types it: no -e.
Ran ListBare(const std::vector<std::string>& args, const RunOptions& options = {}) {
    std::vector<std::string> argv = {TARVOK_LIST};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, options);
}

std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }

    test::TempDir dir;
};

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

// --texts auto reads each file's texts as the window's 自動 does: in the
// one encoding the file's texts weigh for, file by file.
TEST_F(CliTest, AutoTextsReadEachFileInTheEncodingItsTextsWeighFor) {
    const auto file = [&](const char* name, const std::vector<std::string>& texts) {
        std::vector<BYTE> track;
        for (const std::string& t : texts) {
            track.insert(track.end(), {0x00, 0xFF, 0x01, static_cast<BYTE>(t.size())});
            track.insert(track.end(), t.begin(), t.end());
        }
        const std::vector<BYTE> end = Hex("00 FF 2F 00");
        track.insert(track.end(), end.begin(), end.end());
        return dir.write(name, test::Smf(0, 480, {track}));
    };
    const std::string latin1 = file("latin1.mid", {"Copyright \xa9 2002", "Sp\xe5r 1", "Z\xfcrich"});
    const std::string cp932 = file("cp932.mid", {"\xcb\xdf\xb1\xc9", "\xa9"});
    const Ran ran = List({"-e", "utf-8", "--texts", "auto", "--lf", "--rows-only", latin1, cp932});
    EXPECT_EQ(ran.exitCode, 0);
    for (const char* shown : {"  Copyright © 2002\n", "  Spår 1\n", "  Zürich\n", "  ﾋﾟｱﾉ\n", "  ｩ\n"})
        EXPECT_NE(ran.out.find(shown), std::string::npos) << shown << "\n" << ran.out;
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

// Without -e the lines are for the terminal: under a UTF-8 locale in UTF-8
// with LF, as the window shows them (the header's labels too); under the C
// locale the saved file's bytes, as before.  -e cp932 gives the saved
// file's bytes whatever the locale, -e utf-8 the UTF-8 save's (CR LF).
TEST_F(CliTest, LinesWithoutEncodingFollowTheLocale) {
    std::vector<BYTE> track = Hex("00 FF 03");
    const std::string name = Sjis("ピアノ");
    track.push_back(static_cast<BYTE>(name.size()));
    track.insert(track.end(), name.begin(), name.end());
    for (const BYTE b : Hex("00 90 3C 64  60 80 3C 00  00 FF 2F 00")) track.push_back(b);
    const std::string path = dir.write("song.mid", test::Smf(0, 96, {track}));
    const auto bare = [&](const std::vector<std::string>& args, const std::string& locale) {
        return ListBare(args, {.locale = locale});
    };
    const std::string saved = List({path}).out;  // -e cp932
    ASSERT_NE(saved.find("\r\n"), std::string::npos);
    EXPECT_EQ(bare({"-e", "cp932", path}, "C.UTF-8").out, saved);
    EXPECT_EQ(bare({path}, "").out, saved);
    const std::string shown = bare({path}, "C.UTF-8").out;
    EXPECT_EQ(shown, bare({"-e", "utf-8", "--lf", path}, "").out);
    EXPECT_NE(shown.find("1,0  0  FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名  ピアノ\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    EXPECT_NE(bare({"-e", "utf-8", path}, "C.UTF-8").out.find("ピアノ\r\n"), std::string::npos);
    EXPECT_TRUE(bare({"--header", path}, "C.UTF-8").out.starts_with("Format  0\nTrack数  1\n分解能  96\n"));
    // A pipe into grep finds the text: no "binary file matches".
    const Ran grep = RunProgram({"/bin/sh", "-c", std::string(TARVOK_LIST) + " '" + path + "' | grep FF2F"});
    EXPECT_EQ(grep.out, "1,48  0  FF2F00:End of Track  FF2F00\n");
}

// The new options' names and what each refuses: exit status 2 and a usage
// line.  An option that would make the output other than asked is refused;
// one that merely does nothing under the others is told in a warning, and
// the listing goes on.
TEST_F(CliTest, RowOptionsRefusedOrWarnedOf) {
    const std::string song = dir.write("song.mid", test::Smf(0, 96, {Hex("00 90 3C 64  00 FF 2F 00")}));
    const std::string usage =
        "Usage: tarvok-list [OPTION]... FILE...\nTry 'tarvok-list --help' for more information.\n";
    const auto bad = [&](const std::string& why) { return "tarvok-list: " + why + "\n" + usage; };
    const auto warned = [](const std::string& why) { return "tarvok-list: warning: " + why + "\n"; };
    const std::string kinds = "' (KINDS[/CHANNELS]: notes, poly, control, program, pressure, bend, sysex, text, tempo, "
                              "meta, system, broken; channels 1-16)";
    const std::string columns = "' (meas, dtime, name, value, no, tick, time, bar, offset, meaning, gate, track)";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {"a kind unknown", {"--filter", "notes,drums", song}, 2, bad("invalid filter 'notes,drums" + kinds)},
        {"channel 17", {"--filter", "/17", song}, 2, bad("invalid filter '/17" + kinds)},
        {"a range backwards", {"--filter", "notes/9-2", song}, 2, bad("invalid filter 'notes/9-2" + kinds)},
        {"an empty kind", {"--filter", "notes,,bend", song}, 2, bad("invalid filter 'notes,,bend" + kinds)},
        {"a column unknown", {"--columns", "tick,velocity", song}, 2, bad("invalid column list 'tick,velocity" + columns)},
        {"no column", {"--columns=", song}, 2, bad("invalid column list '" + columns)},
        {"a format unknown", {"--format", "csv", song}, 2, bad("invalid format 'csv' (text, tsv or jsonl)")},
        {"JSON in code page 932", {"--format", "jsonl", song}, 2,
         bad("-e cp932 is for text lines: JSON lines are written in UTF-8")},
        {"the meaning in code page 932", {"--columns", "tick,meaning", song}, 2,
         bad("the meaning column is written in UTF-8, not in code page 932 (-e utf-8, or --format tsv or jsonl)")},
        {"a header as TSV", {"--header", "--format", "tsv", "-e", "utf-8", song}, 2,
         bad("--header is written as text lines only")},
        {"--texts on the saved bytes", {"--texts", "latin1", song}, 0,
         warned("--texts has no effect: code page 932 lines keep the file's texts as their bytes (-e utf-8 reads them)")},
        {"--lf with TSV", {"-e", "utf-8", "--format=tsv", "--lf", song}, 0,
         warned("-e utf-8 has no effect: TSV lines are written in UTF-8") +
             warned("--lf has no effect: TSV lines end with LF")},
        {"columns of JSON", {"-e", "utf-8", "--format", "jsonl", "--columns", "tick", song}, 0,
         warned("-e utf-8 has no effect: JSON lines are written in UTF-8") +
             warned("--columns has no effect: a JSON object holds every field of its row")},
        {"a filter of the header", {"--header", "--filter", "notes", song}, 0,
         warned("--filter has no effect: --header counts every event")},
        {"every kind on channel 1", {"--filter", "/1", song}, 0, ""},
        {"channels in ranges", {"--filter", "notes,bend/1-9,11,16", song}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran ran = List(c.args);
        EXPECT_EQ(ran.exitCode, c.exitCode);
        EXPECT_EQ(ran.err, c.err);
        if (c.exitCode == 2) EXPECT_EQ(ran.out, "");
        else EXPECT_NE(ran.out, "");
    }
}

// A file of three tracks, merged, filtered, with other columns, as text, TSV
// and JSON lines: a lyric with a tab and a line feed in it, a program
// change and a note on channel 10, a note never closed, a track the file
// cuts short (told on standard error, listed as the window lists it).
TEST_F(CliTest, MergedFilteredRowsAsTextTsvAndJsonLines) {
    const std::vector<BYTE> lyric = Hex("00 FF 05 07 6C 61 09 6C 61 0A 6C  00 90 3C 64  60 80 3C 00  00 FF 2F 00");
    const std::vector<BYTE> drums = Hex("00 C9 05  00 99 3C 64  30 B9 07 40");
    std::vector<BYTE> bytes = test::Smf(1, 96, {lyric, drums});
    bytes[11] = 3;  // a third track, cut short: 556 bytes declared, 5 there
    for (const BYTE b : Hex("4D 54 72 6B 00 00 02 2C  00 90 40 64 00")) bytes.push_back(b);
    const std::string path = dir.write("song.mid", bytes);
    const std::string cut = "tarvok-list: " + path + ": トラック 3 が途中で切れています (長さ 556 バイトのうち 5 バイトしかありません)\n";

    Ran ran = List({"-e", "utf-8", "--lf", "--merge", path});
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.err, cut);
    EXPECT_EQ(ran.out,
              "1  1,0  0  FF05LnTx:歌詞  la\tla\nl\n"
              "1  1,0  0  9nntve:ﾉｰﾄon  903C64\n"
              "2  1,0  0  Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ  C905\n"
              "2  1,0  0  9nntve:ﾉｰﾄon  993C64\n"
              "3  1,0  0  9nntve:ﾉｰﾄon  904064\n"
              "3  1,0  0  Unknown Midi-Event  \n"
              "2  1,0  48  Bncodt:ｺﾝﾄﾛｰﾙﾁｪﾝｼﾞ  B90740\n"
              "1  1,48  96  8nntve:ﾉｰﾄoff  803C00\n"
              "1  1,48  0  FF2F00:End of Track  FF2F00\n");
    // Merged, only channel 10's notes and program, in code page 932 as saved.
    ran = List({"--merge", "--filter", "notes,program/10", "--columns", "no,track,tick,offset,gate,value", path});
    EXPECT_EQ(ran.out, "3  2  0  0035    C905\r\n4  2  0  0038  48+  993C64\r\n");

    ran = ListBare({"--format", "tsv", "--merge", "-t", "1,2", "--columns", "track,tick,time,bar,value,gate", path});
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out,
              "track\ttick\ttime\tbar\tvalue\tgate\n"
              "1\t0\t0:00:00.000\t1:1:0\t\"la\tla\nl\"\t\n"
              "1\t0\t0:00:00.000\t1:1:0\t903C64\t96\n"
              "2\t0\t0:00:00.000\t1:1:0\tC905\t\n"
              "2\t0\t0:00:00.000\t1:1:0\t993C64\t48+\n"
              "2\t48\t0:00:00.250\t1:1:48\tB90740\t\n"
              "1\t96\t0:00:00.500\t1:2:0\t803C00\t\n"
              "1\t96\t0:00:00.500\t1:2:0\tFF2F00\t\n");

    ran = ListBare({"--format", "jsonl", "-t", "1", path});
    EXPECT_EQ(ran.out,
              "{\"track\":1,\"row\":1,\"tick\":0,\"us\":0,\"bar\":1,\"beat\":1,\"beat_tick\":0,\"offset\":22,"
              "\"kind\":\"text\",\"meta_type\":5,\"text\":\"la\\tla\\nl\",\"bytes\":\"FF05076C61096C610A6C\"}\n"
              "{\"track\":1,\"row\":2,\"tick\":0,\"us\":0,\"bar\":1,\"beat\":1,\"beat_tick\":0,\"offset\":33,"
              "\"kind\":\"note_on\",\"channel\":1,\"key\":60,\"velocity\":100,\"gate\":96,\"gate_us\":500000,"
              "\"bytes\":\"903C64\"}\n"
              "{\"track\":1,\"row\":3,\"tick\":96,\"us\":500000,\"bar\":1,\"beat\":2,\"beat_tick\":0,"
              "\"offset\":37,\"kind\":\"note_off\",\"channel\":1,\"key\":60,\"velocity\":0,\"bytes\":\"803C00\"}\n"
              "{\"track\":1,\"row\":4,\"tick\":96,\"us\":500000,\"bar\":1,\"beat\":2,\"beat_tick\":0,"
              "\"offset\":41,\"kind\":\"end_of_track\",\"bytes\":\"FF2F00\"}\n");
}

// A chunk that is not MTrk is listed as any track, and told; so is a
// track the file declares but does not hold.
TEST_F(CliTest, OddChunksAreToldAndListed) {
    std::vector<BYTE> bytes = test::Smf(1, 96, {Hex("00 FF 2F 00")});
    bytes[11] = 2;
    for (const BYTE b : test::Chunk("XTrk", Hex("00 FF 2F 00"))) bytes.push_back(b);
    bytes[11] = 3;
    const std::string path = dir.write("odd.mid", bytes);
    const Ran ran = List({"--rows-only", path});
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.out, "1,0  0  FF2F00:End of Track  FF2F00\r\n1,0  0  FF2F00:End of Track  FF2F00\r\n");
    EXPECT_EQ(ran.err, "tarvok-list: " + path + ": トラック 2 のチャンクは MTrk ではありません (種類 XTrk)\n"
                       "tarvok-list: " + path + ": トラック 3 がありません (ファイルがトラックのチャンクより前で終わっています)\n");

    // Tracks one after another past the file's end, in one line: a header
    // of 65,535 tracks over a file of one.
    bytes[10] = 0xFF;
    bytes[11] = 0xFF;
    const std::string many = dir.write("many.mid", bytes);
    const Ran manyRan = List({"--rows-only", many});
    EXPECT_EQ(manyRan.exitCode, 0);
    EXPECT_EQ(manyRan.err, "tarvok-list: " + many + ": トラック 2 のチャンクは MTrk ではありません (種類 XTrk)\n"
                           "tarvok-list: " + many + ": トラック 3 から 65535 がありません (ファイルがトラックのチャンクより前で終わっています)\n");
    // Chosen one by one, each missing one is told: 5 and 7 are not one after another.
    EXPECT_EQ(List({"--rows-only", "-t", "5,7,8", many}).err,
              "tarvok-list: " + many + ": トラック 5 がありません (ファイルがトラックのチャンクより前で終わっています)\n"
              "tarvok-list: " + many + ": トラック 7 から 8 がありません (ファイルがトラックのチャンクより前で終わっています)\n");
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
