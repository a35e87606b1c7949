// What each event means and how long each note lasts, over the generated
// track of a million mixed events: the meaning of every row (the walk and
// a second decoding of each event), with its 内容 text, the note pairing
// made once a listing (with and without each row's class for the filter),
// the questions a window asks while it paints (the meanings and gates of
// the rows in view) and a piano roll's walk over every note, and a filter
// over a million rows' classes.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/SmfGenerator.h"
#include "smf/EventClass.h"
#include "smf/EventMeaning.h"
#include "smf/MeaningText.h"
#include "smf/NoteGates.h"
#include "smf/SmfFile.h"

namespace {

struct Track {
    bench::GeneratedSmf file = bench::MixedTrack(1'000'000);
    smf::FileLayout layout = smf::ReadFileLayout(file.bytes.data(), file.bytes.size());
    smf::TrackBytes bytes{file.bytes.data(), static_cast<int>(file.bytes.size()), layout.trackChunks.at(0).start,
                          layout.trackChunks.at(0).end};
    std::shared_ptr<const std::uint8_t[]> owner{file.bytes.data(), [](const std::uint8_t*) {}};
    smf::RowState From() const {
        smf::RowState from;
        from.pos = static_cast<int>(bytes.start);
        return from;
    }
};

const Track& TheTrack() {
    static const Track track;
    return track;
}

const smf::NoteGates& TheGates() {
    static const smf::NoteGates gates = smf::NoteGates::Make(TheTrack().owner, TheTrack().bytes, TheTrack().From());
    return gates;
}

void Report(benchmark::State& state, long events) {
    state.counters["events"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

// The meaning of every row, as a walk gives them.
void BM_Meaning(benchmark::State& state) {
    const Track& t = TheTrack();
    long events = 0;
    for (auto _ : state) {
        events += smf::ForEachMeaning(t.bytes, t.From(), INT_MAX, [](const smf::MeaningRow& r) {
            benchmark::DoNotOptimize(r.meaning.kind);
        });
    }
    Report(state, events);
}
BENCHMARK(BM_Meaning)->Unit(benchmark::kMillisecond);

// And the 内容 text of every row.
void BM_MeaningText(benchmark::State& state) {
    const Track& t = TheTrack();
    long events = 0;
    std::string text;
    for (auto _ : state) {
        events += smf::ForEachMeaning(t.bytes, t.From(), INT_MAX, [&](const smf::MeaningRow& r) {
            text.clear();
            smf::AppendMeaningText(text, r.meaning);
            benchmark::DoNotOptimize(text.data());
        });
    }
    Report(state, events);
}
BENCHMARK(BM_MeaningText)->Unit(benchmark::kMillisecond);

// The pairing of a listing, made once; bytes a note.
void MakeGates(benchmark::State& state, bool classes) {
    const Track& t = TheTrack();
    long events = 0;
    std::size_t notes = 0, bytes = 0;
    std::vector<smf::RowClass> rowClasses;
    for (auto _ : state) {
        rowClasses.clear();
        const smf::NoteGates gates = smf::NoteGates::Make(t.owner, t.bytes, t.From(), classes ? &rowClasses : nullptr);
        events += gates.Rows();
        notes = gates.Notes();
        bytes = gates.MemoryUse();
        benchmark::DoNotOptimize(gates.Notes());
    }
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["bytes/note"] = static_cast<double>(bytes) / static_cast<double>(notes);
    state.counters["open_notes"] = static_cast<double>(TheGates().OpenNotes());
    Report(state, events);
}
void BM_NoteGates(benchmark::State& state) { MakeGates(state, false); }
BENCHMARK(BM_NoteGates)->Unit(benchmark::kMillisecond);
void BM_NoteGatesWithClasses(benchmark::State& state) { MakeGates(state, true); }
BENCHMARK(BM_NoteGatesWithClasses)->Unit(benchmark::kMillisecond);

// A frame of a window scrolled to a random place: the meaning and text of
// the 60 rows in view, read from the state of the page of 4,096 rows that
// holds them (as listing/RowPlaces keeps it), and their gates.  The worst
// case: the rows at the end of their page, a new page and a new block of
// the gates every frame.
void BM_RowsInView(benchmark::State& state) {
    const Track& t = TheTrack();
    const smf::NoteGates& gates = TheGates();
    constexpr int kPage = 4096, kInView = 60;
    // The states pages start from, as the listing hands them over.
    std::vector<smf::RowState> pages;
    smf::ForEachMeaning(t.bytes, t.From(), INT_MAX, [&](const smf::MeaningRow& r) {
        if (r.row % kPage == 0) {
            smf::RowState s;
            s.pos = r.pos;
            s.absTime = static_cast<int>(r.tick - r.meaning.delta);
            s.decoder = r.before;
            pages.push_back(s);
        }
    });
    std::mt19937 random(5);
    std::string text;
    for (auto _ : state) {
        const std::size_t page = random() % (pages.size() - 1);
        const int first = static_cast<int>(page) * kPage + kPage - kInView;
        smf::ForEachMeaning(t.bytes, pages[page], kPage, [&](const smf::MeaningRow& r) {
            if (r.row < kPage - kInView) return;
            text.clear();
            smf::AppendMeaningText(text, r.meaning);
            benchmark::DoNotOptimize(text.data());
        });
        for (int row = first; row < first + kInView; ++row) benchmark::DoNotOptimize(gates.GateOfRow(row));
    }
}
BENCHMARK(BM_RowsInView)->Unit(benchmark::kMicrosecond);

// The gate of a row in another block than the row asked before: the block's
// 1,024 rows read again.
void BM_GateOfRowInAnotherBlock(benchmark::State& state) {
    const smf::NoteGates& gates = TheGates();
    std::mt19937 random(9);
    for (auto _ : state) benchmark::DoNotOptimize(gates.GateOfRow(static_cast<int>(random() % 1'000'000u)));
}
BENCHMARK(BM_GateOfRowInAnotherBlock)->Unit(benchmark::kMicrosecond);

// Every note with its start, length, key, channel and velocity, as a piano
// roll takes them.
void BM_ForEachNote(benchmark::State& state) {
    const smf::NoteGates& gates = TheGates();
    long notes = 0;
    for (auto _ : state) {
        gates.ForEachNote([&](const smf::Note& n) {
            benchmark::DoNotOptimize(n.gate.length);
            ++notes;
        });
    }
    state.counters["notes/s"] = benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ForEachNote)->Unit(benchmark::kMillisecond);

// A filter's change: which of a million rows are shown, from their class
// bytes (here every channel but one and every class but notes' shown).
void BM_FilterRows(benchmark::State& state) {
    const Track& t = TheTrack();
    std::vector<smf::RowClass> classes;
    smf::NoteGates::Make(t.owner, t.bytes, t.From(), &classes);
    using F = smf::RowFilter;
    const F filter(F::kAllClasses & ~F::ClassBit(smf::EventClass::Notes), F::kAllChannels & ~F::ChannelBit(3));
    std::vector<int> shown;
    shown.reserve(classes.size());
    for (auto _ : state) {
        shown.clear();
        for (std::size_t r = 0; r < classes.size(); ++r)
            if (filter.Shows(classes[r])) shown.push_back(static_cast<int>(r));
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["shown"] = static_cast<double>(shown.size());
    Report(state, static_cast<long>(classes.size() * state.iterations()));
}
BENCHMARK(BM_FilterRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
