#pragma once
// What an event means, as a musician reads it: a note's channel, key and
// velocity, a controller's number and value, a tempo in microseconds, a
// SysEx message's maker and what it asks for, and so on, as values.  The
// texts that show them are made elsewhere (smf/MeaningText.h); the tables of
// names are in smf/MeaningNames.h.
//
// An event is read as the listing reads it: from its row's first byte (the
// delta time) under the decoder state the listing read it under, through the
// listing's own decoder, so that a row under running status means the
// message the decoder continues (F1 and F3 are continued, F2 is not), and a
// row the decoder can't place is a broken or unknown one here too.  The
// meaning goes further than the listing's name where the bytes say more:
// the port (FF 21), the program and device names (FF 08, FF 09) and the
// reserved text types (FF 0A..0F) have their meanings, where the listing
// names them unknown.

#include <cstdint>
#include <span>
#include <stop_token>

#include "smf/EventClass.h"
#include "smf/EventDecoder.h"
#include "smf/TrackRows.h"

namespace smf {

enum class EventKind : std::uint8_t {
    // Channel messages (channel 1..16).
    NoteOff,
    NoteOn,           // velocity 0 is a note-off by convention: IsNoteEnd
    PolyPressure,     // polyphonic aftertouch: key and pressure
    Control,          // controller and value; channel mode messages too (120..127)
    Program,          // program 1..128
    ChannelPressure,  // channel aftertouch: pressure
    PitchBend,        // bend -8192..8191
    // System messages.  The Standard MIDI File format has no place for them
    // outside an F7 event, but files hold them and the listing names them.
    QuarterFrame,  // F1: piece 0..7 and its value
    SongPosition,  // F2: MIDI beats (sixteenth notes) from the start
    SongSelect,    // F3: song number
    TuneRequest,   // F6
    RealTime,      // F8, FA, FB, FC, FE: status tells which
    // Exclusive events: F0 (a message, or its first packet) and F7 (a
    // packet that continues one, or bytes sent as they are).
    SysEx,
    // Meta events.
    SequenceNumber,     // value
    Text,               // FF 01..0F: metaType tells which, data are the whole text
    ChannelPrefix,      // value: the channel less one, as the file has it (0..15)
    Port,               // FF 21: value, the port as the file has it, from 0
    EndOfTrack,
    Tempo,              // microseconds a quarter note
    SmpteOffset,        // smpte
    TimeSignature,      // meter
    KeySignature,       // keySignature
    SequencerSpecific,  // data, maker in sysex.maker
    // Events that say nothing known: an undefined status byte (F4, F5, F9,
    // FD) or a meta type with no meaning here.  problem says which.
    Unknown,
    // Events the bytes can't hold as they should: problem says why.
    Broken,
};

// Why an event is Unknown or Broken.
enum class Problem : std::uint8_t {
    None,
    UndefinedStatus,  // Unknown: F4, F5, F9 or FD
    UndefinedMeta,    // Unknown: a meta type with no meaning here (metaType, data)
    NoStatus,         // a data byte that no running status continues (after a meta,
                      // exclusive, real-time, F2 or unknown event, or first in a listing)
    WrongLength,      // a meta event of a type that has one length, with another (expected)
    CutShort,         // the data end inside the event
    PastChunkEnd,     // the event runs past the end of its track's chunk
    StatusInData,     // a byte of 80 or more where a data byte belongs
    BadValue,         // a value out of its range (a key signature of 8 sharps, a channel prefix of 16)
};

// A SysEx message the Standard MIDI File format's users meet most, told
// apart from the rest of its maker's.
enum class SysExWhat : std::uint8_t {
    Other,               // see maker and the universal sub-IDs
    GmOn,                // 7E dd 09 01: General MIDI Level 1 on
    GmOff,               // 7E dd 09 02
    Gm2On,               // 7E dd 09 03: General MIDI Level 2 on
    IdentityRequest,     // 7E dd 06 01
    IdentityReply,       // 7E dd 06 02
    MasterVolume,        // 7F dd 04 01 ll mm: value 0..16383
    MasterBalance,       // 7F dd 04 02 ll mm: value 0..16383, 8192 the middle
    MasterFineTuning,    // 7F dd 04 03 ll mm: value 0..16383, 8192 = A440
    MasterCoarseTuning,  // 7F dd 04 04 ll mm: value mm - 64 semitones
    GsReset,             // Roland 41 dd 42 12 40 00 7F 00 41: GS reset
    GsData,              // Roland GS parameter (DT1 to model 42): address
    XgOn,                // Yamaha 43 1n 4C 00 00 7E 00: XG system on
    XgData,              // Yamaha XG parameter change (model 4C): address
};

// The maker of a SysEx message or of sequencer-specific data: its ID of one
// byte (01..7F; 7D non-commercial, 7E universal non-real-time, 7F universal
// real-time) or of three (00 xx yy, kept as 0x00xxyy).
struct SysExInfo {
    std::uint32_t maker = 0;
    std::uint8_t makerBytes = 0;  // 1 or 3; 0 when the data hold no ID
    bool packet = false;          // an F7 event
    bool ends = false;            // its data end with F7: the message is whole
    SysExWhat what = SysExWhat::Other;
    // For universal messages (maker 7E, 7F): device ID and sub-IDs, -1 where
    // the data end before them.
    std::int16_t device = -1;
    std::int16_t subId1 = -1;
    std::int16_t subId2 = -1;
    std::int32_t value = -1;      // MasterVolume .. MasterCoarseTuning
    std::uint32_t address = 0;    // GsData, XgData: three bytes
};

struct TimeSignatureValue {
    std::uint8_t numerator = 0;
    std::uint8_t denominatorPower = 0;  // the denominator is 2 to this power
    std::uint8_t clocks = 0;            // MIDI clocks a metronome click
    std::uint8_t thirtySeconds = 0;     // notated 32nd notes a MIDI quarter note (24 clocks)
};

struct KeySignatureValue {
    std::int8_t sharps = 0;  // -7..7: negative for flats
    bool minor = false;
};

struct SmpteValue {
    // From the hour byte's bits 5 and 6: 24, 25, 29 (29.97, drop frame) or 30.
    std::uint8_t framesPerSecond = 24;
    std::uint8_t hours = 0, minutes = 0, seconds = 0, frames = 0, subFrames = 0;
};

// Small fields: a walk clears one for every row, and a meaning of int fields
// took half as long again to make (bench/NOTES.md).
struct EventMeaning {
    EventKind kind = EventKind::Broken;
    Problem problem = Problem::None;
    // The decoder's kind code for the row (kUnknownKind for the rows the
    // listing names unknown, among them FF 08, FF 09 and FF 21).
    std::int16_t listingKind = kUnknownKind;
    // The status in force: the event's own first byte, or the status byte
    // that running status continues; FF for meta events, F0 or F7 for
    // exclusive ones.
    std::uint8_t status = 0;
    bool runningStatus = false;  // the event has no status byte of its own
    std::uint8_t channel = 0;    // 1..16 for channel messages, 0 otherwise
    std::uint8_t metaType = 0;   // meta events (also Unknown and Broken ones)

