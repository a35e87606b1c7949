// Files without Qt: reading and saving, the durable save (a saved text is
// flushed to the disk before it replaces the file the user had, and a flush
// that fails keeps that file and is told), text mode's line ends, the line
// batches made on threads, and the reasons for failures in words.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "encoding/TextReading.h"
#include "files/SaveFile.h"
#include "files/LineBatches.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "classic/CString.h"
#include "tests/plain/PlainSupport.h"
#include "tests/TrackFixtures.h"

namespace {

using hooks::testing::TheSeams;
using test::Flush;
using test::Flushes;
using test::Names;
using test::TextAt;

std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// A reason, code page 932 as the program has it, in UTF-8.
std::string Utf8(std::string_view cp932) { return encoding::ToUtf8(cp932, encoding::Reading::Cp932); }

bool Save(const std::string& target, const char* text, files::FileError* error = nullptr) {
    files::SaveFile f;
    if (!f.Open(target.c_str(), files::LineFeeds::kAsCrLf))
        return false;
    f.WriteText(text);
    const BOOL closed = f.Close();
    if (error) *error = f.Error();
    return closed;
}

// The new file is flushed while the target still holds the old text, and
// the folder once the new text is in place.  A flush of the new file that
// fails leaves the target byte for byte as it was (or absent, as it was),
// and no file of the save behind; Close says why.  A flush of the folder
// that fails comes after the rename, when there is nothing to undo: the
// save stands.
TEST(DurableSave, FlushesTheNewFileBeforeItReplacesTheOld) {
    struct Case {
        const char* what;
        std::optional<std::string> old;  // nullopt: no file there yet
        bool failFile, failFolder;
    };
    const Case cases[] = {
        {"over a file", std::string("old\r\n\x83\x7c\0end", 10), false, false},
        {"a new file", std::nullopt, false, false},
        {"over a file, its flush failing", std::string("old\r\n\x83\x7c\0end", 10), true, false},
        {"a new file, its flush failing", std::nullopt, true, false},
        {"over a file, the folder's flush failing", std::string("old\r\n"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::filesystem::path target = dir.path() / "listing.txt";
        if (c.old) std::ofstream(target, std::ios::binary) << *c.old;
        const std::vector<std::string> before = Names(dir.path());
        Flushes seam(target, c.failFile, c.failFolder);
        files::FileError error;
        const bool saved = Save(target.string(), "new\n", &error);
        const std::vector<Flush>& flushes = seam.flushes();

        ASSERT_GE(flushes.size(), 1u);
        EXPECT_FALSE(flushes[0].folder);
        EXPECT_EQ(flushes[0].target, c.old);
        if (c.failFile) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error.cause, files::FileError::kSystem);
            EXPECT_EQ(error.systemError, EIO);
            EXPECT_EQ(Utf8(error.Reason()), "入出力エラーです");
            EXPECT_EQ(flushes.size(), 1u);
            EXPECT_EQ(TextAt(target), c.old);
            EXPECT_EQ(Names(dir.path()), before);
            continue;
        }
        EXPECT_TRUE(saved);
        EXPECT_FALSE(error.Failed());
        EXPECT_EQ(TextAt(target), "new\r\n");
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(flushes[0].inode, st.st_ino);  // the new file, now under the name
        ASSERT_EQ(flushes.size(), 2u);
        EXPECT_TRUE(flushes[1].folder);
        ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
        EXPECT_EQ(flushes[1].inode, st.st_ino);
        EXPECT_EQ(flushes[1].target, "new\r\n");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"listing.txt"});
    }
}

