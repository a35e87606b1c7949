// Readers, formatters and event decoders: one track event at the cursor
// becomes a name text and a value text, and the cursor moves past it.
//
// Every byte is read through smf::ByteReader, so nothing here reads outside
// the loaded data: an event cut short by the end of the data shows what is
// there and leaves the cursor at the end.  The texts are built in place
// (hex digit tables, no printf), since a listing decodes millions of events.
//
// The members are the entry points.  Each makes one reader over the data at
// the cursor and hands it to the functions below, which read on from where
// the one before stopped; the cursor is written back once, at the end.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/TarvokDlg.h"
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
char* PutHexByte(char* p, BYTE b, const HexPairs& hex) {
    std::memcpy(p, hex[b].data(), 2);
    return p + 2;
}

char* PutHex(char* p, std::span<const BYTE> bytes, const HexPairs& hex) {
    for (const BYTE b : bytes) p = PutHexByte(p, b, hex);
    return p;
}

// Inline, like the message decoders below: most events are channel messages,
// and their few bytes cost less than a call would.
inline void SetHex(std::string& out, std::span<const BYTE> bytes, const HexPairs& hex) {
    PutHex(SetLength(out, 2 * bytes.size()), bytes, hex);
}

void SetHexByte(std::string& out, BYTE b, const HexPairs& hex) { PutHexByte(SetLength(out, 2), b, hex); }

// A 32-bit number as "%d" shows it: the bits taken as a signed int.
void AppendDecimal(std::string& out, DWORD bits) {
    char digits[11];
    char* const end = digits + sizeof digits;
    char* p = end;
    const bool negative = static_cast<std::int32_t>(bits) < 0;
    DWORD magnitude = negative ? 0u - bits : bits;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    out.append(p, end);
}

void SetText(CString& text, std::string_view bytes) { text.Bytes().assign(bytes.data(), bytes.size()); }

DWORD CountOf(int count) { return count > 0 ? static_cast<DWORD>(count) : 0; }

// A meta event's type byte is followed by the length of its data, which the
// Standard MIDI File format writes as a variable-length quantity.  With the
// reader on the type byte, moves it to the data and returns the length.
DWORD SkipMetaHead(smf::ByteReader& reader) {
    reader.U8();
    return reader.VarLen();
}

// The meta value formatters, with the reader on the event's data.

void FormatText(std::string& value, smf::ByteReader& reader, DWORD length) {
    const std::span<const BYTE> text = reader.Take(length);
    // Writers pad or terminate texts with zero bytes; the text ends at the
    // first one, the event at its length.
    const auto end = std::find(text.begin(), text.end(), BYTE{0});
    value.assign(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(end - text.begin()));
}

void FormatHex(std::string& value, smf::ByteReader& reader, DWORD count) {
    SetHex(value, reader.Take(count), kUpperHex);
}

void FormatNumber(std::string& value, smf::ByteReader& reader, DWORD count) {
    const std::span<const BYTE> bytes = reader.Take(count);
    DWORD number = 0;
    for (const BYTE b : bytes) number = (number << 8) | b;
    value.clear();
    // Data cut off by the end of the file show no number rather than a made-up 0.
    if (!bytes.empty()) AppendDecimal(value, number);
}

// A message that keeps its status byte, with the reader on the status byte:
// the status and count data bytes, in hex.
void FormatMessage(CTarvokDlg& dlg, smf::ByteReader& reader, DWORD count) {
    const std::span<const BYTE> bytes = reader.Take(count + 1);
    if (!bytes.empty()) dlg.m_byStatus = bytes.front();
    SetHex(dlg.m_strEventValue.Bytes(), bytes, kUpperHex);
}

// The decoders.  Each returns the event's kind and leaves the reader after
// the event, or where it stood for an event it can't place.

// Inline: DecodeEvent runs it for most events.
inline int DecodeMessageFrom(CTarvokDlg& dlg, smf::ByteReader& reader) {
    const int first = reader.Peek();
    std::string& value = dlg.m_strEventValue.Bytes();
    if (first >= 0x80) {
        if (const smf::MessageRow* row = smf::FindMessage(static_cast<BYTE>(first))) {
            SetText(dlg.m_strEventName, row->name);
            if (row->keepsStatus) {
                FormatMessage(dlg, reader, CountOf(row->dataBytes));
            } else {
                reader.U8();
                SetHexByte(value, static_cast<BYTE>(first), kUpperHex);
            }
            return row->status;
        }
    } else if (first >= 0) {
        // Running status: the data bytes continue the message before, whose
        // name the row keeps; the value shows the status it continues.
        if (const smf::MessageRow* row = smf::FindRunningStatus(dlg.m_nLastKind)) {
            const std::span<const BYTE> data = reader.Take(CountOf(row->dataBytes));
            char* const p = SetLength(value, 2 + 2 * data.size());
            PutHex(PutHexByte(p, dlg.m_byStatus, kUpperHex), data, kUpperHex);
            return row->status;
        }
    }
    // An undefined status byte (F4, F5, F9, FD), a data byte that nothing
    // before it can place, or the end of the data.  The cursor stays, and the
    // listing reads the next delta time from this byte.
    SetText(dlg.m_strEventName, smf::kUnknownMidiEventName);
    value.clear();
    return CTarvokDlg::kUnknownEvent;
}

