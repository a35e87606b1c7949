// Prints what each row of every track of a file means and how long each
// note lasts, as the core reads them, for tests/meaning/check_meanings.py:
//
//   tarvok_event_meanings [--text] FILE
//
// Before each track "track N format F division D rows R"; then one line a
// row: "ROW TICK KIND field=value...", the fields the kind has (ch, key, vel,
// pressure, control, value, program, bend, tempo, num, dpow, clocks, n32,
// sharps, minor, keyname, meta, data, maker, what, problem), and for a
// note-on that starts a note "gate=TICKS closed=0|1".  Data in hex.  With
// --text, the row's 内容 text after " | ".  Every track is listed from a
// fresh state (no running status), as a player starts it.  Exit status 1
// when the file can't be read or holds no MIDI data.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "smf/EventMeaning.h"
#include "smf/MeaningNames.h"
#include "smf/MeaningText.h"
#include "smf/NoteGates.h"
#include "smf/SmfFile.h"

namespace {

void Field(std::string& line, const char* name, long long value) {
    line += ' ';
    line += name;
    line += '=';
    line += std::to_string(value);
}

void Field(std::string& line, const char* name, std::string_view value) {
    line += ' ';
    line += name;
    line += '=';
    line += value.empty() ? std::string_view("-") : value;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (const std::uint8_t b : bytes) s += kDigits[b >> 4], s += kDigits[b & 15];
    return s.empty() ? "-" : s;
}

std::string Line(const smf::MeaningRow& r, const smf::NoteGates& gates) {
    const smf::EventMeaning& m = r.meaning;
    std::string line = std::to_string(r.row) + ' ' + std::to_string(r.tick) + ' ' + std::string(smf::EventKindName(m.kind));
    if (m.channel) Field(line, "ch", m.channel);
    using K = smf::EventKind;
    switch (m.kind) {
    case K::NoteOff:
    case K::NoteOn:
        Field(line, "key", m.key);
        Field(line, "vel", m.velocity);
        if (const auto gate = gates.GateOfRow(r.row)) {
            Field(line, "gate", gate->length);
            Field(line, "closed", gate->closed);
        }
        break;
    case K::PolyPressure:
        Field(line, "key", m.key);
        Field(line, "pressure", m.pressure);
        break;
    case K::ChannelPressure:
        Field(line, "pressure", m.pressure);
        break;
    case K::Control:
        Field(line, "control", m.controller);
        Field(line, "value", m.value);
        break;
    case K::Program:
        Field(line, "program", m.program);
        break;
    case K::PitchBend:
        Field(line, "bend", m.bend);
        break;
    case K::QuarterFrame:
        Field(line, "piece", m.piece);
        Field(line, "value", m.value);
        break;
    case K::SongPosition:
    case K::SongSelect:
    case K::SequenceNumber:
    case K::ChannelPrefix:
    case K::Port:
        Field(line, "value", m.value);
        break;
    case K::RealTime:
    case K::TuneRequest:
        Field(line, "status", m.status);
        break;
    case K::Tempo:
        Field(line, "tempo", m.microsPerQuarter);
        break;
    case K::TimeSignature:
        Field(line, "num", m.meter.numerator);
        Field(line, "dpow", m.meter.denominatorPower);
        Field(line, "clocks", m.meter.clocks);
        Field(line, "n32", m.meter.thirtySeconds);
        break;
    case K::KeySignature:
        Field(line, "sharps", m.keySignature.sharps);
        Field(line, "minor", m.keySignature.minor);
        Field(line, "keyname", smf::KeyName(m.keySignature.sharps, m.keySignature.minor));
        break;
    case K::SmpteOffset:
        Field(line, "fps", m.smpte.framesPerSecond);
        Field(line, "hours", m.smpte.hours);
        Field(line, "minutes", m.smpte.minutes);
        Field(line, "seconds", m.smpte.seconds);
        Field(line, "frames", m.smpte.frames);
        Field(line, "subframes", m.smpte.subFrames);
        break;
    case K::SysEx:
        Field(line, "status", m.status);
        Field(line, "maker", m.sysex.maker);
        Field(line, "what", static_cast<int>(m.sysex.what));
        [[fallthrough]];
    case K::Text:
    case K::SequencerSpecific:
    case K::Unknown:
    case K::Broken:
        if (m.status == 0xFF) Field(line, "meta", m.metaType);
        Field(line, "data", Hex(m.data));
        if (m.problem != smf::Problem::None) Field(line, "problem", smf::ProblemName(m.problem));
        break;
    case K::EndOfTrack:
        break;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    bool text = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--text") == 0) text = true, ++arg;
    if (arg + 1 != argc) {
        std::fprintf(stderr, "usage: %s [--text] FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[arg], std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return 1;
    const smf::DataSpan span = smf::LocateSmfData(file.data(), file.size());
    if (span.size < static_cast<size_t>(smf::kHeaderBytes)) return 1;
    const std::uint8_t* data = file.data() + span.offset;
    const int size = static_cast<int>(span.size);
    // The file outlives everything here: the gates keep no bytes of their own.
    const std::shared_ptr<const std::uint8_t[]> owner(data, [](const std::uint8_t*) {});
    const smf::FileLayout layout = smf::ReadFileLayout(data, span.size);
    for (size_t t = 0; t < layout.trackChunks.size(); ++t) {
        const smf::TrackChunk& chunk = layout.trackChunks[t];
        if (!layout.HasBytes(chunk)) {
            std::printf("track %zu format %d division %d rows 0\n", t + 1, layout.format, layout.division);
            continue;
        }
        const smf::TrackBytes track{data, size, chunk.start, chunk.end};
        smf::RowState from;
        from.pos = static_cast<int>(chunk.start);
        const smf::NoteGates gates = smf::NoteGates::Make(owner, track, from);
        std::printf("track %zu format %d division %d rows %d\n", t + 1, layout.format, layout.division, gates.Rows());
        std::string line;
        smf::ForEachMeaning(track, from, gates.Rows(), [&](const smf::MeaningRow& r) {
            line = Line(r, gates);
            if (text) {
                line += " | ";
                smf::AppendMeaningText(line, r.meaning);
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
    }
    return 0;
}
