#include "fuzz/FuzzHarness.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "app/TarvokDlg.h"
#include "listing/MergedRows.h"
#include "listing/RowPlaces.h"
#include "listing/TrackPages.h"
#include "platform/text/Cp932.h"
#include "hooks/Seams.h"
#include "session/LoadedFile.h"
#include "smf/ByteReader.h"
#include "smf/EventDecoder.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

// Bytes of the buffer past the loaded data (the spare byte, and for a RIFF
// file the wrapper's bytes that moved out of the way) are poisoned while the
// listing runs, so that AddressSanitizer reports a read past the data even
// where it stays inside the allocation.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOK_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVOK_FUZZ_ASAN 1
#endif
#ifdef TARVOK_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#define TARVOK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TARVOK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TARVOK_POISON(p, n) ((void)(p), (void)(n))
#define TARVOK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace fuzz {

namespace {

// Saving goes through the file system, so only the first few listings of a
// file are saved; the rest are checked in the list.
constexpr int kSavesPerFile = 3;
// Each listing on threads starts threads, so only the first tracks of a file
// are listed that way too.
constexpr int kThreadedListingsPerFile = 2;
constexpr int kThreadedPageRows = 3;
constexpr int kThreadedPagesPerStretch = 2;

// The input reaches the open command as a file: an anonymous file in memory,
// opened by its /proc path, so that nothing is written to disk per input.
struct Environment {
    int fd = -1;
    std::string inputPath;
    std::filesystem::path saveDir;
    std::string saveTarget;
    std::string notMidi;

    Environment() {
        fd = memfd_create("tarvok-fuzz-input", MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        inputPath = "/proc/self/fd/" + std::to_string(fd);
        // The saves go to a folder of this process.  libFuzzer ends its
        // processes without running destructors, so folders of processes that
        // are gone are removed here.
        std::error_code ec;
        const std::filesystem::path shm("/dev/shm");
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, ec) && access("/dev/shm", W_OK) == 0 ? shm
                                                                                  : std::filesystem::temp_directory_path();
        constexpr std::string_view kPrefix = "tarvok-fuzz-";
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kPrefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
        }
        saveDir = base / (std::string(kPrefix) + std::to_string(getpid()));
        std::filesystem::create_directories(saveDir, ec);
        if (ec) {
            std::fprintf(stderr, "cannot create %s\n", saveDir.c_str());
            std::abort();
        }
        saveTarget = (saveDir / "listing.txt").string();
        notMidi = UnicodeToCp932(QString::fromUtf8("MIDIファイルではありません"));
    }
    ~Environment() {
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
        if (fd >= 0) close(fd);
    }

