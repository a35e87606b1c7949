// Readers, formatters and event decoders of the core (smf/EventDecoder.h):
// what each event of a track becomes (name text, value text, kind code) and
// where it leaves the cursor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "smf/ByteReader.h"
#include "smf/EventDecoder.h"
#include "smf/EventTables.h"
#include "smf/SmfFile.h"
#include "tests/TrackFixtures.h"
#include "tests/plain/PlainSupport.h"

using test::Hex;
using test::Sjis;

namespace {

// The tables give -1 as the kind of unknown events too, so a data byte that follows it has no
// running status to continue and is left in place.
constexpr int kNone = -1;  // "no kind before": nothing decoded yet

// The decoder over a buffer of exactly the given bytes, so that the address
// sanitizer catches any read past them, with the running-status state and
// the two texts it decodes into.  Each call reads from *pos, as a listing's
// cursor, and moves it on.
class Decoder {
public:
    // The empty default lets a test build one decoder first and Load many inputs into it, as
    // EveryRowDecodesToItsKind and RandomBytes do.
    explicit Decoder(std::span<const BYTE> bytes = {}) { Load(bytes); }

    // Replaces the bytes only: state, name and value keep what the last decode left. A caller that
    // wants an independent run has to set them again, as CutAtEveryByte does before each cut. An
    // empty span gives a zero-length allocation, so a read of even one byte from it is out of
    // bounds.
    void Load(std::span<const BYTE> bytes) {
        m_data = std::make_unique<BYTE[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_data.get());
        m_size = static_cast<int>(bytes.size());
    }
    int Size() const { return m_size; }
    // The position is passed on unchecked, so a reader can be placed past the end on purpose. It
    // borrows the buffer and must not be used after the next Load, which frees it.
    smf::ByteReader At(int pos) const { return {m_data.get(), m_size, pos}; }

    // The cast makes large quantities negative: 2^32 - 1 comes back as -1 and 2^31 as INT32_MIN,
    // which is what the expected values in the table rely on.
    int VarLen(int* pos) {
        return Run(pos, [](smf::ByteReader& r) { return static_cast<int>(r.VarLen()); });
    }
    // The formatters are called for their effect on the texts. The comma operator supplies a 0
    // because Run needs an int result, and the wrapper drops it.
    void FormatMetaTextAt(int* pos) {
        Run(pos, [this](smf::ByteReader& r) { return smf::FormatMetaTextAt(r, Texts()), 0; });
    }
    void FormatMetaHexAt(std::uint32_t count, int* pos) {
        Run(pos, [&](smf::ByteReader& r) { return smf::FormatMetaHexAt(r, count, Texts()), 0; });
    }
    void FormatMetaNumberAt(std::uint32_t count, int* pos) {
        Run(pos, [&](smf::ByteReader& r) { return smf::FormatMetaNumberAt(r, count, Texts()), 0; });
    }
    // Unlike the meta formatters this one also gets the state, since it records the status byte it
    // formats for the running status of later events.
    void FormatMessageBytesAt(std::uint32_t count, int* pos) {
        Run(pos, [&](smf::ByteReader& r) { return smf::FormatMessageBytesAt(r, state, count, Texts()), 0; });
    }
    int DecodeMessageAt(int* pos) {
        return Run(pos, [this](smf::ByteReader& r) { return smf::DecodeMessageAt(r, state, Texts()); });
    }
    int DecodeMetaAt(int* pos) {
        return Run(pos, [this](smf::ByteReader& r) { return smf::DecodeMetaAt(r, Texts()); });
    }
    int DecodeExclusiveAt(int* pos) {
        return Run(pos, [this](smf::ByteReader& r) { return smf::DecodeExclusiveAt(r, Texts()); });
    }
    int DecodeEventAt(int* pos) {
        // StringTexts only refers to name and value, so the local object may end with the lambda
        // while the decoded texts stay in the members.
        return Run(pos, [this](smf::ByteReader& r) {
            smf::StringTexts texts = Texts();
            return smf::DecodeEventAt(r, state, texts);
        });
    }

    const std::string& Name() const { return name; }
    const std::string& Value() const { return value; }

    // Public so that tests can preset it and check it. It lives across calls, which is how an
    // event with running status finds the message before it; lastKind says whether a data byte may
    // continue, status gives the byte to show.
    smf::DecoderState state;
    std::string name, value;

private:
    // Refers to the members rather than copying them. Text that a decode doesn't write therefore
    // stays visible, which is how the tests see that running status leaves the name alone.
    smf::StringTexts Texts() { return {name, value}; }
    // Every wrapper goes through here. A fresh reader starts at *pos, decode moves it, and its
    // final position is written back, so the caller's int is the only cursor that survives between
    // calls. The position has to be taken after decode has run.
    template <class Decode>
    int Run(int* pos, Decode decode) {
        smf::ByteReader reader = At(*pos);
        const int result = decode(reader);
        *pos = reader.Pos();
        return result;
    }

