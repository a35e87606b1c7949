// The texts are UTF-8 in this source and out of it.

#include "smf/MeaningText.h"

#include <charconv>
#include <cstdint>

namespace smf {

namespace {

// Turns one decoded event, or a file header's division, into a short UTF-8 text. A switch on the
// event's kind picks the pieces, and small helpers append them through Out straight to the
// caller's string, so the order of the calls is the order of the words and text already there
// stays. Where a name table answers with an empty name, the number or ID stands alone or another
// name takes its place. Text events go another way: their bytes are first read into characters as
// a whole, and control characters are replaced by marks afterwards.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Holds a reference and no buffer of its own, so the string must outlive it, and direct appends to
// the same string may be mixed with writes through it.
class Out {
public:
    explicit Out(std::string& s) : m_s(s) {}
    Out& operator<<(std::string_view text) {
        m_s.append(text);
        return *this;
    }
    // An int handed to << would convert to char and land here as a single character, so numbers
    // have to go through Number, Signed or Hex.
    Out& operator<<(char c) {
        m_s.push_back(c);
        return *this;
    }
    // The sign is written apart from the digits, so padding zeros fall between them: 5 with
    // minDigits 3 gives "005", -5 gives "-005". minDigits pads but never cuts a longer number.
    Out& Number(long long n, int minDigits = 1) {
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, n < 0 ? -n : n).ptr;
        if (n < 0) m_s.push_back('-');
        for (int pad = minDigits - static_cast<int>(end - digits); pad > 0; --pad) m_s.push_back('0');
        m_s.append(digits, end);
        return *this;
    }
    // Zero gets no sign, and a negative number gets its minus from Number.
    Out& Signed(long long n) {
        if (n > 0) m_s.push_back('+');
        return Number(n);
    }
    Out& Hex(std::uint8_t b) {
        m_s.push_back(kHexDigits[b >> 4]);
        m_s.push_back(kHexDigits[b & 0x0F]);
        return *this;
    }
    // A byte as encoding/ marks one it can't read: "‹0A›".
    Out& Marked(std::uint8_t b) { return *this << u8"\u2039", Hex(b) << u8"\u203A"; }
    // Looks at the whole string, the caller's earlier text included, so a separator is neither
    // doubled nor put at the very start.
    Out& Blank() {
        if (!m_s.empty() && m_s.back() != ' ') m_s.push_back(' ');
        return *this;
    }
    std::string& Text() { return m_s; }

private:
    std::string& m_s;
};

void Channel(Out& out, const EventMeaning& m) { out.Number(m.channel) << "ch "; }

void Key(Out& out, const EventMeaning& m, const MeaningTextOptions& options) {
    NoteNameText name;
    // WriteNoteName returns the length it wrote, which bounds the view. Key 60 with the default
    // octave gives "C4(60)".
    out << std::string_view(name, WriteNoteName(name, m.key, options.middleCOctave)) << '(';
    out.Number(m.key) << ')';
    // Channel 10 plays General MIDI's percussion: the key is a sound.
    if (m.channel == 10) {
        if (const std::string_view drum = GmDrumName(m.key); !drum.empty()) out << ' ' << drum;
    }
}

// Starts with Blank because a caller may have written nothing yet, as for a sequencer-specific
// event without a maker.
void Bytes(Out& out, std::size_t n) { out.Blank().Number(static_cast<long long>(n)) << u8"ﾊﾞｲﾄ"; }

void Maker(Out& out, const SysExInfo& info) {
    if (const std::string_view name = MakerName(info.maker, info.makerBytes); !name.empty()) {
        // An unnamed three-byte ID has its last two bytes in the low 16 bits of maker: 0x0123 is
        // written "ID 00 01 23". Other unnamed IDs show the low byte alone.
        out << name;
    } else if (info.makerBytes == 3) {
        out << "ID 00 ";
        out.Hex(static_cast<std::uint8_t>(info.maker >> 8)) << ' ';
        out.Hex(static_cast<std::uint8_t>(info.maker));
    } else {
        out << "ID ";
        out.Hex(static_cast<std::uint8_t>(info.maker));
    }
}

// Three bytes, highest first: 0x40007F becomes "40 00 7F". Bits above the lowest 24 are dropped by
// the casts.
void Address(Out& out, std::uint32_t address) {
    out.Hex(static_cast<std::uint8_t>(address >> 16)) << ' ';
    out.Hex(static_cast<std::uint8_t>(address >> 8)) << ' ';
    out.Hex(static_cast<std::uint8_t>(address));
}

void SysEx(Out& out, const EventMeaning& m) {
    const SysExInfo& info = m.sysex;
    if (info.packet) out << "F7 ";
    if (info.makerBytes == 0) {
        out << (info.packet ? u8"ﾊﾟｹｯﾄ" : u8"ID なし");
    } else if (info.maker == 0x7E || info.maker == 0x7F) {
        // 0x7F is the real-time universal ID and 0x7E the non-real-time one. The same sub-IDs mean
        // different messages under each, so the flag has to go along.
        const std::string_view name = UniversalSysExName(info.maker == 0x7F, info.subId1, info.subId2);
        if (!name.empty()) {
            out << name;
        } else {
            Maker(out, info);
            // A negative sub-ID means the data ended before it, so it is left out rather than cast
            // to a byte such as FF.
            if (info.subId1 >= 0) out.Blank().Hex(static_cast<std::uint8_t>(info.subId1));
            if (info.subId2 >= 0) out.Blank().Hex(static_cast<std::uint8_t>(info.subId2));
        }
        // Coarse tuning can truly be negative, so it is written whatever its value, with a sign:
        // "=-12", "=+2". For the other messages a negative value means there is none to show.
        if (info.what == SysExWhat::MasterCoarseTuning) out << '=', out.Signed(info.value);
        else if (info.value >= 0) out << '=', out.Number(info.value);
    } else {
        Maker(out, info);
        if (info.what != SysExWhat::Other) out << ' ' << SysExWhatName(info.what);
        if (info.what == SysExWhat::GsData || info.what == SysExWhat::XgData) out << ' ', Address(out, info.address);
    }
    Bytes(out, m.data.size());
    if (!info.ends) out << u8" 続く";
}

void WhatIsWrong(Out& out, const EventMeaning& m) {
    // Undefined events return from this first switch, before the prefix for invalid ones is
    // written. The remaining problems share that prefix and are told apart by the second switch.
    switch (m.problem) {
    case Problem::UndefinedStatus:
        out << u8"未定義 ";
        out.Hex(m.status);
        return;
    case Problem::UndefinedMeta:
        out << u8"未定義 FF";
        out.Hex(m.metaType);
        Bytes(out, m.data.size());
        return;
    default:
        break;
    }
    out << u8"不正: ";
    switch (m.problem) {
    case Problem::NoStatus:
        out << u8"ｽﾃｰﾀｽﾊﾞｲﾄなし";
        break;
    case Problem::WrongLength:
        // A meta event 51 with two bytes of data where three are expected reads "不正: FF51 長さ2
        // (3のはず)".
        out << "FF";
        out.Hex(m.metaType) << u8" 長さ";
        out.Number(static_cast<long long>(m.data.size())) << " (";
        out.Number(m.expectedLength) << u8"のはず)";
        break;
    case Problem::CutShort:
        out << u8"ﾌｧｲﾙの終わりで途切れ";
        break;
    case Problem::PastChunkEnd:
        out << u8"ﾄﾗｯｸの終わりを越える";
        break;
    case Problem::StatusInData:
        out << u8"ﾃﾞｰﾀに80以上のﾊﾞｲﾄ";
        break;
    case Problem::BadValue:
        out << u8"値が範囲外";
        break;
    default:
        break;
    }
}

void KeyOf(Out& out, const KeySignatureValue& k) {
    const std::string_view key = KeyName(k.sharps, k.minor);
    // The table's ASCII name is split into its letter and accidental so that the accidental can be
    // a musical sign. Three flats in major give "E♭ﾒｼﾞｬｰ ♭3"; with no sharps or flats the count is
    // left out.
    out << key.substr(0, 1);
    if (key.size() > 1) out << (key[1] == '#' ? u8"♯" : u8"♭");
    out << (k.minor ? u8"ﾏｲﾅｰ" : u8"ﾒｼﾞｬｰ");
    if (k.sharps != 0) out << ' ' << (k.sharps > 0 ? u8"♯" : u8"♭"), out.Number(k.sharps > 0 ? k.sharps : -k.sharps);
}

// The reading used when the caller supplies none. Control characters pass through unchanged here,
// since AppendMarkedText marks them afterwards.
void Default(std::string& out, std::string_view bytes) {
    Out o(out);
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) o << c;
        else o.Marked(b);
    }
}

}  // namespace