    void setInput(const std::uint8_t* data, std::size_t size) const {
        if (ftruncate(fd, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
};

Environment& TheEnvironment() {
    static Environment environment;
    return environment;
}

// The buffer the open command allocated last, and its size, while a
// window opens the input.
BYTE* g_buffer = nullptr;
std::size_t g_bufferSize = 0;

BYTE* RecordingAllocate(std::size_t size) {
    g_buffer = new (std::nothrow) BYTE[size];
    g_bufferSize = g_buffer ? size : 0;
    return g_buffer;
}

unsigned Be16(const BYTE* p) { return (unsigned{p[0]} << 8) | p[1]; }
unsigned long Be32(const BYTE* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

// The kinds an event can have: unknown, the meta types that have a name, the
// channel message nibbles, exclusive data and the defined system messages.
bool IsEventKind(int kind) {
    switch (kind) {
    case -1:
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
    case 0x20: case 0x2F: case 0x51: case 0x54: case 0x58: case 0x59: case 0x7F:
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xC0: case 0xD0: case 0xE0:
    case 0xF0: case 0xF1: case 0xF2: case 0xF3:
    case 0xF6: case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE:
        return true;
    default:
        return false;
    }
}

// The position cell of an event: measure from 1 and the quarter note within
// the measure times 48; "0,0" for division 0.
std::string PositionText(int absTime, int division) {
    int measure = 0, beat = 0;
    if (division > 0) {
        const long long q = 4LL * division;
        measure = static_cast<int>(absTime / q + 1);
        beat = static_cast<int>((absTime % q) / division * 48);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", measure, beat);
    return text;
}

// The window's controls and what it knows of the open file.
CListCtrl& EventList(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CListCtrl>(IDC_EVENTS); }
CListBox& TrackList(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CListBox>(IDC_TRACKLIST); }
CProgressCtrl& Progress(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CProgressCtrl>(IDC_PROGRESS); }
const session::LoadedFile& FileOf(const CTarvokDlg& dlg) { return dlg.GetSession().file(); }

// The bytes of a buffer past the loaded data, poisoned while they live.
class Poisoned {
public:
    Poisoned() = default;
    Poisoned(const Poisoned&) = delete;
    Poisoned& operator=(const Poisoned&) = delete;
    ~Poisoned() {
        if (m_size) TARVOK_UNPOISON(m_start, m_size);
    }
    void poison(BYTE* start, std::size_t size) {
        m_start = start;
        m_size = size;
        TARVOK_POISON(m_start, m_size);
    }
    BYTE* start() const { return m_start; }
    std::size_t size() const { return m_size; }

private:
    BYTE* m_start = nullptr;
    std::size_t m_size = 0;
};

class Run {
public:
    Run(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size), m_env(TheEnvironment()) {}

    RunReport go() {
        hooks::testing::UseSeams();
        m_env.setInput(m_data, m_size);
        m_dlg.OnInitDialog();
        if (open()) listEveryTrack();
        if (m_report.failure.empty() && m_report.loaded) listMerged();
        return m_report;
    }

private:
    void fail(const std::string& what) {
        if (m_report.failure.empty()) m_report.failure = what;
    }
    void failAt(int track, int row, const std::string& what) {
        fail("track " + std::to_string(track + 1) + ", row " + std::to_string(row) + ": " + what);
    }

    // The open command in dlg, with the buffer it allocated recorded.
    void openIn(CTarvokDlg& dlg) {
        const session::testing::BuffersFrom recorded(RecordingAllocate);
        g_buffer = nullptr;
        g_bufferSize = 0;
        hooks::testing::AnswerFileDialog(m_env.inputPath);
        dlg.OnBrowse();
    }

    // The open command, and what it must have made of the bytes.
    bool open() {
        openIn(m_dlg);

        auto& messages = hooks::testing::TheSeams().messageBoxes;
        const smf::DataSpan span = smf::LocateSmfData(m_data, m_size);
        if (span.size < static_cast<std::size_t>(smf::kHeaderBytes) || std::memcmp(m_data + span.offset, "MThd", 4) != 0) {
            if (messages != std::vector<std::string>{m_env.notMidi}) fail("a file without a header was not refused");
            if (FileOf(m_dlg).loaded() || TrackList(m_dlg).GetCount() != 0 || FileOf(m_dlg).layout.tracks != 0 ||
                !FileOf(m_dlg).layout.trackChunks.empty())
                fail("a refused file left something loaded");
            return false;
        }
        if (!messages.empty()) {
            fail("the open command refused a file with a header");
            return false;
        }
        m_report.loaded = true;
        const BYTE* d = FileOf(m_dlg).data();
        const int size = FileOf(m_dlg).size;
        if (d == nullptr || d != g_buffer) {
            fail("the loaded data are not the buffer the open command allocated");
            return false;
        }
        if (static_cast<std::size_t>(size) != span.size || g_bufferSize < span.size ||
            std::memcmp(d, m_data + span.offset, span.size) != 0) {
            fail("the loaded data differ from the file's MIDI data");
            return false;
        }
        m_poisoned.poison(g_buffer + size, g_bufferSize - static_cast<std::size_t>(size));
#ifdef TARVOK_FUZZ_ASAN
        if (m_poisoned.size() > 0 && !__asan_address_is_poisoned(m_poisoned.start()))
            fail("the bytes past the data are not poisoned");
#endif

        const BYTE* file = m_data + span.offset;
        const smf::FileLayout& layout = FileOf(m_dlg).layout;
        if (layout.format != static_cast<int>(Be16(file + 8)) || layout.tracks != static_cast<int>(Be16(file + 10)) ||
            layout.division != static_cast<int>(Be16(file + 12)))
            fail("header values misread");
        m_report.tracks = layout.tracks;
        if (TrackList(m_dlg).GetCount() != layout.tracks) fail("track list does not hold every declared track");
        if (TrackList(m_dlg).GetCurSel() != (layout.tracks > 0 ? 0 : -1)) fail("wrong track selected after open");

        // The track table, walked again here: the chunks start past the
        // header chunk (of at least 6 bytes), and each chunk's data is cut to
        // the bytes left after its 8-byte chunk header; a chunk whose header
        // is not there whole has no bytes and no type.
        if (layout.trackChunks.size() != static_cast<std::size_t>(layout.tracks) || layout.dataSize != size) {
            fail("track table size");
            return false;
        }
        const long long header = std::max(Be32(file + 4), 6UL) + 8;
        if (layout.chunksStart != std::min<long long>(header, size)) fail("chunks do not start past the header chunk");
        long long pos = std::min<long long>(header, size);
        for (std::size_t i = 0; i < layout.trackChunks.size(); ++i) {
            const smf::TrackChunk& chunk = layout.trackChunks[i];
            const long long data = pos + 8;
            const bool whole = data <= size;
            const long long end = whole ? data + std::min<long long>(Be32(file + pos + 4), size - data) : data;
            std::array<char, 4> type{};
            if (whole) std::memcpy(type.data(), file + pos, 4);
            if (chunk.start != data || chunk.end != end || chunk.type != type) {
                fail("track table entry " + std::to_string(i + 1) + " is " + std::to_string(chunk.start) + " to " +
                     std::to_string(chunk.end) + ", not " + std::to_string(data) + " to " + std::to_string(end));
                return false;
            }
            pos = end;
        }
        return true;
    }

    // Every track with bytes is listed.  Tracks that start at or past the end
    // of the data (a header may declare 65535 of them) all take the same
    // early way out of the listing, so only the first of them is listed.
    void listEveryTrack() {
        const smf::FileLayout& layout = FileOf(m_dlg).layout;
        bool pastEndListed = false;
        for (int track = 0; track < layout.tracks; ++track) {
            const smf::TrackChunk& chunk = layout.trackChunks[static_cast<std::size_t>(track)];
            if (!layout.HasBytes(chunk)) {
                if (pastEndListed) continue;
                pastEndListed = true;
            }
            listTrack(track, chunk.start, chunk.end);
            if (!m_report.failure.empty()) return;
        }
    }

    // Every track merged (Ctrl+M's command): the window's rows, their
    // tracks and their places must be those of a merge made apart, from
    // each track's start, and every row's place must be where its event is.
    void listMerged() {
        const session::LoadedFile& file = FileOf(m_dlg);
        m_dlg.OnAnalyzeAll();
        const session::Session& session = m_dlg.GetSession();
        if (session.listing().running || Progress(m_dlg).GetPos() != 0) return fail("merged listing did not finish cleanly");
        std::vector<int> tracks(static_cast<std::size_t>(file.layout.tracks));
        for (std::size_t t = 0; t < tracks.size(); ++t) tracks[t] = static_cast<int>(t);
        const listing::MergeFile merge{file.bytes, file.size, &file.layout, {}};
        listing::MergedRows<smf::ViewTexts> rows(merge, listing::StartOfMerge(merge, tracks));
        const CListCtrl& list = EventList(m_dlg);
        const listing::RowPlaces& places = session.listing().places;
        int row = 0;
        while (!rows.Ended() && m_report.failure.empty()) {
            rows.Make(4096, [&](const listing::MergedRow& r) {
                if (!m_report.failure.empty()) return;
                if (row >= list.GetItemCount()) return fail("the merged list has fewer rows than the merge");
                const std::string_view cells[] = {r.cells.position, r.cells.delta, r.cells.name, r.cells.value};
                for (int c = 0; c < 4; ++c)
                    if (list.ItemTextView(row, c) != cells[c]) return failAt(r.track, r.row, "merged row's cell differs");
                if (session.trackOfRow(row) != r.track) return failAt(r.track, r.row, "merged row's track differs");
                int first = 0;
                const std::span<const listing::RowPlace> page = places.pageOf(row, first);
                if (page.empty()) return failAt(r.track, r.row, "merged row has no place");
                const listing::RowPlace& p = page[static_cast<std::size_t>(row - first)];
                if (p.pos != r.pos || p.tick != r.tick || p.track != r.track || p.trackRow != r.row)
                    return failAt(r.track, r.row, "merged row's place differs");
                ++row;
            });
        }
        if (m_report.failure.empty() && row != list.GetItemCount()) fail("the merged list has more rows than the merge");
    }

    void listTrack(int track, long long start, long long end) {
        // The state the listing starts from, carried from the track before.
        const smf::RowState before = m_dlg.GetSession().listing().left;
        TrackList(m_dlg).SetCurSel(track);
        m_dlg.OnAnalyze();
        const CListCtrl& list = EventList(m_dlg);
        const int rows = list.GetItemCount();
        m_report.rows += rows;
        if (std::getenv("TARVOK_FUZZ_DEBUG")) {
            std::fprintf(stderr, "track %d start %lld end %lld rows %d\n", track, start, end, rows);
            for (int r = 0; r < rows; ++r)
                std::fprintf(stderr, "  %s | %s | %s | %s\n", std::string(list.ItemTextView(r, 0)).c_str(),
                             std::string(list.ItemTextView(r, 1)).c_str(), std::string(list.ItemTextView(r, 2)).c_str(),
                             std::string(list.ItemTextView(r, 3)).c_str());
        }
        if (m_dlg.GetSession().listing().running || Progress(m_dlg).GetPos() != 0)
            failAt(track, rows, "listing did not finish cleanly");

        const smf::RowState& after = m_dlg.GetSession().listing().left;
        const int size = FileOf(m_dlg).size;
        if (start >= size) {
            if (rows != 0) failAt(track, 0, "a track past the end of the data listed rows");
            if (after.decoder.lastKind != before.decoder.lastKind || after.decoder.status != before.decoder.status ||
                after.eventName != before.eventName)
                failAt(track, 0, "a track without bytes changed the running status");
            return;
        }
        if (rows < 1 || rows > end - start + 1) {
            failAt(track, rows, "row count outside 1 to the track's bytes plus one");
            return;
        }
        // It started at the chunk's first byte at tick 0, from what the
        // listing before left.
        const smf::RowState& carried = m_dlg.GetSession().listing().carried;
        if (carried.pos != start || carried.absTime != 0 || carried.decoder.lastKind != before.decoder.lastKind ||
            carried.decoder.status != before.decoder.status || carried.eventName != before.eventName)
            return failAt(track, 0, "the listing started from another state than the one before left");

        // Walk the track again with the decoder, from the state the listing
        // started with: every row must move the cursor forward, stay inside
        // the data, and give the cells the listing shows.
        smf::DecoderState state = before.decoder;
        // A data byte under running status keeps the name of the event before.
        std::string name = before.eventName, value;
        smf::StringTexts texts{name, value};
        int pos = static_cast<int>(start);
        unsigned absTime = 0;
        for (int row = 0;; ++row) {
            if (row >= rows) {
                failAt(track, row, "listing stopped before the end of the track");
                return;
            }
            const int rowStart = pos;
            smf::ByteReader reader(FileOf(m_dlg).data(), size, pos);
            const int delta = static_cast<int>(reader.VarLen());
            absTime += static_cast<unsigned>(delta);
            const int kind = smf::DecodeEventAt(reader, state, texts);
            pos = reader.Pos();
            if (pos <= rowStart) return failAt(track, row, "the cursor did not move forward");
            if (pos > size) return failAt(track, row, "the cursor left the data");
            if (!IsEventKind(kind) || kind != state.lastKind) return failAt(track, row, "bad kind " + std::to_string(kind));
            const std::string cells[4] = {PositionText(static_cast<int>(absTime), FileOf(m_dlg).layout.division),
                                          std::to_string(delta), name, value};
            for (int c = 0; c < 4; ++c) {
                if (list.ItemTextView(row, c) != cells[c])
                    return failAt(track, row,
                                  "cell " + std::to_string(c) + " is \"" + std::string(list.ItemTextView(row, c)) +
                                      "\", the decoders give \"" + cells[c] + "\"");
            }
            if (pos >= end) {
                if (row + 1 != rows) failAt(track, row, "rows listed past the end of the track");
                break;
            }
        }
        if (after.pos != pos || after.absTime != static_cast<int>(absTime) || after.decoder.lastKind != state.lastKind ||
            after.decoder.status != state.status || after.eventName != name)
            failAt(track, rows, "the listing left another state than its events give");
        if (m_report.saves < kSavesPerFile) save(track, rows);
        if (track < kThreadedListingsPerFile) listOnThreads(track, rows, before);
    }

    // The same track listed again by the listing's threads, from the same
    // running status: the same rows, and the same state left behind.  A
    // second window of its own lists the tracks this way, in the same
    // order, from the same input (its buffer poisoned past the data too).
    void listOnThreads(int track, int rows, const smf::RowState& before) {
        if (!m_threadedOpen) {
            m_threadedOpen = true;
            m_threaded.OnInitDialog();
            openIn(m_threaded);
            if (!FileOf(m_threaded).loaded() || FileOf(m_threaded).data() != g_buffer)
                return fail("a second window did not open the file");
            m_threadedPoisoned.poison(g_buffer + FileOf(m_threaded).size,
                                      g_bufferSize - static_cast<std::size_t>(FileOf(m_threaded).size));
        }
        const smf::RowState& carried = m_threaded.GetSession().listing().left;
        if (carried.decoder.lastKind != before.decoder.lastKind || carried.decoder.status != before.decoder.status ||
            carried.eventName != before.eventName)
            return failAt(track, 0, "the threads would start from another state");
        // Pages of a few rows and stretches of two pages, so that inputs of
        // a few hundred bytes cross many hand-offs between the threads.
        listing::ListingShape& shape = listing::TheListingShape();
        const listing::ListingShape shapeBefore = shape;
        shape = {0, kThreadedPageRows, kThreadedPagesPerStretch};
        TrackList(m_threaded).SetCurSel(track);
        m_threaded.OnAnalyze();
        shape = shapeBefore;

        const CListCtrl& list = EventList(m_dlg);
        const CListCtrl& threaded = EventList(m_threaded);
        if (threaded.GetItemCount() != rows) return failAt(track, rows, "the threads listed another number of rows");
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < 4; ++c)
                if (threaded.ItemTextView(row, c) != list.ItemTextView(row, c))
                    return failAt(track, row, "the threads listed cell " + std::to_string(c) + " otherwise");
        const smf::RowState& listed = m_dlg.GetSession().listing().left;
        const smf::RowState& after = m_threaded.GetSession().listing().left;
        if (after.pos != listed.pos || after.absTime != listed.absTime || after.decoder.lastKind != listed.decoder.lastKind ||
            after.decoder.status != listed.decoder.status || after.eventName != listed.eventName)
            failAt(track, rows, "the threads left another state behind");
        if (m_threaded.GetSession().listing().running || Progress(m_threaded).GetPos() != 0)
            failAt(track, rows, "threaded listing did not finish cleanly");
    }

    // The save command, and the file it wrote: one line per row, the cells
    // joined by two blanks, every line feed written as CR LF.
    void save(int track, int rows) {
        auto& messages = hooks::testing::TheSeams().messageBoxes;
        const std::size_t messagesBefore = messages.size();
        hooks::testing::AnswerFileDialog(m_env.saveTarget);
        m_dlg.OnSaveResult();
        ++m_report.saves;
        if (messages.size() != messagesBefore) return failAt(track, rows, "saving failed: " + messages.back());
        std::string expected;
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < 4; ++c) {
                if (c > 0) expected += "  ";
                for (const char ch : EventList(m_dlg).ItemTextView(row, c)) {
                    if (ch == '\n') expected += '\r';
                    expected += ch;
                }
            }
            expected += "\r\n";
        }
        std::ifstream in(m_env.saveTarget, std::ios::binary);
        const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (saved != expected) failAt(track, rows, "the saved file differs from the rows listed");
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    const Environment& m_env;
    CTarvokDlg m_dlg;
    // The window whose listings are made on threads, once it is needed.
    CTarvokDlg m_threaded;
    bool m_threadedOpen = false;
    // Declared after the windows: the buffers are unpoisoned before the
    // windows that hold them go.
    Poisoned m_poisoned;
    Poisoned m_threadedPoisoned;
    RunReport m_report;
};

}  // namespace

RunReport RunFile(const std::uint8_t* data, std::size_t size) {
    // A null pointer with size 0 is a valid empty input.
    static const std::uint8_t kNothing = 0;
    return Run(data ? data : &kNothing, data ? size : 0).go();
}

}  // namespace fuzz
