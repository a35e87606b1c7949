// The real program path, offscreen, for one file in a fresh process:
// start to first paint, open (OnBrowse), list (OnAnalyze, with the progress
// bar and the pumping), save (OnSaveResult), and scrolling the list.
//
//   tarvok_bench_path FILE OUTPUT [TRACK|all|each]
//
// "all" lists every track in turn and saves the last listing to OUTPUT;
// "each" saves every listing, track n to OUTPUT.n, as a person going through
// a file would.  The figures of a listing include the pass of the event loop
// right after it, where the window paints what the listing changed; paints
// are counted per widget (paints_WIDGET), and the processor time of each
// listing is printed (list_cpu_ms_max, list_cpu_ms_mean).
//
// With TARVOK_BENCH_DETACH_VIEW=1 the list is filled with its view unbound,
// which shows what the view itself costs; with TARVOK_BENCH_ROW_BY_ROW=1
// long tracks are listed row by row too; with TARVOK_BENCH_DELEGATE_CELLS=1
// the item delegate draws every cell of the list.  With
// TARVOK_BENCH_EVERY_COLUMN=1 every extra column is shown before the
// listing (内容 and Gate among them: the listing's notes and its rows'
// classes are made beside it), and a listing's figures of memory and time
// are taken once the notes are made (notes_s: from the listing's end to
// them); with TARVOK_BENCH_FILTER=1 the notes are hidden before the
// listing (the rows shown are kept as 4 bytes each).
//
// Prints "key value" lines.  Memory is the resident set size from
// /proc/self/status; the peak of each phase is taken after resetting the
// high-water mark (clear_refs), above the resident size just before it.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "listing/TrackPages.h"
#include "hooks/SyncToDisk.h"
#include "hooks/FailurePoints.h"
#include "platform/eventlist/ListModel.h"
#include "platform/tuning/ProcessTuning.h"
#include "platform/eventlist/ReportView.h"
#include "classic/Resources.h"
#include "hooks/Seams.h"
#include "res/Resource.h"

namespace {

double wallNow() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double monoNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// When the process started: a wall-clock stamp from the caller (the moment
// before it launched us), else the kernel's start time (10 ms steps).
double processStart() {
    if (const char* t0 = std::getenv("TARVOK_BENCH_T0_NS")) return std::strtod(t0, nullptr) * 1e-9;
    std::ifstream stat("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), {});
    const auto close = s.rfind(')');
    std::vector<std::string> fields;
    size_t i = close + 2;
    while (i < s.size()) {
        const size_t j = s.find(' ', i);
        fields.push_back(s.substr(i, j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    const double startTicks = std::strtod(fields.at(19).c_str(), nullptr);  // field 22 of the whole line
    timespec boot;
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double sinceBoot = boot.tv_sec + boot.tv_nsec * 1e-9;
    return wallNow() - (sinceBoot - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}
long rssKb() { return statusKb("VmRSS"); }
long peakKb() { return statusKb("VmHWM"); }
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void put(const char* key, double value) { std::printf("%s %.6g\n", key, value); }

// Processor time of the whole process (every thread), user and system, and
// its minor page faults so far.
struct Usage {
    double user = 0, system = 0;
    long faults = 0;
};
Usage usageNow() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return {static_cast<double>(u.ru_utime.tv_sec) + u.ru_utime.tv_usec * 1e-6,
            static_cast<double>(u.ru_stime.tv_sec) + u.ru_stime.tv_usec * 1e-6, u.ru_minflt};
}
void putUsage(const char* phase, const Usage& from) {
    const Usage to = usageNow();
    const std::string p(phase);
    put((p + "_user_s").c_str(), to.user - from.user);
    put((p + "_sys_s").c_str(), to.system - from.system);
    put((p + "_faults").c_str(), static_cast<double>(to.faults - from.faults));
}

// What the saves spent flushing their files and folders to disk (fsync),
// part of save_s and of save_user_s + save_sys_s: wall and processor time.
void putSync(const hooks::SyncCost& from) {
    const hooks::SyncCost to = hooks::TotalSyncCost();
    put("save_sync_s", to.wallSeconds - from.wallSeconds);
    put("save_sync_cpu_s", to.cpuSeconds - from.cpuSeconds);
}

// Watches the event loop while a listing runs: every pass of the dispatcher
// (awake), every paint, and the progress bar's values.
// A widget's name in the figures: its class; for the viewport of a scroll
// area the area's class and "-viewport"; for its scroll bars (and the
// widgets that hold them) the area's class and the bar's.
std::string widgetName(QObject* object) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(object->parent()))
        if (area->viewport() == object) return std::string(area->metaObject()->className()) + "-viewport";
    for (QObject* up = object->parent(); up; up = up->parent())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            if (qobject_cast<QScrollBar*>(object)) return std::string(area->metaObject()->className()) + "-QScrollBar";
            if (object->findChild<QScrollBar*>()) return std::string(area->metaObject()->className()) + "-barholder";
            break;
        }
    return object->metaObject()->className();
}

class Watcher : public QObject {
public:
    bool listing = false;
    bool counting = false;  // while listing and in the pass after it
    double firstPaint = 0;
    // The first paint of the event list with rows in it, in each listing.
    std::function<bool()> hasRows;
    double firstRowsPaint = 0;
    std::vector<double> passes, paints;
    std::vector<int> progress;
    std::map<std::string, long> paintsOf;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const double t = monoNow();
            if (firstPaint == 0) firstPaint = wallNow();
            if (listing) paints.push_back(t);
            if (listing && firstRowsPaint == 0 && hasRows && widgetName(object) == "ReportView-viewport" && hasRows())
                firstRowsPaint = t;
            if (counting) ++paintsOf[widgetName(object)];
        }
        return QObject::eventFilter(object, event);
    }
};

