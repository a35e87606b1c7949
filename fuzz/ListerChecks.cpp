// The lister target (FuzzTargets.h): tarvok-list's command line, the words
// of the input's line, run in this process on the file after the line.
// Every file it names is that file (a name starting with "no" one that
// isn't there, "-" standard input, which holds it the first time), the
// file of -o one of this process's own; nothing else of the file system is
// named.  Its output must be the rows the window lists for the same
// sequence of files and tracks, newly started for each file, written as the
// window saves them or shows them; a failure is told, and leaves the old
// file of -o.  The tracks listed are listed again on threads (stretches of
// a few rows, some thread starts refused) and must give the same lines.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/TarvokDlg.h"
#include "cli/LineStyle.h"
#include "cli/ListCommand.h"
#include "cli/ListOptions.h"
#include "cli/ListTexts.h"
#include "cli/Output.h"
#include "cli/StretchLines.h"
#include "encoding/TextReading.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"
#include "platform/eventlist/ListModel.h"
#include "hooks/FailurePoints.h"
#include "hooks/Seams.h"
#include "rows/ListStore.h"
#include "session/Session.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOK_FUZZ_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVOK_FUZZ_SANITIZED 1
#endif
#ifdef TARVOK_FUZZ_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace fuzz {

namespace {

constexpr std::size_t kMaxWords = 12;
constexpr int kThreadedTracks = 4;

// A file in memory, named by its /proc path.
struct MemoryFile {
    int fd = -1;
    std::string path;
    explicit MemoryFile(const char* name) {
        fd = memfd_create(name, MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void set(std::string_view bytes) const {
        if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
    std::string get() const {
        std::string bytes;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = pread(fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }
};

struct Environment {
    MemoryFile input{"tarvok-fuzz-file"};
    MemoryFile empty{"tarvok-fuzz-empty"};
    MemoryFile out{"tarvok-fuzz-stdout"};
    MemoryFile err{"tarvok-fuzz-stderr"};
    MemoryFile lines{"tarvok-fuzz-lines"};
    std::filesystem::path folder;
    std::string outputPath;
    std::string absentPath;
    Environment() {
        std::error_code ec;
        const std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
        // libFuzzer ends its processes without running destructors: the
        // folders of processes that are gone are removed here.
        constexpr std::string_view kPrefix = "tarvok-fuzz-lister-";
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kPrefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
        }
        folder = base / (std::string(kPrefix) + std::to_string(getpid()));
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder, ec);
        outputPath = (folder / "listing.txt").string();
        absentPath = (folder / "absent.mid").string();
#ifdef TARVOK_FUZZ_SANITIZED
        // Standard error is this process's own file while the command runs:
        // the sanitizers report to the real one.
        static const int realError = dup(STDERR_FILENO);
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(realError)));
#endif
    }
    ~Environment() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Environment& TheEnvironment() {
    static Environment environment;
    return environment;
}

// A descriptor of the process (standard input, output, error) put on a
// file for a while.
class Redirect {
public:
    Redirect(int fd, int to) : m_fd(fd), m_saved(dup(fd)) { dup2(to, fd); }
    ~Redirect() {
        dup2(m_saved, m_fd);
        close(m_saved);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

private:
    int m_fd;
    int m_saved;
};

std::string Replaced(std::string text, std::string_view lineEnd) {
    if (lineEnd == "\n") return text;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + lineEnd.size()))
        text.replace(at, 1, lineEnd);
    return text;
}

// What the window makes of the same files and tracks.
struct Expected {
    std::string out;
    int failures = 0;
    std::string problem;  // a check of the threads that broke
};

// The window's controls, as it binds them.
CListCtrl& EventList(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CListCtrl>(IDC_EVENTS); }
CListBox& TrackList(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CListBox>(IDC_TRACKLIST); }

// The lines of the rows the window lists now, as the listing writes them.
std::string WindowLines(CTarvokDlg& dlg, const cli::LineStyle& style) {
    const std::string_view lineEnd = style.LineEnd();
    std::string lines;
    const int rows = EventList(dlg).GetItemCount();
    if (style.encoding == cli::LineEncoding::Cp932) {
        for (int r = 0; r < rows; ++r) {
            std::string line;
            for (int c = 0; c < 4; ++c) {
                if (c > 0) line += "  ";
                line += EventList(dlg).ItemTextView(r, c);
            }
            lines += Replaced(line + "\n", lineEnd);
        }
        return lines;
    }
    // As the list shows the cells, under the reading of the file's texts.
    ListModel model(EventList(dlg).Store());
    for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 50});
    // 自動 as the window's list reads it: the file's texts weighed together.
    model.setAutoFound(dlg.GetSession().fileReading());
    model.setTextReading(style.texts);
    for (int r = 0; r < rows; ++r) {
        QString line;
        for (int c = 0; c < 4; ++c) {
            if (c > 0) line += QStringLiteral("  ");
            line += model.shownText(r, c);
        }
        lines += Replaced(line.toUtf8().toStdString() + "\n", lineEnd);
    }
    return lines;
}

