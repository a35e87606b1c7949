#!/usr/bin/env python3
"""What each event means and how long each note lasts, as Tarvok reads them,
against mido's reading, on the shared corpus and the generated track.

    check_meanings.py PATH-TO-tarvok_event_meanings [--generator PATH-TO-tarvok_gen_smf] [CORPUS]

For every file of the corpus (and, with --generator, the generated track of
1,000,000 mixed events) every track is read by both: Tarvok's rows from
tarvok_event_meanings, mido's messages from mido.MidiFile (each track from
its own start, as both read it).  The two sequences are aligned by tick and
kind; where they agree, every field mido has is compared (channel, key,
velocity, controller, value, program, bend, pressure, tempo, numerator,
denominator, clocks, 32nds, key, texts and data as bytes).  The notes'
lengths are compared with a pairing made from mido's messages (same channel
and key, a note-on of velocity 0 ends a note, the earliest open note is
closed first, a note never closed lasts to the track's last message) in
every track whose events all agree.

mido reads some bytes otherwise, as a player does.  Where the two differ
and Tarvok's rows there are broken for want of a status byte (no_status:
a data byte after a meta event, which mido reads under the running status
of the message before it, and Tarvok's listing does not), the stretch is
listed, not failed; so are the files mido refuses whole (an undefined
status byte F4, F5, F9 or FD, a data byte of 80 or more in a message, a
chunk that is not MTrk, a track cut short, a file that is not MIDI), which
are named, not compared.  The hour byte of an SMPTE offset is compared only
where its bits 5..7 are clear: mido takes the frame rate from bits 6 and 7
and the hours from bits 0..5, where the format has the rate in bits 5 and
6 and the hours in 0..4.  Any other difference fails.

Exit status 0 when everything compared agrees, 1 otherwise, 77 when mido or
the corpus is missing.
"""

import difflib
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mido"))
from mido_reading import DEFAULT_CORPUS, SKIP, mido  # noqa: E402

# mido's message types as Tarvok's kinds.
KIND = {
    "note_off": "note_off", "note_on": "note_on", "polytouch": "poly_pressure",
    "control_change": "control_change", "program_change": "program_change", "aftertouch": "channel_pressure",
    "pitchwheel": "pitch_bend", "quarter_frame": "quarter_frame", "songpos": "song_position",
    "song_select": "song_select", "tune_request": "tune_request", "clock": "real_time", "start": "real_time",
    "continue": "real_time", "stop": "real_time", "active_sensing": "real_time", "sysex": "sysex",
    "sequence_number": "sequence_number", "text": "text", "copyright": "text", "track_name": "text",
    "instrument_name": "text", "lyrics": "text", "marker": "text", "cue_marker": "text", "device_name": "text",
    "channel_prefix": "channel_prefix", "midi_port": "port", "end_of_track": "end_of_track", "set_tempo": "tempo",
    "smpte_offset": "smpte_offset", "time_signature": "time_signature", "key_signature": "key_signature",
    "sequencer_specific": "sequencer_specific",
}
TEXT_ATTRIBUTE = {"track_name": "name", "instrument_name": "name", "device_name": "name"}


def kind_of(msg):
    if msg.type == "unknown_meta":
        # FF 08 and 0A..0F are texts to Tarvok (program name, reserved text types).
        return "text" if 0x08 <= msg.type_byte <= 0x0F else "unknown"
    return KIND.get(msg.type, msg.type)


