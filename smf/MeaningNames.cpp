// The standards' tables of names, each standing here once.

#include "smf/MeaningNames.h"

#include <array>
#include <charconv>

namespace smf {

namespace {

// The MIDI 1.0 table of control change numbers.  Controllers
// 32..63 are the low bytes (LSB) of 0..31; the table leaves the others
// undefined.
constexpr std::array<std::string_view, 32> kControllersLow = {
    "Bank Select", "Modulation Wheel", "Breath Controller", "", "Foot Controller", "Portamento Time",
    "Data Entry", "Channel Volume", "Balance", "", "Pan", "Expression Controller", "Effect Control 1",
    "Effect Control 2", "", "", "General Purpose 1", "General Purpose 2", "General Purpose 3",
    "General Purpose 4", "", "", "", "", "", "", "", "", "", "", "", "",
};
// The same order as the table above, since controller c + 32 carries the low byte of controller c:
// "Channel Volume" is at index 7 there for controller 7, and its LSB at index 7 here for
// controller 39. A name put in one table needs its fellow in the other.
constexpr std::array<std::string_view, 32> kControllersLowLsb = {
    "Bank Select LSB", "Modulation Wheel LSB", "Breath Controller LSB", "", "Foot Controller LSB",
    "Portamento Time LSB", "Data Entry LSB", "Channel Volume LSB", "Balance LSB", "", "Pan LSB",
    "Expression Controller LSB", "Effect Control 1 LSB", "Effect Control 2 LSB", "", "",
    "General Purpose 1 LSB", "General Purpose 2 LSB", "General Purpose 3 LSB", "General Purpose 4 LSB",
    "", "", "", "", "", "", "", "", "", "", "", "",
};
// Indexed by controller less 64. The empty names hold the places of undefined controllers, so
// removing one would shift every name after it, the channel mode messages among them.
constexpr std::array<std::string_view, 64> kControllersHigh = {
    "Damper Pedal", "Portamento On/Off", "Sostenuto", "Soft Pedal", "Legato Footswitch", "Hold 2",
    "Sound Variation", "Timbre/Harmonic Intensity", "Release Time", "Attack Time", "Brightness",
    "Decay Time", "Vibrato Rate", "Vibrato Depth", "Vibrato Delay", "Sound Controller 10",
    "General Purpose 5", "General Purpose 6", "General Purpose 7", "General Purpose 8",
    "Portamento Control", "", "", "", "High Resolution Velocity Prefix", "", "",
    "Reverb Send Level", "Tremolo Depth", "Chorus Send Level", "Celeste Depth", "Phaser Depth",
    "Data Increment", "Data Decrement", "NRPN LSB", "NRPN MSB", "RPN LSB", "RPN MSB", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "",
    // 120..127: the channel mode messages
    "All Sound Off", "Reset All Controllers", "Local Control", "All Notes Off", "Omni Mode Off", "Omni Mode On",
    "Mono Mode On", "Poly Mode On",
};

// Indexed by program less 1, since programs are counted from 1 here as in EventMeaning::program:
// program 1 is index 0 and program 128 is index 127.
constexpr std::array<std::string_view, 128> kGmPrograms = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi", "Celesta", "Glockenspiel", "Music Box",
    "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ",
    "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar harmonics", "Acoustic Bass",
    "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1", "Slap Bass 2",
    "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings",
    "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1", "String Ensemble 2",
    "SynthStrings 1", "SynthStrings 2", "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit", "Trumpet",
    "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
    "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba",
    "Bag pipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum",
    "Melodic Tom", "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore",
    "Bird Tweet", "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// The key of the first name in kGmDrums. The lookup and the check below both subtract it, so it
// must change together with the table's first entry.
constexpr int kFirstGmDrum = 35;
// One name a key without gaps, for keys 35 to 81: 81 - 35 + 1 = 47 names. Key 60 is index 25, "Hi
// Bongo".
constexpr std::array<std::string_view, 47> kGmDrums = {
    "Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap", "Electric Snare",
    "Low Floor Tom", "Closed Hi Hat", "High Floor Tom", "Pedal Hi-Hat", "Low Tom", "Open Hi-Hat", "Low-Mid Tom",
    "Hi-Mid Tom", "Crash Cymbal 1", "High Tom", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine",
    "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2", "Hi Bongo", "Low Bongo",
    "Mute Hi Conga", "Open Hi Conga", "Low Conga", "High Timbale", "Low Timbale", "High Agogo", "Low Agogo",
    "Cabasa", "Maracas", "Short Whistle", "Long Whistle", "Short Guiro", "Long Guiro", "Claves",
    "Hi Wood Block", "Low Wood Block", "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle",
};

// A table with fewer names than its size would leave the last ones empty.
static_assert(kControllersLow[19] == "General Purpose 4" && kControllersLowLsb[19] == "General Purpose 4 LSB");
// The second check guards the middle of the table. RPN MSB is the last name before a run of 18
// empty ones, so a name lost before it and an extra empty one after it would still leave "Poly
// Mode On" in its place, but would move this one from index 101 - 64 = 37.
static_assert(kControllersHigh[127 - 64] == "Poly Mode On" && kControllersHigh[101 - 64] == "RPN MSB");
// Both look at the last place of their table, which is empty if the list is a name short. A list
// with too many names doesn't compile at all.
static_assert(kGmPrograms[127] == "Gunshot" && kGmDrums[81 - kFirstGmDrum] == "Open Triangle");

// A row of the tables whose numbers have wide gaps. They are searched with Find, where the dense
// tables above are indexed.
struct Named {
    int number;
    std::string_view name;
};

// GS's standard drum sets by program number.
constexpr Named kGsDrumSets[] = {
    {1, "Standard Set"}, {9, "Room Set"},    {17, "Power Set"},     {25, "Electronic Set"}, {26, "TR-808 Set"},
    {33, "Jazz Set"},    {41, "Brush Set"},  {49, "Orchestra Set"}, {57, "SFX Set"},        {128, "CM-64/CM-32L Set"},
};

// The MIDI Manufacturers Association's IDs of the makers whose messages
// files hold most; three-byte IDs as 0x00xxyy.
constexpr Named kMakers[] = {
    {0x01, "Sequential"}, {0x04, "Moog"},        {0x06, "Lexicon"},    {0x07, "Kurzweil"},
    {0x0F, "Ensoniq"},    {0x10, "Oberheim"},    {0x11, "Apple"},      {0x13, "Digidesign"},
    {0x18, "E-mu"},       {0x1C, "Eventide"},    {0x29, "PPG"},        {0x33, "Clavia"},
    {0x3E, "Waldorf"},    {0x40, "Kawai"},       {0x41, "Roland"},     {0x42, "Korg"},
    {0x43, "Yamaha"},     {0x44, "Casio"},       {0x47, "Akai"},       {0x48, "Victor"},
    {0x4C, "Sony"},       {0x4E, "Teac"},        {0x51, "Fostex"},     {0x52, "Zoom"},
    {0x7D, "Non-Commercial"}, {0x7E, "Universal Non-Real Time"}, {0x7F, "Universal Real Time"},
};
// Kept apart from the one-byte IDs because the same number can stand in both: 0x41 is Roland as
// one byte, and 00 00 41 is Microsoft as three. In one table the first row found would hide the
// other.
constexpr Named kMakers3[] = {
    {0x000E, "Alesis"}, {0x0041, "Microsoft"}, {0x2029, "Focusrite/Novation"}, {0x2032, "Behringer"},
    {0x2033, "Access"}, {0x203C, "Elektron"},  {0x206B, "Arturia"},            {0x2109, "Native Instruments"},
};

// A row for a universal message. Real-time and non-real-time messages number their sub-IDs
// separately, so realTime is part of what is matched: sub-ID 04 is "MIDI Time Code Cueing" without
// it and "Device Control" with it.
struct Universal {
    bool realTime;
    int subId1;
    int subId2;  // -1: any
    std::string_view name;
};
// The order matters, because UniversalSysExName takes the first row that fits. Rows with a second
// sub-ID of their own must stand before the -1 row of the same first sub-ID, or that row would
// hide them. So 06 02 finds "Identity Reply", while 06 05 falls through to "General Information".
constexpr Universal kUniversal[] = {
    {false, 0x01, -1, "Sample Dump Header"},
    {false, 0x02, -1, "Sample Data Packet"},
    {false, 0x03, -1, "Sample Dump Request"},
    {false, 0x04, -1, "MIDI Time Code Cueing"},
    {false, 0x05, -1, "Sample Dump Extensions"},
    {false, 0x06, 0x01, "Identity Request"},
    {false, 0x06, 0x02, "Identity Reply"},
    {false, 0x06, -1, "General Information"},
    {false, 0x07, -1, "File Dump"},
    {false, 0x08, 0x00, "Bulk Tuning Dump Request"},
    {false, 0x08, 0x01, "Bulk Tuning Dump"},
    {false, 0x08, 0x03, "Tuning Dump Request"},
    {false, 0x08, 0x04, "Key-Based Tuning Dump"},
    {false, 0x08, 0x05, "Scale/Octave Tuning Dump, 1 Byte"},
    {false, 0x08, 0x06, "Scale/Octave Tuning Dump, 2 Bytes"},
    {false, 0x08, 0x07, "Single Note Tuning Change with Bank"},
    {false, 0x08, 0x08, "Scale/Octave Tuning, 1 Byte"},
    {false, 0x08, 0x09, "Scale/Octave Tuning, 2 Bytes"},
    {false, 0x08, -1, "MIDI Tuning Standard"},
    {false, 0x09, 0x01, "General MIDI System On"},
    {false, 0x09, 0x02, "General MIDI System Off"},
    {false, 0x09, 0x03, "General MIDI 2 System On"},
    {false, 0x09, -1, "General MIDI"},
    {false, 0x0A, -1, "Downloadable Sounds"},
    {false, 0x0B, -1, "File Reference"},
    {false, 0x0C, -1, "MIDI Visual Control"},
    {false, 0x0D, -1, "MIDI Capability Inquiry"},
    {false, 0x7B, -1, "End of File"},
    {false, 0x7C, -1, "Wait"},
    {false, 0x7D, -1, "Cancel"},
    {false, 0x7E, -1, "NAK"},
    {false, 0x7F, -1, "ACK"},
    {true, 0x01, 0x01, "MTC Full Message"},
    {true, 0x01, 0x02, "MTC User Bits"},
    {true, 0x01, -1, "MIDI Time Code"},
    {true, 0x02, -1, "MIDI Show Control"},
    {true, 0x03, -1, "Notation Information"},
    {true, 0x04, 0x01, "Master Volume"},
    {true, 0x04, 0x02, "Master Balance"},
    {true, 0x04, 0x03, "Master Fine Tuning"},
    {true, 0x04, 0x04, "Master Coarse Tuning"},
    {true, 0x04, 0x05, "Global Parameter Control"},
    {true, 0x04, -1, "Device Control"},
    {true, 0x05, -1, "Real Time MTC Cueing"},
    {true, 0x06, -1, "MIDI Machine Control Command"},
    {true, 0x07, -1, "MIDI Machine Control Response"},
    {true, 0x08, 0x02, "Single Note Tuning Change"},
    {true, 0x08, 0x07, "Single Note Tuning Change with Bank"},
    {true, 0x08, 0x08, "Scale/Octave Tuning, 1 Byte"},
    {true, 0x08, 0x09, "Scale/Octave Tuning, 2 Bytes"},
    {true, 0x08, -1, "MIDI Tuning Standard"},
    {true, 0x09, -1, "Controller Destination Setting"},
    {true, 0x0A, -1, "Key-Based Instrument Control"},
    {true, 0x0B, -1, "Scalable Polyphony MIP"},
    {true, 0x0C, -1, "Mobile Phone Control"},
};

// The first row with this number, or an empty name when there is none. The array's size is deduced
// from the argument, so a table can grow without a change here.
template <std::size_t N>
std::string_view Find(const Named (&table)[N], std::uint32_t number) {
    // The tables are short and hold no negative numbers, so a plain scan is enough and the cast
    // below can't make two different numbers equal.
    for (const Named& n : table)
        if (static_cast<std::uint32_t>(n.number) == number) return n.name;
    return {};
}

// Key signatures by sharps + 7.
constexpr std::array<std::string_view, 15> kMajorKeys = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                         "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
// The same index means the same signature as in the major table, so each name here is the relative
// minor of the one there: index 7, no sharps or flats, is C major and A minor.
constexpr std::array<std::string_view, 15> kMinorKeys = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                                         "E",  "B",  "F#", "C#", "G#", "D#", "A#"};

}  // namespace

