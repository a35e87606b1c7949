// Prints where and when each row of every track of a file is, as the
// columns Tick, 時間 and 小節:拍 show them, for tests/timing/check_times.py:
//
//   tarvok_row_times FILE
//
// One line a row: "track tick microseconds bar:beat:tick"; before each
// track "track N format F division D".  Every track is listed from a fresh
// state (no running status), as a player starts it.  Exit status 1 when the
// file can't be read or holds no MIDI data.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "smf/PlaceCells.h"
#include "smf/SmfFile.h"
#include "smf/TempoMap.h"
#include "smf/TrackRows.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return 1;
    const smf::DataSpan span = smf::LocateSmfData(file.data(), file.size());
    if (span.size < static_cast<size_t>(smf::kHeaderBytes)) return 1;
    const std::uint8_t* data = file.data() + span.offset;
    const int size = static_cast<int>(span.size);
    const smf::FileLayout layout = smf::ReadFileLayout(data, span.size);
    smf::Timing shared;
    if (smf::TimingIsShared(layout)) shared = smf::TimingOfTrack(layout, data, size, 0);
    for (size_t t = 0; t < layout.trackChunks.size(); ++t) {
        const smf::TrackChunk& chunk = layout.trackChunks[t];
        std::printf("track %zu format %d division %d\n", t + 1, layout.format, layout.division);
        if (!layout.HasBytes(chunk)) continue;
        const smf::Timing timing =
            smf::TimingIsShared(layout) ? shared : smf::TimingOfTrack(layout, data, size, static_cast<int>(t));
        smf::RowState from;
        from.pos = static_cast<int>(chunk.start);
        smf::TrackRows<smf::NameTexts> rows({data, size, chunk.start, chunk.end}, layout.division, from, true);
        std::size_t timeHint = 0, barHint = 0;
        while (!rows.Ended()) {
            rows.Make(1);
            const auto tick = static_cast<std::uint32_t>(rows.AbsTime());
            smf::PlaceCell bar;
            const size_t barLength = smf::WriteBarCell(bar, timing.meter.At(tick, barHint));
            std::printf("%zu %u %lld %.*s\n", t + 1, tick, timing.time.MicrosAt(tick, timeHint),
                        static_cast<int>(barLength), bar);
        }
    }
    return 0;
}