// The style tarvok-list lists a file's tracks in: 自動 is the reading the
// file's texts weigh for, as FileLister resolves it once a file.
cli::LineStyle ListedStyle(const CTarvokDlg& dlg, cli::LineStyle style) {
    if (style.encoding == cli::LineEncoding::Utf8 && encoding::IsAuto(style.texts))
        style.texts = encoding::AutoOf(dlg.GetSession().fileReading());
    return style;
}

// The lines of the track the window listed last made on threads, from the
// state the window listed it from, and what they leave.
std::string ThreadedLines(const CTarvokDlg& dlg, int index, const cli::LineStyle& style, const std::string& expected,
                          std::size_t seed) {
    const session::Session& session = dlg.GetSession();
    const smf::TrackChunk& chunk = session.file().layout.trackChunks[static_cast<std::size_t>(index)];
    const smf::RowState& from = session.listing().carried;
    const smf::RowState& after = session.listing().left;
    Environment& env = TheEnvironment();
    env.lines.set({});
    const cli::StretchShape shape{1 + static_cast<int>(seed % 5), 1 + static_cast<int>(seed / 5 % 3)};
    const unsigned workers = 1 + static_cast<unsigned>(seed / 15 % 3);
    // Now and then the system has fewer threads than asked for.
    const long granted = seed % 4 == 0 ? static_cast<long>(seed / 60 % 3) : -1;
    hooks::testing::g_threadStartsBeforeFailure = granted;
    std::optional<smf::RowState> state;
    {
        cli::Output out(env.lines.fd);
        state = cli::WriteLinesOnThreads(session.file().trackBytes(chunk), session.file().layout.division, from, style,
                                         out, workers, shape);
        out.Flush();
    }
    hooks::testing::g_threadStartsBeforeFailure = -1;
    const std::string what = "track " + std::to_string(index + 1) + " on threads: ";
    const bool enough = granted < 0 || granted >= 2;
    if (state.has_value() != enough)
        return what + (state ? "listed with fewer than two threads" : "not listed with " + std::to_string(workers + 1) + " threads");
    if (!state) return env.lines.get().empty() ? std::string() : what + "wrote lines though it listed nothing";
    if (env.lines.get() != expected) return what + "the lines differ from those made on one thread";
    if (state->pos != after.pos || state->absTime != after.absTime || state->decoder.status != after.decoder.status ||
        state->decoder.lastKind != after.decoder.lastKind || state->eventName != after.eventName)
        return what + "another state left after the last row";
    return {};
}

