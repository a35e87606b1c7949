/*
 * Turns one track event into a structured meaning: its kind, channel and numbers or, where it is
 * malformed, the problem. The listing's decoder first settles the event's kind and end; the same
 * bytes are then read again from the delta time, and the first byte picks the reader for a meta,
 * exclusive or message event. The readers fill one shared EventMeaning, and a failed check turns
 * it into a broken event. What is not broken by then is tested last against the end of its chunk.
 * Two further functions sort a meaning into a row class and split a time-code division.
 */
#include "smf/EventMeaning.h"

#include "smf/ByteReader.h"
#include "smf/EventTables.h"

namespace smf {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr int kFirstTextType = 0x01;
constexpr int kLastTextType = 0x0F;  // 08..0F are reserved for texts by the format (08, 09: program, device names)
constexpr int kPortType = 0x21;

// A length (a variable-length quantity), and whether the data hold it
// whole: one they end inside leaves its last byte's top bit set, or has no
// byte at all.
std::uint32_t LengthAt(ByteReader& reader, const std::uint8_t* data, bool& whole) {
    // The start is kept to tell whether VarLen read anything. At the end of the data it reads
    // nothing, and data[Pos() - 1] would then be the byte before the length: a type byte such as
    // 51, with its top bit clear, would pass for a whole length. The index also needs data to be
    // the array the reader runs over.
    const int at = reader.Pos();
    const std::uint32_t length = reader.VarLen();
    whole = reader.Pos() > at && (data[reader.Pos() - 1] & 0x80) == 0;
    return length;
}

// The channel is cleared because a message may already have been read in full when the chunk-end
// test breaks it. Other fields keep what was read so far.
void Break(EventMeaning& m, Problem problem) {
    m.kind = EventKind::Broken;
    m.problem = problem;
    m.channel = 0;
}

bool AnyStatusByte(Bytes data) {
    for (const std::uint8_t b : data)
        if (b >= 0x80) return true;
    return false;
}

// Each byte gives seven bits, the low ones first: 00 40 is 0x40 << 7 = 8192, and 7F 7F is 16383.
int Int14(std::uint8_t lsb, std::uint8_t msb) { return (msb << 7) | lsb; }

// The maker's ID at the start of bytes; the bytes after it.
Bytes ReadMaker(SysExInfo& info, Bytes bytes) {
    // With no ID here, or one cut short below, makerBytes stays as it was; ReadSysEx takes 0 there
    // to mean that no maker is known.
    if (bytes.empty()) return bytes;
    if (bytes[0] != 0x00) {
        info.maker = bytes[0];
        info.makerBytes = 1;
        return bytes.subspan(1);
    }
    // A leading 00 announces a three-byte ID, of which the last two bytes are the number: 00 20 33
    // gives maker 0x2033 and makerBytes 3.
    if (bytes.size() < 3) return {};
    info.maker = (std::uint32_t{bytes[1]} << 8) | bytes[2];
    info.makerBytes = 3;
    return bytes.subspan(3);
}

// The bytes are joined at eight bits each, not seven, so the number reads like the bytes in hex:
// 40 00 7F becomes 0x40007F. The caller must pass at least three bytes.
std::uint32_t Address(Bytes b) { return (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2]; }

// What a SysEx message is, from its data (the bytes after its length).
void ReadSysEx(SysExInfo& info, Bytes data, bool packet) {
    info.packet = packet;
    // The closing F7 counts as part of the event's length, so it is taken off before the payload
    // is read; otherwise it could pass for a data byte.
    info.ends = !data.empty() && data.back() == 0xF7;
    Bytes payload = info.ends ? data.first(data.size() - 1) : data;
    if (packet) {
        // An F7 event continues an F0 message sent in packets, or carries
        // bytes to send as they are; some writers put a whole F0 message in
        // one, and then it says what it is.
        if (payload.empty() || payload[0] != 0xF0) return;
        // The wrapped F0 is dropped, so that the maker's ID comes first as it does in a plain F0
        // event.
        payload = payload.subspan(1);
    }
    const Bytes body = ReadMaker(info, payload);
    if (info.makerBytes == 0) return;
    // A byte past the end reads as -1, which equals no sub-ID, so a short universal message falls
    // through the tests below without a size check for each.
    const auto at = [&](std::size_t i) { return i < body.size() ? int{body[i]} : -1; };
    switch (info.maker) {
    case 0x7E:  // universal non-real-time
    case 0x7F:  // universal real-time
        info.device = static_cast<std::int16_t>(at(0));
        info.subId1 = static_cast<std::int16_t>(at(1));
        info.subId2 = static_cast<std::int16_t>(at(2));
        if (info.maker == 0x7E && info.subId1 == 0x09) {
            // Data 7E 7F 09 01 F7 leave the body 7F 09 01: device 7F, sub-IDs 09 and 01, hence
            // GmOn.
            if (info.subId2 == 0x01) info.what = SysExWhat::GmOn;
            if (info.subId2 == 0x02) info.what = SysExWhat::GmOff;
            if (info.subId2 == 0x03) info.what = SysExWhat::Gm2On;
        } else if (info.maker == 0x7E && info.subId1 == 0x06) {
            if (info.subId2 == 0x01) info.what = SysExWhat::IdentityRequest;
            if (info.subId2 == 0x02) info.what = SysExWhat::IdentityReply;
        } else if (info.maker == 0x7F && info.subId1 == 0x04 && info.subId2 >= 0x01 && info.subId2 <= 0x04 &&
                   body.size() >= 5) {
            static constexpr SysExWhat kDeviceControl[] = {SysExWhat::MasterVolume, SysExWhat::MasterBalance,
                                                           SysExWhat::MasterFineTuning, SysExWhat::MasterCoarseTuning};
            // The sub-ID was held to 1..4 above, which keeps the index inside the table; a new
            // entry needs that range widened too.
            info.what = kDeviceControl[info.subId2 - 1];
            // Coarse tuning uses only the high byte, centred on 64: 0x34 gives 52 - 64 = -12. The
            // others take 14 bits: a volume of 00 64 gives 100 * 128 = 12800.
            info.value = info.what == SysExWhat::MasterCoarseTuning ? body[4] - 64 : Int14(body[3], body[4]);
        }
        break;
    case 0x41:  // Roland: device, model 42 (GS), command 12 (DT1), address, data, checksum
        if (body.size() >= 6 && body[1] == 0x42 && body[2] == 0x12) {
            info.address = Address(body.subspan(3, 3));
            // The body starts at the device byte, so 10 42 12 40 00 7F 00 41 has its address at
            // 3..5 and its first data byte at 6. Only a 00 there makes it a reset; another value,
            // or none, stays GsData.
            info.what = info.address == 0x40007F && body.size() >= 7 && body[6] == 0x00 ? SysExWhat::GsReset
                                                                                       : SysExWhat::GsData;
        }
        break;
    case 0x43:  // Yamaha: 1n (parameter change to device n), model 4C (XG), address, data
        // The mask lets through every device number n in 1n. In the body 10 4C 00 00 7E 00 the
        // address is at 2..4 and the data byte at 5, which gives XgOn.
        if (body.size() >= 5 && (body[0] & 0xF0) == 0x10 && body[1] == 0x4C) {
            info.address = Address(body.subspan(2, 3));
            info.what = info.address == 0x00007E && body.size() >= 6 && body[5] == 0x00 ? SysExWhat::XgOn
                                                                                       : SysExWhat::XgData;
        }
        break;
    default:
        break;
    }
}

// A channel or system message that has all its data bytes, of the
// decoder's kind code (the status nibble of a channel message).
void ReadMessage(EventMeaning& m, int kind, Bytes data) {
    // The caller has set m.status and made sure that data hold the row's count of bytes, all below
    // 0x80; the indexes below rest on that. The kind has lost the channel, so it comes from the
    // status: 93 gives channel 4. Channels run from 1 to 16, which leaves 0 for none.
    if (kind < 0xF0) {
        m.channel = static_cast<std::uint8_t>((m.status & 0x0F) + 1);
        switch (kind) {
        case 0x80:
            m.kind = EventKind::NoteOff, m.key = data[0], m.velocity = data[1];
            break;
        case 0x90:
            // A velocity of 0 stays a NoteOn here, though MIDI receivers treat it as a release.
            m.kind = EventKind::NoteOn, m.key = data[0], m.velocity = data[1];
            break;
        case 0xA0:
            m.kind = EventKind::PolyPressure, m.key = data[0], m.pressure = data[1];
            break;
        case 0xB0:
            m.kind = EventKind::Control, m.controller = data[0], m.value = data[1];
            break;
        case 0xC0:
            // Programs count from 1, so data bytes 0..127 become 1..128.
            m.kind = EventKind::Program, m.program = static_cast<std::uint8_t>(data[0] + 1);
            break;
        case 0xD0:
            m.kind = EventKind::ChannelPressure, m.pressure = data[0];
            break;
        default:  // E0
            // The centre, 00 40, is 8192 and becomes 0; the range is -8192..8191.
            m.kind = EventKind::PitchBend, m.bend = static_cast<std::int16_t>(Int14(data[0], data[1]) - 8192);
            break;
        }
        return;
    }
    switch (kind) {
    case 0xF1:
        // One byte holds both parts: 35 is piece 3 with value 5.
        m.kind = EventKind::QuarterFrame, m.piece = static_cast<std::uint8_t>(data[0] >> 4), m.value = data[0] & 0x0F;
        break;
    case 0xF2:
        m.kind = EventKind::SongPosition, m.value = Int14(data[0], data[1]);
        break;
    case 0xF3:
        m.kind = EventKind::SongSelect, m.value = data[0];
        break;
    case 0xF6:
        m.kind = EventKind::TuneRequest;
        break;
    default:
        m.kind = EventKind::RealTime;
        break;
    }
}

// A meta event, with the reader on its type byte.  listed: whether the
// listing knows it by its type and length.
void ReadMeta(EventMeaning& m, ByteReader& reader, const std::uint8_t* fileData, bool listed) {
    const int type = reader.U8();
    if (type < 0) return Break(m, Problem::CutShort);
    m.metaType = static_cast<std::uint8_t>(type);
    bool whole = false;
    const std::uint32_t length = LengthAt(reader, fileData, whole);
    const Bytes data = reader.Take(length);
    // Stored before the length is checked, so that an event cut short still carries the bytes that
    // are there.
    m.data = data;
    if (!whole || data.size() < length) return Break(m, Problem::CutShort);
    if (!listed) {
        const MetaRow* row = FindMeta(m.metaType);
        // The decoder refuses a type that has a row only for its length, so the row's required
        // length is the one to report.
        if (row != nullptr) {
            // A type the listing knows, with another length than its own.
            m.expectedLength = static_cast<std::int16_t>(row->requiredLength);
            return Break(m, Problem::WrongLength);
        }
        if (type >= kFirstTextType && type <= kLastTextType) {
            m.kind = EventKind::Text;
        } else if (type == kPortType) {
            if (length != 1) {
                m.expectedLength = 1;
                return Break(m, Problem::WrongLength);
            }
            m.kind = EventKind::Port, m.value = data[0];
        } else {
            // Unknown rather than broken: the length was whole, so the event's end is certain even
            // though its type has no meaning here.
            m.kind = EventKind::Unknown, m.problem = Problem::UndefinedMeta;
        }
        return;
    }
    // The decoder has matched the length against the type's row, and the fixed indexes below rely
    // on it. Changing a required length in the table means changing its case here.
    switch (type) {
    case 0x00:
        m.kind = EventKind::SequenceNumber, m.value = (data[0] << 8) | data[1];
        break;
    case 0x20:
        // The value stays 0..15 as in the file, unlike m.channel, which counts from 1.
        if (data[0] > 15) return Break(m, Problem::BadValue);
        m.kind = EventKind::ChannelPrefix, m.value = data[0];
        break;
    case 0x2F:
        m.kind = EventKind::EndOfTrack;
        break;
    case 0x51:
        m.kind = EventKind::Tempo;
        // Three bytes, high one first: 07 A1 20 is 500000 microseconds a quarter, or 120 quarters
        // a minute.
        m.microsPerQuarter = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
        break;
    case 0x54:
        m.kind = EventKind::SmpteOffset;
        static constexpr std::uint8_t kRates[] = {24, 25, 29, 30};
        // The first byte packs the rate above five bits of hours: 61 has rate index 3 and hour 1,
        // so 30 frames a second. The 29 is the drop-frame rate.
        m.smpte = {kRates[(data[0] >> 5) & 3], static_cast<std::uint8_t>(data[0] & 0x1F), data[1], data[2], data[3], data[4]};
        break;
    case 0x58:
        m.kind = EventKind::TimeSignature;
        // The bytes are kept raw. The second is a power of two, so 6/8 arrives as 06 03.
        m.meter = {data[0], data[1], data[2], data[3]};
        break;
    case 0x59: {
        // The byte is signed, with flats below zero: FD is -3, three flats.
        const int sharps = static_cast<std::int8_t>(data[0]);
        if (sharps < -7 || sharps > 7 || data[1] > 1) return Break(m, Problem::BadValue);
        m.kind = EventKind::KeySignature;
        m.keySignature = {static_cast<std::int8_t>(sharps), data[1] == 1};
        break;
    }
    case 0x7F:
        m.kind = EventKind::SequencerSpecific;
        // The data begin with a maker's ID in the same form as SysEx, so its fields are shared;
        // the bytes after it stay in m.data only.
        ReadMaker(m.sysex, data);
        break;
    default:  // 01..07
        m.kind = EventKind::Text;
        break;
    }
}

}  // namespace

