#pragma once
// What the decoders know about each kind of track event, as tables: one row
// per channel message, system message and meta event, with its name text.
// The name texts are code page 932 bytes.

#include <array>
#include <span>
#include <string_view>

#include <cstdint>

namespace smf {

// A channel or system message.  Its kind code is its status: the status byte
// with the channel bits clear for channel messages, the whole byte for system
// messages.
struct MessageRow {
    std::uint8_t status;
    std::string_view name;
    int dataBytes;         // data bytes after the status byte
    bool keepsStatus;      // its status byte is kept for running status
    bool runningStatus;    // a data byte after it continues it
};

// How a meta event's value text is made from its data.
enum class MetaValue : std::uint8_t {
    Number,  // the data as one big-endian number, in decimal
    Hex,     // the data in upper-case hex
    Text,    // the data as text, up to the first zero byte
    Fixed,   // a fixed text
};

// A meta event.  Its kind code is its type.
struct MetaRow {
    std::uint8_t type;
    int requiredLength;    // the only length it may have, or kAnyLength
    std::string_view name;
    MetaValue value;
    std::string_view fixedValue;  // for MetaValue::Fixed
};
constexpr int kAnyLength = -1;

extern const std::string_view kUnknownMidiEventName;
extern const std::string_view kUnknownMetaEventName;
extern const std::string_view kExclusiveName;

// The tables, in status or type order.
std::span<const MessageRow> ChannelMessages();
std::span<const MessageRow> SystemMessages();
std::span<const MetaRow> MetaEvents();

// The indexes of the lookups below, made from the tables.  The decoders look
// up every event, so the lookups are defined here, to be inlined.
extern const std::array<const MessageRow*, 128> kMessageByStatus;     // by status byte - 0x80
extern const std::array<const MessageRow*, 128> kMessageByRunningKind;  // by kind code - 0x80
extern const std::array<const MetaRow*, 256> kMetaByType;

// The row for a status byte (0x80..0xFF), or null for a byte no row knows.
inline const MessageRow* FindMessage(std::uint8_t status) {
    return status >= 0x80 ? kMessageByStatus[status - 0x80] : nullptr;
}
// The row that a data byte continues after an event of that kind, or null
// when running status can't place a data byte after it.
inline const MessageRow* FindRunningStatus(int kind) {
    return kind >= 0x80 && kind <= 0xFF ? kMessageByRunningKind[static_cast<size_t>(kind - 0x80)] : nullptr;
}
// Whether a row of this name shows a text of the file as its value: the
// meta events whose data are text (names, lyrics, markers, ...).  A row
// continued under a name keeps its value too, so the name tells for every
// row.
bool IsTextEventName(std::string_view name);

// The row for a meta type, or null for an unknown type.
inline const MetaRow* FindMeta(std::uint8_t type) { return kMetaByType[type]; }

}  // namespace smf
