/*
 * Builds the tests' input and surroundings: byte vectors for MIDI files, temporary folders,
 * folders that refuse new entries, a disk that can be filled, and a dialog that stays up while a
 * test body runs. Smf wraps every track with Chunk, so it takes bare event data without the MTrk
 * header. The two classes undo their setup in their destructors, while a folder locked by
 * LockFolder stays locked until a second call with false.
 */
#include "tests/TestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/win/CDialog.h"
#include "platform/text/Cp932.h"

namespace test {

std::string Sjis(std::string_view utf8) {
    return UnicodeToCp932(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::vector<BYTE> Chunk(std::string_view type, const std::vector<BYTE>& data) {
    std::vector<BYTE> out(type.begin(), type.end());
    const auto n = static_cast<DWORD>(data.size());
    // Most significant byte first: a length of 300 (0x12C) gives 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(n >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<BYTE> Smf(int format, int division, const std::vector<std::vector<BYTE>>& tracks) {
    const auto n = tracks.size();
    // Each 16-bit field goes in high byte first, so a division of 480 becomes 01 E0; the track
    // count is taken from the vector.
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
    // mkdtemp replaces the six X in place, so it gets the string's own writable buffer.
    std::string templ = (std::filesystem::temp_directory_path() / "tarvok-test-XXXXXX").string();
    m_path = mkdtemp(templ.data());
}

TempDir::~TempDir() {
    // With an error_code, a failed removal is not thrown out of the destructor.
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
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

INT_PTR WithWindow(CDialog& dialog, const std::function<void()>& body) {
    // Queued first because DoModal blocks until the dialog ends. A fatal assertion in body returns
    // from body alone, so EndDialog still runs.
    QTimer::singleShot(0, [&] {
        body();
        dialog.EndDialog(IDOK);
    });
    return dialog.DoModal();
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
    // The flags are read first so that the immutable bit alone changes; if reading fails, nothing
    // is written.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

SmallDisk::SmallDisk(const std::filesystem::path& at, size_t bytes) : m_path(at) {
    std::filesystem::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // The emptied path also tells the destructor that there is nothing to unmount.
    if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) m_path.clear();
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount away even while a file on it is still open.
    if (!m_path.empty()) umount2(m_path.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
    const int fd = open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    // Whole blocks first, then single bytes for a rest smaller than a block. Each loop ends when
    // write stores nothing or fails.
    while (write(fd, block.data(), block.size()) > 0) {}
    const char one = 'f';
    while (write(fd, &one, 1) > 0) {}
    close(fd);
}

}  // namespace test