struct Gaps {
    double maxMs = 0, p99Ms = 0;
};
Gaps gapsOf(std::vector<double> times, double start, double end) {
    times.insert(times.begin(), start);
    times.push_back(end);
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back((times[i] - times[i - 1]) * 1e3);
    std::sort(gaps.begin(), gaps.end());
    return {gaps.back(), gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
    const double start = processStart();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE OUTPUT [TRACK|all|each|merged]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1], output = argv[2], which = argc > 3 ? argv[3] : "1";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    TuneProcess();
    AfxSetResourceTable(&TarvokResources());
    hooks::testing::UseSeams();
    // What the threads of listing and saving buy: the same run with none.
    if (std::getenv("TARVOK_BENCH_NO_THREADS")) hooks::testing::g_threadStartsBeforeFailure = 0;

    // With TARVOK_BENCH_ROW_BY_ROW=1 every track is listed row by row, as
    // tracks under the threads' threshold are: the per-row cost of that path.
    if (std::getenv("TARVOK_BENCH_ROW_BY_ROW")) listing::TheListingShape().threadedFrom = std::numeric_limits<long long>::max();

    Watcher watcher;
    app.installEventFilter(&watcher);
    CTarvokDlg dlg;
    int status = 0;

    auto run = [&] {
        const CListCtrl& events = *dlg.GetBoundControl<CListCtrl>(IDC_EVENTS);
        const CProgressCtrl& progress = *dlg.GetBoundControl<CProgressCtrl>(IDC_PROGRESS);
        put("first_paint_s", watcher.firstPaint - start);
        // Let the window settle, then take the idle size.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const long idle = rssKb();
        put("idle_rss_kb", static_cast<double>(idle));

        // Open.
        hooks::testing::AnswerFileDialog(file);
        resetPeak();
        Usage usage = usageNow();
        double t = monoNow();
        dlg.OnBrowse();
        put("open_s", monoNow() - t);
        putUsage("open", usage);
        put("open_peak_kb", static_cast<double>(peakKb() - idle));
        put("file_bytes", dlg.GetSession().file().size);
        if (!hooks::testing::TheSeams().messageBoxes.empty() || dlg.GetSession().file().size == 0) {
            std::fprintf(stderr, "open failed: %s\n", file.c_str());
            status = 1;
            return;
        }

        // List: one track, or each track in turn, or every track merged in
        // one list (Ctrl+M: a "track" of -1 here).
        std::vector<int> tracks;
        const bool saveEach = which == "each";
        if (which == "merged")
            tracks.push_back(-1);
        else if (which == "all" || saveEach)
            for (int i = 0; i < dlg.GetSession().file().layout.tracks; ++i) tracks.push_back(i);
        else
            tracks.push_back(std::atoi(which.c_str()) - 1);
        auto* bar = qobject_cast<QProgressBar*>(dlg.ControlWidget(IDC_PROGRESS));
        if (bar) QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
            if (watcher.listing) watcher.progress.push_back(v);
        });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
            if (watcher.listing) watcher.passes.push_back(monoNow());
        });
        double listSeconds = 0, settleSeconds = 0, worstBytesPerRow = 0, worstGap = 0, worstGap99 = 0,
               worstPaintGap = 0, listCpu = 0, worstListCpu = 0;
        long rows = 0, passes = 0, paints = 0, settlePaints = 0;
        // Saving each listing, when asked: the save's own figures add up.
        double saveSeconds = 0, saveBytes = 0;
        Usage saveUsage;
        // The benchmark's own readings of /proc between the listings (the
        // resident size and its peak), left out of the listings' figures: a
        // read of /proc/self/status costs tens of microseconds.
        Usage probeUsage;
        const auto probe = [&](auto&& reading) {
            const Usage u = usageNow();
            const auto value = reading();
            const Usage after = usageNow();
            probeUsage.user += after.user - u.user;
            probeUsage.system += after.system - u.system;
            probeUsage.faults += after.faults - u.faults;
            return value;
        };
        const auto save = [&](const std::string& path) {
            hooks::testing::AnswerFileDialog(path);
            const Usage u = usageNow();
            const double s = monoNow();
            dlg.OnSaveResult();
            saveSeconds += monoNow() - s;
            const Usage after = usageNow();
            saveUsage.user += after.user - u.user;
            saveUsage.system += after.system - u.system;
            saveUsage.faults += after.faults - u.faults;
            std::ifstream saved(path, std::ios::binary | std::ios::ate);
            if (saved) saveBytes += static_cast<double>(saved.tellg());
        };
        int progressMax = 0, progressMaxJump = 0, progressFinal = -1;
        bool monotonic = true;
        const hooks::SyncCost syncBefore = hooks::TotalSyncCost();
        usage = usageNow();
        // With TARVOK_BENCH_DELEGATE_CELLS=1 the item delegate draws every
        // cell: what the glyph runs buy.
        if (std::getenv("TARVOK_BENCH_DELEGATE_CELLS"))
            if (auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS))) view->setGlyphRuns(false);
        if (std::getenv("TARVOK_BENCH_DETACH_VIEW"))
            if (auto* view = qobject_cast<QAbstractItemView*>(dlg.ControlWidget(IDC_EVENTS))) view->setModel(nullptr);
        const bool everyColumn = std::getenv("TARVOK_BENCH_EVERY_COLUMN") != nullptr;
        const bool filtered = std::getenv("TARVOK_BENCH_FILTER") != nullptr;
        if (everyColumn)
            for (int k = 0; k < ExtraColumns::kKinds; ++k)
                dlg.GetListTools()->Columns()->setShown(static_cast<ExtraColumns::Kind>(k), true);
        if (filtered) dlg.GetListTools()->Filter()->setClassShown(smf::EventClass::Notes, false);
        double notesSeconds = 0;
        watcher.hasRows = [&events] { return events.GetItemCount() > 0; };
        double firstRowsMax = 0, firstRowsSum = 0;
        for (int track : tracks) {
            if (track >= 0) dlg.GetBoundControl<CListBox>(IDC_TRACKLIST)->SetCurSel(track);
            // The track list shows the new choice before the listing starts,
            // as it does before a person clicks.
            QCoreApplication::processEvents();
            const long before = probe(rssKb);
            watcher.passes.clear();
            watcher.paints.clear();
            watcher.progress.clear();
            probe([] { resetPeak(); return 0; });
            const Usage listingUsage = usageNow();
            watcher.counting = true;
            watcher.listing = true;
            watcher.firstRowsPaint = 0;
            t = monoNow();
            if (track < 0)
                dlg.OnAnalyzeAll();
            else
                dlg.OnAnalyze();
            const double analyzed = monoNow();
            watcher.listing = false;
            long paintsBefore = 0;
            for (const auto& [name, count] : watcher.paintsOf) paintsBefore += count;
            // The view learns of the last rows on the next pass of the loop,
            // and the window paints what the listing changed (controls that
            // changed are updated in the first pass and painted in the next).
            for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
            const double settled = monoNow();
            // The first rows painted: during the listing, or once it ended.
            if (watcher.firstRowsPaint == 0) watcher.firstRowsPaint = settled;
            firstRowsMax = std::max(firstRowsMax, watcher.firstRowsPaint - t);
            firstRowsSum += watcher.firstRowsPaint - t;
            // The notes, made beside the listing, and what the window does
            // with them once they are.
            if (everyColumn || filtered) {
                while (!dlg.GetSession().notes()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
                notesSeconds += monoNow() - settled;
            }
            watcher.counting = false;
            long paintsAfter = 0;
            for (const auto& [name, count] : watcher.paintsOf) paintsAfter += count;
            settlePaints += paintsAfter - paintsBefore;
            const Usage listed = usageNow();
            const double cpu = (listed.user - listingUsage.user) + (listed.system - listingUsage.system);
            listCpu += cpu;
            worstListCpu = std::max(worstListCpu, cpu);
            listSeconds += settled - t;
            settleSeconds += settled - analyzed;
            const long n = events.GetItemCount();
            rows += n;
            if (n > 0) worstBytesPerRow = std::max(worstBytesPerRow, (probe(peakKb) - before) * 1024.0 / n);
            passes += static_cast<long>(watcher.passes.size());
            paints += static_cast<long>(watcher.paints.size());
            const Gaps g = gapsOf(watcher.passes, t, analyzed);
            worstGap = std::max(worstGap, g.maxMs);
            worstGap99 = std::max(worstGap99, g.p99Ms);
            worstPaintGap = std::max(worstPaintGap, gapsOf(watcher.paints, t, analyzed).maxMs);
            // The bar rises from 0 and falls back to 0 at the end.
            const std::vector<int>& p = watcher.progress;
            for (size_t i = 1; i + 1 < p.size(); ++i) {
                if (p[i] < p[i - 1]) monotonic = false;
                progressMaxJump = std::max(progressMaxJump, p[i] - p[i - 1]);
            }
            for (int v : p) progressMax = std::max(progressMax, v);
            progressFinal = progress.GetPos();
            if (saveEach) save(output + "." + std::to_string(track + 1));
        }
        put("list_s", listSeconds);
        if (everyColumn || filtered) {
            put("notes_s", notesSeconds);
            if (const session::ListingNotes* notes = dlg.GetSession().notes())
                put("notes_bytes", static_cast<double>(notes->MemoryUse()));
            if (auto* list = qobject_cast<ListModel*>(qobject_cast<QAbstractItemView*>(dlg.ControlWidget(IDC_EVENTS))->model()))
                put("shown_rows", list->rowCount());
        }
        {
            // The listings' own processor time: the saves made in between and
            // the benchmark's readings are left out.
            Usage u = usageNow();
            u.user -= saveUsage.user + probeUsage.user;
            u.system -= saveUsage.system + probeUsage.system;
            u.faults -= saveUsage.faults + probeUsage.faults;
            put("list_user_s", u.user - usage.user);
            put("list_sys_s", u.system - usage.system);
            put("list_faults", static_cast<double>(u.faults - usage.faults));
        }
        put("listings", static_cast<double>(tracks.size()));
        put("list_cpu_ms_mean", tracks.empty() ? 0 : listCpu * 1e3 / static_cast<double>(tracks.size()));
        put("list_cpu_ms_max", worstListCpu * 1e3);
        put("first_rows_paint_ms_mean", tracks.empty() ? 0 : firstRowsSum * 1e3 / static_cast<double>(tracks.size()));
        put("first_rows_paint_ms_max", firstRowsMax * 1e3);
        put("settle_paints", static_cast<double>(settlePaints));
        for (const auto& [name, count] : watcher.paintsOf) put(("paints_" + name).c_str(), static_cast<double>(count));
        put("list_settle_s", settleSeconds);
        put("rows", static_cast<double>(rows));
        put("list_bytes_per_row", worstBytesPerRow);
        put("store_bytes_per_row",
            events.GetItemCount() ? static_cast<double>(events.Store().memoryUse()) /
                                                 events.GetItemCount()
                                           : 0);
        put("pump_passes", static_cast<double>(passes));
        put("pump_gap_max_ms", worstGap);
        put("pump_gap_p99_ms", worstGap99);
        put("paints", static_cast<double>(paints));
        put("paint_gap_max_ms", worstPaintGap);
        put("progress_max", progressMax);
        put("progress_max_jump", progressMaxJump);
        put("progress_monotonic", monotonic ? 1 : 0);
        put("progress_final", progressFinal);
        put("total_peak_above_idle_kb", static_cast<double>(rssKb() - idle));

        // Scroll the full list: bottom, middle, top, each painted at once.
        if (auto* view = qobject_cast<QAbstractItemView*>(dlg.ControlWidget(IDC_EVENTS))) {
            auto* model = qobject_cast<ListModel*>(view->model());
            const size_t asked = model ? model->dataRequests() : 0;
            double worst = 0;
            const int steps = 3;
            QScrollBar* bar = view->verticalScrollBar();
            for (int i = 0; i < steps; ++i) {
                const double s = monoNow();
                bar->setValue(i == 0 ? bar->maximum() : i == 1 ? bar->maximum() / 2 : 0);
                view->viewport()->repaint();
                worst = std::max(worst, monoNow() - s);
            }
            put("scroll_ms_max", worst * 1e3);
            if (model) put("scroll_cells_asked", static_cast<double>(model->dataRequests() - asked) / steps);
        }

        if (saveEach) {
            put("saved_rows", static_cast<double>(rows));
            put("save_s", saveSeconds);
            put("save_user_s", saveUsage.user);
            put("save_sys_s", saveUsage.system);
            put("save_faults", static_cast<double>(saveUsage.faults));
            putSync(syncBefore);
            put("save_peak_kb", 0);
            put("save_bytes", saveBytes);
            return;
        }

        // Save.
        hooks::testing::AnswerFileDialog(output);
        put("saved_rows", events.GetItemCount());
        const long beforeSave = rssKb();
        resetPeak();
        usage = usageNow();
        t = monoNow();
        dlg.OnSaveResult();
        put("save_s", monoNow() - t);
        putUsage("save", usage);
        putSync(syncBefore);
        put("save_peak_kb", static_cast<double>(peakKb() - beforeSave));
        std::ifstream saved(output, std::ios::binary | std::ios::ate);
        put("save_bytes", saved ? static_cast<double>(saved.tellg()) : -1);
    };

    // Start the phases once the window has painted.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (watcher.firstPaint == 0) return;
        poll.stop();
        run();
        dlg.EndDialog(IDOK);
    });
    poll.start();
    dlg.DoModal();
    std::fflush(stdout);
    return status;
}