// The new file of a save has no name until it is complete (O_TMPFILE), or,
// on a file system without unnamed files, a name of its own beside the
// target: either way the target is replaced only by the complete text,
// keeps its mode, and nothing of the save stays behind, whether it is
// closed, abandoned or its flush fails.
TEST(DurableSave, LeavesNothingBehindWithOrWithoutUnnamedFiles) {
    hooks::testing::UseSeams();
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
        // Without: refused as a file system that has none refuses them.
        TheSeams().unnamedFileError = [unnamed](const char*) { return unnamed ? 0 : EOPNOTSUPP; };
        struct Case {
            const char* what;
            bool exists, abandon, failFlush;
        };
        const Case cases[] = {
            {"over a file", true, false, false},
            {"a new file", false, false, false},
            {"abandoned", true, true, false},
            {"its flush failing", true, false, true},
            {"a new file, its flush failing", false, false, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            test::TempDir dir;
            const std::filesystem::path target = dir.path() / "listing.txt";
            if (c.exists) {
                std::ofstream(target, std::ios::binary) << "old";
                ASSERT_EQ(chmod(target.c_str(), 0640), 0);
            }
            const std::vector<std::string> before = Names(dir.path());
            Flushes seam(target, c.failFlush, false);
            files::SaveFile f;
            ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
            f.WriteText("new\n");
            // While it is written, the new text is in a file of its own.
            EXPECT_EQ(Names(dir.path()).size(), before.size() + (unnamed ? 0 : 1));
            EXPECT_EQ(TextAt(target), c.exists ? std::optional<std::string>("old") : std::nullopt);
            if (c.abandon) {
                f.Abort();
            } else {
                EXPECT_EQ(f.Close(), !c.failFlush);
            }
            const bool replaced = !c.abandon && !c.failFlush;
            EXPECT_EQ(Names(dir.path()), replaced ? std::vector<std::string>{"listing.txt"} : before);
            if (replaced) {
                EXPECT_EQ(TextAt(target), "new\r\n");
            } else {
                EXPECT_EQ(TextAt(target), c.exists ? std::optional<std::string>("old") : std::nullopt);
            }
            struct stat st {};
            if (c.exists) {
                ASSERT_EQ(stat(target.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
        }
    }
    TheSeams().unnamedFileError = nullptr;
}

// Where the new file of a save can't be unnamed, for the reasons open(2)
// gives for a folder that can have no unnamed file (EOPNOTSUPP from its file
// system, EISDIR from a kernel older than such files, EINVAL as the C
// library tells that), the save goes through a named file beside the
// target, put in place by the rename; nothing of it stays.  For any other
// reason the save is refused at the open with that reason, and nothing
// changes; except that an existing file in a folder that takes no new file
// (EACCES, EPERM) is written in place, its text held meanwhile in an
// unnamed file of the temporary folder, or a named one there on the same
// terms, unlinked at once.
TEST(DurableSave, WithoutAnUnnamedFileTheSaveGoesThroughANamedOne) {
    enum Outcome { Replaced, InPlace, Refused };
    struct Case {
        const char* what;
        bool exists;
        int besideTarget;  // the errno of the unnamed file's open beside the target; 0: opened
        int inTemporary;   // the same in the temporary folder
        Outcome outcome;
        const char* reason = nullptr;  // UTF-8, when refused
    };
    const Case cases[] = {
        {"a new file, no unnamed files on its file system", false, EOPNOTSUPP, 0, Replaced},
        {"over a file, no unnamed files on its file system", true, EOPNOTSUPP, 0, Replaced},
        {"a new file, a kernel without unnamed files", false, EISDIR, 0, Replaced},
        {"over a file, a kernel without unnamed files", true, EISDIR, 0, Replaced},
        {"a new file, the flag not understood", false, EINVAL, 0, Replaced},
        {"over a file, the flag not understood", true, EINVAL, 0, Replaced},
        {"a new file, no right to write the folder", false, EACCES, 0, Refused, "許可がありません"},
        {"a new file, the folder not to be changed", false, EPERM, 0, Refused, "操作が許可されていません"},
        {"a new file, a full disk", false, ENOSPC, 0, Refused, "ディスクに空きがありません"},
        {"over a file, a full disk", true, ENOSPC, 0, Refused, "ディスクに空きがありません"},
        {"over a file, a read-only file system", true, EROFS, 0, Refused, "読み出し専用のファイルシステムです"},
        {"over a file, no quota left", true, EDQUOT, 0, Refused},
        {"over a file, no descriptor left", true, EMFILE, 0, Refused},
        {"over a file in a folder that takes no new file", true, EACCES, 0, InPlace},
        {"over a file in a folder that takes no new file, no unnamed files in the temporary folder", true, EACCES,
         EOPNOTSUPP, InPlace},
        {"over a file in a folder that takes no new file, a full temporary folder", true, EPERM, ENOSPC, Refused,
         "ディスクに空きがありません"},
    };
    const char* const kept = std::getenv("TMPDIR");
    const std::optional<std::string> tmpdir = kept ? std::optional<std::string>(kept) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::filesystem::path folder = dir.path() / "out", temporary = dir.path() / "tmp";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(temporary);
        const std::filesystem::path target = folder / "listing.txt";
        struct stat before {};
        if (c.exists) {
            std::ofstream(target, std::ios::binary) << "old";
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
            ASSERT_EQ(stat(target.c_str(), &before), 0);
        }
        const std::vector<std::string> names = Names(folder);
        setenv("TMPDIR", temporary.c_str(), 1);
        std::vector<std::string> asked;
        TheSeams().unnamedFileError = [&](const char* in) {
            asked.emplace_back(in);
            return asked.back() == folder.string() ? c.besideTarget : asked.back() == temporary.string() ? c.inTemporary : 0;
        };
        files::SaveFile f;
        files::FileError error;
        const bool opened = f.Open(target.c_str(), files::LineFeeds::kAsCrLf,
                                   &error);
        // A new file with a name of its own beside the target while it is written.
        const std::vector<std::string> meanwhile = Names(folder);
        if (opened) f.WriteText("new\n");
        const bool closed = opened && f.Close();
        TheSeams().unnamedFileError = nullptr;
        if (tmpdir) setenv("TMPDIR", tmpdir->c_str(), 1);
        else unsetenv("TMPDIR");

        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], folder.string());
        EXPECT_EQ(asked.size(), c.outcome == InPlace || c.inTemporary ? 2u : 1u);
        EXPECT_EQ(Names(temporary), std::vector<std::string>{});
        if (c.outcome == Refused) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(error.cause, files::FileError::kSystem);
            EXPECT_EQ(error.systemError, c.inTemporary ? c.inTemporary : c.besideTarget);
            if (c.reason) {
                EXPECT_EQ(Utf8(error.Reason()), c.reason);
            }
            EXPECT_EQ(TextAt(target), c.exists ? std::optional<std::string>("old") : std::nullopt);
            EXPECT_EQ(Names(folder), names);
            continue;
        }
        ASSERT_TRUE(opened) << Utf8(error.Reason());
        EXPECT_TRUE(closed) << Utf8(f.Error().Reason());
        EXPECT_EQ(TextAt(target), "new\r\n");
        EXPECT_EQ(Names(folder), std::vector<std::string>{"listing.txt"});
        EXPECT_EQ(meanwhile.size(), names.size() + (c.outcome == Replaced ? 1 : 0));
        struct stat after {};
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        if (c.exists) {
            EXPECT_EQ(after.st_mode & 07777, 0640u);
            // Replaced by the new file, or the same file written over.
            EXPECT_EQ(after.st_ino == before.st_ino, c.outcome == InPlace);
        }
    }
}

