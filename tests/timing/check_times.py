#!/usr/bin/env python3
"""Each row's time as Tarvok computes it against mido's, on the shared corpus.

    check_times.py PATH-TO-tarvok_row_times [CORPUS]

For every file of the corpus that mido reads and whose division counts ticks
per quarter note (mido has no time-code divisions), every row of every track
is given the time mido's own iteration of the file gives an event at the
same tick: for formats 0 and 1 the cumulative msg.time of `for msg in
MidiFile(...)` (the tracks merged, the tempo events of all of them in force),
for format 2 the cumulative mido.tick2second() of the track's own messages
under its own tempo events, as mido's iteration does it.  They must agree to
within 1 ms.  Rows at a tick at which mido has no event (end-of-track events,
which mido's merge drops, and rows of events mido reads otherwise) are not
compared; files mido refuses are skipped and named.

Exit status 0 when every compared row agrees, 1 otherwise, 77 when mido or
the corpus is missing.
"""

import os
import subprocess
import sys

TOLERANCE_S = 0.001
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mido"))
from mido_reading import DEFAULT_CORPUS, SKIP, mido  # noqa: E402


def mido_seconds_by_tick(mid):
    """Per track (a list indexed by track) a dict: tick -> seconds of mido's events."""
    if mid.type in (0, 1):
        merged = {}
        tick = 0
        seconds = 0.0
        for raw, timed in zip(mido.merge_tracks(mid.tracks), mid):
            tick += raw.time
            seconds += timed.time
            merged.setdefault(tick, seconds)
        return [merged] * len(mid.tracks)
    per_track = []
    for track in mid.tracks:
        times = {}
        tick = 0
        seconds = 0.0
        tempo = 500000
        for msg in track:
            if msg.time > 0:
                seconds += mido.tick2second(msg.time, mid.ticks_per_beat, tempo)
            tick += msg.time
            times.setdefault(tick, seconds)
            if msg.type == "set_tempo":
                tempo = msg.tempo
        per_track.append(times)
    return per_track


def tarvok_rows(tool, path):
    """(format, division, rows): rows as (track, tick, microseconds)."""
    # A corpus file takes well under a second; a run that does not end fails.
    out = subprocess.run([tool, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    if out.returncode != 0:
        return None
    rows, fmt, division = [], None, None
    for line in out.stdout.decode().splitlines():
        parts = line.split()
        if parts[0] == "track":
            fmt, division = int(parts[3]), int(parts[5])
            continue
        rows.append((int(parts[0]), int(parts[1]), int(parts[2])))
    return fmt, division, rows


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    corpus = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_CORPUS
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.lower().endswith((".mid", ".midi", ".rmi", ".kar")))
    if not files:
        print(f"no MIDI files in {corpus}: skipped")
        sys.exit(SKIP)
    compared = rows_total = failures = 0
    skipped = []
    for path in files:
        name = os.path.basename(path)
        listed = tarvok_rows(tool, path)
        if listed is None:
            skipped.append(f"{name} (no MIDI data)")
            continue
        fmt, division, rows = listed
        if division is None or division & 0x8000 or division == 0:
            skipped.append(f"{name} (division {division})")
            continue
        try:
            mid = mido.MidiFile(path)
            times = mido_seconds_by_tick(mid)
        except Exception as error:  # mido refuses broken files in many ways
            skipped.append(f"{name} (mido: {type(error).__name__})")
            continue
        file_compared = 0
        for track, tick, micros in rows:
            rows_total += 1
            if track > len(times) or tick not in times[track - 1]:
                continue
            expected = times[track - 1][tick]
            file_compared += 1
            if abs(micros / 1e6 - expected) > TOLERANCE_S:
                failures += 1
                if failures <= 20:
                    print(f"{name} track {track} tick {tick}: Tarvok {micros / 1e6:.6f} s, mido {expected:.6f} s")
        compared += file_compared
        print(f"{name}: format {fmt}, {file_compared} of {len(rows)} rows compared")
    for s in skipped:
        print(f"skipped {s}")
    print(f"{compared} of {rows_total} rows compared, {failures} more than 1 ms apart")
    if compared == 0:
        print("nothing compared")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