// Writes the name and octave with a closing zero and returns the length without that zero.
// middleCOctave is the octave number that key 60 is to have: with 4, key 61 gives 61 / 12 - 5 + 4
// = 4 and the text "C#4"; with 3, key 0 gives 0 - 5 + 3 = -2 and "C-2".
std::size_t WriteNoteName(NoteNameText& text, int key, int middleCOctave) {
    static constexpr std::string_view kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // A key out of range is named as key 0. Without this a negative key would give a negative
    // remainder and index before the table.
    if (key < 0 || key > 127) key = 0;
    const std::string_view name = kNames[key % 12];
    // copy returns the number of characters written and adds no zero, so p stands where the octave
    // begins.
    char* p = text + name.copy(text, name.size());
    // The end given is one short of the array, which leaves room for the closing zero whatever
    // to_chars writes. The size is that of the whole array because text is a reference to it; as a
    // pointer parameter it would be the size of a pointer.
    p = std::to_chars(p, text + sizeof text - 1, key / 12 - 5 + middleCOctave).ptr;
    *p = '\0';
    return static_cast<std::size_t>(p - text);
}

// An undefined controller and a number outside 0..127 both give an empty name, so a caller can't
// tell them apart by the result.
std::string_view ControllerName(int c) {
    if (c < 0 || c > 127) return {};
    if (c < 32) return kControllersLow[static_cast<std::size_t>(c)];
    if (c < 64) return kControllersLowLsb[static_cast<std::size_t>(c - 32)];
    // Controllers 64 to 127, the channel mode messages included: 100 is index 36, "RPN LSB", and
    // 123 is index 59, "All Notes Off".
    return kControllersHigh[static_cast<std::size_t>(c - 64)];
}

