// What each event means and how long each note lasts, in plain C++: the
// cases mido does not decode or reads otherwise (SMPTE offsets, the kinds of
// SysEx messages, broken and unknown events, FF 21, FF 08 and 09, running
// status after F1 and F3, note-ons of velocity 0, notes of one key that
// overlap, notes never closed).  Every event of the shared corpus and of the
// generated track is checked against mido's reading by
// tests/meaning/check_meanings.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "encoding/TextReading.h"
#include "smf/EventClass.h"
#include "smf/EventMeaning.h"
#include "smf/MeaningNames.h"
#include "smf/MeaningText.h"
#include "smf/NoteGates.h"
#include "tests/TrackFixtures.h"

namespace {

using smf::EventKind;
using smf::Problem;
using test::Hex;

smf::TrackBytes WholeTrack(const std::vector<std::uint8_t>& bytes) {
    return {bytes.data(), static_cast<int>(bytes.size()), 0, static_cast<long long>(bytes.size())};
}

// The first row of bytes (a delta time and an event), read under before.
smf::EventMeaning FirstMeaning(const std::vector<std::uint8_t>& bytes, smf::DecoderState before = {}) {
    return smf::MeaningAt(WholeTrack(bytes), 0, before);
}

// The listing's state after a message of this status: the status byte
// kept, and the kind it had.
smf::DecoderState After(std::uint8_t status, int kind) { return {status, kind}; }

// Every kind of event, its values as the 内容 column shows them.  Each case
// is one row: a delta time of 0 and the event, read under a state (no
// running status unless given).
TEST(EventMeaning, EveryKindAndItsText) {
    struct Case {
        const char* bytes;
        smf::DecoderState before;
        EventKind kind;
        Problem problem;
        const char* text;
    };
    const smf::DecoderState none{};
    const Case cases[] = {
        // Channel messages, the channel counted from 1.
        {"00 93 3C 64", none, EventKind::NoteOn, Problem::None, "4ch C4(60) ﾍﾞﾛｼﾃｨ100"},
        {"00 90 3C 00", none, EventKind::NoteOn, Problem::None, "1ch C4(60) ﾍﾞﾛｼﾃｨ0=ｵﾌ"},
        {"00 3E 50      # running status after 93", After(0x93, 0x90), EventKind::NoteOn, Problem::None,
         "4ch D4(62) ﾍﾞﾛｼﾃｨ80"},
        {"00 8F 00 7F", none, EventKind::NoteOff, Problem::None, "16ch C-1(0) ﾍﾞﾛｼﾃｨ127"},
        {"00 99 26 64   # channel 10: a drum", none, EventKind::NoteOn, Problem::None,
         "10ch D2(38) Acoustic Snare ﾍﾞﾛｼﾃｨ100"},
        {"00 A0 7F 28", none, EventKind::PolyPressure, Problem::None, "1ch G9(127) ﾌﾟﾚｯｼｬｰ40"},
        {"00 B0 07 64", none, EventKind::Control, Problem::None, "1ch CC7 Channel Volume=100"},
        {"00 B1 26 05   # a low byte, left as it comes", none, EventKind::Control, Problem::None,
         "2ch CC38 Data Entry LSB=5"},
        {"00 B0 03 05   # undefined", none, EventKind::Control, Problem::None, "1ch CC3=5"},
        {"00 B0 65 00", none, EventKind::Control, Problem::None, "1ch CC101 RPN MSB=0"},
        {"00 B0 79 00", none, EventKind::Control, Problem::None, "1ch CC121 Reset All Controllers=0"},
        {"00 C0 00", none, EventKind::Program, Problem::None, "1ch 1 Acoustic Grand Piano"},
        {"00 C0 7F", none, EventKind::Program, Problem::None, "1ch 128 Gunshot"},
        {"00 C9 19      # channel 10: a GS drum set", none, EventKind::Program, Problem::None, "10ch 26 TR-808 Set"},
        {"00 C9 01      # channel 10, no set of that number", none, EventKind::Program, Problem::None,
         "10ch 2 Bright Acoustic Piano"},
        {"00 D2 40", none, EventKind::ChannelPressure, Problem::None, "3ch ﾌﾟﾚｯｼｬｰ64"},
        {"00 E0 00 40", none, EventKind::PitchBend, Problem::None, "1ch 0"},
        {"00 E0 00 00", none, EventKind::PitchBend, Problem::None, "1ch -8192"},
        {"00 E0 7F 7F", none, EventKind::PitchBend, Problem::None, "1ch +8191"},
        {"00 20 00      # running status after E0", After(0xE0, 0xE0), EventKind::PitchBend, Problem::None,
         "1ch -8160"},
        // System messages: F1 and F3 are continued by running status, F2 is not.
        {"00 F1 35", none, EventKind::QuarterFrame, Problem::None, "ﾋﾟｰｽ3=5"},
        {"00 36", After(0xF1, 0xF1), EventKind::QuarterFrame, Problem::None, "ﾋﾟｰｽ3=6"},
        {"00 F3 05", none, EventKind::SongSelect, Problem::None, "曲5"},
        {"00 07", After(0xF3, 0xF3), EventKind::SongSelect, Problem::None, "曲7"},
        {"00 F2 10 20", none, EventKind::SongPosition, Problem::None, "16分音符×4112"},
        {"00 10 20", After(0xF2, 0xF2), EventKind::Broken, Problem::NoStatus, "不正: ｽﾃｰﾀｽﾊﾞｲﾄなし"},
        {"00 F6", none, EventKind::TuneRequest, Problem::None, ""},
        {"00 F8", none, EventKind::RealTime, Problem::None, ""},
        {"00 3C 64      # after a real-time message", After(0x93, 0xF8), EventKind::Broken, Problem::NoStatus,
         "不正: ｽﾃｰﾀｽﾊﾞｲﾄなし"},
        {"00 3C 64      # after a tempo", After(0x93, 0x51), EventKind::Broken, Problem::NoStatus,
         "不正: ｽﾃｰﾀｽﾊﾞｲﾄなし"},
        {"00 3C 64      # first of all", none, EventKind::Broken, Problem::NoStatus, "不正: ｽﾃｰﾀｽﾊﾞｲﾄなし"},
        {"00 F4", none, EventKind::Unknown, Problem::UndefinedStatus, "未定義 F4"},
        {"00 FD", none, EventKind::Unknown, Problem::UndefinedStatus, "未定義 FD"},
        // Meta events.
        {"00 FF 00 02 00 07", none, EventKind::SequenceNumber, Problem::None, "7"},
        {"00 FF 51 03 07 A1 20", none, EventKind::Tempo, Problem::None, "120.000 BPM (500000μs)"},
        {"00 FF 51 03 0A 2C 2A", none, EventKind::Tempo, Problem::None, "90.000 BPM (666666μs)"},
        {"00 FF 51 03 07 A1 21", none, EventKind::Tempo, Problem::None, "120.000 BPM (500001μs)"},
        {"00 FF 51 03 00 00 00", none, EventKind::Tempo, Problem::None, "0μs"},
        {"00 FF 51 02 07 A1", none, EventKind::Broken, Problem::WrongLength, "不正: FF51 長さ2 (3のはず)"},
        {"00 FF 58 04 06 03 24 08", none, EventKind::TimeSignature, Problem::None, "6/8 ｸﾘｯｸ=36ｸﾛｯｸ 4分=32分×8"},
        {"00 FF 58 04 04 28 18 08", none, EventKind::TimeSignature, Problem::None, "4/2^40 ｸﾘｯｸ=24ｸﾛｯｸ 4分=32分×8"},
        {"00 FF 59 02 00 00", none, EventKind::KeySignature, Problem::None, "Cﾒｼﾞｬｰ"},
        {"00 FF 59 02 FE 01", none, EventKind::KeySignature, Problem::None, "Gﾏｲﾅｰ ♭2"},
        {"00 FF 59 02 06 00", none, EventKind::KeySignature, Problem::None, "F♯ﾒｼﾞｬｰ ♯6"},
        {"00 FF 59 02 F9 00", none, EventKind::KeySignature, Problem::None, "C♭ﾒｼﾞｬｰ ♭7"},
        {"00 FF 59 02 08 00", none, EventKind::Broken, Problem::BadValue, "不正: 値が範囲外"},
        {"00 FF 59 02 00 02", none, EventKind::Broken, Problem::BadValue, "不正: 値が範囲外"},
        // The hour byte 0rrhhhhh: rr the frame rate, hhhhh the hours.
        {"00 FF 54 05 61 02 03 04 05", none, EventKind::SmpteOffset, Problem::None, "01:02:03:04.05 30fps"},
        {"00 FF 54 05 57 3B 3B 1C 63", none, EventKind::SmpteOffset, Problem::None, "23:59:59:28.99 29.97fps"},
        {"00 FF 54 05 20 00 00 00 00", none, EventKind::SmpteOffset, Problem::None, "00:00:00:00.00 25fps"},
        {"00 FF 20 01 09", none, EventKind::ChannelPrefix, Problem::None, "10ch"},
        {"00 FF 20 01 10", none, EventKind::Broken, Problem::BadValue, "不正: 値が範囲外"},
        // The listing names these unknown.
        {"00 FF 21 01 01", none, EventKind::Port, Problem::None, "ﾎﾟｰﾄ1"},
        {"00 FF 21 00", none, EventKind::Broken, Problem::WrongLength, "不正: FF21 長さ0 (1のはず)"},
        {"00 FF 08 05 50 69 61 6E 6F", none, EventKind::Text, Problem::None, "Piano"},
        {"00 FF 09 03 53 43 38", none, EventKind::Text, Problem::None, "SC8"},
        {"00 FF 60 02 01 02", none, EventKind::Unknown, Problem::UndefinedMeta, "未定義 FF60 2ﾊﾞｲﾄ"},
        // Texts whole: past a zero byte, line breaks, tabs and other controls marked.
        {"00 FF 05 0C 41 0D 0A 42 0A 43 09 44 00 45 01 46", none, EventKind::Text, Problem::None,
         "A↵B↵C⇥D‹00›E‹01›F"},
        {"00 FF 01 03 0D 0D 82", none, EventKind::Text, Problem::None, "↵↵‹82›"},
        {"00 FF 7F 04 43 7B 01 02", none, EventKind::SequencerSpecific, Problem::None, "Yamaha 4ﾊﾞｲﾄ"},
        {"00 FF 7F 04 00 00 41 01", none, EventKind::SequencerSpecific, Problem::None, "Microsoft 4ﾊﾞｲﾄ"},
        {"00 FF 2F 00", none, EventKind::EndOfTrack, Problem::None, ""},
        {"00 FF 2F 01 00", none, EventKind::Broken, Problem::WrongLength, "不正: FF2F 長さ1 (0のはず)"},
        // SysEx messages: what they are, and how long.
        {"00 F0 05 7E 7F 09 01 F7", none, EventKind::SysEx, Problem::None, "General MIDI System On 5ﾊﾞｲﾄ"},
        {"00 F0 05 7E 10 09 02 F7", none, EventKind::SysEx, Problem::None, "General MIDI System Off 5ﾊﾞｲﾄ"},
        {"00 F0 05 7E 7F 09 03 F7", none, EventKind::SysEx, Problem::None, "General MIDI 2 System On 5ﾊﾞｲﾄ"},
        {"00 F0 05 7E 00 06 01 F7", none, EventKind::SysEx, Problem::None, "Identity Request 5ﾊﾞｲﾄ"},
        {"00 F0 0A 41 10 42 12 40 00 7F 00 41 F7", none, EventKind::SysEx, Problem::None, "Roland GS Reset 10ﾊﾞｲﾄ"},
        {"00 F0 0A 41 10 42 12 40 11 15 02 18 F7", none, EventKind::SysEx, Problem::None,
         "Roland GS 40 11 15 10ﾊﾞｲﾄ"},
        {"00 F0 08 43 10 4C 00 00 7E 00 F7", none, EventKind::SysEx, Problem::None, "Yamaha XG System On 8ﾊﾞｲﾄ"},
        {"00 F0 07 7F 7F 04 01 00 7F F7", none, EventKind::SysEx, Problem::None, "Master Volume=16256 7ﾊﾞｲﾄ"},
        {"00 F0 07 7F 7F 04 04 00 42 F7", none, EventKind::SysEx, Problem::None, "Master Coarse Tuning=+2 7ﾊﾞｲﾄ"},
        {"00 F0 0B 7E 7F 08 08 03 7F 40 40 40 40 F7", none, EventKind::SysEx, Problem::None,
         "Scale/Octave Tuning, 1 Byte 11ﾊﾞｲﾄ"},
        {"00 F0 05 7E 7F 60 01 F7  # sub-IDs no table has", none, EventKind::SysEx, Problem::None,
         "Universal Non-Real Time 60 01 5ﾊﾞｲﾄ"},
        {"00 F0 06 00 20 29 01 02 F7", none, EventKind::SysEx, Problem::None, "Focusrite/Novation 6ﾊﾞｲﾄ"},
        {"00 F0 06 00 21 7E 01 02 F7", none, EventKind::SysEx, Problem::None, "ID 00 21 7E 6ﾊﾞｲﾄ"},
        {"00 F0 03 66 01 F7", none, EventKind::SysEx, Problem::None, "ID 66 3ﾊﾞｲﾄ"},
        {"00 F0 03 43 10 4C      # the first packet", none, EventKind::SysEx, Problem::None, "Yamaha 3ﾊﾞｲﾄ 続く"},
        {"00 F7 03 01 02 F7      # a packet that continues it", none, EventKind::SysEx, Problem::None,
         "F7 ﾊﾟｹｯﾄ 3ﾊﾞｲﾄ"},
        {"00 F7 06 F0 7E 7F 09 01 F7  # a whole message sent as it is", none, EventKind::SysEx, Problem::None,
         "F7 General MIDI System On 6ﾊﾞｲﾄ"},
        {"00 F0 00", none, EventKind::SysEx, Problem::None, "ID なし 0ﾊﾞｲﾄ 続く"},
        // Broken: cut by the end of the data, a status byte among the data.
        {"00 90 3C", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 3C", After(0x90, 0x90), EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 FF 51", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 FF 51 03 07", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 FF 01 82", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 F0 05 7E 7F", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 FF", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"81", none, EventKind::Broken, Problem::CutShort, "不正: ﾌｧｲﾙの終わりで途切れ"},
        {"00 90 3C 90", none, EventKind::Broken, Problem::StatusInData, "不正: ﾃﾞｰﾀに80以上のﾊﾞｲﾄ"},
        {"00 C0 80", none, EventKind::Broken, Problem::StatusInData, "不正: ﾃﾞｰﾀに80以上のﾊﾞｲﾄ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<std::uint8_t> bytes = Hex(c.bytes);
        const smf::EventMeaning m = FirstMeaning(bytes, c.before);
        EXPECT_EQ(smf::EventKindName(m.kind), smf::EventKindName(c.kind));
        EXPECT_EQ(smf::ProblemName(m.problem), smf::ProblemName(c.problem));
        EXPECT_EQ(smf::MeaningText(m), c.text);
        // Nothing runs past the bytes.
        EXPECT_LE(m.end, static_cast<int>(bytes.size()));
        EXPECT_EQ(m.IsChannelMessage(), m.kind <= EventKind::PitchBend);
    }
}

// The values behind the texts, where the text rounds or leaves some out,
// and the listing's own reading of the same bytes.
TEST(EventMeaning, ValuesAndTheListingsReading) {
    const auto bytes = Hex("05 9A 3C 64");
    smf::EventMeaning m = FirstMeaning(bytes);
    EXPECT_EQ(m.delta, 5u);
    EXPECT_EQ(m.start, 1);
    EXPECT_EQ(m.end, 4);
    EXPECT_EQ(m.status, 0x9A);
    EXPECT_FALSE(m.runningStatus);
    EXPECT_EQ(m.channel, 11);
    EXPECT_TRUE(m.IsNoteStart());
    EXPECT_EQ(m.listingKind, 0x90);

    const auto running = Hex("00 3C 00");
    m = FirstMeaning(running, After(0x9A, 0x90));
    EXPECT_TRUE(m.runningStatus);
    EXPECT_EQ(m.status, 0x9A);
    EXPECT_TRUE(m.IsNoteEnd());

    EXPECT_EQ(smf::BpmThousandths(500000), 120000);
    EXPECT_EQ(smf::BpmThousandths(468750), 128000);
    EXPECT_EQ(smf::BpmThousandths(0xFFFFFF), 3576);  // the slowest tempo: 3.576 BPM
    EXPECT_EQ(smf::BpmThousandths(1), 60'000'000'000);

    // FF 21 and FF 08 are unknown to the listing, known here.
    const auto port = Hex("00 FF 21 01 03");
    m = FirstMeaning(port);
    EXPECT_EQ(m.listingKind, smf::kUnknownKind);
    EXPECT_EQ(m.kind, EventKind::Port);
    EXPECT_EQ(m.value, 3);

    const auto sysex = Hex("00 F0 07 7F 7F 04 01 7F 7F F7");
    m = FirstMeaning(sysex);
    EXPECT_EQ(m.sysex.what, smf::SysExWhat::MasterVolume);
    EXPECT_EQ(m.sysex.value, 16383);
    EXPECT_EQ(m.sysex.maker, 0x7Fu);
    EXPECT_EQ(m.sysex.device, 0x7F);
    EXPECT_TRUE(m.sysex.ends);
    EXPECT_EQ(m.data.size(), 7u);

    const auto smpte = Hex("00 FF 54 05 41 02 03 04 05");
    m = FirstMeaning(smpte);
    EXPECT_EQ(m.smpte.framesPerSecond, 29);
    EXPECT_EQ(m.smpte.hours, 1);
}

// An event that runs past its chunk's end is read on by the listing (into
// the next chunk's header), and broken here.
TEST(EventMeaning, AnEventPastItsChunksEndIsBroken) {
    const auto bytes = Hex("00 90 3C 64  4D 54 72 6B");
    smf::TrackBytes track = WholeTrack(bytes);
    track.end = 3;  // the chunk ends after 90 3C
    smf::EventMeaning m = smf::MeaningAt(track, 0, {});
    EXPECT_EQ(m.kind, EventKind::Broken);
    EXPECT_EQ(m.problem, Problem::PastChunkEnd);
    EXPECT_EQ(m.listingKind, 0x90);
    track.end = 4;
    EXPECT_EQ(smf::MeaningAt(track, 0, {}).kind, EventKind::NoteOn);
    // A chunk of no data: its one row is read from the bytes after it.
    track.end = 0;
    EXPECT_EQ(smf::MeaningAt(track, 0, {}).problem, Problem::PastChunkEnd);
}

// Texts under the caller's reading: Shift-JIS lyrics as encoding/ reads
// them, the marks put in after the reading has seen the whole text.
TEST(EventMeaning, TextsUnderTheCallersReading) {
    smf::MeaningTextOptions options;
    options.readText = [](std::string& out, std::string_view bytes) {
        encoding::AppendUtf8(out, bytes, encoding::Reading::Cp932);
    };
    const auto lyric = Hex("00 FF 05 07 82 A0 0D 0A 95 5C 00");  // "あ" CR LF "表" NUL
    EXPECT_EQ(smf::MeaningText(FirstMeaning(lyric), options), "あ↵表‹00›");
    options.readText = [](std::string& out, std::string_view bytes) {
        encoding::AppendUtf8(out, bytes, encoding::Reading::Latin1);
    };
    EXPECT_EQ(smf::MeaningText(FirstMeaning(lyric), options), "\u201A\u00A0↵\u2022\\‹00›");
}

TEST(EventMeaning, NoteNamesInEitherConvention) {
    struct Case {
        int key, octaveOf60;
        const char* name;
    };
    const Case cases[] = {
        {60, 4, "C4"}, {60, 3, "C3"}, {0, 4, "C-1"}, {0, 3, "C-2"}, {127, 4, "G9"},
        {127, 3, "G8"}, {61, 4, "C#4"}, {70, 4, "A#4"}, {11, 3, "B-2"}, {12, 4, "C0"},
    };
    for (const Case& c : cases) {
        smf::NoteNameText text;
        EXPECT_EQ(std::string_view(text, smf::WriteNoteName(text, c.key, c.octaveOf60)), c.name) << c.key;
    }
    smf::MeaningTextOptions options;
    options.middleCOctave = smf::kMiddleCOctave3;
    const auto note = Hex("00 90 3C 64");
    EXPECT_EQ(smf::MeaningText(FirstMeaning(note), options), "1ch C3(60) ﾍﾞﾛｼﾃｨ100");
}

TEST(EventMeaning, DivisionInWords) {
    EXPECT_EQ(smf::DivisionText(480), "4分音符1つ480ティック");
    EXPECT_EQ(smf::DivisionText(0), "0: 時間なし");
    EXPECT_EQ(smf::DivisionText(0xE728), "タイムコード: 1秒25フレーム、1フレーム40ティック (1秒1000ティック)");
    EXPECT_EQ(smf::DivisionText(0xE304), "タイムコード: 1秒29.97フレーム (ドロップフレーム)、1フレーム4ティック");
    EXPECT_EQ(smf::DivisionText(0xE800), "タイムコード: 1秒24フレーム、1フレーム0ティック (時間なし)");
    const smf::TimeCodeDivision d = smf::TimeCodeOf(0xE250);
    EXPECT_TRUE(d.timeCode);
    EXPECT_EQ(d.framesPerSecond, 30);
    EXPECT_EQ(d.ticksPerFrame, 80);
    EXPECT_FALSE(smf::TimeCodeOf(96).timeCode);
}

// ---------------------------------------------------------------------------
// Classes for a filter

TEST(EventClass, EachKindsClassAndAFilterOverThem) {
    struct Case {
        const char* bytes;
        smf::EventClass cls;
        int channel;
    };
    const Case cases[] = {
        {"00 95 3C 64", smf::EventClass::Notes, 6},       {"00 85 3C 64", smf::EventClass::Notes, 6},
        {"00 A0 3C 64", smf::EventClass::PolyPressure, 1}, {"00 BF 07 64", smf::EventClass::Controllers, 16},
        {"00 C9 00", smf::EventClass::Programs, 10},       {"00 D0 00", smf::EventClass::ChannelPressure, 1},
        {"00 E3 00 40", smf::EventClass::PitchBend, 4},    {"00 F0 01 F7", smf::EventClass::SysEx, 0},
        {"00 FF 05 01 41", smf::EventClass::Texts, 0},      {"00 FF 09 01 41", smf::EventClass::Texts, 0},
        {"00 FF 51 03 07 A1 20", smf::EventClass::TempoMeterKey, 0},
        {"00 FF 59 02 00 00", smf::EventClass::TempoMeterKey, 0},
        {"00 FF 21 01 00", smf::EventClass::OtherMeta, 0},  {"00 FF 2F 00", smf::EventClass::OtherMeta, 0},
        {"00 FF 54 05 00 00 00 00 00", smf::EventClass::OtherMeta, 0},
        {"00 F1 00", smf::EventClass::System, 0},            {"00 FE", smf::EventClass::System, 0},
        {"00 F5", smf::EventClass::BrokenOrUnknown, 0},      {"00 FF 60 00", smf::EventClass::BrokenOrUnknown, 0},
        {"00 90 3C", smf::EventClass::BrokenOrUnknown, 0},
    };
    for (const Case& c : cases) {
        const auto bytes = Hex(c.bytes);
        const smf::RowClass row = smf::ClassOf(FirstMeaning(bytes));
        EXPECT_EQ(static_cast<int>(row.Class()), static_cast<int>(c.cls)) << c.bytes;
        EXPECT_EQ(row.Channel(), c.channel) << c.bytes;
    }
    using F = smf::RowFilter;
    const smf::RowClass note5 = smf::RowClass::Of(smf::EventClass::Notes, 5);
    const smf::RowClass tempo = smf::RowClass::Of(smf::EventClass::TempoMeterKey);
    EXPECT_TRUE(F().ShowsAll());
    EXPECT_TRUE(F().Shows(note5));
    // Channels hide channel messages only.
    const F noChannel5(F::kAllClasses, F::kAllChannels & ~F::ChannelBit(5));
    EXPECT_FALSE(noChannel5.Shows(note5));
    EXPECT_TRUE(noChannel5.Shows(smf::RowClass::Of(smf::EventClass::Notes, 6)));
    EXPECT_TRUE(noChannel5.Shows(tempo));
    EXPECT_FALSE(noChannel5.ShowsAll());
    const F tempoOnly(F::ClassBit(smf::EventClass::TempoMeterKey), 0);
    EXPECT_TRUE(tempoOnly.Shows(tempo));
    EXPECT_FALSE(tempoOnly.Shows(note5));
    EXPECT_FALSE(tempoOnly.Shows(smf::RowClass{}));  // broken
    // Bytes that are no class are never shown.
    EXPECT_FALSE(F().Shows(smf::RowClass{0xF0}));
}

// ---------------------------------------------------------------------------
// Note lengths

struct Gated {
    int row;
    std::uint32_t length;
    bool closed;
    bool operator==(const Gated&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Gated& g) {
    return os << "{row " << g.row << ", " << g.length << (g.closed ? "" : ", open") << "}";
}

std::vector<Gated> GatesOf(const smf::NoteGates& gates) {
    std::vector<Gated> out;
    gates.ForEachNote([&](const smf::Note& n) { out.push_back({n.row, n.gate.length, n.gate.closed}); });
    return out;
}

smf::NoteGates GatesOfTrack(const std::vector<std::uint8_t>& bytes, smf::RowState from = {}) {
    const std::shared_ptr<const std::uint8_t[]> owner(bytes.data(), [](const std::uint8_t*) {});
    return smf::NoteGates::Make(owner, WholeTrack(bytes), from);
}

TEST(NoteGates, PairsAsAPlayerDoes) {
    struct Case {
        const char* what;
        const char* track;
        std::vector<Gated> notes;
    };
    const Case cases[] = {
        {"note-off, and a note-on of velocity 0", R"(
            00 90 3C 64     # row 0: C4 on
            10 80 3C 40     # row 1, tick 16: off
            00 90 3E 64     # row 2: D4 on
            20 3E 00        # row 3, tick 48: running status, velocity 0: off
            00 FF 2F 00)",
         {{0, 16, true}, {2, 32, true}}},
        {"one key struck twice before it is let go: the earliest closes first", R"(
            00 90 3C 64     # row 0, tick 0
            0A 3C 50        # row 1, tick 10
            0A 80 3C 40     # row 2, tick 20: closes row 0
            14 80 3C 40     # row 3, tick 40: closes row 1
            00 FF 2F 00)",
         {{0, 20, true}, {1, 30, true}}},
        {"never closed: to the last row's tick", R"(
            00 90 3D 64     # row 0: never let go
            00 91 3C 64     # row 1: channel 2
            10 80 3C 40     # row 2: channel 1 of that key: not row 1's
            64 FF 2F 00     # row 3, tick 116: the track's end
        )",
         {{0, 116, false}, {1, 116, false}}},
        {"a note-off with nothing open ends nothing", R"(
            00 80 3C 40
            05 90 3C 64     # row 1, tick 5
            05 80 3C 40     # row 2, tick 10
            00 FF 2F 00)",
         {{1, 5, true}}},
        {"after F1 and F3 the data are theirs, not a note's", R"(
            00 90 3C 64     # row 0
            00 F1 10        # row 1
            08 3C           # row 2: F1 continued, no note-off
            08 F3 01  00 3C # rows 3, 4: F3, and F3 continued
            08 80 3C 00     # row 5, tick 24
            00 FF 2F 00)",
         {{0, 24, true}}},
        {"broken rows start and end nothing", R"(
            00 90 3C 64     # row 0
            00 FF 51 03 07 A1 20
            04 3C 00        # row 2, tick 4: no status after a meta event: broken, and the
                            # cursor stays: row 3 is the delta 3C (tick 64) and 00, broken,
                            # row 4 the delta 00 and 04, broken
            04 90 3C 00     # row 5, tick 68: the note's end
            00 FF 2F 00)",
         {{0, 68, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Hex(c.track);
        const smf::NoteGates gates = GatesOfTrack(bytes);
        EXPECT_TRUE(gates.Complete());
        EXPECT_EQ(GatesOf(gates), c.notes);
        std::size_t open = 0;
        for (const Gated& g : c.notes) {
            ASSERT_TRUE(gates.GateOfRow(g.row).has_value()) << g.row;
            EXPECT_EQ(gates.GateOfRow(g.row)->length, g.length);
            open += !g.closed;
        }
        EXPECT_EQ(gates.OpenNotes(), open);
        EXPECT_FALSE(gates.GateOfRow(gates.Rows() - 1).has_value());
        EXPECT_FALSE(gates.GateOfRow(gates.Rows()).has_value());
        EXPECT_FALSE(gates.GateOfRow(-1).has_value());
    }
}

// A listing that starts under running status carried from the track before
// (as the one-track listing carries it) reads its first data bytes as notes.
TEST(NoteGates, FromTheListingsStartState) {
    const auto bytes = Hex("00 3C 64  10 3C 00  00 FF 2F 00");
    smf::RowState from;
    from.decoder = After(0x92, 0x90);
    smf::NoteGates gates = GatesOfTrack(bytes, from);
    ASSERT_EQ(gates.Notes(), 1u);
    std::vector<smf::Note> notes;
    gates.ForEachNote([&](const smf::Note& n) { notes.push_back(n); });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].channel, 3);
    EXPECT_EQ(notes[0].key, 60);
    EXPECT_EQ(notes[0].velocity, 100);
    EXPECT_EQ(notes[0].gate.length, 16u);
    // From a fresh state the same bytes are broken rows, and no notes.
    EXPECT_EQ(GatesOfTrack(bytes).Notes(), 0u);
}

