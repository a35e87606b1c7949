#!/usr/bin/env python3
"""tarvok-list's merged rows and their fields against mido's reading of
every file of the shared corpus.

    check_merge.py PATH-TO-tarvok-list [CORPUS]

For each file, `tarvok-list --merge --format jsonl` (every line parsed by
Python's json module) against mido:

- the order: mido's own merge_tracks (a stable sort of every track's
  messages by tick) gives the messages in order; the same sort of
  (tick, track, message) tells each one's track.  Tarvok's rows, the
  end-of-track events left out (merge_tracks puts one at the end), must be
  the same (track, tick, bytes): the bytes as the file has them, a message
  under running status without its status byte, an exclusive event's data
  without its length;
- the fields of every row against the message's (channel, key, velocity,
  controller, value, program, bend, pressure, tempo, numerator,
  denominator, key signature, the text);
- the times: each row's microseconds, and each note's length in
  microseconds, within 1 us of exact arithmetic (fractions) under mido's
  tempo events (every track's in format 1, the track's own otherwise);
- the same rows as TSV (`--format tsv`, parsed by Python's csv module):
  their tracks, ticks, offsets and times the JSON lines'.

Files mido refuses, and files where Tarvok reads rows a player would not
(broken or unknown rows: a data byte after a meta event that mido reads
under the running status before it, a chunk cut short), are named, not
compared.  Exit status 0 when everything compared agrees, 1 otherwise, 77
when mido or the corpus is missing.
"""

import csv
import io
import json
import os
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mido"))
from mido_reading import DEFAULT_CORPUS, SKIP, mido  # noqa: E402