// Program 0 has no name here: a program number taken straight from a message's data byte, 0..127,
// must have 1 added first.
std::string_view GmProgramName(int program) {
    return program >= 1 && program <= 128 ? kGmPrograms[static_cast<std::size_t>(program - 1)] : std::string_view{};
}

// Only the exact program numbers in the table have names. Program 2 gives an empty name, not that
// of the set at program 1.
std::string_view GsDrumSetName(int program) { return program >= 1 ? Find(kGsDrumSets, static_cast<std::uint32_t>(program)) : ""; }

std::string_view GmDrumName(int key) {
    // Signed, so that a key below 35 becomes a negative index that the next line can refuse. Key
    // 38 gives 3, "Acoustic Snare".
    const int i = key - kFirstGmDrum;
    return i >= 0 && i < static_cast<int>(kGmDrums.size()) ? kGmDrums[static_cast<std::size_t>(i)] : std::string_view{};
}

// The length chooses the table, since the number alone doesn't settle the maker. A length of 0,
// which SysExInfo has when the data hold no ID, gives an empty name, as an ID in neither table
// does.
std::string_view MakerName(std::uint32_t maker, int makerBytes) {
    if (makerBytes == 1) return Find(kMakers, maker);
    if (makerBytes == 3) return Find(kMakers3, maker);
    return {};
}