// A long track of every kind of event: each row's gate asked in any order,
// and the notes of any range of rows, as the whole walk gives them, across
// the blocks the questions read again; each row's class as ClassOf gives it.
TEST(NoteGates, RowsAskedInAnyOrderAcrossBlocks) {
    const std::vector<std::uint8_t> bytes = test::WellFormedTrack(29, 20000);
    const std::shared_ptr<const std::uint8_t[]> owner(bytes.data(), [](const std::uint8_t*) {});
    std::vector<smf::RowClass> classes;
    const smf::NoteGates gates = smf::NoteGates::Make(owner, WholeTrack(bytes), {}, &classes);
    ASSERT_EQ(gates.Rows(), 20001);
    ASSERT_EQ(classes.size(), 20001u);
    ASSERT_GT(gates.Notes(), 500u);

    std::vector<smf::Note> all;
    gates.ForEachNote([&](const smf::Note& n) { all.push_back(n); });
    ASSERT_EQ(all.size(), gates.Notes());
    std::vector<long> noteOfRow(static_cast<std::size_t>(gates.Rows()), -1);
    for (std::size_t i = 0; i < all.size(); ++i) noteOfRow[static_cast<std::size_t>(all[i].row)] = static_cast<long>(i);

    // Every row in order, then rows at random (each question may read
    // another block again).
    std::mt19937 random(7);
    std::vector<int> rows(static_cast<std::size_t>(gates.Rows()));
    for (int r = 0; r < gates.Rows(); ++r) rows[static_cast<std::size_t>(r)] = r;
    for (int i = 0; i < 1000; ++i) rows.push_back(static_cast<int>(random() % 20001));
    // Made without the classes (from the meanings of the notes' rows
    // alone), the same notes and the same blocks.
    const smf::NoteGates without = smf::NoteGates::Make(owner, WholeTrack(bytes), {});
    ASSERT_TRUE(std::ranges::equal(without.Lengths(), gates.Lengths()));
    EXPECT_EQ(without.EndTick(), gates.EndTick());
    for (const int r : rows) {
        ASSERT_EQ(gates.NoteOfRow(r), noteOfRow[static_cast<std::size_t>(r)]) << "row " << r;
        ASSERT_EQ(without.NoteOfRow(r), noteOfRow[static_cast<std::size_t>(r)]) << "row " << r << ", without classes";
        if (const long n = noteOfRow[static_cast<std::size_t>(r)]; n >= 0) {
            EXPECT_EQ(gates.GateOfRow(r)->length, all[static_cast<std::size_t>(n)].gate.length);
        }
    }
    for (int i = 0; i < 20; ++i) {
        const int first = static_cast<int>(random() % 20001);
        const int end = first + static_cast<int>(random() % 3000);
        std::vector<int> got;
        gates.ForEachNote([&](const smf::Note& n) { got.push_back(n.row); }, first, end);
        std::vector<int> want;
        for (const smf::Note& n : all)
            if (n.row >= first && n.row < end) want.push_back(n.row);
        EXPECT_EQ(got, want) << first << ".." << end;
    }
    int row = 0;
    smf::ForEachMeaning(WholeTrack(bytes), {}, gates.Rows(), [&](const smf::MeaningRow& r) {
        EXPECT_EQ(classes[static_cast<std::size_t>(r.row)].bits, smf::ClassOf(r.meaning).bits);
        ++row;
    });
    EXPECT_EQ(row, gates.Rows());
    // Four bytes a note, a block's start every 1,024 rows, and the block
    // read last.
    EXPECT_GT(gates.OpenNotes(), 0u);
    EXPECT_LE(gates.MemoryUse(), gates.Notes() * 4 + 20 * 20 + smf::NoteGates::kBlockRows * 8 + sizeof gates);
}