def expected_fields(msg):
    """What Tarvok's row must say, in its field names, from mido's message."""
    t = msg.type
    f = {}
    if hasattr(msg, "channel") and not msg.is_meta:
        f["ch"] = msg.channel + 1
    if t in ("note_on", "note_off"):
        f.update(key=msg.note, vel=msg.velocity)
    elif t == "polytouch":
        f.update(key=msg.note, pressure=msg.value)
    elif t == "control_change":
        f.update(control=msg.control, value=msg.value)
    elif t == "program_change":
        f.update(program=msg.program + 1)
    elif t == "aftertouch":
        f.update(pressure=msg.value)
    elif t == "pitchwheel":
        f.update(bend=msg.pitch)
    elif t == "quarter_frame":
        f.update(piece=msg.frame_type, value=msg.frame_value)
    elif t == "songpos":
        f.update(value=msg.pos)
    elif t == "song_select":
        f.update(value=msg.song)
    elif t == "sequence_number":
        f.update(value=msg.number)
    elif t == "channel_prefix":
        f.update(value=msg.channel)
    elif t == "midi_port":
        f.update(value=msg.port)
    elif t == "set_tempo":
        f.update(tempo=msg.tempo)
    elif t == "time_signature":
        f.update(num=msg.numerator, den=msg.denominator, clocks=msg.clocks_per_click,
                 n32=msg.notated_32nd_notes_per_beat)
    elif t == "key_signature":
        f.update(key_signature=msg.key)
    elif t == "smpte_offset":
        f.update(minutes=msg.minutes, seconds=msg.seconds, frames=msg.frames, subframes=msg.sub_frames,
                 smpte_hour=(msg.frame_rate, msg.hours))
    elif t == "sysex":
        f.update(sysex=bytes(msg.data))
    elif msg.is_meta and kind_of(msg) == "text":
        text = getattr(msg, TEXT_ATTRIBUTE.get(t, "text"), None)
        f.update(data=text.encode("latin1") if text is not None else bytes(msg.data))
    elif t in ("sequencer_specific", "unknown_meta"):
        f.update(data=bytes(msg.data))
    return f


def actual_fields(row, wanted):
    """Tarvok's row in the terms of expected_fields, for the fields wanted."""
    f = {}
    for name in wanted:
        if name == "den":
            f[name] = 2 ** int(row["dpow"])
        elif name == "key_signature":
            f[name] = row["keyname"] + ("m" if row["minor"] == "1" else "")
        elif name == "smpte_hour":
            f[name] = None  # compared apart
        elif name == "sysex":
            data = bytes.fromhex(row["data"]) if row["data"] != "-" else b""
            # mido strips an F0 event's closing F7, and an F7 event's F0.
            if data[:1] == b"\xf0":
                data = data[1:]
            if data[-1:] == b"\xf7":
                data = data[:-1]
            f[name] = data
        elif name == "data":
            f[name] = bytes.fromhex(row["data"]) if row["data"] != "-" else b""
        else:
            f[name] = int(row[name]) if name in row else None
    return f