    // Where it is: its delta time, its first byte after the delta and the
    // byte after it, in the track's data.
    std::uint32_t delta = 0;
    int start = 0;
    int end = 0;

    // By kind.
    std::uint8_t key = 0;         // NoteOff, NoteOn, PolyPressure: 0..127
    std::uint8_t velocity = 0;    // NoteOff, NoteOn
    std::uint8_t pressure = 0;    // PolyPressure, ChannelPressure
    std::uint8_t controller = 0;  // Control
    std::uint8_t piece = 0;       // QuarterFrame: 0..7
    std::uint8_t program = 0;     // Program: 1..128
    std::int16_t bend = 0;        // PitchBend: -8192..8191
    // Control; QuarterFrame's value nibble; SongPosition; SongSelect;
    // SequenceNumber; ChannelPrefix (from 0); Port.
    std::int32_t value = 0;
    std::uint32_t microsPerQuarter = 0;  // Tempo
    TimeSignatureValue meter;            // TimeSignature
    KeySignatureValue keySignature;      // KeySignature
    SmpteValue smpte;                    // SmpteOffset
    std::int16_t expectedLength = 0;     // Broken with WrongLength
    SysExInfo sysex;                     // SysEx; SequencerSpecific's maker
    // Text: the whole text (past any zero byte in it); SysEx: the bytes after
    // the length (an F0 message's closing F7 among them); SequencerSpecific
    // and Unknown meta events: their data.  A view into the track's data.
    std::span<const std::uint8_t> data;