// A file written in place (its folder takes no new file) is flushed once it
// holds the whole new text, and a flush that fails is told.
TEST(DurableSave, FlushesAFileWrittenInPlace) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the flush failing" : "the flush done");
        test::TempDir dir;
        const std::filesystem::path folder = dir.path() / "locked";
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / "keep.txt";
        std::ofstream(target) << std::string(5000, 'o');
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        if (!test::LockFolder(folder, true)) GTEST_SKIP() << "the folder can't be made read-only here";
        std::vector<Flush> flushes;
        files::FileError error;
        bool saved = false;
        {
            Flushes seam(target, failing, false);
            saved = Save(target.string(), "new\n", &error);
            flushes = seam.flushes();
        }
        test::LockFolder(folder, false);
        ASSERT_EQ(flushes.size(), 1u);
        EXPECT_FALSE(flushes[0].folder);
        EXPECT_EQ(flushes[0].inode, st.st_ino);  // the file itself, not a copy
        EXPECT_EQ(flushes[0].target, "new\r\n");
        EXPECT_EQ(saved, !failing);
        if (failing) {
            EXPECT_EQ(error.systemError, EIO);
            EXPECT_EQ(Utf8(error.Reason()), "入出力エラーです");
        }
        EXPECT_EQ(Names(folder), std::vector<std::string>{"keep.txt"});
    }
}