EventMeaning MeaningAt(const TrackBytes& track, int pos, const DecoderState& before) {
    // The listing's own decoder says what the row is and where it ends.
    ByteReader decoding(track.data, track.size, pos);
    // Steps over the delta time, since the decoder expects the event's first byte.
    decoding.VarLen();
    DecoderState state = before;
    NameTexts texts;
    const int kind = DecodeEventAt(decoding, state, texts);
    return MeaningOfDecoded(track, pos, before, kind, decoding.Pos());
}

// kind and end must come from decoding the event at this same pos with this same state, as
// MeaningAt does; a listing that has them already can call this directly and save a second decode.
EventMeaning MeaningOfDecoded(const TrackBytes& track, int pos, const DecoderState& before, int kind, int end) {
    EventMeaning m;
    ByteReader reader(track.data, track.size, pos);
    m.delta = reader.VarLen();
    m.start = reader.Pos();
    m.listingKind = static_cast<std::int16_t>(kind);
    const int first = reader.Peek();
    if (first < 0) {
        m.end = m.start;
        Break(m, Problem::CutShort);
        return m;
    }
    // The decoder's cursor, within the bytes after the event's start.
    m.end = end < m.start ? m.start : end > track.size ? track.size : end;
    // The clamp on m.end keeps this size from going negative and the span inside the data.
    const Bytes bytes(track.data + m.start, static_cast<std::size_t>(m.end - m.start));
    if (first == 0xFF) {
        m.status = 0xFF;
        reader.U8();
        ReadMeta(m, reader, track.data, m.listingKind != kUnknownKind);
    } else if (first == 0xF0 || first == 0xF7) {
        m.status = static_cast<std::uint8_t>(first);
        reader.U8();
        bool whole = false;
        const std::uint32_t length = LengthAt(reader, track.data, whole);
        m.data = reader.Take(length);
        if (!whole || m.data.size() < length) {
            Break(m, Problem::CutShort);
        } else {
            m.kind = EventKind::SysEx;
            ReadSysEx(m.sysex, m.data, first == 0xF7);
        }
    } else if (m.listingKind == kUnknownKind) {
        // The decoder's cursor stayed on this byte in both cases, so the event is empty. An
        // undefined status byte is merely unknown, while a data byte with no message to continue
        // is broken.
        if (first >= 0x80) {
            m.status = static_cast<std::uint8_t>(first);
            m.kind = EventKind::Unknown;
            m.problem = Problem::UndefinedStatus;
        } else {
            Break(m, Problem::NoStatus);
        }
    } else {
        // A message, with its status byte or under running status.
        m.runningStatus = first < 0x80;
        // After a status of 91, the bytes 3C 40 alone are a NoteOn on channel 2 with key 60 and
        // velocity 64: the row comes from the kind, the channel from the remembered status.
        m.status = m.runningStatus ? before.status : static_cast<std::uint8_t>(first);
        const MessageRow* row = m.runningStatus ? FindRunningStatus(m.listingKind) : FindMessage(m.status);
        const std::size_t statusBytes = m.runningStatus ? 0 : 1;
        if (row == nullptr || bytes.size() < statusBytes + static_cast<std::size_t>(row->dataBytes)) {
            Break(m, Problem::CutShort);
            return m;
        }
        const Bytes data = bytes.subspan(statusBytes);
        // The decoder takes data bytes by count without looking at them, so 90 3C 80 reaches here
        // as a whole message whose second data byte is really a status byte.
        if (AnyStatusByte(data)) {
            Break(m, Problem::StatusInData);
        } else {
            ReadMessage(m, m.listingKind, data);
        }
    }
    // The listing reads on into the next chunk's bytes; a player would not.
    if (m.kind != EventKind::Broken && (m.end > track.end || m.start >= track.end)) Break(m, Problem::PastChunkEnd);
    return m;
}

