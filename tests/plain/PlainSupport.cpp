/*
 * Makes the bytes and the places that the tests load from and save to, and reads back what a save
 * left behind. Chunk builds each part of the file that Smf puts together, TempDir writes such
 * bytes to disk, and ReadFile, TextAt and Names look at the result. LockFolder and SmallDisk give
 * folders that refuse new files or run full. Flushes holds the program's one sync seam from its
 * constructor to its destructor, so of two alive at once only the later one records.
 */
#include "tests/plain/PlainSupport.h"

#include <fcntl.h>
#include <iconv.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "hooks/Seams.h"

namespace test {

std::string Sjis(std::string_view utf8) {
    const iconv_t cd = iconv_open("CP932", "UTF-8");
    // Without such a converter the text comes back unchanged, still UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
    std::string out;
    // One character at a time, so that one the code page lacks becomes '?'.
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length: E5 86 85 is taken as 3 bytes. A stray continuation byte
        // counts as 1 and fails to convert; min keeps a character cut off at the end inside the
        // text.
        const size_t length = std::min<size_t>(lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1, utf8.size() - i);
        char* in = const_cast<char*>(utf8.data() + i);
        size_t inLeft = length;
        char buffer[8];
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        // Back to the initial state, so that nothing carries over from a character that failed.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1))
            out += '?';
        else
            out.append(buffer, o);
        i += length;
    }
    iconv_close(cd);
    return out;
}

std::vector<BYTE> Chunk(std::string_view type, const std::vector<BYTE>& data) {
    std::vector<BYTE> out(type.begin(), type.end());
    const auto n = static_cast<DWORD>(data.size());
    // High byte first: 300 bytes of data give 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(n >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<BYTE> Smf(int format, int division, const std::vector<std::vector<BYTE>>& tracks) {
    const auto n = tracks.size();
    // The track count comes from tracks whatever the format says, so a format 0 header over
    // several tracks can be made. A division of 480 is written 01 E0.
    std::vector<BYTE> out = Chunk("MThd", {static_cast<BYTE>(format >> 8), static_cast<BYTE>(format),
                                           static_cast<BYTE>(n >> 8), static_cast<BYTE>(n),
                                           static_cast<BYTE>(division >> 8), static_cast<BYTE>(division)});
    for (const auto& t : tracks) {
        const auto c = Chunk("MTrk", t);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

Spans SpansOf(const smf::FileLayout& layout) {
    Spans spans;
    for (const smf::TrackChunk& chunk : layout.trackChunks) spans.emplace_back(chunk.start, chunk.end);
    return spans;
}

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so it needs a string it may write to.
    std::string templ = (std::filesystem::temp_directory_path() / "tarvok-test-XXXXXX").string();
    m_path = mkdtemp(templ.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& name, const std::vector<BYTE>& bytes) const {
    const auto p = m_path / name;
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::vector<BYTE> ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened gives no bytes, just as an empty one does; TextAt tells the two
    // apart.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::optional<std::string> TextAt(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    const std::vector<BYTE> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path CorpusDir() {
    const auto dir = std::filesystem::path(TARVOK_SOURCE_DIR) / ".." / "shared" / "corpus" / "test-midi-files";
    return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

bool LockFolder(const std::filesystem::path& folder, bool lock) {
    if (geteuid() != 0) return chmod(folder.c_str(), lock ? 0555 : 0755) == 0;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first so that the folder's others survive the change. What is in an
    // immutable folder can't be removed, so a test has to unlock it before its TempDir goes.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

SmallDisk::SmallDisk(const std::filesystem::path& at, size_t bytes) : m_path(at) {
    std::filesystem::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // The empty path also keeps the destructor from unmounting anything.
    if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) m_path.clear();
}

SmallDisk::~SmallDisk() {
    if (!m_path.empty()) umount2(m_path.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
    const int fd = open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    // Whole blocks first, then single bytes for the room too small for a block.
    while (write(fd, block.data(), block.size()) > 0) {}
    const char one = 'f';
    while (write(fd, &one, 1) > 0) {}
    close(fd);
}

Flushes::Flushes(std::filesystem::path target, bool failFiles, bool failFolders, int failure) {
    // The function holds this, so it must not outlive the object. It makes no real flush: success
    // is just the 0 it returns.
    hooks::testing::TheSeams().sync = [this, target = std::move(target), failFiles, failFolders, failure](int fd) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return -1;
        const bool folder = S_ISDIR(st.st_mode);
        // Recorded before the outcome is chosen, so a flush that is made to fail is listed too.
        m_flushes.push_back({folder, st.st_ino, TextAt(target)});
        if (folder ? failFolders : failFiles) {
            errno = failure;
            return -1;
        }
        return 0;
    };
}

Flushes::~Flushes() { hooks::testing::TheSeams().sync = nullptr; }

}  // namespace test