// Made on a thread of its own from the file's shared bytes, which the
// caller may let go meanwhile: the same notes as made here.
TEST(NoteGates, MadeOnAThreadFromTheSharedBytes) {
    const std::vector<std::uint8_t> track = test::WellFormedTrack(5, 30000);
    std::shared_ptr<std::uint8_t[]> file(new std::uint8_t[track.size()]);
    std::copy(track.begin(), track.end(), file.get());
    const smf::TrackBytes bytes{file.get(), static_cast<int>(track.size()), 0, static_cast<long long>(track.size())};
    const smf::NoteGates here = GatesOfTrack(track);
    smf::NoteGates there;
    std::jthread maker([&there, owner = std::shared_ptr<const std::uint8_t[]>(file), bytes] {
        there = smf::NoteGates::Make(owner, bytes, {});
    });
    file.reset();
    maker.join();
    EXPECT_EQ(there.Rows(), here.Rows());
    EXPECT_EQ(GatesOf(there), GatesOf(here));
}

TEST(NoteGates, StoppedBeforeTheEnd) {
    const std::vector<std::uint8_t> bytes = test::WellFormedTrack(3, 50000);
    const std::shared_ptr<const std::uint8_t[]> owner(bytes.data(), [](const std::uint8_t*) {});
    std::stop_source stop;
    stop.request_stop();
    const smf::NoteGates gates = smf::NoteGates::Make(owner, WholeTrack(bytes), {}, nullptr, stop.get_token());
    EXPECT_FALSE(gates.Complete());
    EXPECT_LT(gates.Rows(), 50001);
}

