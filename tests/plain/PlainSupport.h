#pragma once
// Helpers the tests share, in plain C++: Standard MIDI Files made from
// bytes, code page 932 texts, folders, disks and files to save in, and the
// flushes a save asks for.

#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classic/Types.h"
#include "smf/SmfFile.h"

namespace test {

// The code page 932 bytes of a UTF-8 text, converted at run time by the
// system's converter (iconv's "CP932"), so that the program's compiled-in
// texts are checked against an independent encoding.  A character code page
// 932 lacks becomes '?'.
std::string Sjis(std::string_view utf8);

// A Standard MIDI File: header (format, division) and the given track chunks.
std::vector<BYTE> Smf(int format, int division, const std::vector<std::vector<BYTE>>& tracks);
// A chunk: 4-byte type, big-endian length, data.
std::vector<BYTE> Chunk(std::string_view type, const std::vector<BYTE>& data);

// Where each track's data start and end, as a file's layout has them.
using Spans = std::vector<std::pair<long long, long long>>;
Spans SpansOf(const smf::FileLayout& layout);

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // Writes bytes to a file in the folder and returns its path.
    std::string write(const std::string& name, const std::vector<BYTE>& bytes) const;

private:
    std::filesystem::path m_path;
};

std::vector<BYTE> ReadFile(const std::filesystem::path& path);

// The file's text, or nullopt where there is no file.
std::optional<std::string> TextAt(const std::filesystem::path& path);

// The names in a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder);

// Makes a folder refuse new entries, or take them again: read-only for a
// user, immutable for root (whom modes don't stop).  False where that can't
// be done.
bool LockFolder(const std::filesystem::path& folder, bool lock);

// A small file system in memory (tmpfs) on a folder of its own, to be filled
// up; unmounted with the object.  path() is empty where mounting is not
// allowed (not root, or no mount rights in the container).
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // Fills what is left with one file.
    void fill() const;

private:
    std::filesystem::path m_path;
};

// One flush a save asked for, and what the target held at that moment.
struct Flush {
    bool folder;
    ino_t inode;
    std::optional<std::string> target;
};

// Records each flush through the sync seam while it lives; fails the
// flushes of files (failFiles) or of folders (failFolders) with failure as
// errno.
class Flushes {
public:
    Flushes(std::filesystem::path target, bool failFiles, bool failFolders, int failure = EIO);
    ~Flushes();
    Flushes(const Flushes&) = delete;
    Flushes& operator=(const Flushes&) = delete;
    const std::vector<Flush>& flushes() const { return m_flushes; }

private:
    std::vector<Flush> m_flushes;
};

// The shared corpus of public MIDI files, or an empty path if absent.
std::filesystem::path CorpusDir();

}  // namespace test
