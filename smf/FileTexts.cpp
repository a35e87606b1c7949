/*
 * Each track is walked from a fresh decoder state, one event after another. An event whose kind
 * code is a text type is decoded a second time, now into strings, and its value is kept if it
 * holds a byte past ASCII. The two counters run across all tracks, so a long first track can use
 * up the bounds for the rest.
 */
#include "smf/FileTexts.h"

#include <algorithm>
#include <climits>

#include "smf/ByteReader.h"
#include "smf/EventDecoder.h"

namespace smf {

std::vector<std::string> ReadFileTexts(const std::uint8_t* data, std::size_t size, const FileLayout& layout,
                                       long long maxEvents, std::size_t maxBytes) {
    std::vector<std::string> texts;
    // The loaded data stay below 2 GiB; the reader's offsets are ints.
    const int bytes = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    long long events = 0;
    std::size_t kept = 0;
    for (const TrackChunk& chunk : layout.trackChunks) {
        if (chunk.start >= bytes) continue;
        DecoderState state;
        NameTexts walk;
        int pos = static_cast<int>(chunk.start);
        while (pos < chunk.end) {
            // Both bounds are tested before an event is read, so the last text is kept whole and
            // may carry the total past maxBytes.
            if (events++ >= maxEvents || kept >= maxBytes) return texts;
            ByteReader reader(data, bytes, pos);
            reader.VarLen();
            const int eventAt = reader.Pos();
            // Decoding changes state, so the second decoding needs this copy to read the event
            // under the same running status.
            const DecoderState before = state;
            const int kind = DecodeEventAt(reader, state, walk);
            if (kind >= 0x01 && kind <= 0x07) {
                // The event again, with its value text this time.
                std::string name, value;
                ByteReader again(data, bytes, eventAt);
                DecoderState copy = before;
                StringTexts both{name, value};
                DecodeEventAt(again, copy, both);
                if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                    kept += value.size();
                    texts.push_back(std::move(value));
                }
            }
            // A listing ends where the cursor stops.
            if (reader.Pos() <= pos) break;
            pos = reader.Pos();
        }
    }
    return texts;
}

}  // namespace smf
