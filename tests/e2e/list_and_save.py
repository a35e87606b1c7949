#!/usr/bin/env python3
"""Tarvok as a person uses it, in a real window on a virtual X server.

Opens a two-track file through the real open dialog, picks track 2 and lists
it from the keyboard, presses Space again (which lists once more: the focus
is back on 解析開始, so no save dialog comes), copies every row with Ctrl+A
and Ctrl+C and reads the clipboard (xclip), saves the listing through the
real save dialog and compares the saved file with the bytes it must hold.
Then starts the program again as `tarvok FILE`, lists track 2 of the file
opened that way and copies it.  The program is driven with the mouse and the
keyboard through xdotool; nothing inside it is reached any other way.

    list_and_save.py PATH-TO-TARVOK

Exit status 0 on success, 1 on a failure, 77 when Xvfb, xdotool or xclip is
missing.
Set TARVOK_E2E_SCREENSHOTS to a folder to keep a picture of each step
(needs ImageMagick's import).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Qt's own file dialogs, in Japanese where Qt's translations are installed.
OPEN_TITLE = "(Open|開く)"
SAVE_TITLE = "(Save As|名前を付けて保存)"
STEP_TIMEOUT = 20  # seconds for any one window or file to appear

# The main window's template is 315 x 211 dialog units; controls are placed
# by their dialog-unit rectangles, so their pixel places scale with the window.
TEMPLATE_SIZE = (315, 211)
BROWSE = (265, 31, 30, 15)
ANALYZE = (151, 58, 47, 26)
SAVE = (151, 85, 47, 14)
TRACK_LIST = (117, 58, 25, 40)
EVENTS = (15, 109, 281, 89)


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def chunk(kind, data):
    return kind + len(data).to_bytes(4, "big") + data


def song():
    """Format 1, two tracks, division 480."""
    header = chunk(b"MThd", (1).to_bytes(2, "big") + (2).to_bytes(2, "big") + (480).to_bytes(2, "big"))
    tempo = bytes.fromhex("00 FF 51 03 07 A1 20  00 FF 2F 00")
    track2 = (bytes.fromhex("00 FF 03 05") + b"Piano"   # track name
              + bytes.fromhex("00 C0 05")               # program change
              + vlq(480) + bytes.fromhex("90 3C 64")    # note on
              + vlq(480) + bytes.fromhex("3C 00")       # running status
              + bytes.fromhex("00 F0 00")               # exclusive, no data
              + vlq(1920) + bytes.fromhex("FF 2F 00"))  # end of track
    return header + chunk(b"MTrk", tempo) + chunk(b"MTrk", track2)


# Track 2 as it must be saved: position, delta time, name, value, joined by
# two blanks, CR LF after every line, the names in code page 932.
EXPECTED_ROWS = [
    ("1,0", "0", "FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名", "Piano"),
    ("1,0", "0", "Cnpn:ﾌﾟﾛｸﾞﾗﾑﾁｪﾝｼﾞ", "C005"),
    ("1,48", "480", "9nntve:ﾉｰﾄon", "903C64"),
    ("1,96", "480", "9nntve:ﾉｰﾄon", "903C00"),
    ("1,96", "0", "F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", ""),
    ("2,96", "1920", "FF2F00:End of Track", "FF2F00"),
]
EXPECTED = b"".join("  ".join(row).encode("cp932") + b"\r\n" for row in EXPECTED_ROWS)
# The same rows copied: Unicode text, a line feed after every row.
EXPECTED_COPY = "".join("  ".join(row) + "\n" for row in EXPECTED_ROWS)


class Failure(Exception):
    pass


class Session:
    def __init__(self, tarvok, work):
        self.tarvok = tarvok
        self.work = work
        self.xvfb = None
        self.app = None
        self.log = None
        self.env = None
        self.shots = os.environ.get("TARVOK_E2E_SCREENSHOTS")
        self.step = 0

    # --- the X server and the program ---------------------------------------

    def start_x(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                byte = pipe.read(1)
                if not byte:
                    break
                number += byte
        if not number.strip():
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":" + number.decode().strip(),
            "QT_QPA_PLATFORM": "xcb",
            "HOME": self.work,
            "XDG_RUNTIME_DIR": self.work,
            "LC_ALL": "C.UTF-8",
        })
        self.env.pop("XAUTHORITY", None)

    def start_app(self, *args):
        self.log = os.path.join(self.work, "tarvok.log")
        with open(self.log, "ab") as log:
            self.app = subprocess.Popen([self.tarvok, *args], env=self.env, cwd=self.work, stdout=log,
                                        stderr=subprocess.STDOUT)

    def end_app(self, main):
        """Escape ends the window, and with it the program."""
        self.xdo("windowfocus", "--sync", main)
        self.xdo("key", "Escape")
        try:
            code = self.app.wait(STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end on Escape")
        if code != 0:
            raise Failure("the program ended with status %d" % code)

    def app_output(self):
        if not self.log or not os.path.exists(self.log):
            return ""
        with open(self.log, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        for proc in (self.app, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()

    # --- xdotool ------------------------------------------------------------

    def xdo(self, *args, timeout=STEP_TIMEOUT):
        try:
            done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s: no answer within %d s" % (" ".join(args), timeout))
        if done.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(args), done.stderr.strip()))
        return done.stdout

    def window(self, name):
        """The id of the visible window with exactly that title, waiting for it."""
        if self.app.poll() is not None:
            raise Failure("the program ended early with status %d" % self.app.returncode)
        ids = self.xdo("search", "--sync", "--onlyvisible", "--name", "^%s$" % name).split()
        return ids[0]

    def click(self, wid, rect, dy=None):
        """Clicks the middle of a control given in dialog units (or dy pixels below its top)."""
        geometry = dict(line.split("=") for line in self.xdo("getwindowgeometry", "--shell", wid).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        x, y, w, h = rect
        px = (x + w / 2) * width / TEMPLATE_SIZE[0]
        py = (y + h / 2) * height / TEMPLATE_SIZE[1] if dy is None else y * height / TEMPLATE_SIZE[1] + dy
        self.xdo("mousemove", "--window", wid, str(int(px)), str(int(py)))
        self.xdo("click", "1")
        time.sleep(0.3)

    def clipboard(self):
        """The clipboard's text, as another program pastes it."""
        try:
            done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
                                  timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("xclip: no answer within %d s" % STEP_TIMEOUT)
        if done.returncode != 0:
            raise Failure("xclip found nothing on the clipboard: %s" % done.stderr.decode(errors="replace").strip())
        return done.stdout.decode("utf-8")

    def copy_all_rows(self, main):
        """Clicks the first row of the event list, then Ctrl+A and Ctrl+C."""
        self.click(main, EVENTS, dy=30)
        self.xdo("key", "ctrl+a")
        self.xdo("key", "ctrl+c")
        time.sleep(0.3)
        return self.clipboard()

    def visible_any(self, name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                               env=self.env, capture_output=True, text=True)
        return bool(found.stdout.split())

    def visible(self, wid, name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                               env=self.env, capture_output=True, text=True)
        return wid in found.stdout.split()

    def type_path(self, wid, title, path):
        """Types a full path into a file dialog's name field and confirms it."""
        time.sleep(0.3)  # let the dialog settle and its name field take the focus
        self.xdo("windowfocus", "--sync", wid)
        self.xdo("key", "--clearmodifiers", "ctrl+a")
        self.xdo("type", "--delay", "15", path)
        # The first Return may only close the name field's completion list;
        # the dialog takes the next one.
        for _ in range(3):
            self.xdo("key", "Return")
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                if not self.visible(wid, title):
                    return
                time.sleep(0.1)
            self.xdo("windowfocus", "--sync", wid)
        raise Failure("the dialog %r did not take the path %s" % (title, path))

    def shot(self, what):
        if not self.shots or not shutil.which("import"):
            return
        self.step += 1
        os.makedirs(self.shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(self.shots, "%02d-%s.png" % (self.step, what))],
                       env=self.env, capture_output=True, timeout=STEP_TIMEOUT)

    # --- what the person does -----------------------------------------------

    def run(self):
        midi = os.path.join(self.work, "two-tracks.mid")
        with open(midi, "wb") as f:
            f.write(song())
        output = os.path.join(self.work, "track2.txt")

        self.start_x()
        self.start_app()
        main = self.window("Tarvok")
        self.shot("started")

        self.click(main, BROWSE)
        dialog = self.window(OPEN_TITLE)
        self.shot("open-dialog")
        self.type_path(dialog, OPEN_TITLE, midi)
        self.shot("opened")

        # Track "1" is selected after opening; a click on it and the down
        # arrow select "2", Tab goes on to 解析開始 and Space presses it.
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.xdo("key", "Tab")
        self.xdo("key", "space")
        time.sleep(0.5)
        self.shot("listed")

        # The focus is back on 解析開始 after the listing: Space lists again
        # rather than reaching 結果保存 and its save dialog.
        self.xdo("key", "space")
        time.sleep(1.0)
        if self.visible_any(SAVE_TITLE):
            raise Failure("Space after the listing opened the save dialog")
        self.shot("listed-again")

        copied = self.copy_all_rows(main)
        if copied != EXPECTED_COPY:
            raise Failure("the copied rows differ:\n  copied:   %r\n  expected: %r" % (copied, EXPECTED_COPY))

        self.click(main, SAVE)
        dialog = self.window(SAVE_TITLE)
        self.shot("save-dialog")
        self.type_path(dialog, SAVE_TITLE, output)
        deadline = time.monotonic() + STEP_TIMEOUT
        while not os.path.exists(output) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.shot("saved")
        self.end_app(main)

        if not os.path.exists(output):
            raise Failure("no file was saved")
        with open(output, "rb") as f:
            saved = f.read()
        if saved != EXPECTED:
            raise Failure("the saved file differs:\n  saved:    %r\n  expected: %r" % (saved, EXPECTED))

        # The file named on the command line opens as the open dialog's does.
        self.start_app(midi)
        main = self.window("Tarvok")
        time.sleep(0.5)
        self.shot("started-with-file")
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.click(main, ANALYZE)
        copied = self.copy_all_rows(main)
        if copied != EXPECTED_COPY:
            raise Failure("the file from the command line lists otherwise:\n  copied:   %r\n  expected: %r"
                          % (copied, EXPECTED_COPY))
        self.end_app(main)


def main():
    if len(sys.argv) != 2:
        print("usage: list_and_save.py PATH-TO-TARVOK", file=sys.stderr)
        return 2
    for tool in ("Xvfb", "xdotool", "xclip"):
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return SKIP
    work = tempfile.mkdtemp(prefix="tarvok-e2e-")
    session = Session(os.path.abspath(sys.argv[1]), work)
    try:
        session.run()
        print("ok: track 2 listed twice from the keyboard, copied and saved (%d bytes as expected), "
              "and listed from a file given on the command line" % len(EXPECTED))
        return 0
    except Failure as failure:
        print("FAILED:", failure)
        output = session.app_output()
        if output:
            print("the program's output:\n" + output)
        return 1
    finally:
        session.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
