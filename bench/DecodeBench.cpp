// Decoding and cell formatting alone, over the generated track of a million
// mixed events: no window, no list view, no pumping.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/TarvokDlg.h"
#include "bench/SmfGenerator.h"
#include "smf/RowCells.h"
#include "rows/ListStore.h"
#include "platform/types/Resources.h"
#include "res/Resource.h"

namespace {

const bench::GeneratedSmf& Track() {
    static const bench::GeneratedSmf g = bench::MixedTrack(1'000'000);
    return g;
}

// A window object that is never shown, holding the generated file.
struct Decoder {
    CTarvokDlg dlg;
    int start = 14 + 8;
    int end;
    Decoder() {
        const auto& g = Track();
        dlg.m_pData = g.bytes.data();
        dlg.m_nDataSize = static_cast<int>(g.bytes.size());
        dlg.m_nDivision = 480;
        dlg.m_nTracks = 1;
        end = dlg.m_nDataSize;
    }
    void rewind() {
        dlg.m_nPos = start;
        dlg.m_nAbsTime = 0;
    }
};

void Report(benchmark::State& state, long events) {
    state.counters["events"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

// ReadVarLen and DecodeEvent for every event.
void BM_Decode(benchmark::State& state) {
    Decoder d;
    long events = 0;
    for (auto _ : state) {
        d.rewind();
        while (d.dlg.m_nPos < d.end) {
            d.dlg.m_nAbsTime += d.dlg.ReadVarLen(&d.dlg.m_nPos);
            d.dlg.DecodeEvent(&d.dlg.m_nPos);
            benchmark::DoNotOptimize(d.dlg.m_strEventValue.GetString());
            ++events;
        }
    }
    Report(state, events);
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// The position and delta texts, made by the listing's own cell writers.
inline size_t FormatCells(smf::NumberCell& pos, smf::NumberCell& delta, int absTime, int deltaTime,
                          int division) {
    smf::WriteNumberCell(delta, deltaTime);
    return smf::WritePositionCell(pos, absTime, division);
}

// Decoding plus the four cell texts of every row.
void BM_DecodeFormat(benchmark::State& state) {
    Decoder d;
    long events = 0;
    smf::NumberCell pos, delta;
    for (auto _ : state) {
        d.rewind();
        while (d.dlg.m_nPos < d.end) {
            const int dt = d.dlg.ReadVarLen(&d.dlg.m_nPos);
            d.dlg.m_nAbsTime = static_cast<int>(static_cast<unsigned>(d.dlg.m_nAbsTime) + static_cast<unsigned>(dt));
            FormatCells(pos, delta, d.dlg.m_nAbsTime, dt, d.dlg.m_nDivision);
            d.dlg.DecodeEvent(&d.dlg.m_nPos);
            benchmark::DoNotOptimize(pos);
            benchmark::DoNotOptimize(delta);
            benchmark::DoNotOptimize(d.dlg.m_strEventName.GetString());
            benchmark::DoNotOptimize(d.dlg.m_strEventValue.GetString());
            ++events;
        }
    }
    Report(state, events);
}
BENCHMARK(BM_DecodeFormat)->Unit(benchmark::kMillisecond);

// Decoding, formatting and storing the rows in the list's row store.
void BM_DecodeFormatStore(benchmark::State& state) {
    Decoder d;
    long events = 0;
    smf::NumberCell pos, delta;
    ListStore store;
    store.setColumnCount(4);
    for (auto _ : state) {
        d.rewind();
        store.clear();
        while (d.dlg.m_nPos < d.end) {
            const int dt = d.dlg.ReadVarLen(&d.dlg.m_nPos);
            d.dlg.m_nAbsTime = static_cast<int>(static_cast<unsigned>(d.dlg.m_nAbsTime) + static_cast<unsigned>(dt));
            const size_t n = FormatCells(pos, delta, d.dlg.m_nAbsTime, dt, d.dlg.m_nDivision);
            d.dlg.DecodeEvent(&d.dlg.m_nPos);
            // As the listing does: the row goes in whole, after its event.
            store.appendRow({std::string_view(pos, n), delta, d.dlg.m_strEventName.View(), d.dlg.m_strEventValue.View()});
            ++events;
        }
        benchmark::DoNotOptimize(store.rowCount());
    }
    state.counters["store_bytes/row"] =
        benchmark::Counter(static_cast<double>(store.memoryUse()) / std::max(1, store.rowCount()));
    Report(state, events);
}
BENCHMARK(BM_DecodeFormatStore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AfxSetResourceTable(&TarvokResources());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
