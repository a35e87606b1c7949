// Readers, formatters and event decoders: one track event at the cursor
// becomes a name text and a value text, and the cursor moves past it.
//
// Every byte is read through smf::ByteReader, so nothing here reads outside
// the data: an event cut short by the end of the data shows what is there
// and leaves the cursor at the end.  The texts are built in place (hex digit
// tables, no printf), since a listing decodes millions of events.  The
// functions are templates over where the texts go (see smf/EventDecoder.h),
// each instance decoding with no calls through pointers.

#include "smf/EventDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "smf/ByteReader.h"
#include "smf/EventTables.h"

namespace {

// The two hex digits of every byte value, so that a byte's text is one
// two-byte copy.
using HexPairs = std::array<std::array<char, 2>, 256>;

constexpr HexPairs MakeHexPairs(const char (&digits)[17]) {
    HexPairs pairs{};
    for (size_t b = 0; b < pairs.size(); ++b) pairs[b] = {digits[b >> 4], digits[b & 0x0F]};
    return pairs;
}

constexpr HexPairs kUpperHex = MakeHexPairs("0123456789ABCDEF");
constexpr HexPairs kLowerHex = MakeHexPairs("0123456789abcdef");

// Gives out a length of n and returns its bytes, for the caller to write
// over all of them.  A value usually has the length of the one before (most
// channel messages have two data bytes), and then nothing is moved or filled.
char* SetLength(std::string& out, size_t n) {
    if (out.size() != n) out.resize(n);
    return out.data();
}

// Write the hex digits of a byte or of bytes at p; return the end.
char* PutHexByte(char* p, std::uint8_t b, const HexPairs& hex) {
    std::memcpy(p, hex[b].data(), 2);
    return p + 2;
}

char* PutHex(char* p, std::span<const std::uint8_t> bytes, const HexPairs& hex) {
    for (const std::uint8_t b : bytes) p = PutHexByte(p, b, hex);
    return p;
}

// Inline, like the message decoders below: most events are channel messages,
// and their few bytes cost less than a call would.
inline void SetHex(std::string& out, std::span<const std::uint8_t> bytes, const HexPairs& hex) {
    PutHex(SetLength(out, 2 * bytes.size()), bytes, hex);
}

void SetHexByte(std::string& out, std::uint8_t b, const HexPairs& hex) { PutHexByte(SetLength(out, 2), b, hex); }

// A 32-bit number as "%d" shows it: the bits taken as a signed int.
void AppendDecimal(std::string& out, std::uint32_t bits) {
    char digits[11];
    char* const end = digits + sizeof digits;
    char* p = end;
    const bool negative = static_cast<std::int32_t>(bits) < 0;
    std::uint32_t magnitude = negative ? 0u - bits : bits;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    out.append(p, end);
}

std::uint32_t CountOf(int count) { return count > 0 ? static_cast<std::uint32_t>(count) : 0; }

// A meta event's type byte is followed by the length of its data, which the
// Standard MIDI File format writes as a variable-length quantity.  With the
// reader on the type byte, moves it to the data and returns the length.
std::uint32_t SkipMetaHead(smf::ByteReader& reader) {
    reader.U8();
    return reader.VarLen();
}

// Where the texts go.  Everything below is a template over it.  The texts
// are handed on by value, in a form that fits in registers: StringTexts
// itself (two references), or a pointer to ViewTexts or NameTexts.  For
// NameTexts the value writes fall away, and only the reads remain, which move
// the cursor as they do with texts.

smf::StringTexts HandleOf(smf::StringTexts& texts) { return texts; }
smf::ViewTexts* HandleOf(smf::ViewTexts& texts) { return &texts; }
smf::NameTexts* HandleOf(smf::NameTexts& texts) { return &texts; }

// Whether a value text is made.
template <class Texts>
constexpr bool kMakesTexts = !std::is_same_v<Texts, smf::NameTexts*>;

void SetName(smf::StringTexts texts, std::string_view name) { texts.name.assign(name.data(), name.size()); }
void SetName(smf::ViewTexts* texts, std::string_view name) { texts->name = name; }
void SetName(smf::NameTexts* texts, std::string_view name) { texts->name = name; }

std::string& ValueOf(smf::StringTexts texts) { return texts.value; }
std::string& ValueOf(smf::ViewTexts* texts) { return texts->value; }

// The meta value formatters, with the reader on the event's data.

template <class Texts>
void FormatText(Texts texts, smf::ByteReader& reader, std::uint32_t length) {
    const std::span<const std::uint8_t> text = reader.Take(length);
    if constexpr (kMakesTexts<Texts>) {
        // Writers pad or terminate texts with zero bytes; the text ends at the
        // first one, the event at its length.
        const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
        ValueOf(texts).assign(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(end - text.begin()));
    }
}

template <class Texts>
void FormatHex(Texts texts, smf::ByteReader& reader, std::uint32_t count) {
    const std::span<const std::uint8_t> bytes = reader.Take(count);
    if constexpr (kMakesTexts<Texts>) SetHex(ValueOf(texts), bytes, kUpperHex);
}

template <class Texts>
void FormatNumber(Texts texts, smf::ByteReader& reader, std::uint32_t count) {
    const std::span<const std::uint8_t> bytes = reader.Take(count);
    if constexpr (kMakesTexts<Texts>) {
        std::string& value = ValueOf(texts);
        std::uint32_t number = 0;
        for (const std::uint8_t b : bytes) number = (number << 8) | b;
        value.clear();
        // Data cut off by the end of the file show no number rather than a made-up 0.
        if (!bytes.empty()) AppendDecimal(value, number);
    }
}

// A message that keeps its status byte, with the reader on the status byte:
// the status and count data bytes, in hex.
template <class Texts>
void FormatMessage(Texts texts, smf::DecoderState& state, smf::ByteReader& reader, std::uint32_t count) {
    const std::span<const std::uint8_t> bytes = reader.Take(count + 1);
    if (!bytes.empty()) state.status = bytes.front();
    if constexpr (kMakesTexts<Texts>) SetHex(ValueOf(texts), bytes, kUpperHex);
}

// The decoders.  Each returns the event's kind and leaves the reader after
// the event, or where it stood for an event it can't place.

// Inline: every event passes through it, and most events are messages.
template <class Texts>
inline int DecodeMessageFrom(Texts texts, smf::DecoderState& state, smf::ByteReader& reader) {
    const int first = reader.Peek();
    if (first >= 0x80) {
        if (const smf::MessageRow* row = smf::FindMessage(static_cast<std::uint8_t>(first))) {
            SetName(texts, row->name);
            if (row->keepsStatus) {
                FormatMessage(texts, state, reader, CountOf(row->dataBytes));
            } else {
                reader.U8();
                if constexpr (kMakesTexts<Texts>) SetHexByte(ValueOf(texts), static_cast<std::uint8_t>(first), kUpperHex);
            }
            return row->status;
        }
    } else if (first >= 0) {
        // Running status: the data bytes continue the message before, whose
        // name the row keeps; the value shows the status it continues.
        if (const smf::MessageRow* row = smf::FindRunningStatus(state.lastKind)) {
            const std::span<const std::uint8_t> data = reader.Take(CountOf(row->dataBytes));
            if constexpr (kMakesTexts<Texts>) {
                char* const p = SetLength(ValueOf(texts), 2 + 2 * data.size());
                PutHex(PutHexByte(p, state.status, kUpperHex), data, kUpperHex);
            }
            return row->status;
        }
    }
    // An undefined status byte (F4, F5, F9, FD), a data byte that nothing
    // before it can place, or the end of the data.  The cursor stays, and the
    // listing reads the next delta time from this byte.
    SetName(texts, smf::kUnknownMidiEventName);
    if constexpr (kMakesTexts<Texts>) ValueOf(texts).clear();
    return smf::kUnknownKind;
}

// With the reader on the type byte, after FF.  Always inline: with three
// kinds of texts the compiler would rather call it, and a call costs a meta
// event more than the code it saves.
template <class Texts>
[[gnu::always_inline]] inline int DecodeMetaFrom(Texts texts, smf::ByteReader& reader) {
    const int type = reader.U8();
    if (type < 0) {
        // FF was the last byte of the data.
        SetName(texts, smf::kUnknownMetaEventName);
        if constexpr (kMakesTexts<Texts>) ValueOf(texts).clear();
        return smf::kUnknownKind;
    }
    const std::uint32_t length = reader.VarLen();
    const smf::MetaRow* row = smf::FindMeta(static_cast<std::uint8_t>(type));
    // Unknown types are common in real files (FF 21 port numbers, FF 09 device
    // names, types of later revisions), and so are known ones with a wrong
    // length.  The length still says where the next event starts.
    if (row == nullptr ||
        (row->requiredLength != smf::kAnyLength && length != static_cast<std::uint32_t>(row->requiredLength))) {
        reader.Skip(length);
        SetName(texts, smf::kUnknownMetaEventName);
        if constexpr (kMakesTexts<Texts>) SetHexByte(ValueOf(texts), static_cast<std::uint8_t>(type), kLowerHex);
        return smf::kUnknownKind;
    }
    SetName(texts, row->name);
    // A row of a required length has just been found to have it, so the
    // length is the count of data bytes for every kind of value.  Data cut
    // short by the end of the data give the bytes that are there.
    if constexpr (kMakesTexts<Texts>) {
        switch (row->value) {
        case smf::MetaValue::Number:
            FormatNumber(texts, reader, length);
            break;
        case smf::MetaValue::Hex:
            FormatHex(texts, reader, length);
            break;
        case smf::MetaValue::Text:
            FormatText(texts, reader, length);
            break;
        case smf::MetaValue::Fixed:
            ValueOf(texts).assign(row->fixedValue.data(), row->fixedValue.size());
            reader.Skip(length);
            break;
        }
    } else {
        // Every kind of value reads the whole data.
        reader.Skip(length);
    }
    return row->type;
}

// With the reader on the length, after F0 or F7.
template <class Texts>
int DecodeExclusiveFrom(Texts texts, smf::ByteReader& reader) {
    SetName(texts, smf::kExclusiveName);
    // The length is unsigned: one of 2^31 or more runs to the end of the data
    // instead of moving the cursor backwards.
    const std::uint32_t length = reader.VarLen();
    // An F0 event's closing F7 is one of its data bytes and shows as "f7".
    const std::span<const std::uint8_t> data = reader.Take(length);
    if constexpr (kMakesTexts<Texts>) SetHex(ValueOf(texts), data, kLowerHex);
    // F7 events (continuation packets and escapes) are exclusive events too.
    return 0xF0;
}

// Inline, so that each DecodeEventAt is the whole decoder in one.
template <class Texts>
inline int DecodeEventFrom(Texts texts, smf::DecoderState& state, smf::ByteReader& reader) {
    int kind;
    switch (reader.Peek()) {
    case 0xFF:
        reader.U8();
        kind = DecodeMetaFrom(texts, reader);
        break;
    case 0xF0:
    case 0xF7:
        reader.U8();
        kind = DecodeExclusiveFrom(texts, reader);
        break;
    default:
        kind = DecodeMessageFrom(texts, state, reader);
        break;
    }
    state.lastKind = kind;
    return kind;
}

}  // namespace

