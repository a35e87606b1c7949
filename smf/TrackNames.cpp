#include "smf/TrackNames.h"

#include <climits>

#include "smf/ByteReader.h"
#include "smf/EventDecoder.h"

namespace smf {

namespace {
constexpr int kSequenceName = 0x03;
constexpr int kInstrumentName = 0x04;
}  // namespace

TrackNames ReadTrackNames(const std::uint8_t* data, size_t size, const TrackChunk& chunk, int maxEvents) {
    TrackNames names;
    // The loaded data stay below 2 GiB; the reader's offsets are ints.
    const int bytes = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    if (chunk.start >= bytes) return names;
    DecoderState state;
    NameTexts walk;
    int pos = static_cast<int>(chunk.start);
    for (int events = 0; events < maxEvents && !(names.name && names.instrument); ++events) {
        ByteReader reader(data, bytes, pos);
        reader.VarLen();
        const int eventAt = reader.Pos();
        const DecoderState before = state;
        const int kind = DecodeEventAt(reader, state, walk);
        std::optional<std::string>* found = kind == kSequenceName    ? &names.name
                                            : kind == kInstrumentName ? &names.instrument
                                                                      : nullptr;
        if (found && !*found) {
            // The event again, with its value text this time.
            std::string name, value;
            ByteReader again(data, bytes, eventAt);
            DecoderState copy = before;
            StringTexts texts{name, value};
            DecodeEventAt(again, copy, texts);
            *found = std::move(value);
        }
        // A listing ends at the chunk's end, or where the cursor stops.
        if (reader.Pos() >= chunk.end || reader.Pos() <= pos) break;
        pos = reader.Pos();
    }
    return names;
}

}  // namespace smf
