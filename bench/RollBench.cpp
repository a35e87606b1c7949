// The piano roll on a track of a million notes (the generated mixed track of
// 2,500,000 events: 1,000,694 notes, 401,464 of them never closed): the
// picture made from the listing's note lengths, on the caller's thread and
// on a thread of its own, its bytes a note; the cells of a zoom, from the
// whole track to the closest zoom, at the track's start, middle and end;
// and the widget's paint at those zooms, the cells made again, in a strip
// as wide as a maximized window on a 1920 x 1080 screen, 360 and 1,000
// pixels high; and a paint that only moves the band of the rows in view.
// Offscreen.
//
//   tarvok_bench_roll [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/SmfGenerator.h"
#include "roll/model/Cells.h"
#include "roll/model/ListRows.h"
#include "roll/model/Picture.h"
#include "roll/model/PictureJob.h"
#include "roll/view/PianoRoll.h"
#include "smf/NoteGates.h"
#include "smf/SmfFile.h"
#include "smf/TempoMap.h"

namespace {

struct Track {
    bench::GeneratedSmf file = bench::MixedTrack(2'500'000);
    smf::FileLayout layout = smf::ReadFileLayout(file.bytes.data(), file.bytes.size());
    smf::TrackBytes bytes{file.bytes.data(), static_cast<int>(file.bytes.size()), layout.trackChunks.at(0).start,
                          layout.trackChunks.at(0).end};
    std::shared_ptr<const std::uint8_t[]> owner{file.bytes.data(), [](const std::uint8_t*) {}};
    std::shared_ptr<const smf::NoteGates> gates = [this] {
        smf::RowState from;
        from.pos = static_cast<int>(bytes.start);
        return std::make_shared<const smf::NoteGates>(smf::NoteGates::Make(owner, bytes, from));
    }();
    roll::PictureTiming timing{smf::TimingOfTrack(layout, file.bytes.data(), static_cast<int>(file.bytes.size()), 0),
                               smf::MarksOfTrack(layout, file.bytes.data(), static_cast<int>(file.bytes.size()), 0),
                               layout.division};
    std::shared_ptr<const roll::Picture> picture =
        std::make_shared<const roll::Picture>(roll::MakePicture(gates, timing));
    std::shared_ptr<const roll::ListRows> rows = std::make_shared<roll::PlacesRows>(roll::PlacesOfTrack(owner, bytes));
};

const Track& TheTrack() {
    static const Track track;
    return track;
}

// The picture of a listing, made once it ends: every note read again from
// the track's bytes, its lengths borrowed.
void BM_RollPicture(benchmark::State& state) {
    const Track& t = TheTrack();
    std::size_t notes = 0, bytes = 0;
    for (auto _ : state) {
        const roll::Picture picture = roll::MakePicture(t.gates, t.timing);
        notes = picture.Notes();
        bytes = picture.NoteBytes();
        benchmark::DoNotOptimize(picture.EndTick());
    }
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["open_notes"] = static_cast<double>(t.picture->OpenNotes());
    state.counters["bytes/note"] = static_cast<double>(bytes) / static_cast<double>(notes);
    state.counters["with_lengths"] =
        (static_cast<double>(bytes) + 4.0 * static_cast<double>(notes)) / static_cast<double>(notes);
    state.counters["marks"] =
        static_cast<double>(t.timing.marks.tempos.size() + t.timing.marks.meters.size() + t.timing.marks.keys.size());
}
BENCHMARK(BM_RollPicture)->Unit(benchmark::kMillisecond);

// The same on a thread of its own, from its start to its word that it is
// done, as the window has it.
void BM_RollPictureOnAThread(benchmark::State& state) {
    const Track& t = TheTrack();
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        roll::PictureJob job([&](std::stop_token stop) { return roll::MakePicture(t.gates, t.timing, stop); },
                             [&] {
                                 std::lock_guard lock(mutex);
                                 done = true;
                                 cv.notify_all();
                             });
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return done; });
        benchmark::DoNotOptimize(job.Result()->Notes());
    }
}
BENCHMARK(BM_RollPictureOnAThread)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kColumns = 1880;    // the notes' strip of a maximized window 1920 pixels wide
constexpr int kClosestZoom = 19;  // 2^19 times the whole track: 0.76 ticks a pixel

// A view zoom powers of two in from the whole track, at its start (place 0),
// middle (1) or end (2).
roll::View ViewAt(const roll::Picture& picture, int zoom, int place) {
    roll::View view;
    view.columns = kColumns;
    const double span = static_cast<double>(picture.EndTick());
    view.ticksPerColumn = std::max(span / kColumns / std::ldexp(1.0, zoom), span / (1 << 30));
    const double shown = view.ticksPerColumn * kColumns;
    view.startTick = place == 0 ? 0 : place == 1 ? (span - shown) / 2 : span - shown;
    view.lowKey = picture.LowKey();
    view.highKey = picture.HighKey();
    return view;
}