TEST(NoteGates, GateTimeUnderTheTempoMap) {
    const smf::TimeMap time = smf::TimeMap::OfDivision(480, {{480, 250000}});
    EXPECT_EQ(smf::GateMicros(time, 0, 480), 500000);
    EXPECT_EQ(smf::GateMicros(time, 240, 480), 250000 + 125000);
    // Past 2^32 - 1 ticks: to the last tick, 15 ticks of 250000 / 480 µs.
    EXPECT_EQ(smf::GateMicros(time, 0xFFFFFFF0u, 0x100), 15 * 250000 / 480);
}

// Bytes of every value, cut anywhere: every row has a meaning and a text,
// nothing is read outside the bytes (the sanitizer build sees to that), and
// the pairing ends.
TEST(EventMeaning, AnyBytes) {
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::uint8_t> bytes(1 + random() % 48);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() % 4 ? random() : 0xF0 | random());
        const std::shared_ptr<const std::uint8_t[]> owner(bytes.data(), [](const std::uint8_t*) {});
        smf::RowState from;
        from.decoder = {static_cast<std::uint8_t>(0x80 | random()), static_cast<int>(0x80 + 0x10 * (random() % 8))};
        const smf::NoteGates gates = smf::NoteGates::Make(owner, WholeTrack(bytes), from);
        // The same notes with the rows' classes, from every row's meaning.
        std::vector<smf::RowClass> classes;
        const smf::NoteGates walked = smf::NoteGates::Make(owner, WholeTrack(bytes), from, &classes);
        ASSERT_EQ(walked.Rows(), gates.Rows());
        ASSERT_TRUE(std::ranges::equal(walked.Lengths(), gates.Lengths()));
        ASSERT_EQ(walked.EndTick(), gates.EndTick());
        smf::ForEachMeaning(WholeTrack(bytes), from, gates.Rows(), [&](const smf::MeaningRow& r) {
            const std::string text = smf::MeaningText(r.meaning);
            EXPECT_LE(r.meaning.end, static_cast<int>(bytes.size()));
            EXPECT_GE(r.meaning.end, r.meaning.start);
            const auto gate = gates.GateOfRow(r.row);
            ASSERT_EQ(gate.has_value(), walked.GateOfRow(r.row).has_value()) << "row " << r.row;
            if (gate) ASSERT_EQ(gate->length, walked.GateOfRow(r.row)->length);
        });
    }
}

}  // namespace