// The arguments may be the -1 that SysExInfo holds where the data end early. A missing second
// sub-ID equals only the -1 rows, so 06 alone gives "General Information"; a missing first one
// equals no row and gives an empty name.
std::string_view UniversalSysExName(bool realTime, int subId1, int subId2) {
    for (const Universal& u : kUniversal)
        if (u.realTime == realTime && u.subId1 == subId1 && (u.subId2 == subId2 || u.subId2 == -1)) return u.name;
    return {};
}

std::string_view SysExWhatName(SysExWhat what) {
    switch (what) {
    // Other has no name of its own and leaves the switch for the empty one at the end. The maker
    // and the sub-IDs tell more about such a message.
    case SysExWhat::Other: break;
    case SysExWhat::GmOn: return "GM System On";
    case SysExWhat::GmOff: return "GM System Off";
    case SysExWhat::Gm2On: return "GM2 System On";
    case SysExWhat::IdentityRequest: return "Identity Request";
    case SysExWhat::IdentityReply: return "Identity Reply";
    case SysExWhat::MasterVolume: return "Master Volume";
    case SysExWhat::MasterBalance: return "Master Balance";
    case SysExWhat::MasterFineTuning: return "Master Fine Tuning";
    case SysExWhat::MasterCoarseTuning: return "Master Coarse Tuning";
    case SysExWhat::GsReset: return "GS Reset";
    // Covers every GS parameter that isn't the reset, so the name is only the family's; which
    // parameter it is stands in SysExInfo::address. XgData below is the same for XG.
    case SysExWhat::GsData: return "GS";
    case SysExWhat::XgOn: return "XG System On";
    case SysExWhat::XgData: return "XG";
    }
    return {};
}