    // Sole owner of the bytes, allocated at exactly m_size. A vector could hold spare capacity
    // behind its data and hide a short overread.
    std::unique_ptr<BYTE[]> m_data;
    int m_size = 0;
};

// The left operand is taken by value and extended, so neither argument changes, and adding a
// vector to itself would work too.
std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parentheses matter: with braces, n and b would become a list of two elements instead of n
// copies of b.
std::vector<BYTE> Bytes(size_t n, BYTE b) { return std::vector<BYTE>(n, b); }

// Copies byte for byte, zero bytes included. The text formatter stops at the first zero byte, so
// expected values built with this must not contain one.
std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// ---------------------------------------------------------------------------
// Variable-length quantities

TEST(VarLen, ValuesAndCursor) {
    struct Case {
        const char* bytes;
        int value;
        int moved;
    };
    // Each byte adds its low seven bits below the groups already read: 81 48 is 1 * 128 + 72 =
    // 200. With five bytes the first group is shifted by 28, so 88 gives 8 << 28 = 2^31, while 90
    // gives 16 << 28 = 2^32, which no longer fits 32 bits and leaves 0. A quantity cut short isn't
    // padded: 81 80 without its last byte is 1 * 128 + 0 = 128.
    const Case cases[] = {
        {"00", 0, 1},
        {"7f", 127, 1},
        {"81 48", 200, 2},
        {"ff 7f", 16383, 2},
        {"81 80 00", 16384, 3},
        {"ff ff ff 7f", 0x0FFFFFFF, 4},        // the largest the file format allows
        {"80 80 80 00", 0, 4},                 // padded zero, as written by some tools
        {"8f ff ff ff 7f", -1, 5},             // 2^32 - 1 wraps to -1 as a signed int
        {"88 80 80 80 00", INT32_MIN, 5},      // 2^31
        {"90 80 80 80 00", 0, 5},              // the top group's bit shifts out
        {"81 80 80 80 80 01", 1, 6},           // six bytes: the first shifts out entirely
        {"00 81", 0, 1},                       // stops at the first byte without the top bit
        // Cut short by the end of the data: the groups that are there.
        {"81", 1, 1},
        {"81 80", 128, 2},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        Decoder d(Hex(c.bytes));
        int pos = 0;
        EXPECT_EQ(d.VarLen(&pos), c.value) << c.bytes;
        EXPECT_EQ(pos, c.moved) << c.bytes;
    }
}

// The data has two bytes, so the starts are at the end, one past it and far past it. The reader
// must give 0 and leave the cursor alone; pulling it back to the end would also fail here.
TEST(VarLen, CursorAtOrPastTheEndStays) {
    Decoder d(Hex("81 48"));
    for (int start : {2, 3, 100}) {
        int pos = start;
        EXPECT_EQ(d.VarLen(&pos), 0);
        EXPECT_EQ(pos, start);
    }
}

// ---------------------------------------------------------------------------
// Formatters, called as the decoders call them: meta formatters with the
// cursor on the type byte, FormatMessageBytes on the status byte.

TEST(Formatters, ValueTextAndCursor) {
    // Selects which Decoder wrapper the loop calls, so that all four formatters share one table
    // and one set of checks.
    enum Fn { MetaText, MetaHex, MetaNumber, MessageBytes };
    struct Case {
        const char* label;
        std::vector<BYTE> bytes;
        Fn fn;
        // The number of data bytes the caller asks for. MetaText ignores it, because the text
        // formatter takes its length from the data.
        std::uint32_t count;
        std::string value;
        int moved;
    };
    // Both lengths need two length bytes: 81 7f is 128 + 127 = 255 and 82 2c is 2 * 128 + 44 =
    // 300. The cursor therefore moves by type, two length bytes and the text, hence 3 + 255 and 3
    // + 300.
    const std::vector<BYTE> text255 = Bytes(255, 'x');
    const std::vector<BYTE> text300 = Bytes(300, 'y');
    // Numbers are read with the high byte first: 07 a1 20 is 7 * 65536 + 161 * 256 + 32 = 500000,
    // and with the last byte cut off 07 a1 is 7 * 256 + 161 = 1953. No data at all gives an empty
    // text rather than 0. The cursor counts the type and length bytes as well, so a whole tempo
    // moves it by 5.
    const Case cases[] = {
        {"tempo", Hex("51 03 07 a1 20"), MetaNumber, 3, "500000", 5},
        {"sequence number", Hex("00 02 01 00"), MetaNumber, 2, "256", 4},
        {"channel prefix", Hex("20 01 0f"), MetaNumber, 1, "15", 3},
        {"number of 4 bytes wraps to a signed int", Hex("7f 04 ff ff ff fe"), MetaNumber, 4, "-2", 6},
        {"time signature", Hex("58 04 04 02 18 08"), MetaHex, 4, "04021808", 6},
        {"key signature in upper case", Hex("59 02 fe 01"), MetaHex, 2, "FE01", 4},
        {"hex of nothing", Hex("7f 00"), MetaHex, 0, "", 2},
        {"note on", Hex("90 3c 64"), MessageBytes, 2, "903C64", 3},
        {"program change", Hex("c5 10"), MessageBytes, 1, "C510", 2},
        {"track name", Hex("03 05") + Hex("50 69 61 6e 6f"), MetaText, 0, "Piano", 7},
        {"empty text", Hex("01 00"), MetaText, 0, "", 2},
        {"text ends at a zero byte, event at its length", Hex("01 05 41 42 00 43 44"), MetaText, 0, "AB", 7},
        {"text bytes pass unchanged", Hex("05 02 82 a0"), MetaText, 0, "\x82\xa0", 4},
        {"text of 255 bytes", Hex("01 81 7f") + text255, MetaText, 0, Text(text255), 3 + 255},
        {"text of 300 bytes", Hex("02 82 2c") + text300, MetaText, 0, Text(text300), 3 + 300},
        // Cut short by the end of the data: what is there.
        {"cut tempo", Hex("51 03 07 a1"), MetaNumber, 3, "1953", 4},
        {"tempo without data", Hex("51 03"), MetaNumber, 3, "", 2},
        {"cut time signature", Hex("58 04 04 02"), MetaHex, 4, "0402", 4},
        {"cut text", Hex("01 05 41 42"), MetaText, 0, "AB", 4},
        {"cut note on", Hex("90 3c"), MessageBytes, 2, "903C", 2},
    };
    for (const Case& c : cases) {
        Decoder d(c.bytes);
        // A leftover text makes the empty results meaningful: "hex of nothing" and "tempo without
        // data" pass only if the formatter clears the value instead of leaving it as it was.
        d.value = "previous";
        int pos = 0;
        switch (c.fn) {
        case MetaText: d.FormatMetaTextAt(&pos); break;
        case MetaHex: d.FormatMetaHexAt(c.count, &pos); break;
        case MetaNumber: d.FormatMetaNumberAt(c.count, &pos); break;
        case MessageBytes: d.FormatMessageBytesAt(c.count, &pos); break;
        }
        EXPECT_EQ(d.Value(), c.value) << c.label;
        EXPECT_EQ(pos, c.moved) << c.label;
    }
}

// The whole status byte is kept, channel included: 93, not the kind 90. A following data byte pair
// 3e 50 is shown as 933E50, and the first two digits come from this field.
TEST(Formatters, MessageBytesKeepTheStatusByte) {
    Decoder d(Hex("93 3c 64"));
    int pos = 0;
    d.FormatMessageBytesAt(2, &pos);
    EXPECT_EQ(d.state.status, 0x93);
}

// ---------------------------------------------------------------------------
// Channel and system messages, and running status

constexpr const char* kKept = "previous";  // the name text before the event

// One call of DecodeMessageAt: the bytes and the state going in, then the texts, kind, cursor and
// status expected after it.
struct MessageCase {
    const char* label;
    const char* bytes;
    // Decides alone whether a leading data byte can be placed. It holds a kind such as 0x90, not a
    // status byte such as 0x93.
    int lastKind;     // state.lastKind before
    // Shown as the first byte of the value under running status; the test also checks that events
    // which don't set a status leave it as it was.
    int statusBefore;  // state.status before
    const char* name;  // UTF-8, or kKept
    const char* value;
    // For channel messages the status byte without its channel, so 93 gives 0x90; for system
    // messages the byte itself; -1 when the event is unknown.
    int kind;
    // Bytes consumed. Under running status there is no status byte to count, so a running note on
    // moves by 2 instead of 3; an unknown event moves by 0.
    int moved;
    int statusAfter;
};

// Running status depends on both state columns. With last kind 0x90 and status 0x93, the bytes 3e
// 50 give 933E50 and kind 0x90. With last kind 0xC0 only one data byte belongs to the message, so
// of 11 22 the 22 is left for the next read. Last kind 0xF2 can't be continued though 0xF1 and
// 0xF3 can, and 0x93 as last kind fails because it is a status byte and not a kind.
const MessageCase kMessageCases[] = {
    // label                     bytes        last  stat  name                         value     kind  moved stat'
    {"note off", "84 3c 40", kNone, 0x00, "8nntve:ﾉｰﾄoff", "843C40", 0x80, 3, 0x84},
    {"note on", "93 3c 64", kNone, 0x00, "9nntve:ﾉｰﾄon", "933C64", 0x90, 3, 0x93},
    {"note on, velocity 0", "90 3c 00", kNone, 0x00, "9nntve:ﾉｰﾄon", "903C00", 0x90, 3, 0x90},
    {"key pressure", "af 3c 10", kNone, 0x00, "Anntpr:ｷｰﾌﾟﾚｯｼｬｰ", "AF3C10", 0xA0, 3, 0xAF},
    {"control change", "b0 07 64", kNone, 0x00, "Bncodt:ｺﾝﾄﾛｰﾙﾁｪﾝｼﾞ", "B00764", 0xB0, 3, 0xB0},
    {"program change", "c5 10", kNone, 0x00, "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ", "C510", 0xC0, 2, 0xC5},
    {"channel pressure", "d1 7f", kNone, 0x00, "Dnpr:ﾁｬﾈﾙﾌﾟﾚｯｼｬｰ", "D17F", 0xD0, 2, 0xD1},
    {"pitch bend", "e2 00 40", kNone, 0x00, "Endldm:ﾋﾟｯﾁﾍﾞﾝﾄﾞ", "E20040", 0xE0, 3, 0xE2},
    {"data bytes are not checked", "90 3c 90", kNone, 0x00, "9nntve:ﾉｰﾄon", "903C90", 0x90, 3, 0x90},
    {"MTC quarter frame", "f1 20", kNone, 0x00, "F1cf:MTCｸｵｰﾀｰﾌﾚｰﾑ", "F120", 0xF1, 2, 0xF1},
    {"song position", "f2 01 02", kNone, 0x00, "F2DlDm:ｿﾝｸﾞﾎﾟｼﾞｼｮﾝﾎﾟｲﾝﾀ", "F20102", 0xF2, 3, 0xF2},
    {"song select", "f3 05", kNone, 0x00, "F3no:ｿﾝｸﾞｾﾚｸﾄ", "F305", 0xF3, 2, 0xF3},
    // Real-time messages leave the status alone.
    {"tune request", "f6", 0x90, 0x93, "F6:ﾁｭｰﾝﾚｸｴｽﾄ", "F6", 0xF6, 1, 0x93},
    {"timing clock", "f8", 0x90, 0x93, "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", "F8", 0xF8, 1, 0x93},
    {"start", "fa", 0x90, 0x93, "FA:ｽﾀｰﾄ", "FA", 0xFA, 1, 0x93},
    {"continue", "fb", 0x90, 0x93, "FB:ｺﾝﾃｨﾆｭｰ", "FB", 0xFB, 1, 0x93},
    {"stop", "fc", 0x90, 0x93, "FC:ｽﾄｯﾌﾟ", "FC", 0xFC, 1, 0x93},
    {"active sensing", "fe", 0x90, 0x93, "FE:ｱｸﾃｨﾌﾞｾﾝｼﾝｸﾞ", "FE", 0xFE, 1, 0x93},
    // Undefined status bytes: the cursor stays on them.
    {"undefined F4", "f4 00", 0x90, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"undefined F5", "f5", kNone, 0x00, "Unknown Midi-Event", "", -1, 0, 0x00},
    {"undefined F9", "f9", kNone, 0x00, "Unknown Midi-Event", "", -1, 0, 0x00},
    {"undefined FD", "fd", kNone, 0x00, "Unknown Midi-Event", "", -1, 0, 0x00},
    // Running status: the name stays, the value shows the kept status.
    {"running note on", "3e 50", 0x90, 0x93, kKept, "933E50", 0x90, 2, 0x93},
    {"running note off", "3e 50", 0x80, 0x85, kKept, "853E50", 0x80, 2, 0x85},
    {"running key pressure", "3e 50", 0xA0, 0xA0, kKept, "A03E50", 0xA0, 2, 0xA0},
    {"running control change", "0a 40", 0xB0, 0xB9, kKept, "B90A40", 0xB0, 2, 0xB9},
    {"running pitch bend", "00 40", 0xE0, 0xE0, kKept, "E00040", 0xE0, 2, 0xE0},
    {"running program change", "11 22", 0xC0, 0xC5, kKept, "C511", 0xC0, 1, 0xC5},
    {"running channel pressure", "11", 0xD0, 0xD1, kKept, "D111", 0xD0, 1, 0xD1},
    {"running MTC quarter frame", "21", 0xF1, 0xF1, kKept, "F121", 0xF1, 1, 0xF1},
    {"running song select", "06", 0xF3, 0xF3, kKept, "F306", 0xF3, 1, 0xF3},
    {"running note on, cut", "3e", 0x90, 0x93, kKept, "933E", 0x90, 1, 0x93},
    // A data byte that running status can't place.
    {"after song position", "03 04", 0xF2, 0xF2, "Unknown Midi-Event", "", -1, 0, 0xF2},
    {"after timing clock", "3c 64", 0xF8, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"after a tempo", "3c 64", 0x51, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"after a sequence number", "3c 64", 0x00, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"after an exclusive event", "3c 64", 0xF0, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"after an unknown event", "3c 64", -1, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"a kind code no event has", "3c 64", 0x93, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
    {"at the end of the data", "", 0x90, 0x93, "Unknown Midi-Event", "", -1, 0, 0x93},
};

TEST(DecodeMessageAt, Cases) {
    for (const MessageCase& c : kMessageCases) {
        Decoder d(Hex(c.bytes));
        d.state.lastKind = c.lastKind;
        d.state.status = static_cast<BYTE>(c.statusBefore);
        // Both texts start with leftovers. The name must survive running status and be replaced
        // otherwise, while the value must be replaced in every case, if only by an empty text.
        d.name = kKept;
        d.value = "previous value";
        int pos = 0;
        EXPECT_EQ(d.DecodeMessageAt(&pos), c.kind) << c.label;
        EXPECT_EQ(d.Name(), Sjis(c.name)) << c.label;
        EXPECT_EQ(d.Value(), c.value) << c.label;
        EXPECT_EQ(pos, c.moved) << c.label;
        // Only the status is checked afterwards. That the returned kind also ends up in
        // state.lastKind is checked for DecodeEventAt, in its own table.
        EXPECT_EQ(d.state.status, c.statusAfter) << c.label;
    }
}

// ---------------------------------------------------------------------------
// Events: dispatch, meta and exclusive events

struct EventCase {
    const char* label;
    // Held as bytes rather than hex text, because the long cases append generated runs such as the
    // 200-byte lyric.
    std::vector<BYTE> bytes;
    const char* name;  // UTF-8, or kKept
    // An owned string, since some expected values are built at run time, among them the 260 digits
    // of the 130-byte exclusive event.
    std::string value;
    int kind;
    // Counts everything from the FF, F0 or F7 on: that byte, the type of a meta event, each length
    // byte and the data that is there.
    int moved;
};

// Lengths come in as variable-length quantities: 81 48 is 200, so that lyric moves the cursor by 4
// + 200. An unknown type or a wrong length still skips the stated data, which is why the 2-byte
// tempo stops after 5 bytes and leaves the 90 behind it unread. Lengths such as 2^31 would be
// negative as a signed int, so a decoder has to limit them to the bytes left: f0, five length
// bytes and one data byte end at 7. Hex digits are upper case for meta and message values, lower
// case for exclusive data and unknown types.
std::vector<EventCase> EventCases() {
    const std::vector<BYTE> lyric = Bytes(200, 'l');
    const std::vector<BYTE> sysex = Bytes(130, 0x11);
    return {
        {"end of track", Hex("ff 2f 00"), "FF2F00:End of Track", "FF2F00", 0x2F, 3},
        {"sequence number", Hex("ff 00 02 00 07"), "FF0002ssss:ｼｰｹﾝｽ番号", "7", 0x00, 5},
        {"text", Hex("ff 01 02 48 69"), "FF01LnTx:ﾃｷｽﾄ", "Hi", 0x01, 5},
        {"copyright", Hex("ff 02 01 43"), "FF02LnTx:著作権表示", "C", 0x02, 4},
        {"track name", Hex("ff 03 05 50 69 61 6e 6f"), "FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名", "Piano", 0x03, 8},
        {"instrument", Hex("ff 04 00"), "FF04LnTx:楽器名", "", 0x04, 3},
        {"lyric", Hex("ff 05 01 61"), "FF05LnTx:歌詞", "a", 0x05, 4},
        {"marker", Hex("ff 06 01 4d"), "FF06LnTx:ﾏｰｶｰ", "M", 0x06, 4},
        {"cue point", Hex("ff 07 01 51"), "FF07LnTx:ｷｭｰﾎﾟｲﾝﾄ", "Q", 0x07, 4},
        {"channel prefix", Hex("ff 20 01 0f"), "FF2001cc:MIDIchﾌﾟﾘﾌｨｯｸｽ", "15", 0x20, 4},
        {"tempo", Hex("ff 51 03 07 a1 20"), "FF5103tttttt:ﾃﾝﾎﾟ", "500000", 0x51, 6},
        {"SMPTE offset", Hex("ff 54 05 60 00 03 00 00"), "FF5405hrmnsefrff:SMPTEｵﾌｾｯﾄ", "6000030000", 0x54, 8},
        {"time signature", Hex("ff 58 04 04 02 18 08"), "FF5804nnddccbb:拍子", "04021808", 0x58, 7},
        {"key signature", Hex("ff 59 02 fe 01"), "FF5902sfmi:調", "FE01", 0x59, 5},
        {"sequencer specific", Hex("ff 7f 03 00 00 41"), "FF7FLnDt:ｼｰｹﾝｻｰ固有", "000041", 0x7F, 6},
        {"empty sequencer specific", Hex("ff 7f 00"), "FF7FLnDt:ｼｰｹﾝｻｰ固有", "", 0x7F, 3},
        // Lengths are variable-length quantities.
        {"lyric of 200 bytes", Hex("ff 05 81 48") + lyric, "FF05LnTx:歌詞", Text(lyric), 0x05, 4 + 200},
        {"end of track, padded length", Hex("ff 2f 80 00"), "FF2F00:End of Track", "FF2F00", 0x2F, 4},
        // Unknown types and wrong lengths: skipped by their length.
        {"tempo of 2 bytes", Hex("ff 51 02 07 a1  90"), "Unknown Meta-Event", "51", -1, 5},
        {"end of track of 1 byte", Hex("ff 2f 01 00"), "Unknown Meta-Event", "2f", -1, 4},
        {"port (21)", Hex("ff 21 01 00"), "Unknown Meta-Event", "21", -1, 4},
        {"device name (09)", Hex("ff 09 04 61 62 63 64"), "Unknown Meta-Event", "09", -1, 7},
        {"type above 7f", Hex("ff a0 00"), "Unknown Meta-Event", "a0", -1, 3},
        {"type above 7f, long", Hex("ff a0 81 00") + Bytes(128, 0), "Unknown Meta-Event", "a0", -1, 4 + 128},
        // Exclusive events, F0 and F7 alike.
        {"exclusive", Hex("f0 05 7e 7f 09 01 f7"), "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "7e7f0901f7", 0xF0, 7},
        {"escape", Hex("f7 02 f3 01"), "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "f301", 0xF0, 4},
        {"empty exclusive", Hex("f0 00"), "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "", 0xF0, 2},
        {"exclusive of 130 bytes", Hex("f0 81 02") + sysex, "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", std::string(260, '1'), 0xF0, 3 + 130},
        // Lengths beyond the data (2^32 - 1 among them) end at the end.
        {"exclusive of 2^32 - 1", Hex("f0 8f ff ff ff 7f 01 02"), "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "0102", 0xF0, 8},
        {"exclusive of 2^31", Hex("f0 88 80 80 80 00 0a"), "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "0a", 0xF0, 7},
        {"sequencer specific of 2^32 - 1", Hex("ff 7f 8f ff ff ff 7f 01 02"), "FF7FLnDt:ｼｰｹﾝｻｰ固有", "0102", 0x7F, 9},
        {"text of 2^31", Hex("ff 01 88 80 80 80 00 41"), "FF01LnTx:ﾃｷｽﾄ", "A", 0x01, 8},
        {"unknown of 2^31", Hex("ff 21 88 80 80 80 00 41"), "Unknown Meta-Event", "21", -1, 8},
        {"FF at the end", Hex("ff"), "Unknown Meta-Event", "", -1, 1},
        // Everything else goes to the message decoder.
        {"note on", Hex("90 3c 64"), "9nntve:ﾉｰﾄon", "903C64", 0x90, 3},
        {"nothing there", {}, "Unknown Midi-Event", "", -1, 0},
    };
}

TEST(DecodeEventAt, Cases) {
    // The returned vector is a temporary that the range-based loop keeps alive until it ends, so
    // the reference c stays valid.
    for (const EventCase& c : EventCases()) {
        Decoder d(c.bytes);
        d.name = kKept;
        d.value = "previous value";
        // A channel status that no case here contains, so that any unwanted write to it shows.
        d.state.status = 0x93;
        int pos = 0;
        EXPECT_EQ(d.DecodeEventAt(&pos), c.kind) << c.label;
        // The kind is stored as well as returned, -1 included. This is what ends running status:
        // after a text event lastKind is 0x01, and no data byte can continue that.
        EXPECT_EQ(d.state.lastKind, c.kind) << c.label;
        EXPECT_EQ(d.Name(), Sjis(c.name)) << c.label;
        EXPECT_EQ(d.Value(), c.value) << c.label;
        EXPECT_EQ(pos, c.moved) << c.label;
        // Only the note on may change the status, to 0x90. Meta and exclusive events and missing
        // data have to leave the 0x93 in place; they end running status through lastKind instead.
        if (c.kind != 0x90) {
            EXPECT_EQ(d.state.status, 0x93) << c.label;
        }
    }
}

// ---------------------------------------------------------------------------
// Events in sequence, read as the listing reads them: delta time, event.

struct Row {
    // The delta time as Decoder::VarLen returns it, so a quantity of 2^31 or more would show as
    // negative.
    int delta;
    std::string name;  // UTF-8 in expectations, converted by List()
    std::string value;
    int kind;
    // Compares all four fields, so a row with the right event but another delta time doesn't
    // match. Both the comparison of whole lists and the search in Has depend on it.
    bool operator==(const Row&) const = default;
};

// Lets GoogleTest print rows when a comparison fails. The name is written in the bytes it holds,
// so converted Japanese names come out in code page 932.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.delta << ", " << r.name << ", " << r.value << ", " << r.kind << "}";
}

// Lists the events from start to end as the track listing does; pos ends
// where the listing's cursor does.
std::vector<Row> List(Decoder& d, int start, int end, int& pos) {
    // Starts with whatever state and texts d holds; nothing is reset here, so a track that opens
    // with a data byte is read against the state left from before.
    std::vector<Row> rows;
    pos = start;
    // The condition is tested after the pass, so an empty range still gives one row. An event that
    // crosses end isn't cut off either: it is read whole as far as the data goes, and pos may then
    // lie beyond end.
    do {
        // The order carries the walk past bad data: an event that can't be placed leaves the
        // cursor where it is, and this read then takes the same byte as the next delta time.
        // Without it an undefined status byte would hold the loop in place.
        const int delta = d.VarLen(&pos);
        const int kind = d.DecodeEventAt(&pos);
        rows.push_back({delta, d.Name(), d.Value(), kind});
        // Every pass reads at least one byte, so a track of n bytes gives at
        // most n rows (one for an empty track).
        if (rows.size() > static_cast<size_t>(std::max(end - start, 1))) {
            // A non-fatal failure followed by break, because the fatal ASSERT macros return
            // without a value and can't be used in a function that returns rows. The break keeps a
            // stuck decoder from looping endlessly.
            ADD_FAILURE() << "the listing does not move on at " << pos;
            break;
        }
    } while (pos < end);
    return rows;
}

// The decoder's names are in code page 932 while the tables here are written in UTF-8. Converting
// the expected side keeps the tables readable and compares the real bytes.
std::vector<Row> Expect(std::vector<Row> rows) {
    for (Row& r : rows) r.name = Sjis(r.name);
    return rows;
}

// Checks the rules of running status over whole tracks, where a byte that can't be placed affects
// the rows after it and not just its own.
TEST(DecodeEventAt, RunningStatusInSequence) {
    struct Case {
        const char* label;
        // Hex bytes with notes after a #. Each piece ends in a newline so that its note stops
        // there and the bytes of the next piece are read again.
        const char* track;
        std::vector<Row> rows;
    };
    // In the first track the text event sets lastKind to 0x01, so the 40 that follows can't be
    // placed and stays. It is then read as a delta time of 64, before the 50, which stays too and
    // becomes a delta time of 80 before the 00. That 00 is the last delta time, and the end of
    // track is read properly again. Two stray bytes thus give three unknown rows, the first with
    // the delta time 0 that stood before them.
    const Case cases[] = {
        {"across a meta event",
         "00 90 3c 64     # note on\n"
         "10 3e 50        # running status\n"
         "00 ff 01 01 41  # text \"A\"\n"
         "00 40 50        # 40 can't be placed; the next delta time is read from it\n"
         "00 ff 2f 00     # 50 is that delta time; 00 can't be placed either\n",
         {{0, "9nntve:ﾉｰﾄon", "903C64", 0x90},
          {16, "9nntve:ﾉｰﾄon", "903E50", 0x90},
          {0, "FF01LnTx:ﾃｷｽﾄ", "A", 0x01},
          {0, "Unknown Midi-Event", "", -1},
          {0x40, "Unknown Midi-Event", "", -1},
          {0x50, "Unknown Midi-Event", "", -1},
          {0, "FF2F00:End of Track", "FF2F00", 0x2F}}},
        {"across a real-time message",
         "00 93 3c 64  # note on\n"
         "00 f8        # timing clock\n"
         "00 3c 64     # ends running status\n"
         "00 ff 2f 00\n",
         {{0, "9nntve:ﾉｰﾄon", "933C64", 0x90},
          {0, "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ", "F8", 0xF8},
          {0, "Unknown Midi-Event", "", -1},
          {0x3C, "Unknown Midi-Event", "", -1},
          {0x64, "Unknown Midi-Event", "", -1},
          {0, "FF2F00:End of Track", "FF2F00", 0x2F}}},
        {"system common messages",
         "00 f1 20     # MTC quarter frame\n"
         "00 21        # continues it\n"
         "00 f3 05     # song select\n"
         "00 06        # continues it\n"
         "00 f2 01 02  # song position\n"
         "00 7f        # can't continue it\n"
         "00 ff 2f 00\n",
         {{0, "F1cf:MTCｸｵｰﾀｰﾌﾚｰﾑ", "F120", 0xF1},
          {0, "F1cf:MTCｸｵｰﾀｰﾌﾚｰﾑ", "F121", 0xF1},
          {0, "F3no:ｿﾝｸﾞｾﾚｸﾄ", "F305", 0xF3},
          {0, "F3no:ｿﾝｸﾞｾﾚｸﾄ", "F306", 0xF3},
          {0, "F2DlDm:ｿﾝｸﾞﾎﾟｼﾞｼｮﾝﾎﾟｲﾝﾀ", "F20102", 0xF2},
          {0, "Unknown Midi-Event", "", -1},
          {0x7F, "Unknown Midi-Event", "", -1},
          {0, "FF2F00:End of Track", "FF2F00", 0x2F}}},
        {"an unknown meta event keeps the listing in step",
         "00 c0 05           # program change\n"
         "00 ff 21 01 00     # port\n"
         "00 ff 51 02 07 a1  # tempo of the wrong length\n"
         "81 00 ff 2f 00     # delta time 128\n",
         {{0, "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ", "C005", 0xC0},
          {0, "Unknown Meta-Event", "21", -1},
          {0, "Unknown Meta-Event", "51", -1},
          {128, "FF2F00:End of Track", "FF2F00", 0x2F}}},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> bytes = Hex(c.track);
        Decoder d(bytes);
        int end = 0;
        EXPECT_EQ(List(d, 0, static_cast<int>(bytes.size()), end), Expect(c.rows)) << c.label;
        // Equal rows alone wouldn't show a cursor that stops short of the end or runs beyond it,
        // so its final place is checked as well.
        EXPECT_EQ(end, static_cast<int>(bytes.size())) << c.label;
    }
}

// ---------------------------------------------------------------------------
// The tables: every name text, in code page 932, and every row decodes to
// its own kind.

TEST(EventTables, EveryNameText) {
    // Pairs a code with its name for the three tables: a status byte for the message tables, a
    // type byte for the meta table.
    struct Named {
        int code;
        const char* name;
    };
    // The lists are compared row by row with the decoder's tables, so the order counts as well as
    // the content. A row added to a table needs its entry here at the same place.
    const Named channel[] = {
        {0x80, "8nntve:ﾉｰﾄoff"},      {0x90, "9nntve:ﾉｰﾄon"},          {0xA0, "Anntpr:ｷｰﾌﾟﾚｯｼｬｰ"},
        {0xB0, "Bncodt:ｺﾝﾄﾛｰﾙﾁｪﾝｼﾞ"}, {0xC0, "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ"}, {0xD0, "Dnpr:ﾁｬﾈﾙﾌﾟﾚｯｼｬｰ"},
        {0xE0, "Endldm:ﾋﾟｯﾁﾍﾞﾝﾄﾞ"},
    };
    const Named system[] = {
        {0xF1, "F1cf:MTCｸｵｰﾀｰﾌﾚｰﾑ"}, {0xF2, "F2DlDm:ｿﾝｸﾞﾎﾟｼﾞｼｮﾝﾎﾟｲﾝﾀ"}, {0xF3, "F3no:ｿﾝｸﾞｾﾚｸﾄ"},
        {0xF6, "F6:ﾁｭｰﾝﾚｸｴｽﾄ"},     {0xF8, "F8:ﾀｲﾐﾝｸﾞｸﾛｯｸ"},          {0xFA, "FA:ｽﾀｰﾄ"},
        {0xFB, "FB:ｺﾝﾃｨﾆｭｰ"},        {0xFC, "FC:ｽﾄｯﾌﾟ"},                {0xFE, "FE:ｱｸﾃｨﾌﾞｾﾝｼﾝｸﾞ"},
    };
    const Named meta[] = {
        {0x00, "FF0002ssss:ｼｰｹﾝｽ番号"},        {0x01, "FF01LnTx:ﾃｷｽﾄ"},
        {0x02, "FF02LnTx:著作権表示"},          {0x03, "FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名"},
        {0x04, "FF04LnTx:楽器名"},              {0x05, "FF05LnTx:歌詞"},
        {0x06, "FF06LnTx:ﾏｰｶｰ"},               {0x07, "FF07LnTx:ｷｭｰﾎﾟｲﾝﾄ"},
        {0x20, "FF2001cc:MIDIchﾌﾟﾘﾌｨｯｸｽ"},    {0x2F, "FF2F00:End of Track"},
        {0x51, "FF5103tttttt:ﾃﾝﾎﾟ"},           {0x54, "FF5405hrmnsefrff:SMPTEｵﾌｾｯﾄ"},
        {0x58, "FF5804nnddccbb:拍子"},          {0x59, "FF5902sfmi:調"},
        {0x7F, "FF7FLnDt:ｼｰｹﾝｻｰ固有"},
    };
    // Takes the rows as auto because message rows and meta rows are different types, and codeOf
    // picks the field that holds the code.
    const auto check = [](auto rows, std::span<const Named> expected, auto codeOf, const char* table) {
        // Fatal, because the loop below indexes expected with the positions of rows. It leaves
        // only this lambda, so the other tables are still checked.
        ASSERT_EQ(rows.size(), expected.size()) << table;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(codeOf(rows[i]), expected[i].code) << table << " row " << i;
            EXPECT_EQ(std::string(rows[i].name), Sjis(expected[i].name)) << table << " row " << i;
        }
    };
    // The conversion to int makes a failure print the code as a number; a BYTE would be printed as
    // a character.
    const auto status = [](const smf::MessageRow& r) { return int{r.status}; };
    check(smf::ChannelMessages(), channel, status, "channel");
    check(smf::SystemMessages(), system, status, "system");
    check(smf::MetaEvents(), meta, [](const smf::MetaRow& r) { return int{r.type}; }, "meta");
    // Plain ASCII, which is the same in UTF-8 and code page 932, so these two need no conversion;
    // the exclusive name does.
    EXPECT_EQ(std::string(smf::kUnknownMidiEventName), "Unknown Midi-Event");
    EXPECT_EQ(std::string(smf::kUnknownMetaEventName), "Unknown Meta-Event");
    EXPECT_EQ(std::string(smf::kExclusiveName), Sjis("F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ"));
}

TEST(EventTables, EveryRowDecodesToItsKind) {
    Decoder d;
    // One decoder serves all rows and its state runs on from row to row. That does no harm,
    // because every input begins with a status byte or FF and so doesn't use running status.
    const auto decode = [&](const std::vector<BYTE>& bytes, int kind, std::string_view name, const char* what) {
        d.Load(bytes);
        int pos = 0;
        EXPECT_EQ(d.DecodeEventAt(&pos), kind) << what << " " << kind;
        EXPECT_EQ(d.Name(), name) << what << " " << kind;
        // The inputs are exactly as long as their rows say, so a cursor at the end proves that the
        // decoder took the number of data bytes in the table.
        EXPECT_EQ(pos, static_cast<int>(bytes.size())) << what << " " << kind;
    };
    for (const smf::MessageRow& row : smf::ChannelMessages()) {
        // The lowest, a middle and the highest channel. For the note on row, 0x90 + 9 = 0x99 must
        // still give the kind 0x90.
        for (int channel : {0, 9, 15}) {
            std::vector<BYTE> bytes{BYTE(row.status + channel)};
            // Extends the status byte by dataBytes filler bytes. 0x12 has no top bit and so is a
            // valid data byte.
            bytes.resize(1 + static_cast<size_t>(row.dataBytes), 0x12);
            decode(bytes, row.status, row.name, "channel");
        }
    }
    for (const smf::MessageRow& row : smf::SystemMessages()) {
        std::vector<BYTE> bytes{row.status};
        bytes.resize(1 + static_cast<size_t>(row.dataBytes), 0x01);
        decode(bytes, row.status, row.name, "system");
    }
    for (const smf::MetaRow& row : smf::MetaEvents()) {
        // A row with a fixed length is tested with that length. For the others any would do, and 3
        // fits in a single length byte.
        const int length = row.requiredLength == smf::kAnyLength ? 3 : row.requiredLength;
        std::vector<BYTE> bytes{0xFF, row.type, BYTE(length)};
        // Fills up behind the FF, type and length bytes. For the tempo row this gives ff 51 03 41
        // 41 41.
        bytes.resize(3 + static_cast<size_t>(length), 0x41);
        decode(bytes, row.type, row.name, "meta");
        // The same type with a length no row allows.
        if (row.requiredLength != smf::kAnyLength) {
            // One byte too long, with the extra byte really added, so the length is wrong for the
            // type but true for the data. The event must come out as unknown and still be skipped
            // to its end: ff 51 04 and four bytes move the cursor by 7. Decoder::Load has copied
            // the earlier bytes, so this vector may be changed and loaded again.
            bytes[2] = BYTE(length + 1);
            bytes.push_back(0x41);
            decode(bytes, -1, smf::kUnknownMetaEventName, "meta, wrong length");
        }
    }
}

// ---------------------------------------------------------------------------
// Every kind of event cut at every byte: what is there is shown, the cursor
// ends at the end of the data, and nothing outside the data is read.

TEST(DecodeEventAt, CutAtEveryByte) {
    struct Case {
        const char* label;
        const char* bytes;
        // Set before every decode of the case. Only the running status case needs a real kind; the
        // others bring their own status byte.
        int lastKind;
        bool numeric;  // the value is a number, not a prefix of the full value
    };
    const Case cases[] = {
        {"note on", "93 3c 64", kNone, false},
        {"program change", "c5 10", kNone, false},
        {"song position", "f2 01 02", kNone, false},
        {"running status", "3e 50", 0x90, false},
        {"sequence number", "ff 00 02 00 07", kNone, true},
        {"text", "ff 01 05 50 69 61 6e 6f", kNone, false},
        {"text, 2-byte length", "ff 01 80 03 41 42 43", kNone, false},
        {"channel prefix", "ff 20 01 0f", kNone, true},
        {"end of track", "ff 2f 00", kNone, false},
        {"tempo", "ff 51 03 07 a1 20", kNone, true},
        {"SMPTE offset", "ff 54 05 60 00 03 00 00", kNone, false},
        {"time signature", "ff 58 04 04 02 18 08", kNone, false},
        {"key signature", "ff 59 02 fe 01", kNone, false},
        {"sequencer specific", "ff 7f 03 00 00 41", kNone, false},
        {"unknown meta", "ff 21 01 00", kNone, false},
        {"exclusive", "f0 05 7e 7f 09 01 f7", kNone, false},
        {"exclusive, 2-byte length", "f7 80 02 01 02", kNone, false},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> whole = Hex(c.bytes);
        // The uncut event is decoded first, and its kind, name and value are the reference for all
        // the cuts below.
        Decoder d(whole);
        d.state.lastKind = c.lastKind;
        // For the running status case the full name is this very text, since such an event leaves
        // the name alone. It has to be set again before each cut for the comparison of names to
        // work.
        d.name = kKept;
        int pos = 0;
        const int fullKind = d.DecodeEventAt(&pos);
        const std::string fullName = d.Name(), fullValue = d.Value();
        // Fatal, because the cuts say nothing if the whole event doesn't span exactly the bytes of
        // the case.
        ASSERT_EQ(pos, static_cast<int>(whole.size())) << c.label;

        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::string at = std::string(c.label) + ", cut at " + std::to_string(cut);
            d.Load(std::span(whole).first(cut));
            // The previous decode has overwritten it. After the cut at 0 it holds -1, and without
            // this line the 3e of the running status case couldn't be placed at the next cut.
            d.state.lastKind = c.lastKind;
            d.name = kKept;
            pos = 0;
            const int kind = d.DecodeEventAt(&pos);
            // Whatever is missing, the cursor must stop exactly at the shortened end, neither
            // before the remaining bytes nor beyond them.
            EXPECT_EQ(pos, static_cast<int>(cut)) << at;
            if (cut == 0) {
                EXPECT_EQ(d.Name(), "Unknown Midi-Event") << at;
                EXPECT_EQ(kind, -1) << at;
            } else if (d.Name() == fullName) {
                // The name is the full one, so the type was still recognised and the kind has to
                // match it. A tempo cut after ff 51 doesn't come here: its length reads as 0
                // instead of the required 3.
                EXPECT_EQ(kind, fullKind) << at;
                // A shortened number isn't a prefix of the whole one: the tempo 500000 cut to two
                // data bytes reads 1953.
                if (!c.numeric) {
                    // Checks that the value is a beginning of the full value. If it were longer,
                    // substr would return less text and the comparison would fail, as it should.
                    EXPECT_EQ(fullValue.substr(0, d.Value().size()), d.Value()) << at;
                }
            } else {
                // A meta event cut inside its length no longer has the length
                // its type requires.
                EXPECT_EQ(d.Name(), "Unknown Meta-Event") << at;
                EXPECT_EQ(kind, -1) << at;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Random bytes: the cursor never moves backwards, never passes the end of the
// data (unless it stood past it), and every read stays in the buffer (the
// sanitizer build checks that).

TEST(DecodeEventAt, RandomBytes) {
    // A fixed seed makes every run use the same bytes. The engine's output is laid down by the C++
    // standard, whereas that of the library's distributions isn't, which is a reason to keep to
    // plain remainders.
    std::mt19937 random(20240601);
    // Besides the table names, "previous" is allowed: a walk may begin with a data byte that
    // continues the preset kind, and then the name stays as it was set.
    std::set<std::string> names{"", "previous"};
    for (auto rows : {smf::ChannelMessages(), smf::SystemMessages()}) {
        for (const auto& r : rows) names.insert(std::string(r.name));
    }
    for (const auto& r : smf::MetaEvents()) names.insert(std::string(r.name));
    for (auto n : {smf::kUnknownMidiEventName, smf::kUnknownMetaEventName, smf::kExclusiveName}) {
        names.insert(std::string(n));
    }
    // Every kind a decode may return. F0 stands for F7 as well, so 0xF7 is absent, and so are the
    // undefined F4, F5, F9 and FD, which give -1.
    const std::set<int> kinds{-1,   0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x20, 0x2F, 0x51, 0x54,
                              0x58, 0x59, 0x7F, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xF1, 0xF2,
                              0xF3, 0xF6, 0xF8, 0xFA, 0xFB, 0xFC, 0xFE};
    // Kinds that a data byte continues with two bytes (0x90) or one (0xC0, 0xF1), and kinds that
    // it can't continue: song position, tempo, exclusive and unknown.
    const int lastKinds[] = {-1, 0x90, 0xC0, 0xF1, 0xF2, 0x51, 0xF0};

    Decoder d;
    for (int round = 0; round < 3000; ++round) {
        // From 0 to 47 bytes, so empty data occurs too.
        std::vector<BYTE> bytes(random() % 48);
        // Mostly status-like and small bytes, so that real events occur often.
        for (BYTE& b : bytes) b = static_cast<BYTE>(random() % 3 == 0 ? 0xF0 | (random() & 0x0F) : random());
        d.Load(bytes);
        const int size = static_cast<int>(bytes.size());
        d.state.lastKind = lastKinds[random() % std::size(lastKinds)];
        // Chosen independently of lastKind, so the two often don't belong together. The bounds and
        // the sets of names and kinds have to hold even then.
        d.state.status = static_cast<BYTE>(random());
        d.name = "previous";

        // The listing's walk from every start.
        for (int start = 0; start <= size + 1; ++start) {
            // The starts run to size + 1, one place past the end. From there a walk makes a single
            // pass, and the cursor has to stay where it is.
            int pos = start, passes = 0;
            do {
                const int before = pos;
                d.VarLen(&pos);
                const int kind = d.DecodeEventAt(&pos);
                ASSERT_GE(pos, before);
                // A start past the end is its own limit, because the cursor isn't pulled back; for
                // all other starts the limit is the end of the data.
                ASSERT_LE(pos, std::max(size, start));
                ASSERT_TRUE(kinds.count(kind)) << kind;
                ASSERT_TRUE(names.count(d.Name())) << d.Name();
                // A pass takes at least one byte while there is data, so a walk needs at most size
                // passes, or one if there is nothing to read. The limit turns an endless loop into
                // a failure.
                ASSERT_LE(++passes, size + 1) << "no progress";
            } while (pos < size);
        }
        // Every step of the decoder on its own, from every start.
        for (int start = 0; start <= size + 1; ++start) {
            // Unrelated to the data that follows, so a formatter is often asked for more bytes
            // than are left.
            const auto count = static_cast<std::uint32_t>(random() % 10);
            // Gives each step its own cursor at start, so the steps don't build on one another's
            // position. The state in d does run on between them. A fatal check leaves only this
            // lambda, and the remaining calls are still made.
            const auto call = [&](auto member) {
                int pos = start;
                member(&pos);
                ASSERT_GE(pos, start);
                ASSERT_LE(pos, std::max(size, start));
            };
            call([&](int* p) { d.VarLen(p); });
            call([&](int* p) { d.FormatMetaTextAt(p); });
            call([&](int* p) { d.FormatMetaHexAt(count, p); });
            call([&](int* p) { d.FormatMetaNumberAt(count, p); });
            call([&](int* p) { d.FormatMessageBytesAt(count, p); });
            call([&](int* p) { d.DecodeMessageAt(p); });
            call([&](int* p) { d.DecodeMetaAt(p); });
            call([&](int* p) { d.DecodeExclusiveAt(p); });
        }
    }
}

// ---------------------------------------------------------------------------
// The three forms of texts: smf::DecodeEventAt with each of them walks a
// track alike, event by event.

// The three forms side by side over bytes, from the same state and the same
// texts before: every event gives the same kind, cursor and state, and the
// same texts where texts are made.  View names point into the decoder's
// tables, never into a text of their own.
void WalkSideBySide(const std::vector<BYTE>& bytes, smf::DecoderState start, const std::string& label) {
    // Holds addresses and not texts, so an equal text stored elsewhere isn't found in it. kKept
    // belongs to it because the views start with that pointer and an event with running status
    // leaves it there.
    std::set<const char*> tableNames{kKept};
    for (auto rows : {smf::ChannelMessages(), smf::SystemMessages()}) {
        for (const auto& r : rows) tableNames.insert(r.name.data());
    }
    for (const auto& r : smf::MetaEvents()) tableNames.insert(r.name.data());
    for (auto n : {smf::kUnknownMidiEventName, smf::kUnknownMetaEventName, smf::kExclusiveName}) {
        tableNames.insert(n.data());
    }

    // Serves only as the exactly sized buffer for At. Its own state and texts play no part, as
    // each walk below brings its own.
    const Decoder d(bytes);
    std::string name = kKept, value = "previous value";
    // Refers to the two strings above, so the decoded texts are read from name and value, while
    // the other two forms carry their results in themselves.
    smf::StringTexts strings{name, value};
    smf::ViewTexts views{kKept, "previous value"};
    // Has a name but no value, so this walk can be compared by kind, cursor, state and name only.
    smf::NameTexts names{kKept};
    // Three separate copies. With a shared state one walk's running status would leak into the
    // others and hide a difference between them.
    smf::DecoderState stringState = start, viewState = start, nameState = start;
    int stringPos = 0, viewPos = 0, namePos = 0;

    // The listing's step: a delta time, then the event.
    const auto step = [&](int& at, smf::DecoderState& state, auto& texts) {
        smf::ByteReader reader = d.At(at);
        // The delta time itself isn't needed, but it has to be read to bring the reader to the
        // event.
        reader.VarLen();
        const int kind = smf::DecodeEventAt(reader, state, texts);
        at = reader.Pos();
        return kind;
    };
    // Makes the state comparable and printable, with the status as a number instead of a
    // character.
    const auto fields = [](const smf::DecoderState& s) { return std::pair{int{s.status}, s.lastKind}; };
    const int size = static_cast<int>(bytes.size());
    int events = 0;
    do {
        const std::string at = label + ", event at " + std::to_string(stringPos);
        // The walk with strings goes first and sets the kind, texts and state that the other two
        // are compared with.
        const int kind = step(stringPos, stringState, strings);
        EXPECT_EQ(stringState.lastKind, kind) << at;
        EXPECT_EQ(step(viewPos, viewState, views), kind) << at;
        EXPECT_EQ(step(namePos, nameState, names), kind) << at;
        EXPECT_EQ(fields(viewState), fields(stringState)) << at;
        EXPECT_EQ(fields(nameState), fields(stringState)) << at;
        EXPECT_EQ(std::string(views.name), name) << at;
        EXPECT_EQ(views.value, value) << at;
        EXPECT_TRUE(tableNames.count(views.name.data())) << at << ": the name is not the table's text";
        // Compares addresses again: both view forms must point at the same table text, or both
        // still at kKept.
        EXPECT_EQ(names.name.data(), views.name.data()) << at;
        // Apart, the walks would not meet again.
        ASSERT_EQ(viewPos, stringPos) << at;
        ASSERT_EQ(namePos, stringPos) << at;
        // Also bounds the loop. A fatal failure returns from this function only, and the caller
        // goes on with its next case.
        ASSERT_LE(++events, size + 1) << label << ": no progress";
    } while (stringPos < size);
}

// The states a walk starts from: nothing before, and after messages that a
// data byte continues.
constexpr smf::DecoderState kStartStates[] = {{0x00, smf::kUnknownKind}, {0x93, 0x90}, {0xC5, 0xC0}, {0xF1, 0xF1}};

TEST(DecodeEventAt, EveryFormOfTextsWalksATrackAlike) {
    struct Case {
        const char* label;
        std::vector<BYTE> bytes;
    };
    // The undefined bytes in the long track show how a walk finds its way back. The f4 stays and
    // is then read together with the 00 behind it as one delta time, 0x74 * 128 = 14848, and the
    // same happens with f5, f9 and fd. The 00 that opens the next line can't be placed, becomes a
    // delta time in turn, and the sequence number after it is read normally.
    const Case cases[] = {
        {"every kind of event",
         Hex("00 90 3c 64           # note on\n"
             "10 3e 50              # running status after a message\n"
             "00 85 3c 40  00 3c 00 # note off, running\n"
             "00 af 3c 10           # key pressure\n"
             "00 b9 07 64  00 0a 40 # control change, running\n"
             "00 c5 10  00 11       # program change, running with one data byte\n"
             "00 d1 7f  00 e2 00 40 # channel pressure, pitch bend\n"
             "00 f1 20  00 21       # MTC quarter frame, continued\n"
             "00 f3 05  00 06       # song select, continued\n"
             "00 f2 01 02  00 7f    # song position, not continued\n"
             "00 f8  00 3c          # timing clock ends running status\n"
             "00 f6 00 fa 00 fb 00 fc 00 fe\n"
             "00 f4 00 f5 00 f9 00 fd 00  # undefined: each stays and is read as a delta time\n"
             "00 ff 00 02 00 07     # sequence number\n"
             "00 ff 03 05 50 69 61 6e 6f  # track name\n"
             "00 ff 05 04 82 a0 00 41     # lyric in code page 932, up to its zero byte\n"
             "00 ff 01 00           # empty text\n"
             "00 ff 20 01 0f        # channel prefix\n"
             "00 ff 51 03 07 a1 20  # tempo\n"
             "00 ff 54 05 60 00 03 00 00  # SMPTE offset\n"
             "00 ff 58 04 04 02 18 08     # time signature\n"
             "00 ff 59 02 fe 01     # key signature\n"
             "00 ff 7f 03 00 00 41  00 ff 7f 00  # sequencer specific\n"
             "00 ff 21 01 00        # unknown types\n"
             "00 ff 09 04 61 62 63 64  00 ff a0 00\n"
             "00 ff 51 02 07 a1     # known types of a wrong length\n"
             "00 ff 2f 01 00\n"
             "00 ff 2f 80 00        # end of track, padded length\n"
             "00 93 3c 64  00 ff 01 01 41  00 3c 64  # running status after a meta event\n"
             "00 f0 05 7e 7f 09 01 f7  00 3c  # exclusive, then a data byte\n"
             "00 f7 02 f3 01        # escape\n"
             "00 f0 00              # empty exclusive\n"
             "00 f0 81 02") +
             Bytes(130, 0x11) + Hex("00 90 3c 64  00 ff 2f 00")},
        {"starts with running status", Hex("00 3e 50  00 11  00 ff 2f 00")},
        {"exclusive of 2^32 - 1", Hex("00 90 3c 64  00 f0 8f ff ff ff 7f 01 02")},
        {"sequencer specific of 2^31", Hex("00 ff 7f 88 80 80 80 00 01 02")},
        {"text of 2^31", Hex("00 ff 01 88 80 80 80 00 41")},
        {"unknown meta of 2^31", Hex("00 ff 21 88 80 80 80 00 41")},
        {"tempo cut by the end", Hex("00 ff 51 03 07 a1")},
        {"meta cut in its length", Hex("00 ff 01 81")},
        {"FF at the end", Hex("00 90 3c 64  00 ff")},
        {"running status cut by the end", Hex("00 90 3c 64  00 3e")},
        {"exclusive cut in its length", Hex("00 f0 81")},
        {"delta time cut by the end", Hex("00 90 3c 64  81")},
        {"no data", {}},
    };
    for (const Case& c : cases) {
        // The same bytes take different paths depending on the start, given as status and last
        // kind. A track that opens with 3e 50 is a note on after 0x90, takes one data byte after
        // 0xC0 or 0xF1, and is unknown after nothing.
        for (const smf::DecoderState& start : kStartStates) {
            WalkSideBySide(c.bytes, start, std::string(c.label) + ", after kind " + std::to_string(start.lastKind));
        }
    }
}

TEST(DecodeEventAt, EveryFormOfTextsWalksRandomBytesAlike) {
    std::mt19937 random(20240917);
    for (int round = 0; round < 1000; ++round) {
        std::vector<BYTE> bytes(random() % 64);
        // Mostly status-like and small bytes, so that real events occur often.
        for (BYTE& b : bytes) b = static_cast<BYTE>(random() % 3 == 0 ? 0xF0 | (random() & 0x0F) : random());
        // One start state is picked per round instead of trying all of them, and the round number
        // in the label identifies a failing input, since the seed is fixed.
        WalkSideBySide(bytes, kStartStates[random() % std::size(kStartStates)], "round " + std::to_string(round));
    }
}

// ---------------------------------------------------------------------------
// Public test files: every track the header declares, listed whole from
// where the open command finds it.

class Corpus : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so without the files these tests are
    // reported as skipped and not as failed.
    void SetUp() override {
        if (test::CorpusDir().empty()) GTEST_SKIP() << "no test MIDI files";
    }

    // The rows of every track of a file, the file's data loaded as the
    // window loads them.
    std::vector<std::vector<Row>> ListFile(const std::string& name) {
        const std::vector<BYTE> file = test::ReadFile(test::CorpusDir() / name);
        const smf::DataSpan span = smf::LocateSmfData(file.data(), file.size());
        std::vector<std::vector<Row>> tracks;
        // Reset for each file, because the fixture is used for many. If the function returns early
        // both stay 0, and the checks on the cursor still hold.
        m_lastEnd = m_trackEnd = 0;
        if (span.size < static_cast<size_t>(smf::kHeaderBytes)) return tracks;
        // Only the located part is loaded, so position 0 of the decoder is the start of that data.
        // The layout is read from the same place, which makes the chunks' start and end usable as
        // cursor positions.
        m_decoder.Load(std::span(file).subspan(span.offset, span.size));
        const smf::FileLayout layout = smf::ReadFileLayout(file.data() + span.offset, span.size);
        for (const smf::TrackChunk& t : layout.trackChunks) {
            // A chunk left out here gives no entry, so an index into the result isn't always the
            // number of the chunk.
            if (!layout.HasBytes(t)) continue;
            // List writes its final cursor to m_lastEnd. Together with m_trackEnd it describes the
            // last chunk listed once the loop has ended.
            tracks.push_back(List(m_decoder, static_cast<int>(t.start), static_cast<int>(t.end), m_lastEnd));
            m_trackEnd = static_cast<int>(t.end);
        }
        return tracks;
    }

    // Shared by all files of a test. ListFile replaces its bytes, while the running status and
    // texts carry over from track to track and file to file.
    Decoder m_decoder;
    // Where the cursor stopped and where the chunk ended, for the last chunk of the last file
    // listed.
    int m_lastEnd = 0, m_trackEnd = 0;
};

// Looks for the row anywhere in any track, so it proves that the row occurs but not where or how
// often. Only the name of the expected row needs converting.
bool Has(const std::vector<std::vector<Row>>& tracks, const Row& expected) {
    Row e = expected;
    e.name = Sjis(e.name);
    return std::any_of(tracks.begin(), tracks.end(),
                       [&](const auto& rows) { return std::find(rows.begin(), rows.end(), e) != rows.end(); });
}

TEST_F(Corpus, WellFormedFilesEndEveryTrackWithEndOfTrack) {
    const char* files[] = {
        "test-running-status-metaevent.mid", "test-running-status-sysex.mid", "test-smpte-offset.mid",
        "test-karaoke-kar.mid",              "test-vlq-2-byte.mid",           "test-vlq-3-byte.mid",
        "test-vlq-4-byte.mid",               "test-sysex-7e-09-01-gm1-enable.mid",
        "test-sysex-gs-40-1x-15-drum-part-change.mid", "test-illegal-message-f1-xx.mid",
        "test-illegal-message-f2-xx-xx.mid", "test-illegal-message-f3-xx.mid",
        "test-2-tracks-type-1.mid",          "test-all-gm-sounds.mid",
    };
    for (const char* file : files) {
        const auto tracks = ListFile(file);
        // Without this a file that gives no tracks would pass unnoticed, since the loops below
        // would have nothing to check.
        ASSERT_FALSE(tracks.empty()) << file;
        for (const auto& rows : tracks) {
            // List gives at least one row, so back() is valid. The parentheses around Row keep the
            // macro from splitting the braces at their commas.
            EXPECT_EQ(rows.back(), (Row{0, Sjis("FF2F00:End of Track"), "FF2F00", 0x2F})) << file;
            // Unknown MIDI events are not ruled out, because a file may continue running status
            // after a meta event, and those data bytes can't be placed.
            for (const Row& r : rows) EXPECT_NE(r.name, Sjis("Unknown Meta-Event")) << file;
        }
    }
}

TEST_F(Corpus, ExpectedRows) {
    struct Case {
        const char* file;
        Row row;
    };
    // Each entry has to occur somewhere in its file, delta time included. The names are in UTF-8,
    // and Has converts them.
    const Case cases[] = {
        {"test-running-status-metaevent.mid", {0, "9nntve:ﾉｰﾄon", "903E7F", 0x90}},
        {"test-running-status-metaevent.mid", {0x60, "9nntve:ﾉｰﾄon", "903E00", 0x90}},
        {"test-running-status-metaevent.mid", {0, "FF01LnTx:ﾃｷｽﾄ", "break", 0x01}},
        // After the text, running status is gone: 43 stays and is read as the next delta time.
        {"test-running-status-metaevent.mid", {0, "Unknown Midi-Event", "", -1}},
        {"test-running-status-sysex.mid", {0, "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "7e7f0601f7", 0xF0}},
        {"test-sysex-7e-09-01-gm1-enable.mid", {0, "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", "7e7f0901f7", 0xF0}},
        {"test-smpte-offset.mid", {0, "FF5405hrmnsefrff:SMPTEｵﾌｾｯﾄ", "0001000000", 0x54}},
        {"test-smpte-offset.mid", {0, "FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名", "SMPTE Offset Test", 0x03}},
        {"test-karaoke-kar.mid", {75, "FF01LnTx:ﾃｷｽﾄ", "ry ", 0x01}},
        {"test-vlq-4-byte.mid", {0x60, "8nntve:ﾉｰﾄoff", "803C40", 0x80}},
        {"test-vlq-2-byte.mid", {0x60, "8nntve:ﾉｰﾄoff", "803C40", 0x80}},
        {"test-illegal-message-f2-xx-xx.mid", {0, "F2DlDm:ｿﾝｸﾞﾎﾟｼﾞｼｮﾝﾎﾟｲﾝﾀ", "F27F7F", 0xF2}},
        {"test-illegal-message-all.mid", {0, "F1cf:MTCｸｵｰﾀｰﾌﾚｰﾑ", "F17F", 0xF1}},
        {"test-illegal-message-all.mid", {0, "F3no:ｿﾝｸﾞｾﾚｸﾄ", "F37F", 0xF3}},
        {"test-illegal-message-all.mid", {0, "Unknown Midi-Event", "", -1}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Has(ListFile(c.file), c.row)) << c.file << " " << c.row;
    }
}

TEST_F(Corpus, EveryFileListsToTheEndOfEveryChunk) {
    // Takes every file in the directory, whatever its kind. One in which too little data is
    // located gives no tracks, and the checks then compare zeros.
    for (const auto& entry : std::filesystem::directory_iterator(test::CorpusDir())) {
        const std::string name = entry.path().filename().string();
        for (const auto& rows : ListFile(name)) {
            EXPECT_FALSE(rows.empty()) << name;
        }
        // The cursor of the last chunk ends exactly at its end or, for an
        // event the chunk cuts, at most at the end of the data.
        EXPECT_GE(m_lastEnd, m_trackEnd) << name;
        EXPECT_LE(m_lastEnd, m_decoder.Size()) << name;
    }
}

}  // namespace