void ZoomArgs(benchmark::internal::Benchmark* b) {
    for (const int zoom : {0, 2, 4, 6, 9, 12, 16, kClosestZoom})
        for (const int place : {0, 1, 2})
            if (zoom != 0 || place == 0) b->Args({zoom, place});
}

// The cells of a zoom: each note in view (or reaching into it) looked at
// once, each cell set once.
void BM_RollCells(benchmark::State& state) {
    const Track& t = TheTrack();
    const roll::View view = ViewAt(*t.picture, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    roll::Cells cells;
    for (auto _ : state) {
        cells.Make(*t.picture, view, {});
        benchmark::DoNotOptimize(cells.Row(0));
    }
    state.counters["notes_in_view"] = static_cast<double>(cells.NotesInView());
    state.counters["ticks/px"] = view.ticksPerColumn;
}
BENCHMARK(BM_RollCells)->Apply(ZoomArgs)->Unit(benchmark::kMillisecond);

// The same cells the plain way, for what the forest of free cells buys:
// each note looks at every cell of its span and fills those still empty.
void BM_RollCellsEachCellOfEachNote(benchmark::State& state) {
    const Track& t = TheTrack();
    const roll::View view = ViewAt(*t.picture, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::uint16_t> cells;
    const double perColumn = 1.0 / view.ticksPerColumn;
    for (auto _ : state) {
        cells.assign(static_cast<std::size_t>(view.columns) * view.Rows(), 0);
        t.picture->ForEachBackward(
            static_cast<std::uint64_t>(std::max(0.0, std::floor(view.startTick))),
            static_cast<std::uint64_t>(std::ceil(view.TickOf(view.columns))),
            [&](std::size_t, std::uint32_t tick, std::uint64_t end, roll::Picture::Bits bits) {
                const roll::ColumnSpan span = roll::SpanOf(view, perColumn, tick, end);
                std::uint16_t* row = cells.data() + static_cast<std::size_t>(view.highKey - bits.Key()) * view.columns;
                for (int x = span.first; x <= span.last; ++x)
                    if (!row[x]) row[x] = static_cast<std::uint16_t>(roll::cell::kFilled | (bits.Channel() - 1));
                return true;
            });
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_RollCellsEachCellOfEachNote)
    ->Args({0, 0})
    ->Args({4, 1})
    ->Args({12, 1})
    ->Args({kClosestZoom, 2})
    ->Unit(benchmark::kMillisecond);

// The widget, sized so that its notes' strip is kColumns wide and height
// pixels high, showing the track.
class ShownRoll {
public:
    explicit ShownRoll(int height) {
        roll.resize(kColumns + 100, height);
        roll.show();
        roll.resize(roll.width() + kColumns - roll.notesRect().width(), height);
        roll.setPicture(TheTrack().picture, TheTrack().rows);
        roll.setRowsInView(1000, 1060);
        roll.setCurrentRow(1030);
        QCoreApplication::processEvents();
    }
    PianoRoll roll;
};

// A paint after the view changed: the cells made again, the picture drawn
// with its lines, marks, names, band and line.  Each paint changes what the
// colours tell (by channel, by track), which makes the cells again as a
// zoom or a scroll does, at any zoom and place.
void BM_RollPaint(benchmark::State& state) {
    static ShownRoll* shown[2] = {nullptr, nullptr};
    const int tall = static_cast<int>(state.range(2));
    if (!shown[tall]) shown[tall] = new ShownRoll(tall ? 1000 : 360);
    PianoRoll& roll = shown[tall]->roll;
    const roll::View view =
        ViewAt(*TheTrack().picture, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    roll.setView(view.startTick, view.ticksPerColumn);
    int i = 0;
    for (auto _ : state) {
        roll.setColourBy(i++ % 2 == 0 ? PianoRoll::ColourBy::Track : PianoRoll::ColourBy::Channel);
        roll.viewport()->repaint();
    }
    state.counters["ticks/px"] = roll.ticksPerPixel();
    state.counters["height"] = roll.notesRect().height();
}
void PaintArgs(benchmark::internal::Benchmark* b) {
    for (const int tall : {0, 1})
        for (const int zoom : {0, 2, 4, 6, 9, 12, 16, kClosestZoom})
            for (const int place : {0, 1, 2})
                if (zoom != 0 || place == 0) b->Args({zoom, place, tall});
}
BENCHMARK(BM_RollPaint)->Apply(PaintArgs)->Unit(benchmark::kMillisecond);

// A paint of the same view with the band moved, as the list scrolls: the
// kept cells drawn again.
void BM_RollPaintBandMoved(benchmark::State& state) {
    static ShownRoll* shown = new ShownRoll(1000);  // kept to the end, as Qt's widgets must go before Qt
    PianoRoll& roll = shown->roll;
    roll.zoomToFit();
    int row = 0;
    for (auto _ : state) {
        row = (row + 60) % 900000;
        roll.setRowsInView(row, row + 60);
        roll.viewport()->repaint();
    }
}
BENCHMARK(BM_RollPaintBandMoved)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