// Only channel messages pass a channel. The switch has no default, so a compiler can warn when a
// new kind is left out; unknown and broken events drop to the last line.
RowClass ClassOf(const EventMeaning& m) {
    switch (m.kind) {
    case EventKind::NoteOff:
    case EventKind::NoteOn:
        return RowClass::Of(EventClass::Notes, m.channel);
    case EventKind::PolyPressure:
        return RowClass::Of(EventClass::PolyPressure, m.channel);
    case EventKind::Control:
        return RowClass::Of(EventClass::Controllers, m.channel);
    case EventKind::Program:
        return RowClass::Of(EventClass::Programs, m.channel);
    case EventKind::ChannelPressure:
        return RowClass::Of(EventClass::ChannelPressure, m.channel);
    case EventKind::PitchBend:
        return RowClass::Of(EventClass::PitchBend, m.channel);
    case EventKind::QuarterFrame:
    case EventKind::SongPosition:
    case EventKind::SongSelect:
    case EventKind::TuneRequest:
    case EventKind::RealTime:
        return RowClass::Of(EventClass::System);
    case EventKind::SysEx:
        return RowClass::Of(EventClass::SysEx);
    case EventKind::Text:
        return RowClass::Of(EventClass::Texts);
    case EventKind::Tempo:
    case EventKind::TimeSignature:
    case EventKind::KeySignature:
        return RowClass::Of(EventClass::TempoMeterKey);
    case EventKind::SequenceNumber:
    case EventKind::ChannelPrefix:
    case EventKind::Port:
    case EventKind::EndOfTrack:
    case EventKind::SmpteOffset:
    case EventKind::SequencerSpecific:
        return RowClass::Of(EventClass::OtherMeta);
    case EventKind::Unknown:
    case EventKind::Broken:
        break;
    }
    return RowClass::Of(EventClass::BrokenOrUnknown);
}

// With the top bit clear the division counts ticks a quarter, and d goes back with its defaults.
// E728 has the high byte E7, or -25, and the low byte 28: 25 frames a second of 40 ticks each,
// 1000 ticks a second.
TimeCodeDivision TimeCodeOf(int division) {
    TimeCodeDivision d;
    if (!(division & 0x8000)) return d;
    d.timeCode = true;
    // The high byte is the negative count of frames a second, as the tempo
    // map reads it.
    d.framesPerSecond = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
    d.ticksPerFrame = division & 0xFF;
    return d;
}

}  // namespace smf
