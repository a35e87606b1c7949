#pragma once
// What a track says it is: the text of its first sequence/track name event
// (FF 03) and of its first instrument name event (FF 04).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "smf/SmfFile.h"

namespace smf {

struct TrackNames {
    // Each as the list shows the event's value: the text's bytes as the file
    // has them, up to the first zero byte; none where the track has no such
    // event among the events looked through.
    std::optional<std::string> name;
    std::optional<std::string> instrument;
};

// How many events are looked through for the names at most.  Writers put a
// track's names among its first events; the bound keeps the answer for a
// track of millions of events as quick as for a short one, a small part of
// a frame (bench/NOTES.md), so that it can be asked for whenever a tooltip
// wants it rather than for every track when a file opens.
constexpr int kTrackNameEvents = 65536;

// The names of the track in that chunk of the data (size bytes, from the
// Standard MIDI File's first byte).  The events are walked as a listing
// walks them, from the chunk's first byte, but from a fresh running status,
// until both names are found, the chunk ends, the cursor no longer moves or
// maxEvents events have been read.  Nothing past size bytes is read.
TrackNames ReadTrackNames(const std::uint8_t* data, size_t size, const TrackChunk& chunk,
                          int maxEvents = kTrackNameEvents);

}  // namespace smf
