#pragma once
// The track event decoder on its own: one event at a reader's cursor, with
// the running-status state it needs carried by the caller, so that stretches
// of a track can be decoded apart from the window (and from each other).
//
// What becomes of the event's texts is up to the caller: written into its
// strings, kept as views of the decoder's tables plus an owned value, or not
// made at all, which only moves the cursor and the state (to find where an
// event starts, say), or only the name kept.  The bytes read and the cursor
// moves are the same for all of them.

#include <string>
#include <string_view>

#include "platform/Types.h"
#include "smf/ByteReader.h"

namespace smf {

// The kind of an unknown or malformed event.  Other kinds are the meta type
// for meta events, the status nibble (0x80..0xE0) for channel messages, 0xF0
// for exclusive events and the status byte for system messages.
constexpr int kUnknownKind = -1;

// What decoding one event leaves for the next one.
struct DecoderState {
    BYTE status = 0;              // last explicit status byte, for running status
    int lastKind = kUnknownKind;  // kind of the last decoded event
};

// Where the texts of a decoded event go.  An event continued by running
// status leaves the name as it was (in a listing, the name of the message it
// continues).

// The name and the value into strings the caller owns.
struct StringTexts {
    std::string& name;
    std::string& value;
};

// The name as a view of the decoder's own table text (static, never copied);
// the value owned.
struct ViewTexts {
    std::string_view name;
    std::string value;
};

// The name only, as ViewTexts has it: what an event under running status
// goes on showing, for a walk that doesn't make the values.
struct NameTexts {
    std::string_view name;
};

// Nothing: only the cursor and the state move.
struct NoTexts {};

// Decodes the event at the reader's cursor, the byte after its delta time:
// moves the reader past it (or leaves it on a byte no event can start with),
// sets state.status when the event is a message that keeps its status byte,
// sets state.lastKind to the kind it returns, and returns the event's kind.
template <class Texts>
int DecodeEventAt(ByteReader& reader, DecoderState& state, Texts& texts);

extern template int DecodeEventAt<StringTexts>(ByteReader&, DecoderState&, StringTexts&);
extern template int DecodeEventAt<ViewTexts>(ByteReader&, DecoderState&, ViewTexts&);
extern template int DecodeEventAt<NameTexts>(ByteReader&, DecoderState&, NameTexts&);
extern template int DecodeEventAt<NoTexts>(ByteReader&, DecoderState&, NoTexts&);

}  // namespace smf
