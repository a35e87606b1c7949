#pragma once
// The names the MIDI standards give to the numbers of events: notes,
// controllers, programs, drum sounds and kits, makers of SysEx messages and
// the universal SysEx messages, keys, and the kinds of events themselves.
// ASCII, from the standards' own tables; "" where a table has no name.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "smf/EventMeaning.h"

namespace smf {

// The octave key 60 (middle C) is named in: 4 (C4, as General MIDI's
// documents and most sequencers name it) or 3 (C3, as Yamaha's and
// Roland's instruments do).
constexpr int kMiddleCOctave4 = 4;
constexpr int kMiddleCOctave3 = 3;

// A key's name with its octave, sharps for the black keys: "C4", "F#-1",
// "G9".  Room for the longest, "C#-2", and a zero.
using NoteNameText = char[8];
std::size_t WriteNoteName(NoteNameText& text, int key, int middleCOctave = kMiddleCOctave4);

// The MIDI 1.0 control change table: "Channel Volume", "Damper Pedal", ...
std::string_view ControllerName(int controller);
// General MIDI Level 1's instruments, program 1..128.
std::string_view GmProgramName(int program);
// GS's standard drum sets (channel 10), program 1..128: "Standard Set" for
// 1, ...; "" for a program that is none of them.
std::string_view GsDrumSetName(int program);
// General MIDI Level 1's percussion on channel 10, keys 35..81.
std::string_view GmDrumName(int key);
// A SysEx maker's name by its ID (SysExInfo::maker, makerBytes).
std::string_view MakerName(std::uint32_t maker, int makerBytes);
// A universal SysEx message by its sub-IDs: "General MIDI System On",
// "MIDI Tuning Standard", ...; the sub-ID 2 may be -1 (the data end).
std::string_view UniversalSysExName(bool realTime, int subId1, int subId2);
// The SysEx messages told apart: "GM System On", "GS Reset", ...
std::string_view SysExWhatName(SysExWhat what);
// A key signature's key: "C", "F#", "Bb", "Cb" (the tonic); the mode apart.
std::string_view KeyName(int sharps, bool minor);

// Names for scripts and tools, one word each: "note_on", "cut_short".
std::string_view EventKindName(EventKind kind);
std::string_view ProblemName(Problem problem);

}  // namespace smf