// The signature alone doesn't name a key, so minor picks the table: -3 is index 4 in both, "Eb" in
// major and "C" in minor. A count outside -7..7 gives an empty name and never reaches the tables.
std::string_view KeyName(int sharps, bool minor) {
    if (sharps < -7 || sharps > 7) return {};
    return (minor ? kMinorKeys : kMajorKeys)[static_cast<std::size_t>(sharps + 7)];
}

// One fixed word a kind, in lower case with underscores, unlike the display names above. The
// switch has no default, so a compiler that warns of unhandled enumerators can point out a new
// kind; without a case it would get the empty name.
std::string_view EventKindName(EventKind kind) {
    switch (kind) {
    case EventKind::NoteOff: return "note_off";
    case EventKind::NoteOn: return "note_on";
    case EventKind::PolyPressure: return "poly_pressure";
    case EventKind::Control: return "control_change";
    case EventKind::Program: return "program_change";
    case EventKind::ChannelPressure: return "channel_pressure";
    case EventKind::PitchBend: return "pitch_bend";
    case EventKind::QuarterFrame: return "quarter_frame";
    case EventKind::SongPosition: return "song_position";
    case EventKind::SongSelect: return "song_select";
    case EventKind::TuneRequest: return "tune_request";
    case EventKind::RealTime: return "real_time";
    case EventKind::SysEx: return "sysex";
    case EventKind::SequenceNumber: return "sequence_number";
    case EventKind::Text: return "text";
    case EventKind::ChannelPrefix: return "channel_prefix";
    case EventKind::Port: return "port";
    case EventKind::EndOfTrack: return "end_of_track";
    case EventKind::Tempo: return "tempo";
    case EventKind::SmpteOffset: return "smpte_offset";
    case EventKind::TimeSignature: return "time_signature";
    case EventKind::KeySignature: return "key_signature";
    case EventKind::SequencerSpecific: return "sequencer_specific";
    case EventKind::Unknown: return "unknown";
    case EventKind::Broken: return "broken";
    }
    return {};
}

// Made as EventKindName is, with a word for None too, so an empty result means a value outside the
// enumerators.
std::string_view ProblemName(Problem problem) {
    switch (problem) {
    case Problem::None: return "none";
    case Problem::UndefinedStatus: return "undefined_status";
    case Problem::UndefinedMeta: return "undefined_meta";
    case Problem::NoStatus: return "no_status";
    case Problem::WrongLength: return "wrong_length";
    case Problem::CutShort: return "cut_short";
    case Problem::PastChunkEnd: return "past_chunk_end";
    case Problem::StatusInData: return "status_in_data";
    case Problem::BadValue: return "bad_value";
    }
    return {};
}

}  // namespace smf
