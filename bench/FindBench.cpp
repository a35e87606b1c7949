// Find, go to and the extra columns on a listed track, in the real window
// offscreen, on the window's one thread:
//
//   tarvok_bench_find FILE [RUNS]
//
// Opens FILE, lists its first track, and measures (each the median and the
// worst of RUNS, in milliseconds):
//   find_*      a search of every row for a text no row shows, through the
//               find command (F3): letters, with case and without, a
//               Japanese text, digits (which every column may hold), a
//               text typed in full width, with a yen sign, in half-width
//               katakana (each matching its other forms too), with
//               the four columns and with every extra column shown too;
//               and the letters the plain way (find_none_shown: each
//               cell's shown text, asked of the model) and cell by cell
//               through the byte matcher (find_none_cells);
//   goto_*      going to a place of each kind in the last quarter of the
//               rows, selection and scroll included;
//   *_first_*   the first paint of 時間 and 小節:拍 and the first go-to of
//               a time while the track's timing is still being made (it is
//               held back for them), the time until it is there once let
//               go (timing_ready_ms), and what its walk costs on one thread
//               (timing_walk_ms: what the window's thread would spend);
//   paint_*     a paint of the list after each step of scrolling it (pages
//               down from the top, then jumps), at the window's size with
//               the list scrolled to the extra columns, and in a list of
//               1600 x 1000 pixels that shows every column; without the
//               extra columns too;
//   filter_*    the filter: the first change of a listing, which has the
//               rows' classes made on their thread (filter_first_ms, until
//               the rows are shown; filter_first_handler_ms, the longest the
//               window's thread is busy meanwhile), and each change after
//               it, to the rows shown and painted (notes hidden, one
//               channel, texts and tempos only, every row again).
// TARVOK_BENCH_FIND_FIRST=1 measures those first figures alone (for the
// 10,000,000-event track); TARVOK_BENCH_FIND_ONLY=TEXT runs only the search
// for TEXT (with every extra column shown if TARVOK_BENCH_FIND_EXTRA is
// set), for a profile.
// Prints "key value" lines.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QCheckBox>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "app/tools/RowSearch.h"
#include "platform/eventlist/ListModel.h"
#include "session/Session.h"
#include "smf/EventClass.h"
#include "hooks/Seams.h"
#include "platform/tuning/ProcessTuning.h"
#include "classic/Resources.h"
#include "res/Resource.h"
#include "session/TimingJob.h"
#include "smf/TempoMap.h"

