// The event tables and the per-byte indexes derived from them.  Each name
// text stands here once.  A name starts with a pattern of the event's bytes
// (the status nibble with n for the channel, or the whole status byte, then
// letters for its data bytes), a colon and the event's name.

#include "smf/EventTables.h"

#include <array>

namespace smf {

namespace {

constexpr std::array<MessageRow, 7> kChannel{{
    // status, name, data bytes, keeps its status, continued by running status
    {0x80, "8nntve:ﾉｰﾄoff", 2, true, true},
    // A note-on with velocity 0 is a note-off by convention, but it is shown
    // as what its status byte says.
    {0x90, "9nntve:ﾉｰﾄon", 2, true, true},
    {0xA0, "Anntpr:ｷｰﾌﾟﾚｯｼｬｰ", 2, true, true},
    {0xB0, "Bncodt:ｺﾝﾄﾛｰﾙﾁｪﾝｼﾞ", 2, true, true},
    {0xC0, "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ", 1, true, true},
    {0xD0, "Dnpr:ﾁｬﾈﾙﾌﾟﾚｯｼｬｰ", 1, true, true},
    {0xE0, "Endldm:ﾋﾟｯﾁﾍﾞﾝﾄﾞ", 2, true, true},
}};

// System common messages keep their status byte like channel messages do.
// The MIDI wire protocol has them cancel running status; this listing lets a
// data byte continue F1 and F3 (one data byte each, like a program change)
// but not F2.  Real-time messages are one byte and end running status here,
// though on the wire they may fall between a message's bytes.  F4, F5, F9 and
// FD are undefined and have no row.
constexpr std::array<MessageRow, 9> kSystem{{
    {0xF1, "F1cf:MTCｸｵｰﾀｰﾌﾚｰﾑ", 1, true, true},
    {0xF2, "F2DlDm:ｿﾝｸﾞﾎﾟｼﾞｼｮﾝﾎﾟｲﾝﾀ", 2, true, false},
    {0xF3, "F3no:ｿﾝｸﾞｾﾚｸﾄ", 1, true, true},
    {0xF6, "F6:ﾁｭｰﾝﾚｸｴｽﾄ", 0, false, false},
    {0xF8, "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", 0, false, false},
    {0xFA, "FA:ｽﾀｰﾄ", 0, false, false},
    {0xFB, "FB:ｺﾝﾃｨﾆｭｰ", 0, false, false},
    {0xFC, "FC:ｽﾄｯﾌﾟ", 0, false, false},
    {0xFE, "FE:ｱｸﾃｨﾌﾞｾﾝｼﾝｸﾞ", 0, false, false},
}};

constexpr std::array<MetaRow, 15> kMeta{{
    // type, required length, name, value text
    {0x00, 2, "FF0002ssss:ｼｰｹﾝｽ番号", MetaValue::Number, {}},
    {0x01, kAnyLength, "FF01LnTx:ﾃｷｽﾄ", MetaValue::Text, {}},
    {0x02, kAnyLength, "FF02LnTx:著作権表示", MetaValue::Text, {}},
    {0x03, kAnyLength, "FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名", MetaValue::Text, {}},
    {0x04, kAnyLength, "FF04LnTx:楽器名", MetaValue::Text, {}},
    {0x05, kAnyLength, "FF05LnTx:歌詞", MetaValue::Text, {}},
    {0x06, kAnyLength, "FF06LnTx:ﾏｰｶｰ", MetaValue::Text, {}},
    {0x07, kAnyLength, "FF07LnTx:ｷｭｰﾎﾟｲﾝﾄ", MetaValue::Text, {}},
    {0x20, 1, "FF2001cc:MIDIchﾌﾟﾘﾌｨｯｸｽ", MetaValue::Number, {}},
    {0x2F, 0, "FF2F00:End of Track", MetaValue::Fixed, "FF2F00"},
    {0x51, 3, "FF5103tttttt:ﾃﾝﾎﾟ", MetaValue::Number, {}},  // microseconds per quarter note
    {0x54, 5, "FF5405hrmnsefrff:SMPTEｵﾌｾｯﾄ", MetaValue::Hex, {}},
    {0x58, 4, "FF5804nnddccbb:拍子", MetaValue::Hex, {}},
    {0x59, 2, "FF5902sfmi:調", MetaValue::Hex, {}},
    {0x7F, kAnyLength, "FF7FLnDt:ｼｰｹﾝｻｰ固有", MetaValue::Hex, {}},
}};

}  // namespace

// Status bytes 0x80..0xFF: channel messages by their high nibble, system
// messages by the whole byte.
constexpr std::array<const MessageRow*, 128> kMessageByStatus = [] {
    std::array<const MessageRow*, 128> rows{};
    for (const MessageRow& row : kChannel) {
        for (int channel = 0; channel < 16; ++channel) rows[row.status + channel - 0x80] = &row;
    }
    for (const MessageRow& row : kSystem) rows[row.status - 0x80] = &row;
    return rows;
}();

// Kind codes 0x80..0xFF of the events that a data byte may continue.
constexpr std::array<const MessageRow*, 128> kMessageByRunningKind = [] {
    std::array<const MessageRow*, 128> rows{};
    for (const MessageRow& row : kChannel) {
        if (row.runningStatus) rows[row.status - 0x80] = &row;
    }
    for (const MessageRow& row : kSystem) {
        if (row.runningStatus) rows[row.status - 0x80] = &row;
    }
    return rows;
}();

constexpr std::array<const MetaRow*, 256> kMetaByType = [] {
    std::array<const MetaRow*, 256> rows{};
    for (const MetaRow& row : kMeta) rows[row.type] = &row;
    return rows;
}();

const std::string_view kUnknownMidiEventName = "Unknown Midi-Event";
const std::string_view kUnknownMetaEventName = "Unknown Meta-Event";
const std::string_view kExclusiveName = "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ";

std::span<const MessageRow> ChannelMessages() { return kChannel; }
std::span<const MessageRow> SystemMessages() { return kSystem; }
std::span<const MetaRow> MetaEvents() { return kMeta; }

bool IsTextEventName(std::string_view name) {
    // Every text event's name starts "FF0"; most rows are messages, whose
    // names start otherwise.
    if (name.size() < 4 || name[0] != 'F' || name[1] != 'F' || name[2] != '0') return false;
    for (const MetaRow& row : kMeta)
        if (row.value == MetaValue::Text && row.name == name) return true;
    return false;
}

}  // namespace smf