class SafeFile : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path(const char* name) const { return (dir.path() / name).string(); }
    bool save(const std::string& target, const char* text) {
        files::SaveFile f;
        if (!f.Open(target.c_str(), files::LineFeeds::kAsCrLf))
            return false;
        f.WriteText(text);
        return f.Close();
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    }
};

// Text mode writes each line feed as CR LF, wherever it stands in the texts
// and however the texts are split; binary mode writes the bytes as they are.
// Texts of every short length, texts of line feeds only, and texts too long
// for the buffer, over enough lines to flush it many times.
TEST_F(SafeFile, WriteStringWritesLineFeedsAsCrLf) {
    std::vector<std::string> texts;
    for (size_t n = 0; n <= 40; ++n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (i * 7 + n) % 26);
        texts.push_back(text);
        if (n > 0) {
            text[n / 2] = '\n';
            texts.push_back(text);
            text[0] = '\n';
            texts.push_back(text);
        }
    }
    texts.push_back("\n\n\n");
    texts.push_back(std::string(300000, '\n'));
    texts.push_back(std::string(150000, 'x') + "\n" + std::string(150000, 'y'));

    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string target = path(text ? "text.txt" : "binary.txt");
        std::string expected;
        const auto add = [&](std::string_view piece) {
            for (const char c : piece) {
                if (text && c == '\n') expected += '\r';
                expected += c;
            }
        };
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), text ? files::LineFeeds::kAsCrLf : files::LineFeeds::kAsTheyAre));
        for (int round = 0; round < 40; ++round) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const std::string& a = texts[i];
                const std::string& b = texts[(i * 13 + static_cast<size_t>(round)) % texts.size()];
                if (round % 2 == 0) {
                    for (const std::string_view piece : {std::string_view(a), std::string_view("  "), std::string_view(b),
                                                         std::string_view("\n")}) {
                        f.WriteText({piece.data(), piece.size()});
                        add(piece);
                    }
                } else {
                    f.WriteText({a.data(), a.size()});
                    add(a);
                }
            }
        }
        ASSERT_TRUE(f.Close());
        const std::vector<BYTE> bytes = test::ReadFile(target);
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), [](BYTE x, char y) { return x == static_cast<BYTE>(y); }));
    }
}

