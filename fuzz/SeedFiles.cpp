/*
 * Builds small MIDI files in memory, some well formed and some broken. Event streams are written
 * as hex text, turned into bytes and wrapped in chunks whose lengths and track count are computed
 * from the data, with a RIFF wrapper around some. Files whose header must disagree with their
 * content spell that header out in hex instead.
 */
#include "fuzz/SeedFiles.h"

#include <string_view>

namespace fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Characters that are not hex digits are skipped, so spacing is free: "4D" gives 4 * 16 + 13 = 77.
// An unpaired last digit is dropped.
Bytes Hex(std::string_view dump) {
    Bytes out;
    int high = -1;
    for (const char c : dump) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Cat(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}

// High byte first, as MIDI chunk lengths need: 6 becomes 00 00 00 06.
void Be32(Bytes& out, std::uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
}

Bytes Chunk(std::string_view type, const Bytes& data) {
    Bytes out(type.begin(), type.end());
    Be32(out, static_cast<std::uint32_t>(data.size()));
    Append(out, data);
    return out;
}

Bytes Smf(int format, int division, const std::vector<Bytes>& tracks) {
    const auto n = tracks.size();
    Bytes out = Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n),
                               static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
    for (const Bytes& t : tracks) Append(out, Chunk("MTrk", t));
    return out;
}

// RIFF sizes are little-endian, unlike those inside the MIDI data. The outer size adds 12 bytes
// for RMID, data and the inner size, so 26 bytes of MIDI give 38.
Bytes Riff(const Bytes& smf) {
    Bytes out = Hex("52494646");  // RIFF
    const auto size = static_cast<std::uint32_t>(smf.size() + 12);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    Append(out, Hex("524D4944 64617461"));  // RMID data
    const auto n = static_cast<std::uint32_t>(smf.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    Append(out, smf);
    return out;
}

}  // namespace

std::vector<SeedFile> SeedFiles() {
    const Bytes end = Hex("00 FF 2F 00");
    const Bytes metas = Hex(
        "00 FF 00 02 00 01  00 FF 01 05 50 69 61 6E 6F  00 FF 02 00  00 FF 03 04 54 72 6B 31"
        "00 FF 04 03 50 6E 6F  00 FF 05 02 6C 61  00 FF 06 01 41  00 FF 07 01 42"
        "00 FF 20 01 09  00 FF 51 03 07 A1 20  00 FF 54 05 60 00 03 00 00"
        "00 FF 58 04 04 02 18 08  00 FF 59 02 FD 01  00 FF 7F 03 00 00 41  00 FF 21 01 00"
        "00 FF 2F 00");
    const Bytes messages = Hex(
        "00 90 3C 64  60 80 3C 40  00 A0 3C 10  00 B0 07 64  00 C0 05  00 D0 20  00 E0 00 40"
        "00 F1 12  00 F2 00 01  00 F3 03  00 F6  00 F8  00 FA  00 FB  00 FC  00 FE  00 F4  00 F9"
        "00 FF 2F 00");
    // Data bytes without a status follow channel messages, but also F1, F8 and a meta event, where
    // the decoder must settle which status still holds.
    const Bytes running = Hex(
        "00 93 3C 64  10 3E 50  10 40 00  00 C5 10  00 11  00 F1 12  00 13  00 F8  00 3C 64"
        "00 FF 51 03 07 A1 20  00 3C  00 FF 2F 00");
    // The length 81 00 means 1 * 128 + 0 = 128 bytes, matched by 256 zero digits. The later 8F FF
    // FF 7F claims 33554431 bytes with only five left in the track.
    const Bytes exclusive = Hex(
        "00 F0 05 7E 7F 09 01 F7  00 F0 00  00 F7 02 F3 01  00 F0 81 00" + std::string(256, '0') +
        "00 F7 8F FF FF 7F 00  00 FF 2F 00");
    // Delta times grow from two bytes (81 48 is 128 + 72 = 200) to five and six, past the four
    // that the MIDI file format allows.
    const Bytes deltas = Hex(
        "81 48 90 3C 64  FF 7F 80 3C 40  FF FF FF 7F 90 3C 64  FF FF FF FF 7F 80 3C 40"
        "FF FF FF FF FF 0F FF 2F 00");
    // 81 00 announces 128 text bytes, so it must change together with the resize below.
    Bytes longText = Hex("00 FF 01 81 00");
    longText.resize(longText.size() + 128, 'a');
    Append(longText, end);

    std::vector<SeedFile> seeds = {
        {"end-only.mid", Smf(0, 480, {end})},
        {"metas.mid", Smf(0, 480, {metas})},
        {"messages.mid", Smf(0, 96, {messages})},
        {"running-status.mid", Smf(1, 480, {running, running})},
        {"exclusive.mid", Smf(0, 480, {exclusive})},
        {"deltas.mid", Smf(0, 480, {deltas})},
        {"long-text.mid", Smf(0, 480, {longText})},
        {"three-tracks.mid", Smf(1, 480, {metas, messages, running})},
        {"division-zero.mid", Smf(0, 0, {messages})},
        {"smpte-division.mid", Smf(0, 0xE728, {messages})},
        {"riff.rmi", Riff(Smf(1, 480, {metas, running}))},
        {"riff-cut.rmi", [&] {
             // The sizes were written before the cut, so the RIFF, data and MTrk lengths each
             // promise 20 bytes more than remain.
             Bytes r = Riff(Smf(0, 480, {messages}));
             r.resize(r.size() - 20);
             return r;
         }()},
        {"header-only.mid", Hex("4D546864 00000006 0000 0000 01E0")},
        {"long-header.mid", Cat(Hex("4D546864 00000008 0000 0001 01E0 0000"), Chunk("MTrk", end))},
        {"more-tracks-declared.mid", Cat(Hex("4D546864 00000006 0001 0040 01E0"), Chunk("MTrk", messages))},
        {"chunk-too-long.mid", Cat(Hex("4D546864 00000006 0000 0001 01E0 4D54726B 7FFFFFF0"), messages)},
        {"cut-note.mid", Hex("4D546864 00000006 0000 0001 01E0 4D54726B 00000003 00 90 3C")},
        {"zero-length-track.mid", Smf(1, 480, {Bytes{}, end})},
        {"data-byte-first.mid", Smf(0, 480, {Hex("00 3C 64 00 FF 2F 00")})},
        {"lone-ff.mid", Smf(0, 480, {Hex("00 FF")})},
    };
    return seeds;
}

}  // namespace fuzz