namespace {

void put(const std::string& key, double value) { std::printf("%s %.6g\n", key.c_str(), value); }

// The median and the worst of a set of milliseconds.
void putTimes(const std::string& key, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    put(key + "_ms", ms[ms.size() / 2]);
    put(key + "_ms_max", ms.back());
}

template <class F>
double timeMs(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TuneProcess();
    AfxSetResourceTable(&TarvokResources());
    hooks::testing::UseSeams();
    CTarvokDlg dlg;
    int status = 0;

    const auto run = [&] {
        hooks::testing::AnswerFileDialog(file);
        dlg.OnBrowse();
        dlg.OnAnalyze();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        ListTools& tools = *dlg.GetListTools();
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        auto* model = qobject_cast<ListModel*>(view->model());
        const int rows = model->rowCount();
        put("rows", rows);
        if (rows == 0) {
            status = 1;
            return;
        }
        const auto showExtras = [&](bool on, int kinds = ExtraColumns::kKinds) {
            for (int k = 0; k < kinds; ++k) tools.Columns()->setShown(static_cast<ExtraColumns::Kind>(k), on);
            // The Gate column's notes, made on their thread.
            while (on && kinds > ExtraColumns::Gate && !dlg.GetSession().notes())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
        };

        // The filter's first change of the listing: the rows' classes made
        // on their thread, the window answering meanwhile.
        if (!std::getenv("TARVOK_BENCH_FIND_ONLY") && !std::getenv("TARVOK_BENCH_FIND_FIRST")) {
            ListFilter& filter = *tools.Filter();
            QElapsedTimer wall;
            wall.start();
            double longest = timeMs([&] { filter.setClassShown(smf::EventClass::Notes, false); });
            // Each pass of the loop's work timed, none of its waiting: the
            // loop is asked again and again, without waiting for events.
            while (model->listedRows() < rows) {
                longest = std::max(longest, timeMs([] { QCoreApplication::processEvents(); }));
                std::this_thread::yield();
            }
            longest = std::max(longest, timeMs([&] { view->viewport()->repaint(); }));
            put("filter_first_ms", static_cast<double>(wall.nsecsElapsed()) / 1e6);
            put("filter_first_handler_ms", longest);
            put("filter_shown_rows", model->rowCount());
            // Each change after it, to the rows shown and painted.
            const smf::RowFilter filters[] = {
                {static_cast<std::uint16_t>(smf::RowFilter::kAllClasses & ~smf::RowFilter::ClassBit(smf::EventClass::Notes)),
                 smf::RowFilter::kAllChannels},
                {smf::RowFilter::kAllClasses, smf::RowFilter::ChannelBit(1)},
                {static_cast<std::uint16_t>(smf::RowFilter::ClassBit(smf::EventClass::Texts) |
                                            smf::RowFilter::ClassBit(smf::EventClass::TempoMeterKey)),
                 smf::RowFilter::kAllChannels},
                {},
            };
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                for (const smf::RowFilter& f : filters) {
                    times.push_back(timeMs([&] {
                        filter.setFilter(f);
                        view->viewport()->repaint();
                    }));
                }
            }
            putTimes("filter_change", times);
            filter.showAll();
        }

        // The first paint of 時間 and 小節:拍 and the first go-to of a time
        // while the track's timing is still being made (held back, as on a
        // file where its walk ends after the listing), and how long the
        // walk takes beside the window; what the window's thread would spend
        // making it itself is the walk made here (timing_walk_ms).
        {
            const session::LoadedFile& file = dlg.GetSession().file();
            put("timing_walk_ms", timeMs([&] { (void)smf::TimingOfTrack(file.layout, file.data(), file.size, 0); }));
        }
        tools.OpenGoTo();
        {
            auto hold = std::make_unique<session::testing::HoldTimings>();
            hooks::testing::AnswerFileDialog(file);
            dlg.OnBrowse();
            dlg.OnAnalyze();
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            tools.Columns()->setShown(ExtraColumns::Time, true);
            tools.Columns()->setShown(ExtraColumns::Bar, true);
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
            put("paint_first_timed_ms", timeMs([&] { view->viewport()->repaint(); }));
            const auto place = session::ReadPlace(session::PlaceKind::Time, "1:00:00.000");
            put("goto_first_time_ms", timeMs([&] { tools.GoTo(place); }));
            // From here the walk runs: until it is there, and the window has
            // painted it and gone to the time.
            QElapsedTimer made;
            made.start();
            hold.reset();
            while (dlg.GetSession().timingPending() || view->currentIndex().row() <= 0) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                if (made.elapsed() > 60'000) {
                    status = 1;
                    break;
                }
            }
            put("timing_ready_ms", static_cast<double>(made.nsecsElapsed()) / 1e6);
            put("paint_timed_ms", timeMs([&] { view->viewport()->repaint(); }));
            // What the end of a listing does for the columns (the widest
            // Meas and delta cells found: a pass over the deltas).
            put("listing_end_ms", timeMs([&] { tools.ListingEnded(); }));
            showExtras(false);
        }
        if (std::getenv("TARVOK_BENCH_FIND_FIRST")) return;

