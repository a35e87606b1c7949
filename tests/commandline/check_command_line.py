#!/usr/bin/env python3
"""tarvok's command line, run as a process: --help and --version print and
end without a display, an unknown option is told on standard error with
status 2 and no window, and of several files the first opens while the rest
are told.  Every run has a deadline; a window that started is ended by
SIGTERM once what was waited for has come.

    check_command_line.py TARVOK
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE = 60  # seconds: a busy machine, never luck


def env(display):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DISPLAY", "WAYLAND", "QT_QPA"))}
    e["LC_ALL"] = "C.UTF-8"
    if display:
        e["QT_QPA_PLATFORM"] = "offscreen"
    return e


def run(tarvok, *args):
    """A run that ends by itself, without a display."""
    r = subprocess.run([tarvok, *args], env=env(False), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=DEADLINE)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def started(tarvok, args, wanted):
    """Starts the window offscreen, waits for wanted on standard error (and
    for the window to be still up then), ends it; what it wrote."""
    p = subprocess.Popen([tarvok, *args], env=env(True), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    err = b""
    os.set_blocking(p.stderr.fileno(), False)
    until = time.monotonic() + DEADLINE
    try:
        while wanted.encode() not in err:
            if time.monotonic() > until:
                raise AssertionError(f"no {wanted!r} on standard error within {DEADLINE} s: {err!r}")
            if p.poll() is not None:
                err += p.stderr.read() or b""
                raise AssertionError(f"ended ({p.returncode}) before {wanted!r}: {err!r}")
            chunk = p.stderr.read()
            if chunk:
                err += chunk
            else:
                time.sleep(0.02)
        assert p.poll() is None, "the window did not stay up"
    finally:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    return err.decode()


def main():
    tarvok = sys.argv[1]
    failures = []

    def check(what, ok, detail=""):
        if not ok:
            failures.append(f"{what}: {detail}")

    status, out, err = run(tarvok, "--help")
    check("--help", status == 0 and out.startswith("Usage: tarvok [OPTION]... [FILE]\n") and "--version" in out
          and err == "", (status, out, err))
    status, out, err = run(tarvok, "-h")
    check("-h", status == 0 and out.startswith("Usage: tarvok"), (status, out, err))
    status, out, err = run(tarvok, "--version")
    check("--version", (status, out, err) == (0, "tarvok 1.00\n", ""), (status, out, err))
    status, out, err = run(tarvok, "-platform", "offscreen", "--version")
    check("Qt's option before --version", (status, out) == (0, "tarvok 1.00\n"), (status, out, err))
    status, out, err = run(tarvok, "--bogus", "song.mid")
    check("an unknown option", status == 2 and out == "" and
          err == "tarvok: Unknown option 'bogus'.\nTry 'tarvok --help' for more information.\n", (status, out, err))

    with tempfile.TemporaryDirectory() as folder:
        first, second = os.path.join(folder, "first.mid"), os.path.join(folder, "曲 2.mid")
        for path in (first, second):
            with open(path, "wb") as f:
                f.write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0")
        try:
            err = started(tarvok, [first, second], f"tarvok: {second}: not opened: a window opens one file, {first}\n")
            check("a second file", err.count("tarvok:") == 1, err)
        except AssertionError as e:
            failures.append(f"a second file: {e}")

    for f in failures:
        print("FAIL", f)
    if not failures:
        print("all checks held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