void AppendMarkedText(std::string& out, std::string_view bytes, const MeaningTextOptions& options) {
    // Read into a string of its own, so the marking loop goes over this event's characters and not
    // over text already in out.
    std::string read;
    if (options.readText) options.readText(read, bytes);
    else Default(read, bytes);
    // In UTF-8 a byte below 0x20 is always a character of its own: the marks
    // go in after the reading, which sees the text whole.
    Out o(out);
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(read[i]);
        if (b == '\r' || b == '\n') {
            o << kLineBreakMark;
            // CR LF counts as one line break, so the LF is skipped: "a\r\nb" gives one mark, while
            // "\n\r" gives two.
            if (b == '\r' && i + 1 < read.size() && read[i + 1] == '\n') ++i;
        } else if (b == '\t') {
            o << kTabMark;
        } else if (b < 0x20 || b == 0x7F) {
            o.Marked(b);
        } else {
            // Bytes of 0x80 and above fail every test above and are copied one by one, so
            // multi-byte characters come through whole.
            o << read[i];
        }
    }
}

void AppendMeaningText(std::string& text, const EventMeaning& m, const MeaningTextOptions& options) {
    Out out(text);
    switch (m.kind) {
    case EventKind::NoteOff:
    case EventKind::NoteOn:
        Channel(out, m);
        Key(out, m, options);
        out << u8" ﾍﾞﾛｼﾃｨ";
        out.Number(m.velocity);
        // MIDI treats a note-on of velocity 0 as a note-off, so the text says so.
        if (m.kind == EventKind::NoteOn && m.velocity == 0) out << u8"=ｵﾌ";
        break;
    case EventKind::PolyPressure:
        Channel(out, m);
        Key(out, m, options);
        out << u8" ﾌﾟﾚｯｼｬｰ";
        out.Number(m.pressure);
        break;
    case EventKind::Control:
        Channel(out, m);
        out << "CC";
        out.Number(m.controller);
        if (const std::string_view name = ControllerName(m.controller); !name.empty()) out << ' ' << name;
        out << '=';
        out.Number(m.value);
        break;
    case EventKind::Program: {
        Channel(out, m);
        out.Number(m.program);
        // On channel 10 a program picks a drum set. One that GS gives no name falls back to the
        // General MIDI instrument's name, as on other channels.
        const std::string_view set = m.channel == 10 ? GsDrumSetName(m.program) : std::string_view{};
        out << ' ' << (set.empty() ? GmProgramName(m.program) : set);
        break;
    }
    case EventKind::ChannelPressure:
        Channel(out, m);
        out << u8"ﾌﾟﾚｯｼｬｰ";
        out.Number(m.pressure);
        break;
    case EventKind::PitchBend:
        Channel(out, m);
        out.Signed(m.bend);
        break;
    case EventKind::QuarterFrame:
        out << u8"ﾋﾟｰｽ";
        out.Number(m.piece) << '=';
        out.Number(m.value);
        break;
    case EventKind::SongPosition:
        out << u8"16分音符×";
        out.Number(m.value);
        break;
    case EventKind::SongSelect:
        out << u8"曲";
        out.Number(m.value);
        break;
    case EventKind::TuneRequest:
    case EventKind::RealTime:
    case EventKind::EndOfTrack:
        break;  // the name says it all
    case EventKind::SysEx:
        SysEx(out, m);
        break;
    case EventKind::SequenceNumber:
        out.Number(m.value);
        break;
    case EventKind::Text:
        // Appends to the same string that out refers to; this works because Out keeps nothing
        // back.
        AppendMarkedText(text,
                         std::string_view(reinterpret_cast<const char*>(m.data.data()), m.data.size()), options);
        break;
    case EventKind::ChannelPrefix:
        // The stored channel counts from 0 and the text from 1, so value 0 shows as "1ch".
        out.Number(m.value + 1) << "ch";
        break;
    case EventKind::Port:
        out << u8"ﾎﾟｰﾄ";
        out.Number(m.value);
        break;
    case EventKind::Tempo: {
        if (const std::int64_t bpm = BpmThousandths(m.microsPerQuarter); bpm > 0) {
            out.Number(bpm / 1000) << '.';
            // The remainder is padded to three digits: 120005 thousandths are "120.005", where an
            // unpadded 5 would read as 120.5.
            out.Number(bpm % 1000, 3) << " BPM (";
            out.Number(m.microsPerQuarter) << u8"μs)";
        } else {
            // Without a positive tempo to show, the microseconds stand alone.
            out.Number(m.microsPerQuarter) << u8"μs";
        }
        break;
    }
    case EventKind::SmpteOffset: {
        const SmpteValue& s = m.smpte;
        out.Number(s.hours, 2) << ':';
        out.Number(s.minutes, 2) << ':';
        out.Number(s.seconds, 2) << ':';
        out.Number(s.frames, 2) << '.';
        out.Number(s.subFrames, 2) << ' ';
        // A rate of 29 stands for the 29.97 drop-frame rate, in DivisionText as well.
        if (s.framesPerSecond == 29) out << "29.97";
        else out.Number(s.framesPerSecond);
        out << "fps";
        break;
    }
    case EventKind::TimeSignature: {
        const TimeSignatureValue& t = m.meter;
        out.Number(t.numerator) << '/';
        // The denominator is stored as a power of two: 3 gives 1 << 3 = 8, as in 6/8. Large powers
        // are written as "2^31" and so on, which keeps the shift within the width of long long.
        if (t.denominatorPower < 31) out.Number(1LL << t.denominatorPower);
        else out << "2^", out.Number(t.denominatorPower);
        out << u8" ｸﾘｯｸ=";
        out.Number(t.clocks) << u8"ｸﾛｯｸ 4分=32分×";
        out.Number(t.thirtySeconds);
        break;
    }
    case EventKind::KeySignature:
        KeyOf(out, m.keySignature);
        break;
    case EventKind::SequencerSpecific:
        // Sequencer-specific data starts with a maker's ID too, carried in the same sysex fields;
        // makerBytes 0 means none was found.
        if (m.sysex.makerBytes != 0) Maker(out, m.sysex);
        Bytes(out, m.data.size());
        break;
    case EventKind::Unknown:
    case EventKind::Broken:
        WhatIsWrong(out, m);
        break;
    }
}

std::string DivisionText(int division) {
    std::string text;
    Out out(text);
    const TimeCodeDivision d = TimeCodeOf(division);
    if (!d.timeCode) {
        // Zero or less gives no ticks to a quarter note, so a fixed text is returned instead of a
        // count.
        if (division <= 0) return u8"0: 時間なし";
        out << u8"4分音符1つ";
        out.Number(division) << u8"ティック";
        return text;
    }
    out << u8"タイムコード: 1秒";
    if (d.framesPerSecond == 29) out << u8"29.97フレーム (ドロップフレーム)";
    else out.Number(d.framesPerSecond) << u8"フレーム";
    out << u8"、1フレーム";
    out.Number(d.ticksPerFrame) << u8"ティック";
    if (d.framesPerSecond <= 0 || d.ticksPerFrame == 0) {
        out << u8" (時間なし)";
    } else if (d.framesPerSecond != 29) {
        out << u8" (1秒";
        out.Number(static_cast<long long>(d.framesPerSecond) * d.ticksPerFrame) << u8"ティック)";
    }
    return text;
}

}  // namespace smf