        // Find: from the first row down, round to it, no row holding the text.
        tools.OpenFind();
        FindBox* box = tools.Find();
        const auto find = [&](const std::string& key, const QString& text, bool matchCase) {
            box->textBox()->setText(text);
            box->caseBox()->setChecked(matchCase);
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                view->setCurrentIndex(model->index(0, 0));
                times.push_back(timeMs([&] { tools.FindNext(true); }));
                if (view->currentIndex().row() != 0) status = 1;  // it must find nothing
            }
            putTimes(key, times);
        };
        if (const char* only = std::getenv("TARVOK_BENCH_FIND_ONLY")) {
            // One search, for a profile of it.
            if (std::getenv("TARVOK_BENCH_FIND_EXTRA")) showExtras(true);
            find("find_only", QString::fromUtf8(only), false);
            return;
        }
        find("find_none", QStringLiteral("no such text"), false);
        find("find_none_case", QStringLiteral("no such text"), true);
        find("find_none_japanese", QString::fromUtf16(u"見つからない歌詞"), false);
        // Digits, which every column may hold: every cell is read.
        find("find_none_digits", QStringLiteral("12345678"), false);
        // As typed in full width, and with a yen sign: the same cells match
        // their other widths and the backslash too.
        find("find_none_wide", QString::fromUtf16(u"ｎｏ　ｓｕｃｈ　ｔｅｘｔ"), false);
        find("find_none_yen", QString::fromUtf16(u"¥no such text"), false);
        find("find_none_kana", QString::fromUtf16(u"ﾐﾂｶﾗﾅｲﾃﾞｰﾀ"), false);
        // The same search the plain way, for what the search's pieces buy:
        // every cell's shown text, asked of the model.
        {
            const QString text = QStringLiteral("no such text");
            const int columns = model->columnCount();
            int hits = 0;
            std::vector<double> times;
            for (int i = 0; i < runs; ++i)
                times.push_back(timeMs([&] {
                    for (int r = 0; r < rows; ++r)
                        for (int c = 0; c < columns; ++c) hits += model->shownText(r, c).contains(text, Qt::CaseInsensitive);
                }));
            if (hits) status = 1;
            putTimes("find_none_shown", times);
            // And cell by cell through the byte matcher, each cell found
            // in the store on its own and read whole.
            const RowSearch search(*model, tools.Columns(), text, Qt::CaseInsensitive, -1);
            times.clear();
            for (int i = 0; i < runs; ++i)
                times.push_back(timeMs([&] {
                    for (int r = 0; r < rows; ++r)
                        for (int c = 0; c < columns; ++c) hits += search.cellMatches(r, c);
                }));
            if (hits) status = 1;
            putTimes("find_none_cells", times);
        }
        showExtras(true, ExtraColumns::kPlaceKinds);
        find("find_none_places", QStringLiteral("no such text"), false);
        find("find_none_digits_places", QStringLiteral("12345678"), false);
        showExtras(true);
        find("find_none_extra", QStringLiteral("no such text"), false);
        find("find_none_digits_extra", QStringLiteral("12345678"), false);
        find("find_none_japanese_extra", QString::fromUtf16(u"見つからない歌詞"), false);
        showExtras(false);

        // Go to, in the last quarter of the rows.
        tools.OpenGoTo();
        GoToBox* goTo = tools.GoToPlaceBox();
        const int target = rows - rows / 8;
        showExtras(true);
        const QString tick = model->shownText(target, 5);
        const QString time = model->shownText(target, 6);
        const QString bar = model->shownText(target, 7);
        showExtras(false);
        QString measure = model->shownText(target, 0);
        const auto go = [&](const std::string& key, session::PlaceKind kind, const QString& text) {
            goTo->setKind(kind);
            goTo->textBox()->setText(text);
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                view->setCurrentIndex(model->index(0, 0));
                const QByteArray latin = text.toLatin1();
                const auto place =
                    session::ReadPlace(kind, std::string_view(latin.constData(), static_cast<size_t>(latin.size())));
                times.push_back(timeMs([&] { tools.GoTo(place); }));
                if (view->currentIndex().row() <= 0) status = 1;
            }
            putTimes(key, times);
        };
        go("goto_row", session::PlaceKind::Row, QString::number(target + 1));
        go("goto_tick", session::PlaceKind::Tick, tick);
        go("goto_measure", session::PlaceKind::Measure, measure);
        go("goto_bar", session::PlaceKind::Bar, bar);
        go("goto_time", session::PlaceKind::Time, time);

        // Paints while scrolling: pages down from the top, then jumps.
        const auto scrollPaints = [&](const std::string& key) {
            QScrollBar* bar = view->verticalScrollBar();
            std::mt19937 random(7);
            std::vector<double> times;
            bar->setValue(0);
            view->viewport()->repaint();
            for (int i = 0; i < 40; ++i) {
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                times.push_back(timeMs([&] { view->viewport()->repaint(); }));
            }
            for (int i = 0; i < 40; ++i) {
                bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
                times.push_back(timeMs([&] { view->viewport()->repaint(); }));
            }
            putTimes(key, times);
        };
        scrollPaints("paint_four_window");
        showExtras(true);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        scrollPaints("paint_extra_window");
        // A large list that shows every column at once.
        QWidget* host = dlg.GetSafeWidget();
        host->setMinimumSize(0, 0);
        host->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        host->resize(1700, 1200);
        view->setGeometry(view->x(), view->y(), 1600, 1000);
        view->horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        put("large_rows_shown", view->viewport()->height() / view->rowHeight());
        put("large_columns_cut", view->horizontalScrollBar()->maximum());
        scrollPaints("paint_extra_large");
        showExtras(false);
        scrollPaints("paint_four_large");
    };

    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        run();
        dlg.EndDialog(IDOK);
    });
    start.start(0);
    dlg.DoModal();
    std::fflush(stdout);
    return status;
}
