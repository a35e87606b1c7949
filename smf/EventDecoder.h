#pragma once
// The track event decoder: one event at a reader's cursor becomes a name
// text and a value text, and the cursor moves past it.  The running-status
// state it needs is carried by the caller, so that stretches of a track can
// be decoded apart from each other (and on other threads).
//
// Where the texts go is up to the caller, in one of three forms, each for a
// reason:
//   StringTexts  both into strings the caller owns (the window's two texts);
//   ViewTexts    the name as a view of the decoder's own table text, which is
//                static and never copied, and the value owned: what a listing
//                makes every row with, a copy of the name less per row;
//   NameTexts    the name only: a walk through a track that only needs to
//                know where events start, and what name an event under
//                running status goes on showing, makes no value texts (the
//                walk is about six times as fast as decoding with texts).
// The bytes read and the cursor moves are the same for all of them.  An
// event continued by running status leaves the name as it was (in a
// listing, the name of the message it continues).

#include <cstdint>
#include <string>
#include <string_view>

#include "smf/ByteReader.h"

namespace smf {

// The kind of an unknown or malformed event.  Other kinds are the meta type
// for meta events, the status nibble (0x80..0xE0) for channel messages, 0xF0
// for exclusive events and the status byte for system messages.
constexpr int kUnknownKind = -1;

// What decoding one event leaves for the next one.
struct DecoderState {
    std::uint8_t status = 0;      // last explicit status byte, for running status
    int lastKind = kUnknownKind;  // kind of the last decoded event
};

struct StringTexts {
    std::string& name;
    std::string& value;
};

struct ViewTexts {
    std::string_view name;
    std::string value;
};

struct NameTexts {
    std::string_view name;
};

// Decodes the event at the reader's cursor, the byte after its delta time:
// moves the reader past it (or leaves it on a byte no event can start with),
// sets state.status when the event is a message that keeps its status byte,
// sets state.lastKind to the kind it returns, and returns the event's kind.
template <class Texts>
int DecodeEventAt(ByteReader& reader, DecoderState& state, Texts& texts);

extern template int DecodeEventAt<StringTexts>(ByteReader&, DecoderState&, StringTexts&);
extern template int DecodeEventAt<ViewTexts>(ByteReader&, DecoderState&, ViewTexts&);
extern template int DecodeEventAt<NameTexts>(ByteReader&, DecoderState&, NameTexts&);

// The steps DecodeEventAt is made of, one kind of event each, for callers
// that dispatch themselves.  None of them sets state.lastKind.
//
// A channel or system message, or data bytes under running status, with the
// reader on the event's first byte.
int DecodeMessageAt(ByteReader& reader, DecoderState& state, StringTexts texts);
// A meta event, with the reader on its type byte (after FF).
int DecodeMetaAt(ByteReader& reader, StringTexts texts);
// An exclusive event, with the reader on its length (after F0 or F7).
int DecodeExclusiveAt(ByteReader& reader, StringTexts texts);

// The value formatters, which set the value text only.  The meta ones take
// the reader on the meta event's type byte and read its length first; they
// take the given count of data bytes (or the event's own length as text).
void FormatMetaTextAt(ByteReader& reader, StringTexts texts);
void FormatMetaHexAt(ByteReader& reader, std::uint32_t count, StringTexts texts);
void FormatMetaNumberAt(ByteReader& reader, std::uint32_t count, StringTexts texts);
// A message that keeps its status byte, with the reader on the status byte:
// the status and count data bytes, in hex; the status byte becomes
// state.status.
void FormatMessageBytesAt(ByteReader& reader, DecoderState& state, std::uint32_t count, StringTexts texts);

}  // namespace smf