    bool IsChannelMessage() const { return channel != 0; }
    // A note-on that starts a note, and the events that end one.
    bool IsNoteStart() const { return kind == EventKind::NoteOn && velocity > 0; }
    bool IsNoteEnd() const { return kind == EventKind::NoteOff || (kind == EventKind::NoteOn && velocity == 0); }
};

// The meaning of the row whose first byte (its delta time) is at pos, read
// under before, the decoder state the listing read it under.  Nothing is
// read outside the track's data.
EventMeaning MeaningAt(const TrackBytes& track, int pos, const DecoderState& before);
// The same for a row the listing's decoder has just read: it gave the kind
// code kind and left its cursor at end.  What a walk through the rows calls,
// so that each event is decoded once (a fifth of the walk's time:
// bench/NOTES.md).
EventMeaning MeaningOfDecoded(const TrackBytes& track, int pos, const DecoderState& before, int kind, int end);

// The class a filter sees the event in, with its channel.
RowClass ClassOf(const EventMeaning& meaning);

// Tempo as beats a minute, in thousandths, rounded: 120000 for 500000
// microseconds a quarter note; 0 for a tempo of 0.
inline std::int64_t BpmThousandths(std::uint32_t microsPerQuarter) {
    if (microsPerQuarter == 0) return 0;
    return (std::int64_t{60'000'000'000} + microsPerQuarter / 2) / microsPerQuarter;
}

// A time-code division (the header's division with its top bit set) told
// apart: frames a second (24, 25, 29 for 29.97, 30; other values as the
// file has them) and ticks a frame.
struct TimeCodeDivision {
    bool timeCode = false;  // false: the division counts ticks a quarter note
    int framesPerSecond = 0;
    int ticksPerFrame = 0;
};
TimeCodeDivision TimeCodeOf(int division);

// ---------------------------------------------------------------------------
// The rows of a listing with their meanings.

// One row, as ForEachMeaning hands it over.
struct MeaningRow {
    int row;               // from 0, counted from the state the walk started from
    int pos;               // the row's first byte: its delta time
    std::uint32_t tick;    // ticks from the track's start, after its delta
    DecoderState before;   // the state it was read under
    EventMeaning meaning;
};

// Walks up to limit rows of a listing of track from the state from, as the
// listing makes them (smf::TrackRows), and calls onRow(const MeaningRow&)
// for each.  Returns the rows walked; stops early (between rows) when stop
// is asked.
template <class OnRow>
int ForEachMeaning(const TrackBytes& track, const RowState& from, int limit, OnRow&& onRow, std::stop_token stop = {}) {
    TrackRows<NameTexts> rows(track, 0, from, true);
    MeaningRow r{0, from.pos, 0, from.decoder, {}};
    int walked = 0;
    constexpr int kBetweenStops = 4096;
    while (walked < limit && !rows.Ended() && !stop.stop_requested()) {
        const int step = limit - walked < kBetweenStops ? limit - walked : kBetweenStops;
        walked += rows.Make(
            step,
            [&](const Row&) {
                r.tick = static_cast<std::uint32_t>(rows.AbsTime());
                r.meaning = MeaningOfDecoded(track, r.pos, r.before, rows.LastKind(), rows.Pos());
                onRow(static_cast<const MeaningRow&>(r));
                ++r.row;
                r.pos = rows.Pos();
                r.before = rows.Decoder();
            },
            [](int, int) {});
    }
    return walked;
}

}  // namespace smf
