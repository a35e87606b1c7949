#!/usr/bin/env python3
"""Installs the build into a fresh prefix, as `cmake --install` does for a
desktop, and checks what a desktop finds there: the programs (tarvok and
tarvok-list, with its manual page where man finds it), the menu entry
(desktop-file-validate), the software centre's description (appstreamcli
validate, where installed), the RIFF MIDI type (update-mime-database, where
installed) and the icon theme's pictures (an SVG and PNGs of their sizes).

    check_install.py CMAKE BUILD_DIR

Exit status 0 on success, 1 on a failure.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

DESKTOP_ID = "org.tarvok.Tarvok"
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    return done.returncode, (done.stdout + done.stderr).strip()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check(prefix):
    failures = []
    share = os.path.join(prefix, "share")
    for path in ("bin/tarvok", "share/tarvok/tarvok.html", "bin/tarvok-list", "share/man/man1/tarvok-list.1"):
        if not os.path.isfile(os.path.join(prefix, path)):
            failures.append("not installed: " + path)

    # tarvok-list beside tarvok: it runs from the prefix, and man finds its
    # page there.
    listing = os.path.join(prefix, "bin", "tarvok-list")
    if os.path.isfile(listing):
        code, out = run(listing, "--version")
        if code != 0 or not out.startswith("tarvok-list "):
            failures.append("installed tarvok-list --version: %d %s" % (code, out))
    page = os.path.join(share, "man", "man1", "tarvok-list.1")
    if os.path.isfile(page) and shutil.which("man"):
        code, out = run("man", "-M", os.path.join(share, "man"), "-w", "tarvok-list")
        if code != 0 or os.path.realpath(out.strip()) != os.path.realpath(page):
            failures.append("man -M PREFIX/share/man -w tarvok-list: " + out)

    desktop = os.path.join(share, "applications", DESKTOP_ID + ".desktop")
    if not os.path.isfile(desktop):
        failures.append("no desktop file at " + desktop)
    elif not shutil.which("desktop-file-validate"):
        failures.append("desktop-file-validate is not installed (Debian: desktop-file-utils; ./dev test installs it)")
    else:
        code, out = run("desktop-file-validate", desktop)
        if code != 0 or "error" in out.lower():
            failures.append("desktop-file-validate: " + out)
        with open(desktop, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        expected = {"Exec": "tarvok %f", "Icon": "tarvok", "MimeType": "audio/midi;audio/x-midi;audio/x-rmid;"}
        for key, value in expected.items():
            if entry.get(key) != value:
                failures.append("desktop file: %s=%r, expected %r" % (key, entry.get(key), value))
        for key in ("Name", "Name[ja]", "Comment", "Categories"):
            if not entry.get(key):
                failures.append("desktop file: no " + key)

    metainfo = os.path.join(share, "metainfo", DESKTOP_ID + ".metainfo.xml")
    if not os.path.isfile(metainfo):
        failures.append("no metainfo file at " + metainfo)
    elif shutil.which("appstreamcli"):
        code, out = run("appstreamcli", "validate", "--no-net", metainfo)
        if code != 0:
            failures.append("appstreamcli validate: " + out)

    mime = os.path.join(share, "mime")
    if not os.path.isfile(os.path.join(mime, "packages", "tarvok.xml")):
        failures.append("no MIME type for RIFF MIDI files")
    elif shutil.which("update-mime-database"):
        code, out = run("update-mime-database", mime)
        types = os.path.join(mime, "types")
        if code != 0 or not os.path.isfile(types) or "audio/x-rmid" not in open(types).read().split():
            failures.append("update-mime-database did not take audio/x-rmid: " + out)

    icons = os.path.join(share, "icons", "hicolor")
    svg = os.path.join(icons, "scalable", "apps", "tarvok.svg")
    if not os.path.isfile(svg) or "<svg" not in open(svg, encoding="utf-8").read():
        failures.append("no scalable icon at " + svg)
    for size in PNG_SIZES:
        png = os.path.join(icons, "%dx%d" % (size, size), "apps", "tarvok.png")
        found = png_size(png) if os.path.isfile(png) else None
        if found != (size, size):
            failures.append("icon %s: %s" % (png, found or "missing"))
    return failures


def main():
    if len(sys.argv) != 3:
        print("usage: check_install.py CMAKE BUILD_DIR", file=sys.stderr)
        return 2
    cmake, build = sys.argv[1:]
    prefix = tempfile.mkdtemp(prefix="tarvok-install-")
    try:
        code, out = run(cmake, "--install", build, "--prefix", prefix)
        if code != 0:
            print("FAILED: cmake --install:\n" + out)
            return 1
        failures = check(prefix)
        for failure in failures:
            print("FAILED:", failure)
        if not failures:
            print("ok: installed for a desktop under", prefix)
        return 1 if failures else 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
