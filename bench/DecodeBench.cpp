// Making a track's rows alone, over the generated track of a million mixed
// events, the way the program makes them: no window, no list view, no
// pumping.  Each benchmark is one piece of the listing's path, from the
// walk that marks stretches on threads to the pages the window takes into
// the list's row store.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>

#include "bench/SmfGenerator.h"
#include "listing/TrackPages.h"
#include "rows/ListStore.h"
#include "smf/SmfFile.h"
#include "smf/TrackNames.h"
#include "work/OrderedWork.h"
#include "smf/TrackRows.h"

namespace {

// The generated file, and its one track as the open command finds it.
struct Track {
    bench::GeneratedSmf file = bench::MixedTrack(1'000'000);
    smf::FileLayout layout = smf::ReadFileLayout(file.bytes.data(), file.bytes.size());
    smf::TrackBytes bytes{file.bytes.data(), static_cast<int>(file.bytes.size()), layout.trackChunks.at(0).start,
                          layout.trackChunks.at(0).end};
    int division = layout.division;
    // The state a listing of the track starts from, nothing decoded before.
    smf::RowState From() const {
        smf::RowState from;
        from.StartTrack(bytes.start);
        return from;
    }
};

const Track& TheTrack() {
    static const Track track;
    return track;
}

void Report(benchmark::State& state, long events) {
    state.counters["events"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

// The walk without texts that marks where the stretches of a listing on
// threads start.
void BM_Walk(benchmark::State& state) {
    const Track& t = TheTrack();
    long events = 0;
    for (auto _ : state) {
        smf::TrackRows<smf::NameTexts> rows(t.bytes, t.division, t.From(), true);
        events += rows.Make(INT_MAX);
        benchmark::DoNotOptimize(rows.State().pos);
    }
    Report(state, events);
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

// Decoding and the four cells of every row, as a worker makes them, with
// nowhere to put them.
void BM_DecodeFormat(benchmark::State& state) {
    const Track& t = TheTrack();
    long events = 0;
    for (auto _ : state) {
        smf::TrackRows<smf::ViewTexts> rows(t.bytes, t.division, t.From(), true);
        events += rows.Make(
            INT_MAX,
            [](const smf::Row& row) {
                benchmark::DoNotOptimize(row.position.data());
                benchmark::DoNotOptimize(row.delta.data());
                benchmark::DoNotOptimize(row.name.data());
                benchmark::DoNotOptimize(row.value.data());
            },
            [](int, int percent) { benchmark::DoNotOptimize(percent); });
    }
    Report(state, events);
}
BENCHMARK(BM_DecodeFormat)->Unit(benchmark::kMillisecond);

// The listing's pages (listing::TrackPages) taken into the list's row store,
// as the window takes them: on this thread (workers 0, a track too short for
// threads) or on threads (as many workers as the listing starts).
void ListIntoStore(benchmark::State& state, unsigned workers) {
    const Track& t = TheTrack();
    const std::shared_ptr<const std::uint8_t[]> buffer(t.file.bytes.data(), [](const std::uint8_t*) {});
    long events = 0;
    ListStore store;
    store.setColumnCount(4);
    for (auto _ : state) {
        store.clear();
        listing::TrackToList track;
        track.buffer = buffer;
        track.bytes = t.bytes;
        track.division = t.division;
        track.columns = store.columnCount();
        track.from = t.From();
        listing::TrackPages pages(std::move(track), workers);
        while (true) {
            const std::unique_ptr<listing::ListedPage> page = pages.next(std::chrono::steady_clock::now() + std::chrono::seconds(1));
            if (!page) {
                if (pages.done()) break;
                continue;
            }
            listing::ListedPage& p = *page;
            if (!store.appendPage(p.rows)) {
                for (int r = 0; r < p.rows.rowCount(); ++r)
                    store.appendRow({p.rows.cell(r, 0), p.rows.cell(r, 1), p.rows.cell(r, 2), p.rows.cell(r, 3)});
            }
            if (p.last) break;
        }
        events += store.rowCount();
    }
    state.counters["store_bytes/row"] =
        benchmark::Counter(static_cast<double>(store.memoryUse()) / std::max(1, store.rowCount()));
    Report(state, events);
}

void BM_DecodeFormatStore(benchmark::State& state) { ListIntoStore(state, 0); }
BENCHMARK(BM_DecodeFormatStore)->Unit(benchmark::kMillisecond);

void BM_DecodeFormatStoreOnThreads(benchmark::State& state) { ListIntoStore(state, work::Workers()); }
BENCHMARK(BM_DecodeFormatStoreOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// A track number's tooltip: the walk for the track's names, which on this
// track (text events, but no instrument name) looks through as many events
// as it may.
void BM_TrackNames(benchmark::State& state) {
    const Track& t = TheTrack();
    for (auto _ : state) {
        const smf::TrackNames names =
            smf::ReadTrackNames(t.file.bytes.data(), t.file.bytes.size(), t.layout.trackChunks.at(0));
        benchmark::DoNotOptimize(names.name);
    }
    Report(state, static_cast<long>(state.iterations()) * smf::kTrackNameEvents);
}
BENCHMARK(BM_TrackNames)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