Expected WindowListing(const cli::ListOptions& options, const std::vector<bool>& standardInput, std::size_t seed) {
    Environment& env = TheEnvironment();
    cli::LineStyle style;
    style.encoding = options.encoding;
    style.texts = options.texts;
    style.crlf = !options.lineFeeds;
    const std::string_view lineEnd = style.LineEnd();
    Expected e;
    const bool nameFiles = options.files.size() > 1 && !options.rowsOnly;
    bool inputRead = false;
    for (std::size_t f = 0; f < options.files.size(); ++f) {
        const std::string& name = options.files[f];
        std::string path = name;
        if (standardInput[f]) {
            path = inputRead ? env.empty.path : env.input.path;  // read to its end the first time
            inputRead = true;
        }
        CTarvokDlg dlg;  // a newly started window for each file
        hooks::testing::UseSeams();
        dlg.OnInitDialog();
        hooks::testing::AnswerFileDialog(path);
        dlg.OnBrowse();
        if (!hooks::testing::TheSeams().messageBoxes.empty()) {
            ++e.failures;
            continue;
        }
        const smf::FileLayout& layout = dlg.GetSession().file().layout;
        std::vector<int> indexes;
        bool missing = false;
        for (const int t : options.tracks) {
            missing |= t > layout.tracks;
            indexes.push_back(t - 1);
        }
        if (options.tracks.empty())
            for (int i = 0; i < layout.tracks; ++i) indexes.push_back(i);
        if (missing) {
            ++e.failures;
            continue;
        }
        if (nameFiles) e.out += "==> " + (standardInput[f] ? style.Own(cli::kStandardInputName) : name) + " <==" + std::string(lineEnd);
        const auto line = [&](const std::vector<std::string>& pieces) {
            std::string text;
            for (const std::string& piece : pieces) text += (text.empty() ? "" : "  ") + piece;
            e.out += text + std::string(lineEnd);
        };
        if (options.header) {
            line({style.Own(cli::kFormatLabel), std::to_string(layout.format)});
            line({style.Own(cli::kTracksLabel), std::to_string(layout.tracks)});
            line({style.Own(cli::kDivisionLabel), std::to_string(layout.division)});
            line({"Track", "Chunk", "Start", "End", "Length", "Bytes", "Events"});
        }
        const bool nameTracks = !options.header && indexes.size() > 1 && !options.rowsOnly;
        int threaded = 0;
        for (const int index : indexes) {
            const smf::TrackChunk& chunk = layout.trackChunks[static_cast<std::size_t>(index)];
            // A track without bytes lists no row and leaves the state (the
            // file target checks that); a header may declare 65535 of them.
            const bool listed = layout.HasBytes(chunk);
            if (listed) {
                TrackList(dlg).SetCurSel(index);
                dlg.OnAnalyze();
            }
            const int rows = listed ? EventList(dlg).GetItemCount() : 0;
            if (options.header) {
                std::string type;
                for (const char c : chunk.type) type += c > ' ' && c < 0x7F ? c : '.';
                if (chunk.start > layout.dataSize) type = "-";
                // The length the chunk's header declares, read from its bytes.
                const bool header = chunk.start <= layout.dataSize;
                const std::string declared =
                    header ? std::to_string(smf::ReadBe32(dlg.GetSession().file().data() + chunk.start - 4)) : "-";
                line({std::to_string(index + 1), type, std::to_string(chunk.start), std::to_string(chunk.end), declared,
                      std::to_string(chunk.end - chunk.start), std::to_string(rows)});
                continue;
            }
            if (nameTracks) e.out += "# Track " + std::to_string(index + 1) + std::string(lineEnd);
            if (!listed) continue;
            const std::string lines = WindowLines(dlg, style);
            e.out += lines;
            if (threaded++ < kThreadedTracks && e.problem.empty())
                e.problem = ThreadedLines(dlg, index, ListedStyle(dlg, style), lines, seed + static_cast<std::size_t>(index));
        }
    }
    return e;
}

std::string Shown(const std::string& bytes) {
    std::string out;
    for (const char c : bytes.substr(0, 200)) {
        if (c >= ' ' && c < 0x7F) out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += '.';
    }
    return out + (bytes.size() > 200 ? "..." : "");
}

// Where two outputs part.
std::string Difference(const std::string& got, const std::string& want) {
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t from = at > 40 ? at - 40 : 0;
    return "they part at byte " + std::to_string(at) + ": \"" + Shown(got.substr(from, 120)) + "\", the window's \"" +
           Shown(want.substr(from, 120)) + "\"";
}

}  // namespace

