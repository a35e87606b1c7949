#pragma once
// Large Standard MIDI Files for the benchmarks, made from a fixed seed so that
// every run and every machine sees the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct GeneratedSmf {
    std::string name;            // file name, e.g. "events-1m.mid"
    std::string description;
    std::vector<std::uint8_t> bytes;
    std::vector<long> trackEvents;  // events per track chunk, end of track included
};

// One track of `events` mixed events: notes with running status, controllers,
// program changes, pitch bends, pressures, short exclusive data, texts,
// tempos, time and key signatures, sequencer data.  Format 0, division 480.
GeneratedSmf MixedTrack(long events);
// `tracks` tracks of `eventsPerTrack` mixed events each.  Format 1.
GeneratedSmf ManyTracks(int tracks, long eventsPerTrack);
// A karaoke-like track: `lyrics` Shift-JIS lyric events, each with its note.
GeneratedSmf Lyrics(long lyrics);
// One exclusive event of `dataBytes` data bytes.
GeneratedSmf BigExclusive(long dataBytes);

// The set the benchmark runs on.
std::vector<GeneratedSmf> StandardSet();
// files files shaped like the ones people have, for tarvok-list beside
// midicsv, one process a file: 5 to 400 tracks, a median of 19 KB.
std::vector<GeneratedSmf> RealShapedSet(int files = 200);

}  // namespace bench