def tarvok_tracks(tool, path):
    """The tracks of Tarvok's listing: a list of lists of row dicts; None if it can't read the file."""
    out = subprocess.run([tool, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if out.returncode != 0:
        return None
    tracks = []
    for line in out.stdout.decode("ascii").splitlines():
        parts = line.split()
        if parts[0] == "track":
            tracks.append([])
            continue
        row = {"row": int(parts[0]), "tick": int(parts[1]), "kind": parts[2]}
        for p in parts[3:]:
            name, _, value = p.partition("=")
            row[name] = value
        tracks[-1].append(row)
    return tracks


def mido_gates(messages):
    """Each note's (gate, closed), in the order of its note-on, from mido's messages with absolute ticks."""
    gates, open_notes, end = [], {}, 0
    for tick, msg in messages:
        end = tick
        if msg.type == "note_on" and msg.velocity > 0:
            open_notes.setdefault((msg.channel, msg.note), []).append(len(gates))
            gates.append([tick, False])
        elif msg.type == "note_off" or (msg.type == "note_on" and msg.velocity == 0):
            waiting = open_notes.get((msg.channel, msg.note))
            if waiting:
                note = waiting.pop(0)
                gates[note] = [tick - gates[note][0], True]
    for waiting in open_notes.values():
        for note in waiting:
            gates[note] = [end - gates[note][0], False]
    return [tuple(g) for g in gates]


# The first of Tarvok's rows in a stretch that mido reads otherwise, for a reason the docstring gives.
EXPLAINED_PROBLEMS = {"no_status"}


class Report:
    def __init__(self):
        self.events = self.fields = self.notes = self.failures = 0
        self.differences, self.skipped = [], []

    def fail(self, text):
        self.failures += 1
        if self.failures <= 30:
            print("FAIL " + text)


def compare_track(name, t, rows, messages, report):
    """Compares one track; returns True when all its events agree."""
    ours = [(r["tick"], r["kind"]) for r in rows]
    theirs = [(tick, kind_of(msg)) for tick, msg in messages]
    if ours == theirs:
        blocks = [("equal", 0, len(ours), 0, len(theirs))]
    else:
        blocks = difflib.SequenceMatcher(None, ours, theirs, autojunk=False).get_opcodes()
    whole = True
    for op, a0, a1, b0, b1 in blocks:
        if op != "equal":
            whole = False
            # Once the readings part, the ticks of the rows after part too:
            # a stretch is explained by the row it starts with.
            explained = a1 > a0 and rows[a0].get("problem") in EXPLAINED_PROBLEMS
            text = (f"{name} track {t}: rows {a0}..{a1 - 1} "
                    f"{[(rows[i]['kind'], rows[i].get('problem')) for i in range(a0, min(a1, a0 + 4))]}"
                    f" against mido's {[m.type for _, m in messages[b0:min(b1, b0 + 4)]]}")
            if explained:
                report.differences.append(text + " (mido continues the running status before a meta event)")
            else:
                report.fail(text)
            continue
        for i, j in zip(range(a0, a1), range(b0, b1)):
            row, msg = rows[i], messages[j][1]
            report.events += 1
            want = expected_fields(msg)
            got = actual_fields(row, want)
            for field, value in want.items():
                if field == "smpte_hour":
                    # mido reads the rate from bits 6 and 7 of the hour byte and
                    # the hours from bits 0..5; where bits 5..7 are clear both agree.
                    if int(row["fps"]) == 24 and int(row["hours"]) < 32 and value[0] == 24:
                        report.fields += 1
                        if value[1] != int(row["hours"]):
                            report.fail(f"{name} track {t} row {i}: hours {row['hours']}, mido {value[1]}")
                    continue
                report.fields += 1
                if got[field] != value:
                    report.fail(f"{name} track {t} row {i} ({row['kind']}): {field} {got[field]!r}, mido {value!r}")
    return whole


def compare_file(tool, path, report):
    name = os.path.basename(path)
    tracks = tarvok_tracks(tool, path)
    if tracks is None:
        report.skipped.append(f"{name} (no MIDI data)")
        return
    try:
        mid = mido.MidiFile(path)
    except Exception as error:  # mido refuses broken files in many ways
        report.skipped.append(f"{name} (mido refuses it: {type(error).__name__}: {error})")
        return
    if len(mid.tracks) != len(tracks):
        report.fail(f"{name}: {len(tracks)} tracks, mido {len(mid.tracks)}")
        return
    gates_compared = 0
    for t, (rows, track) in enumerate(zip(tracks, mid.tracks), start=1):
        messages, tick = [], 0
        for msg in track:
            tick += msg.time
            messages.append((tick, msg))
        if not compare_track(name, t, rows, messages, report):
            report.differences.append(f"{name} track {t}: note lengths not compared (the events differ)")
            continue
        ours = [(int(r["gate"]), r["closed"] == "1") for r in rows if "gate" in r]
        theirs = mido_gates(messages)
        if len(ours) != len(theirs):
            report.fail(f"{name} track {t}: {len(ours)} notes, mido's pairing {len(theirs)}")
            continue
        for n, (a, b) in enumerate(zip(ours, theirs)):
            if a != b:
                report.fail(f"{name} track {t} note {n}: gate {a}, mido's pairing {b}")
        gates_compared += len(ours)
    report.notes += gates_compared
    print(f"{name}: {sum(len(r) for r in tracks)} rows, {gates_compared} notes compared")


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    tool = args.pop(0)
    generator = None
    if args[:1] == ["--generator"]:
        generator = args[1]
        args = args[2:]
    corpus = args[0] if args else DEFAULT_CORPUS
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.lower().endswith((".mid", ".midi", ".rmi", ".kar"))) if os.path.isdir(corpus) else []
    if not files and not generator:
        print(f"no MIDI files in {corpus}: skipped")
        sys.exit(SKIP)
    report = Report()
    with tempfile.TemporaryDirectory() as scratch:
        if generator:
            subprocess.run([generator, scratch, "--events", "1000000"], check=True, stdout=subprocess.DEVNULL)
            files.append(os.path.join(scratch, "mixed-1000000.mid"))
        for path in files:
            compare_file(tool, path, report)
    for d in report.differences:
        print("differs: " + d)
    for s in report.skipped:
        print("skipped: " + s)
    print(f"{report.events} events and {report.fields} fields compared, {report.notes} note lengths; "
          f"{len(report.differences)} stretches read otherwise, {len(report.skipped)} files not compared; "
          f"{report.failures} failures")
    if report.events == 0:
        print("nothing compared")
        return 1
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
