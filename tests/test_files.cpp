// Saving to the disk: a saved text is flushed to the disk before it replaces
// the file the user had, and a flush that fails keeps that file and is told.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/TarvokDlg.h"
#include "files/SaveFile.h"
#include "hooks/Seams.h"
#include "platform/text/Cp932.h"
#include "tests/TestSupport.h"

namespace {

using hooks::testing::TheSeams;

std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// The file's text, or nullopt where there is no file.
std::optional<std::string> TextAt(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    return Text(test::ReadFile(path));
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Utf8(std::string_view cp932) { return Cp932ToUnicode(cp932).toStdString(); }

// One flush the save asked for, and what the target held at that moment.
struct Flush {
    bool folder;
    ino_t inode;
    std::optional<std::string> target;
};

// Records each flush through the sync seam; fails the flushes of files
// (failFiles) or of folders (failFolders) with failure as errno.
class Flushes {
public:
    Flushes(std::filesystem::path target, bool failFiles, bool failFolders, int failure = EIO) {
        TheSeams().sync = [this, target = std::move(target), failFiles, failFolders, failure](int fd) {
            struct stat st {};
            if (fstat(fd, &st) != 0) return -1;
            const bool folder = S_ISDIR(st.st_mode);
            m_flushes.push_back({folder, st.st_ino, TextAt(target)});
            if (folder ? failFolders : failFiles) {
                errno = failure;
                return -1;
            }
            return 0;
        };
    }
    ~Flushes() { TheSeams().sync = nullptr; }
    Flushes(const Flushes&) = delete;
    Flushes& operator=(const Flushes&) = delete;
    const std::vector<Flush>& flushes() const { return m_flushes; }

private:
    std::vector<Flush> m_flushes;
};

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
        TheSeams().noUnnamedFiles = !unnamed;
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
    TheSeams().noUnnamedFiles = false;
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
            Flushes seam(target, true, false, failure);
            hooks::testing::AnswerFileDialog(target);
            dlg.OnSaveResult();
        }
        EXPECT_EQ(TheSeams().messageBoxes, std::vector<std::string>{test::Sjis("出力ファイルに書き込めません")});
        ASSERT_EQ(TheSeams().messageDetails.size(), 1u);
        EXPECT_EQ(TheSeams().messageDetails[0],
                  target + "\n" + (failure == EIO ? "入出力エラーです" : "ディスクに空きがありません"));
        EXPECT_EQ(test::ReadFile(target), old);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"keep.txt", "song.mid"}));
    }
}

}  // namespace