def run(tool, *args):
    out = subprocess.run([tool, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env={"LC_ALL": "C.UTF-8"})
    return out.returncode, out.stdout.decode("utf-8"), out.stderr.decode("utf-8", "replace")


def var_len(data, at):
    value = 0
    while at < len(data):
        b = data[at]
        at += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            break
    return value, at


def file_bytes(msg):
    """The message's bytes as Tarvok's rows have them."""
    if msg.type == "sysex":
        return bytes(msg.data)  # without F0 and F7; compared with the row's data (see row_bytes)
    return bytes(msg.bytes())


def row_bytes(row, msg):
    data = bytes.fromhex(row["bytes"])
    if row["kind"] == "sysex":
        _, at = var_len(data, 1)
        data = data[at:]
        if data[-1:] == b"\xf7":
            data = data[:-1]
        if row["bytes"][:2] == "F7" and data[:1] == b"\xf0":
            data = data[1:]
        return data
    if row.get("running_status"):
        return bytes(msg.bytes())[:1] + data
    return data


def expected_fields(msg):
    t, f = msg.type, {}
    if not msg.is_meta and hasattr(msg, "channel"):
        f["channel"] = msg.channel + 1
    if t in ("note_on", "note_off"):
        f.update(key=msg.note, velocity=msg.velocity)
    elif t == "polytouch":
        f.update(key=msg.note, pressure=msg.value)
    elif t == "control_change":
        f.update(controller=msg.control, value=msg.value)
    elif t == "program_change":
        f.update(program=msg.program + 1)
    elif t == "aftertouch":
        f.update(pressure=msg.value)
    elif t == "pitchwheel":
        f.update(bend=msg.pitch)
    elif t == "set_tempo":
        f.update(tempo=msg.tempo)
    elif t == "time_signature":
        f.update(numerator=msg.numerator, denominator=msg.denominator, clocks=msg.clocks_per_click,
                 thirty_seconds=msg.notated_32nd_notes_per_beat)
    elif t == "key_signature":
        f.update(key_signature=msg.key)
    elif t in ("text", "copyright", "track_name", "instrument_name", "lyrics", "marker", "cue_marker"):
        text = msg.name if t in ("track_name", "instrument_name") else msg.text
        # Compared where Latin-1 and Windows-1252 (Tarvok's Latin-1) agree.
        if all(not 0x80 <= ord(c) <= 0x9F for c in text):
            f.update(text=text)
    return f


def actual_field(row, name):
    if name == "key_signature":
        return row.get("key_name", "") + ("m" if row.get("mode") == "minor" else "")
    return row.get(name)


class Exact:
    """Ticks to exact microseconds under a list of (tick, tempo), as mido's tempo events say."""

    def __init__(self, division, tempos):
        self.segments = [(0, Fraction(0), 500000)]
        for tick, tempo in sorted(tempos, key=lambda t: t[0]):
            last_tick, base, rate = self.segments[-1]
            if tick == last_tick:
                self.segments[-1] = (tick, base, tempo)
                continue
            self.segments.append((tick, base + Fraction((tick - last_tick) * rate, division), tempo))
        self.division = division

    def at(self, tick):
        lo = 0
        for i, s in enumerate(self.segments):
            if s[0] <= tick:
                lo = i
        start, base, rate = self.segments[lo]
        return base + Fraction((tick - start) * rate, self.division)


class Report:
    def __init__(self):
        self.rows = self.fields = self.times = self.failures = 0
        self.skipped = []

    def fail(self, text):
        self.failures += 1
        if self.failures <= 30:
            print("FAIL " + text)


def check_file(tool, path, report):
    name = os.path.basename(path)
    code, out, err = run(tool, "--merge", "--format", "jsonl", "--texts", "latin1", path)
    if code != 0:
        report.skipped.append(f"{name} (tarvok-list: {err.strip()})")
        return
    rows = [json.loads(line) for line in out.splitlines()]
    try:
        mid = mido.MidiFile(path)
    except Exception as error:  # mido refuses broken files in many ways
        report.skipped.append(f"{name} (mido refuses it: {type(error).__name__})")
        return
    if any(r["kind"] in ("broken", "unknown") for r in rows):
        report.skipped.append(f"{name} (rows a player would not read: "
                              f"{sorted({r.get('problem', r['kind']) for r in rows if r['kind'] in ('broken', 'unknown')})})")
        return
    # Every message with its track and tick, sorted stably by tick: the order
    # of mido's merge_tracks, which is checked to be so.
    tagged = []
    for t, track in enumerate(mid.tracks, start=1):
        tick = 0
        for msg in track:
            tick += msg.time
            tagged.append((tick, t, msg))
    tagged.sort(key=lambda m: m[0])
    theirs = [m for m in tagged if m[2].type != "end_of_track"]
    merged = [m for m in mido.merge_tracks(mid.tracks) if m.type != "end_of_track"]
    if [m.bytes() for m in merged] != [m[2].bytes() for m in theirs]:
        report.fail(f"{name}: the stable sort by tick is not mido's merge_tracks")
        return
    ours = [r for r in rows if r["kind"] != "end_of_track"]
    if len(ours) != len(theirs):
        report.fail(f"{name}: {len(ours)} merged rows, mido {len(theirs)}")
        return
    for i, (row, (tick, track, msg)) in enumerate(zip(ours, theirs)):
        got = (row["track"], row["tick"], row_bytes(row, msg))
        want = (track, tick, file_bytes(msg))
        if got != want:
            report.fail(f"{name} row {i}: (track, tick, bytes) {got}, mido {want}")
            return
        report.rows += 1
        for field, value in expected_fields(msg).items():
            report.fields += 1
            if actual_field(row, field) != value:
                report.fail(f"{name} row {i} ({row['kind']}): {field} {actual_field(row, field)!r}, mido {value!r}")
    # Times against exact arithmetic, where the division counts ticks.
    division = mid.ticks_per_beat
    if division and division < 0x8000:
        tempos = {t: [] for t in range(1, len(mid.tracks) + 1)}
        for tick, track, msg in tagged:
            if msg.type == "set_tempo":
                tempos[track].append((tick, msg.tempo))
        every = [m for t in sorted(tempos) for m in tempos[t]]
        exact = {t: Exact(division, every if mid.type == 1 else tempos[t]) for t in tempos}
        for row in rows:
            e = exact[row["track"]]
            start = e.at(row["tick"])
            report.times += 1
            if abs(row["us"] - start) >= 1:
                report.fail(f"{name} track {row['track']} tick {row['tick']}: {row['us']} us, exactly {float(start)}")
            if "gate_us" in row:
                length = e.at(row["tick"] + row["gate"]) - start
                report.times += 1
                if abs(row["gate_us"] - length) >= 1:
                    report.fail(f"{name} track {row['track']} tick {row['tick']}: a gate of {row['gate_us']} us, "
                                f"exactly {float(length)}")
    # The same rows as TSV, read by the csv module.
    code, out, err = run(tool, "--merge", "--format", "tsv", "--columns", "track,tick,time,offset,gate,meaning,value", path)
    table = list(csv.reader(io.StringIO(out, newline=""), delimiter="\t"))
    if code != 0 or table[0] != ["track", "tick", "time", "offset", "gate", "meaning", "value"] or len(table) != len(rows) + 1:
        report.fail(f"{name}: TSV of {len(table) - 1} rows, JSON lines {len(rows)}")
        return
    for cells, row in zip(table[1:], rows):
        us = row["us"]
        time = f"{us // 3600000000}:{us // 60000000 % 60:02}:{us // 1000000 % 60:02}.{us // 1000 % 1000:03}"
        gate = "" if "gate" not in row else str(row["gate"]) + ("" if row.get("closed", True) else "+")
        want = [str(row["track"]), str(row["tick"]), time, row["offset"], gate]
        got = cells[:3] + [int(cells[3], 16) if len(cells[3]) >= 4 else None] + cells[4:5]
        if got != want:
            report.fail(f"{name}: TSV row {cells}, JSON lines {want}")
            return
    print(f"{name}: {len(rows)} rows merged")


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    tool = args.pop(0)
    corpus = args[0] if args else DEFAULT_CORPUS
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.lower().endswith((".mid", ".midi", ".rmi", ".kar"))) if os.path.isdir(corpus) else []
    if not files:
        print(f"no MIDI files in {corpus}: skipped")
        sys.exit(SKIP)
    report = Report()
    for path in files:
        check_file(tool, path, report)
    for s in report.skipped:
        print("not compared: " + s)
    print(f"{report.rows} rows in mido's order, {report.fields} fields and {report.times} times compared; "
          f"{len(report.skipped)} files not compared; {report.failures} failures")
    if report.rows == 0:
        print("nothing compared")
        return 1
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
