// Readers, formatters and event decoders: one track event at the cursor
// becomes a name text and a value text, and the cursor moves past it.
//
// Every byte is read through smf::ByteReader, so nothing here reads outside
// the loaded data: an event cut short by the end of the data shows what is
// there and leaves the cursor at the end.  The texts are built in place
// (hex digit tables, no printf), since a listing decodes millions of events.

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/TarvokDlg.h"
#include "smf/ByteReader.h"
#include "smf/EventTables.h"

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, BYTE b, const char* digits) {
    const char pair[2] = {digits[b >> 4], digits[b & 0x0F]};
    out.append(pair, 2);
}

void AppendHex(std::string& out, std::span<const BYTE> bytes, const char* digits) {
    const size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    char* p = out.data() + at;
    for (const BYTE b : bytes) {
        *p++ = digits[b >> 4];
        *p++ = digits[b & 0x0F];
    }
}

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

// A meta formatter's cursor stands on the type byte; its data follow the
// type and the length, which the Standard MIDI File format writes as a
// variable-length quantity.  Returns the length.
DWORD SkipMetaHead(smf::ByteReader& reader) {
    reader.U8();
    return reader.VarLen();
}

DWORD CountOf(int count) { return count > 0 ? static_cast<DWORD>(count) : 0; }

}  // namespace

int CTarvokDlg::ReadVarLen(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const DWORD value = reader.VarLen();
    *pos = reader.Pos();
    return static_cast<int>(value);
}

void CTarvokDlg::FormatMetaText(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const std::span<const BYTE> text = reader.Take(SkipMetaHead(reader));
    // Writers pad or terminate texts with zero bytes; the text ends at the
    // first one, the event at its length.
    const auto end = std::find(text.begin(), text.end(), BYTE{0});
    m_strEventValue.Bytes().assign(text.begin(), end);
    *pos = reader.Pos();
}

void CTarvokDlg::FormatMetaHex(int count, int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    SkipMetaHead(reader);
    std::string& value = m_strEventValue.Bytes();
    value.clear();
    AppendHex(value, reader.Take(CountOf(count)), kUpperHex);
    *pos = reader.Pos();
}

void CTarvokDlg::FormatMetaNumber(int count, int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    SkipMetaHead(reader);
    const std::span<const BYTE> bytes = reader.Take(CountOf(count));
    DWORD number = 0;
    for (const BYTE b : bytes) number = (number << 8) | b;
    std::string& value = m_strEventValue.Bytes();
    value.clear();
    // Data cut off by the end of the file show no number rather than a made-up 0.
    if (!bytes.empty()) AppendDecimal(value, number);
    *pos = reader.Pos();
}

void CTarvokDlg::FormatMessageBytes(int count, int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const std::span<const BYTE> bytes = reader.Take(CountOf(count) + 1);
    if (!bytes.empty()) m_byStatus = bytes.front();
    std::string& value = m_strEventValue.Bytes();
    value.clear();
    AppendHex(value, bytes, kUpperHex);
    *pos = reader.Pos();
}

int CTarvokDlg::DecodeMessage(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    const int first = reader.Peek();
    std::string& value = m_strEventValue.Bytes();
    if (first >= 0x80) {
        if (const smf::MessageRow* row = smf::FindMessage(static_cast<BYTE>(first))) {
            SetText(m_strEventName, row->name);
            if (row->keepsStatus) {
                FormatMessageBytes(row->dataBytes, pos);
            } else {
                value.clear();
                AppendHexByte(value, static_cast<BYTE>(first), kUpperHex);
                *pos += 1;
            }
            return row->status;
        }
    } else if (first >= 0) {
        // Running status: the data bytes continue the message before, whose
        // name the row keeps; the value shows the status it continues.
        if (const smf::MessageRow* row = smf::FindRunningStatus(m_nLastKind)) {
            value.clear();
            AppendHexByte(value, m_byStatus, kUpperHex);
            AppendHex(value, reader.Take(CountOf(row->dataBytes)), kUpperHex);
            *pos = reader.Pos();
            return row->status;
        }
    }
    // An undefined status byte (F4, F5, F9, FD), a data byte that nothing
    // before it can place, or the end of the data.  The cursor stays, and the
    // listing reads the next delta time from this byte.
    SetText(m_strEventName, smf::kUnknownMidiEventName);
    value.clear();
    return kUnknownEvent;
}

int CTarvokDlg::DecodeEvent(int* pos) {
    const int first = smf::ByteReader(m_pData, m_nFileSize, *pos).Peek();
    int kind;
    if (first == 0xFF) {
        *pos += 1;
        kind = DecodeMeta(pos);
    } else if (first == 0xF0 || first == 0xF7) {
        *pos += 1;
        kind = DecodeExclusive(pos);
    } else {
        kind = DecodeMessage(pos);
    }
    m_nLastKind = kind;
    return kind;
}

int CTarvokDlg::DecodeMeta(int* pos) {
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    std::string& value = m_strEventValue.Bytes();
    const int type = reader.U8();
    if (type < 0) {
        // FF was the last byte of the data.
        SetText(m_strEventName, smf::kUnknownMetaEventName);
        value.clear();
        return kUnknownEvent;
    }
    const DWORD length = reader.VarLen();
    const smf::MetaRow* row = smf::FindMeta(static_cast<BYTE>(type));
    // Unknown types are common in real files (FF 21 port numbers, FF 09 device
    // names, types of later revisions), and so are known ones with a wrong
    // length.  The length still says where the next event starts.
    if (row == nullptr ||
        (row->requiredLength != smf::kAnyLength && length != static_cast<DWORD>(row->requiredLength))) {
        reader.Skip(length);
        SetText(m_strEventName, smf::kUnknownMetaEventName);
        value.clear();
        AppendHexByte(value, static_cast<BYTE>(type), kLowerHex);
        *pos = reader.Pos();
        return kUnknownEvent;
    }
    SetText(m_strEventName, row->name);
    switch (row->value) {
    case smf::MetaValue::Number:
        FormatMetaNumber(row->requiredLength, pos);
        break;
    case smf::MetaValue::Hex:
        // The data of a row of any length are cut to the bytes that are there,
        // which also keeps a length of 2^31 or more from turning negative.
        FormatMetaHex(row->requiredLength != smf::kAnyLength
                          ? row->requiredLength
                          : static_cast<int>(std::min(length, static_cast<DWORD>(reader.Left()))),
                      pos);
        break;
    case smf::MetaValue::Text:
        FormatMetaText(pos);
        break;
    case smf::MetaValue::Fixed:
        SetText(m_strEventValue, row->fixedValue);
        reader.Skip(length);
        *pos = reader.Pos();
        break;
    }
    return row->type;
}

int CTarvokDlg::DecodeExclusive(int* pos) {
    SetText(m_strEventName, smf::kExclusiveName);
    // The length is unsigned: one of 2^31 or more runs to the end of the data
    // instead of moving the cursor backwards.
    const auto length = static_cast<DWORD>(ReadVarLen(pos));
    smf::ByteReader reader(m_pData, m_nFileSize, *pos);
    std::string& value = m_strEventValue.Bytes();
    value.clear();
    // An F0 event's closing F7 is one of its data bytes and shows as "f7".
    AppendHex(value, reader.Take(length), kLowerHex);
    *pos = reader.Pos();
    // F7 events (continuation packets and escapes) are exclusive events too.
    return 0xF0;
}