namespace smf {

template <class Texts>
int DecodeEventAt(ByteReader& reader, DecoderState& state, Texts& texts) {
    return DecodeEventFrom(HandleOf(texts), state, reader);
}

template int DecodeEventAt<StringTexts>(ByteReader&, DecoderState&, StringTexts&);
template int DecodeEventAt<ViewTexts>(ByteReader&, DecoderState&, ViewTexts&);
template int DecodeEventAt<NameTexts>(ByteReader&, DecoderState&, NameTexts&);

int DecodeMessageAt(ByteReader& reader, DecoderState& state, StringTexts texts) {
    return DecodeMessageFrom(texts, state, reader);
}

int DecodeMetaAt(ByteReader& reader, StringTexts texts) { return DecodeMetaFrom(texts, reader); }

int DecodeExclusiveAt(ByteReader& reader, StringTexts texts) { return DecodeExclusiveFrom(texts, reader); }

void FormatMetaTextAt(ByteReader& reader, StringTexts texts) { FormatText(texts, reader, SkipMetaHead(reader)); }

void FormatMetaHexAt(ByteReader& reader, std::uint32_t count, StringTexts texts) {
    SkipMetaHead(reader);
    FormatHex(texts, reader, count);
}

void FormatMetaNumberAt(ByteReader& reader, std::uint32_t count, StringTexts texts) {
    SkipMetaHead(reader);
    FormatNumber(texts, reader, count);
}

void FormatMessageBytesAt(ByteReader& reader, DecoderState& state, std::uint32_t count, StringTexts texts) {
    FormatMessage(texts, state, reader, count);
}

}  // namespace smf