// A line put together from several texts in text mode has every line feed
// as CR LF, wherever it stands: in a text of each length the copy treats
// apart (up to 3, 4 to 7, 8 to 16 and more bytes), at each place in it, in
// the first, a middle or the last text, with or without the "\n" that ends
// the line, which itself is written at once.
TEST(LineBatch, WritesEveryLineFeedAsCrLf) {
    const auto crlf = [](const std::string& s) {
        std::string out;
        for (const char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    for (size_t length = 0; length <= 20; ++length) {
        for (size_t at = 0; at <= length; ++at) {  // at == length: no line feed
            std::string text(length, 'a');
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i);
            if (at < length) text[at] = '\n';
            for (size_t place = 0; place < 3; ++place) {
                for (const bool endsLine : {false, true}) {
                    SCOPED_TRACE(testing::Message() << length << " " << at << " " << place << " " << endsLine);
                    std::string texts[3] = {"12,96", "9nntve", "x"};
                    texts[place] = text;
                    files::LineBatch batch(true);
                    std::string plain = texts[0] + "  " + texts[1] + "  " + texts[2];
                    if (endsLine) {
                        batch.Append({texts[0], "  ", texts[1], "  ", texts[2], "\n"});
                        plain += "\n";
                    } else {
                        batch.Append({texts[0], "  ", texts[1], "  ", texts[2]});
                    }
                    EXPECT_EQ(batch.View(), crlf(plain));
                    files::LineBatch binary(false);
                    binary.Append({texts[0], "  ", texts[1], "  ", texts[2], "\n"});
                    EXPECT_EQ(binary.View(), texts[0] + "  " + texts[1] + "  " + texts[2] + "\n");
                }
            }
        }
    }
    files::LineBatch lone(true);
    lone.Append({"\n"});
    lone.Append({"\n", "\n"});
    lone.Append({});
    EXPECT_EQ(lone.View(), "\r\n\r\n\r\n");
}

// Batches of lines made on several threads reach the file in order, as the
// same lines written one by one would: for no items, for a part of one
// batch, for exactly one, for the most made on the calling thread and the
// fewest handed to threads (15 and 16 batches), and for many batches (more
// than the batches held at once), after text already in the file's buffer.  A batch that can't be
// made is the failure, and the file it was to replace stays as it was.
TEST_F(SafeFile, LineBatchesReachTheFileInOrder) {
    const auto line = [](size_t item) { return std::to_string(item) + (item % 5 == 0 ? "\nx" : "") + "  y\n"; };
    const auto crlf = [](std::string s) {
        for (size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + 2)) s.insert(at, 1, '\r');
        return s;
    };
    const std::string target = path("blocks.txt");
    for (const size_t count : {size_t{0}, size_t{5}, size_t{7}, size_t{105}, size_t{112}, size_t{70000}}) {
        SCOPED_TRACE(count);
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
        f.WriteText("head\n");
        EXPECT_FALSE(files::WriteLineBatches(f, true, count, 7, [&](size_t first, size_t end, files::LineBatch& batch) {
                         for (size_t i = first; i < end; ++i) batch.Append({line(i)});
                     }).Failed());
        f.WriteText("tail");
        ASSERT_TRUE(f.Close());
        std::string expected = "head\n";
        for (size_t i = 0; i < count; ++i) expected += line(i);
        expected = crlf(expected + "tail");
        const std::vector<BYTE> bytes = test::ReadFile(target);
        ASSERT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }

    for (const size_t failing : {size_t{0}, size_t{3}, size_t{9999}}) {
        SCOPED_TRACE(failing);
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
        const files::FileError failure = files::WriteLineBatches(f, true, 70000, 7, [&](size_t first, size_t, files::LineBatch& batch) {
            if (first / 7 == failing) throw std::bad_alloc();
            batch.Append({"z\n"});
        });
        EXPECT_EQ(failure.systemError, ENOMEM);
        f.Abort();
        const std::vector<BYTE> bytes = test::ReadFile(target);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, 4), "head");
        EXPECT_EQ(entries(), 1u);
    }

    // A device that takes nothing fails the file.
    files::SaveFile full;
    ASSERT_TRUE(full.Open("/dev/full", files::LineFeeds::kAsCrLf));
    // Small batches wait in the file's buffer: the failure may come as late
    // as the close.
    const files::FileError failure =
        files::WriteLineBatches(full, true, 70000, 7, [](size_t, size_t, files::LineBatch& batch) { batch.Append({"z\n"}); });
    EXPECT_TRUE(failure.systemError == ENOSPC || !full.Close());
}

TEST_F(SafeFile, ReplacesOnlyWhenComplete) {
    const std::string target = path("out.txt");
    ASSERT_TRUE(save(target, "a\nb\n"));
    EXPECT_EQ(test::ReadFile(target), test::Hex("61 0d 0a 62 0d 0a"));
    chmod(target.c_str(), 0640);
    ASSERT_TRUE(save(target, "c"));
    EXPECT_EQ(test::ReadFile(target), test::Hex("63"));
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its mode
    EXPECT_EQ(entries(), 1u);             // no temporary file left behind

    // A write that fails leaves the old file as it was.
    {
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsTheyAre));
        f.WriteText("partial");
        f.Abort();
    }
    EXPECT_EQ(test::ReadFile(target), test::Hex("63"));
    EXPECT_EQ(entries(), 1u);

    // A device is written directly and is never replaced.
    EXPECT_FALSE(save("/dev/full", "x"));
    struct stat dev {};
    ASSERT_EQ(stat("/dev/full", &dev), 0);
    EXPECT_TRUE(S_ISCHR(dev.st_mode));

    // A folder that can't hold the file.
    EXPECT_FALSE(save(path("out.txt/inner.txt"), "x"));
    EXPECT_FALSE(save(path("no/such/folder.txt"), "x"));
}