std::string CheckLister(const std::uint8_t* data, std::size_t size) {
    Environment& env = TheEnvironment();
    const LineAndFile input = SplitLine(data, size);
    std::vector<std::string> words = {"tarvok-list"};
    if (!input.hasLine) words.push_back("song.mid");
    for (std::size_t at = 0; input.hasLine && at <= input.line.size() && words.size() <= kMaxWords;) {
        std::size_t next = input.line.find(' ', at);
        if (next == std::string_view::npos) next = input.line.size();
        if (next > at) words.emplace_back(input.line.substr(at, next - at));
        at = next + 1;
    }
    const auto argvOf = [](std::vector<std::string>& w) {
        std::vector<char*> argv;
        for (std::string& word : w) argv.push_back(word.data());
        argv.push_back(nullptr);
        return argv;
    };
    std::vector<std::string> parsed = words;
    std::vector<char*> argv = argvOf(parsed);
    const cli::CommandLine line = cli::ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());

    env.input.set(std::string_view(reinterpret_cast<const char*>(input.file), input.fileSize));
    env.empty.set({});
    env.out.set({});
    env.err.set({});
    const auto run = [&](auto&& command) {
        lseek(env.input.fd, 0, SEEK_SET);
        const Redirect in(STDIN_FILENO, env.input.fd), out(STDOUT_FILENO, env.out.fd), err(STDERR_FILENO, env.err.fd);
        return command();
    };

    if (line.what != cli::CommandLine::List) {
        // Help, the version or a bad command line: nothing is read or written
        // but what they print.
        std::vector<std::string> again = words;
        std::vector<char*> argvAgain = argvOf(again);
        const int status = run([&] { return cli::Main(static_cast<int>(argvAgain.size()) - 1, argvAgain.data()); });
        const std::string out = env.out.get(), err = env.err.get();
        if (line.what == cli::CommandLine::Usage) {
            if (status != 2 || !out.empty() || err != "tarvok-list: " + line.problem + "\n" + std::string(cli::kUsageText))
                return "a bad command line (" + line.problem + ") gave status " + std::to_string(status) + " and \"" +
                       Shown(err) + "\"";
        } else {
            const std::string want = line.what == cli::CommandLine::Help ? std::string(cli::kHelpText) : "tarvok-list 1.00\n";
            if (status != 0 || out != want || !err.empty()) return "--help or --version printed \"" + Shown(out) + "\"";
        }
        return {};
    }

    // The files named: this input's file, or one that is not there; -o's file
    // one of this process's own, holding an old text.
    cli::ListOptions options = line.options;
    std::vector<bool> standardInput;
    for (std::string& name : options.files) {
        standardInput.push_back(name == "-");
        if (name == "-") continue;
        name = name.rfind("no", 0) == 0 ? env.absentPath : env.input.path;
    }
    const bool toFile = !options.output.empty();
    const std::string old = "an old listing\r\n";
    if (toFile) {
        options.output = env.outputPath;
        std::ofstream(env.outputPath, std::ios::binary | std::ios::trunc) << old;
    }
    if (!options.SavedLines() || options.filterGiven) {
        // The rows in another form (merged, filtered, other columns, TSV or
        // JSON lines) have no window listing to be held to here: the
        // command must end, as Main settles its options, with a status of
        // its own.
        std::string problem;
        std::vector<std::string> warnings;
        cli::SettleOptions(options, cli::Codeset::Other, problem, warnings);
        if (!problem.empty()) return {};
        hooks::testing::UseSeams();
        const int status = run([&] { return cli::RunListCommand(options); });
        if (status != 0 && status != 1) return "the command's status is " + std::to_string(status);
        return {};
    }
    const Expected expected = WindowListing(options, standardInput, size);
    if (!expected.problem.empty()) return expected.problem;
    hooks::testing::UseSeams();
    const int status = run([&] { return cli::RunListCommand(options); });
    const std::string out = env.out.get(), err = env.err.get();
    if (std::getenv("TARVOK_FUZZ_DEBUG"))
        std::fprintf(stderr, "status %d, %zu bytes out, told: %s\n%s\n", status, out.size(), err.c_str(), Shown(out).c_str());

    const int want = expected.failures == 0 ? 0 : 1;
    if (status != want) return "the command's status is " + std::to_string(status) + ", not " + std::to_string(want);
    // Tracks cut short and chunks of another type are told besides, one
    // line each ("NAME: トラック N ..."): the window lists them as any other.
    int told = 0;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        if (end == std::string::npos) end = err.size();
        const std::string_view line(err.data() + at, end - at);
        const std::size_t track = line.find(": \u30C8\u30E9\u30C3\u30AF ");
        if (track == std::string_view::npos || track + 15 >= line.size() || line[track + 15] < '0' || line[track + 15] > '9')
            ++told;
        at = end + 1;
    }
    if (told != expected.failures)
        return "the command told " + std::to_string(told) + " failures, the window had " + std::to_string(expected.failures) +
               ": \"" + Shown(err) + "\"";
    if (toFile) {
        std::ifstream in(env.outputPath, std::ios::binary);
        const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!out.empty()) return "the command wrote to standard output as well as to its file";
        if (expected.failures > 0 && saved != old) return "a failed listing replaced the old file";
        if (expected.failures == 0 && saved != expected.out) return "the file of -o differs from the window's rows: " + Difference(saved, expected.out);
        std::error_code ec;
        int entries = 0;
        for (auto it = std::filesystem::directory_iterator(env.folder, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            ++entries;
        if (entries != 1) return "the save left " + std::to_string(entries - 1) + " files beside its own";
    } else if (out != expected.out) {
        return "the output differs from the window's rows: " + Difference(out, expected.out);
    }
    return {};
}

}  // namespace fuzz
