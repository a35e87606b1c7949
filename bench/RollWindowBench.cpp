// The piano roll in the real window offscreen, on the generated mixed track
// of 2,500,000 events (1,000,694 notes), the window as large as a maximized
// one on a 1920 x 1080 screen, the picture half the list's height:
//
//   tarvok_bench_roll_window [RUNS]
//
// Lists the track RUNS times with the picture hidden and shown, turn by
// turn (after a first listing that warms the memory up), and measures (the
// median and the worst, in milliseconds):
//   picture_*        from the listing's end to the picture shown: its notes
//                    (made beside the listing: picture_notes_ready, until
//                    they are there), the marks of the file's tracks and
//                    the picture (picture_after_notes), off the window's
//                    thread;
//   picture_pass_*   the longest pass of the window's event loop meanwhile
//                    (the list answering while the picture is made);
//   paint_zoom_N_*   a paint of the picture N times zoomed in from the whole
//                    track (the cells made again), at the track's middle;
//   paint_band_*     a paint after the list scrolled a page (the band moved);
//   listing_*        the listing itself, with the picture shown and hidden.
// Prints "key value" lines.

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "bench/SmfGenerator.h"
#include "classic/Resources.h"
#include "hooks/Seams.h"
#include "platform/eventlist/ListModel.h"
#include "platform/tuning/ProcessTuning.h"
#include "res/Resource.h"
#include "roll/model/Picture.h"
#include "roll/view/PianoRoll.h"
#include "session/Session.h"

namespace {

void put(const std::string& key, double value) { std::printf("%s %.6g\n", key.c_str(), value); }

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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TuneProcess();
    AfxSetResourceTable(&TarvokResources());
    hooks::testing::UseSeams();

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tarvok-roll-bench-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "mixed.mid").string();
    {
        const bench::GeneratedSmf made = bench::MixedTrack(2'500'000);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(made.bytes.data()), static_cast<std::streamsize>(made.bytes.size()));
    }

    CTarvokDlg dlg;
    int status = 0;
    const auto run = [&] {
        QWidget* host = dlg.GetSafeWidget();
        host->resize(1920, 1040);
        QCoreApplication::processEvents();
        ListTools& tools = *dlg.GetListTools();
        RollPane& pane = *tools.Roll();
        PianoRoll& roll = *pane.roll();
        auto* view = qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS));
        const auto list = [&] {
            hooks::testing::AnswerFileDialog(file);
            dlg.OnBrowse();
            return timeMs([&] { dlg.OnAnalyze(); });
        };

        std::vector<double> hidden, shown, made, passes, notesReady, afterNotes;
        // A listing with the picture hidden and one with it shown, turn by
        // turn, so that both meet the machine alike.
        (void)list();
        for (int i = 0; i < runs; ++i) {
            pane.setShown(false);
            hidden.push_back(list());
            pane.setShown(true);
            // Half the list's place, as a person looking at the picture gives it.
            pane.splitter()->setSizes({pane.splitter()->height() / 2, pane.splitter()->height() / 2});
            QCoreApplication::processEvents();
            shown.push_back(list());
            QElapsedTimer wall;
            wall.start();
            double longest = 0;
            double notesAt = -1;
            while (!roll.picture() || roll.making()) {
                if (notesAt < 0 && dlg.GetSession().sharedNotes())
                    notesAt = static_cast<double>(wall.nsecsElapsed()) / 1e6;
                longest = std::max(longest, timeMs([] { QCoreApplication::processEvents(); }));
                std::this_thread::yield();
                if (wall.elapsed() > 60'000) {
                    status = 1;
                    return;
                }
            }
            made.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
            notesReady.push_back(std::max(0.0, notesAt));
            afterNotes.push_back(made.back() - notesReady.back());
            passes.push_back(longest);
        }
        putTimes("listing_hidden", hidden);
        putTimes("listing_shown", shown);
        putTimes("picture", made);
        putTimes("picture_pass", passes);
        putTimes("picture_notes_ready", notesReady);
        putTimes("picture_after_notes", afterNotes);
        put("rows", qobject_cast<ListModel*>(view->model())->rowCount());
        // Its pieces, one after another on this thread: the timing copied
        // (as the window's thread does for the picture), the picture made.
        {
            const session::Session& session = dlg.GetSession();
            std::vector<double> copies, pictures;
            for (int i = 0; i < runs; ++i) {
                std::optional<smf::Timing> timing;
                copies.push_back(timeMs([&] { timing = *session.timing(); }));
                roll::PictureTiming pictureTiming{std::move(*timing), {}, session.file().layout.division};
                pictures.push_back(timeMs([&] {
                    (void)roll::MakePicture(session.sharedNotes()->gates, std::move(pictureTiming));
                }));
            }
            putTimes("picture_timing_copy", copies);
            putTimes("picture_made_here", pictures);
        }
        put("notes", static_cast<double>(roll.picture()->Notes()));
        put("strip_width", roll.notesRect().width());
        put("strip_height", roll.notesRect().height());
        put("picture_bytes_a_note",
            static_cast<double>(roll.picture()->MemoryUse()) / static_cast<double>(roll.picture()->Notes()));

        // Each zoom, the cells made again, at the track's middle.
        const double whole = roll.ticksPerPixel();
        const double middle = static_cast<double>(roll.picture()->EndTick()) / 2;
        for (int zoom = 0; zoom <= 18; zoom += 3) {
            std::vector<double> paints;
            const double tpp = whole / static_cast<double>(1 << zoom);
            for (int i = 0; i < runs; ++i) {
                // Moved a little each time, and the whole track shown with
                // channel 16 hidden every other time, so that the cells are
                // made again.
                roll.setView(std::max(0.0, middle - tpp * (roll.notesRect().width() / 2 + i)), tpp);
                roll.setFilter(i % 2 ? smf::RowFilter{smf::RowFilter::kAllClasses,
                                                      static_cast<std::uint16_t>(smf::RowFilter::kAllChannels &
                                                                                 ~smf::RowFilter::ChannelBit(16))}
                                     : smf::RowFilter{});
                paints.push_back(timeMs([&] { roll.viewport()->repaint(); }));
            }
            putTimes("paint_zoom_" + std::to_string(zoom), paints);
        }
        roll.setFilter({});
        roll.zoomToFit();
        roll.viewport()->repaint();
        std::vector<double> band;
        for (int i = 0; i < runs; ++i) {
            QScrollBar* bar = view->verticalScrollBar();
            bar->setValue(bar->value() + bar->pageStep());
            band.push_back(timeMs([&] { roll.viewport()->repaint(); }));
        }
        putTimes("paint_band", band);
    };

    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        run();
        dlg.EndDialog(IDOK);
    });
    start.start(0);
    dlg.DoModal();
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    return status;
}
