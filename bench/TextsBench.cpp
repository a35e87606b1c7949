// What 自動 costs a file once, when it opens: its texts gathered from every
// track (smf::ReadFileTexts) and weighed together (encoding::FindFileReading),
// on the generated file of 20,000 Shift-JIS lyrics (certainty decides nearly
// every text there), on 20,000 Latin-1 texts that certainty leaves to ICU's
// detector, and on a track of a million mixed events, where the walk's bound
// is what counts.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/SmfGenerator.h"
#include "encoding/FileReading.h"
#include "smf/FileTexts.h"
#include "smf/SmfFile.h"

namespace {

struct File {
    bench::GeneratedSmf file;
    smf::FileLayout layout = smf::ReadFileLayout(file.bytes.data(), file.bytes.size());
};

// 20,000 lyrics a Latin-1 writer could have written, each "open": both
// readings read them whole and no letter tells them apart ("Copyright © 12",
// "Émile 12", "½ 12").
bench::GeneratedSmf OpenLatin1Texts(int texts) {
    static const char* const kTexts[] = {"Copyright \xa9 ", "\xc9mile ", "\xbd "};
    std::vector<std::uint8_t> track;
    for (int i = 0; i < texts; ++i) {
        const std::string t = kTexts[i % 3] + std::to_string(i);
        track.insert(track.end(), {0x00, 0xFF, 0x05, static_cast<std::uint8_t>(t.size())});
        track.insert(track.end(), t.begin(), t.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    bench::GeneratedSmf g;
    g.bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    for (int shift = 24; shift >= 0; shift -= 8) g.bytes.push_back(static_cast<std::uint8_t>(track.size() >> shift));
    g.bytes.insert(g.bytes.end(), track.begin(), track.end());
    return g;
}

void FindOnce(benchmark::State& state, const File& f) {
    std::size_t texts = 0;
    for (auto _ : state) {
        const std::vector<std::string> found = smf::ReadFileTexts(f.file.bytes.data(), f.file.bytes.size(), f.layout);
        texts = found.size();
        benchmark::DoNotOptimize(encoding::FindFileReading(found));
    }
    state.counters["texts"] = static_cast<double>(texts);
}

void BM_FileReading20000Lyrics(benchmark::State& state) {
    static const File f{bench::Lyrics(20'000)};
    FindOnce(state, f);
}
BENCHMARK(BM_FileReading20000Lyrics)->Unit(benchmark::kMillisecond);

void BM_FileReading20000OpenLatin1Texts(benchmark::State& state) {
    static const File f{OpenLatin1Texts(20'000)};
    FindOnce(state, f);
}
BENCHMARK(BM_FileReading20000OpenLatin1Texts)->Unit(benchmark::kMillisecond);

// ICU's detector alone on the bytes it is given at most.
void BM_DetectorOn64KiB(benchmark::State& state) {
    std::string bytes;
    while (bytes.size() < encoding::kDetectorBytes) bytes += "Copyright \xa9 2002 \xc9mile\n";
    for (auto _ : state) benchmark::DoNotOptimize(encoding::DetectorReading(bytes));
}
BENCHMARK(BM_DetectorOn64KiB)->Unit(benchmark::kMillisecond);

void BM_FileReadingMillionEvents(benchmark::State& state) {
    static const File f{bench::MixedTrack(1'000'000)};
    FindOnce(state, f);
}
BENCHMARK(BM_FileReadingMillionEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