// What replaces a file takes over what the old file had: its mode, its owner
// (root may give any; a user keeps their own), and a symbolic link stays a
// link to the file that now has the new text.  A new file gets the mode the
// umask leaves.  No other file stays behind.
TEST_F(SafeFile, ReplacedFileKeepsModeOwnerAndLinks) {
    const std::string target = dir.write("real.txt", test::Hex("6f 6c 64"));
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    const bool root = geteuid() == 0;
    const uid_t owner = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    if (root) {
        ASSERT_EQ(chown(target.c_str(), owner, group), 0);
    }
    ASSERT_EQ(symlink("real.txt", path("link.txt").c_str()), 0);
    ASSERT_TRUE(save(path("link.txt"), "new\n"));

    struct stat st {};
    ASSERT_EQ(lstat(path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(Text(test::ReadFile(target)), "new\r\n");
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(entries(), 2u);

    const mode_t mask = umask(022);
    ASSERT_TRUE(save(path("fresh.txt"), ""));
    umask(mask);
    ASSERT_EQ(stat(path("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(), 3u);
}

// A file that can't be written, or a name that can't be made, is refused at
// the open, before any text is made, with the system's reason; nothing
// changes.  Nothing waits for a pipe that nobody reads.
TEST_F(SafeFile, RefusedBeforeAnythingChanges) {
    const std::string readOnly = dir.write("read-only.txt", test::Hex("6f 6c 64"));
    chmod(readOnly.c_str(), 0444);
    const std::string plain = dir.write("plain", test::Hex("00"));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string path;
        int error;
        const char* reason;  // UTF-8
        bool asUser = false;  // root may write anything
    };
    const Case cases[] = {
        {"a read-only file", readOnly, EACCES, "許可がありません", true},
        {"a name too long", path("") + std::string(300, 'n') + ".txt", ENAMETOOLONG, "ファイル名が長すぎます"},
        {"a folder", dir.path().string(), EISDIR, "フォルダです"},
        {"a file taken for a folder", plain + "/listing.txt", ENOTDIR, "パスの途中にフォルダでないものがあります"},
        {"a missing folder", path("no/such.txt"), ENOENT, "そのようなファイルやフォルダはありません"},
        {"a pipe nobody reads", path("pipe"), ENXIO, "読み手のいないパイプか、無いデバイスです"},
        // Shift-JIS bytes where the file system's names are UTF-8.
        {"a name not in the system's encoding", path("\x83\x7c.txt"), EILSEQ,
         "ファイル名にこのシステムで表せない文字があります"},
    };
    const size_t before = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asUser && geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.what << ": root writes it anyway\n";
            continue;
        }
        files::SaveFile f;
        files::FileError error;
        EXPECT_FALSE(f.Open(c.path.c_str(), files::LineFeeds::kAsCrLf,
                            &error));
        EXPECT_EQ(error.cause, files::FileError::kSystem);
        EXPECT_EQ(error.systemError, c.error);
        EXPECT_EQ(Utf8(error.Reason()), c.reason);
        EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(Text(test::ReadFile(readOnly)), "old");
    EXPECT_EQ(Text(test::ReadFile(plain)), std::string(1, '\0'));
}

// A full disk fails the save and leaves the old file whole, and no file of
// the save stays behind.
TEST_F(SafeFile, FullDiskLeavesTheOldFile) {
    test::SmallDisk disk(dir.path() / "disk", 256 * 1024);
    if (disk.path().empty()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and mount rights)";
    const std::string target = (disk.path() / "keep.txt").string();
    std::ofstream(target) << "old";
    disk.fill();
    files::SaveFile f;
    ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
    f.WriteText(std::string(100000, 'x').c_str());
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(f.Error().systemError, ENOSPC);
    EXPECT_EQ(Utf8(f.Error().Reason()), "ディスクに空きがありません");
    EXPECT_EQ(Text(test::ReadFile(target)), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 2);
}

// A writable file in a folder that takes no new file is written in place,
// keeping the file (its inode, so every link to it), but only once the disk
// has room for the whole new text: on a full disk not a byte of the old
// text changes.
TEST_F(SafeFile, WritesInPlaceOnlyWithRoomForAll) {
    struct Case {
        const char* what;
        std::string old, text;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a shorter text", std::string(5000, 'o'), "new\n", false},
        {"a longer text", "old", std::string(300000, 'n'), false},
        {"a longer text on a full disk", "old", std::string(300000, 'n'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::SmallDisk> disk;
        std::filesystem::path folder = dir.path() / "folder";
        if (c.fullDisk) {
            disk = std::make_unique<test::SmallDisk>(dir.path() / "disk", 256 * 1024);
            if (disk->path().empty()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": no tmpfs can be mounted here\n";
                continue;
            }
            folder = disk->path();
        }
        std::filesystem::create_directories(folder / "locked");
        const std::string target = (folder / "locked" / "keep.txt").string();
        std::ofstream(target) << c.old;
        if (disk) disk->fill();
        struct stat before {};
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        if (!test::LockFolder(folder / "locked", true)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": the folder can't be made read-only here\n";
            continue;
        }
        files::SaveFile f;
        const bool opened =
            f.Open(target.c_str(), files::LineFeeds::kAsTheyAre);
        f.WriteText(c.text.c_str());
        const bool closed = f.Close();
        test::LockFolder(folder / "locked", false);
        ASSERT_TRUE(opened);
        struct stat after {};
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "locked"), {}), 1);
        if (c.fullDisk) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(f.Error().systemError, ENOSPC);
            EXPECT_EQ(Text(test::ReadFile(target)), c.old);
        } else {
            EXPECT_TRUE(closed);
            EXPECT_EQ(Text(test::ReadFile(target)), c.text);
        }
        std::filesystem::remove_all(folder / "locked");
    }
}

// When no helper thread can be started, or only some, the batches are made
// on the threads there are, and the file is the same.
TEST_F(SafeFile, LineBatchesAreMadeWhereThreadsAre) {
    const auto line = [](size_t item) { return std::to_string(item) + "  y\n"; };
    std::string expected;
    for (size_t i = 0; i < 70000; ++i) expected += line(i);
    for (size_t i = expected.find('\n'); i != std::string::npos; i = expected.find('\n', i + 2)) expected.insert(i, 1, '\r');
    for (const long starts : {0L, 1L}) {
        SCOPED_TRACE(starts);
        hooks::testing::g_threadStartsBeforeFailure = starts;
        const std::string target = path("blocks.txt");
        files::SaveFile f;
        ASSERT_TRUE(f.Open(target.c_str(), files::LineFeeds::kAsCrLf));
        EXPECT_FALSE(files::WriteLineBatches(f, true, 70000, 7, [&](size_t first, size_t end, files::LineBatch& batch) {
                         for (size_t i = first; i < end; ++i) batch.Append({line(i)});
                     }).Failed());
        ASSERT_TRUE(f.Close());
        const long left = hooks::testing::g_threadStartsBeforeFailure.exchange(-1);
        // Every start the seam granted was taken, and one more was asked for.
        if (std::thread::hardware_concurrency() > 1) {
            EXPECT_EQ(left, 0);
        }
        EXPECT_EQ(Text(test::ReadFile(target)), expected);
    }
}

TEST(FileErrors, ReasonsInTheUsersLanguage) {
    const std::pair<files::FileError, const char*> cases[] = {
        {files::FileError::FromErrno(EACCES), "許可がありません"},
        {files::FileError::FromErrno(ENOSPC), "ディスクに空きがありません"},
        {files::FileError::FromErrno(EROFS), "読み出し専用のファイルシステムです"},
        {files::FileError{files::FileError::kNotRegularFile}, "通常のファイルではありません (パイプやデバイスなど)"},
        {files::FileError{files::FileError::kEndOfFile}, "読んでいる間にファイルが短くなりました"},
        {files::FileError::FromErrno(EHOSTDOWN), "Host is down"},  // no text of its own: the system's
    };
    for (const auto& [error, reason] : cases)
        EXPECT_EQ(Utf8(error.Reason()), reason);
}

}  // namespace