// With the reader on the type byte, after FF.
int DecodeMetaFrom(CTarvokDlg& dlg, smf::ByteReader& reader) {
    std::string& value = dlg.m_strEventValue.Bytes();
    const int type = reader.U8();
    if (type < 0) {
        // FF was the last byte of the data.
        SetText(dlg.m_strEventName, smf::kUnknownMetaEventName);
        value.clear();
        return CTarvokDlg::kUnknownEvent;
    }
    const DWORD length = reader.VarLen();
    const smf::MetaRow* row = smf::FindMeta(static_cast<BYTE>(type));
    // Unknown types are common in real files (FF 21 port numbers, FF 09 device
    // names, types of later revisions), and so are known ones with a wrong
    // length.  The length still says where the next event starts.
    if (row == nullptr ||
        (row->requiredLength != smf::kAnyLength && length != static_cast<DWORD>(row->requiredLength))) {
        reader.Skip(length);
        SetText(dlg.m_strEventName, smf::kUnknownMetaEventName);
        SetHexByte(value, static_cast<BYTE>(type), kLowerHex);
        return CTarvokDlg::kUnknownEvent;
    }
    SetText(dlg.m_strEventName, row->name);
    // A row of a required length has just been found to have it, so the
    // length is the count of data bytes for every kind of value.  Data cut
    // short by the end of the data give the bytes that are there.
    switch (row->value) {
    case smf::MetaValue::Number:
        FormatNumber(value, reader, length);
        break;
    case smf::MetaValue::Hex:
        FormatHex(value, reader, length);
        break;
    case smf::MetaValue::Text:
        FormatText(value, reader, length);
        break;
    case smf::MetaValue::Fixed:
        SetText(dlg.m_strEventValue, row->fixedValue);
        reader.Skip(length);
        break;
    }
    return row->type;
}

// With the reader on the length, after F0 or F7.
int DecodeExclusiveFrom(CTarvokDlg& dlg, smf::ByteReader& reader) {
    SetText(dlg.m_strEventName, smf::kExclusiveName);
    // The length is unsigned: one of 2^31 or more runs to the end of the data
    // instead of moving the cursor backwards.
    const DWORD length = reader.VarLen();
    // An F0 event's closing F7 is one of its data bytes and shows as "f7".
    SetHex(dlg.m_strEventValue.Bytes(), reader.Take(length), kLowerHex);
    // F7 events (continuation packets and escapes) are exclusive events too.
    return 0xF0;
}

}  // namespace

int CTarvokDlg::ReadVarLen(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const DWORD value = reader.VarLen();
    *pos = reader.Pos();
    return static_cast<int>(value);
}

// The meta formatters take the reader on the type byte.

void CTarvokDlg::FormatMetaText(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const DWORD length = SkipMetaHead(reader);
    FormatText(m_strEventValue.Bytes(), reader, length);
    *pos = reader.Pos();
}

void CTarvokDlg::FormatMetaHex(int count, int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    SkipMetaHead(reader);
    FormatHex(m_strEventValue.Bytes(), reader, CountOf(count));
    *pos = reader.Pos();
}

void CTarvokDlg::FormatMetaNumber(int count, int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    SkipMetaHead(reader);
    FormatNumber(m_strEventValue.Bytes(), reader, CountOf(count));
    *pos = reader.Pos();
}

void CTarvokDlg::FormatMessageBytes(int count, int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    FormatMessage(*this, reader, CountOf(count));
    *pos = reader.Pos();
}

int CTarvokDlg::DecodeMessage(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const int kind = DecodeMessageFrom(*this, reader);
    *pos = reader.Pos();
    return kind;
}

int CTarvokDlg::DecodeMeta(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const int kind = DecodeMetaFrom(*this, reader);
    *pos = reader.Pos();
    return kind;
}

int CTarvokDlg::DecodeExclusive(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const int kind = DecodeExclusiveFrom(*this, reader);
    *pos = reader.Pos();
    return kind;
}

int CTarvokDlg::DecodeEvent(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    int kind;
    switch (reader.Peek()) {
    case 0xFF:
        reader.U8();
        kind = DecodeMetaFrom(*this, reader);
        break;
    case 0xF0:
    case 0xF7:
        reader.U8();
        kind = DecodeExclusiveFrom(*this, reader);
        break;
    default:
        kind = DecodeMessageFrom(*this, reader);
        break;
    }
    *pos = reader.Pos();
    m_nLastKind = kind;
    return kind;
}
