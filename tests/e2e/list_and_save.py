#!/usr/bin/env python3
"""Tarvok as a person uses it, in a real window on a virtual X server, under
a real window manager (openbox).

Opens a three-track file through the real open dialog, picks track 2 and
lists it from the keyboard, presses Space again (which lists once more: the
focus is back on 解析開始, so no save dialog comes), copies every row with
Ctrl+A and Ctrl+C and reads the clipboard (xclip), saves the listing through
the real save dialog and compares the saved file with the bytes it must hold.
Then checks what the window is to the window manager (xprop: a normal main
window, not modal, transient for nothing, never smaller than its template),
makes it larger and maximizes it, and checks that the event list then shows
rows the window at the template's size has no room for, and that 参照 moved
with the right edge.  Then starts the program again as `tarvok FILE`, lists
track 2 of the file opened that way and copies it, goes to and finds rows
(F3 in the find box too), shows the 内容 column and finds a program's name
in it, hides the notes with the filter's box and shows every row again
from the list's menu, shows the piano roll with Ctrl+R and clicks in it
and presses Enter in it (the list's current row copied each time), grows
the window and shows the Tick column, and
starts it once more: the window comes back at that size, and a find of a
tick finds its row in the Tick column.  The program is driven with the
mouse and the keyboard through xdotool; nothing inside it is reached any
other way.

    list_and_save.py PATH-TO-TARVOK

Exit status 0 on success, 1 on a failure, 77 when Xvfb, openbox, xprop,
xwininfo, xdotool or xclip is missing.
Set TARVOK_E2E_SCREENSHOTS to a folder to keep a picture of each step
(needs ImageMagick's import).

Nothing here waits for a while and hopes: each step waits for what it needs
(the window manager's check window on the root window, a window mapped or
unmapped, the focus, a window's size or state, the clipboard taken over by
the program, a file), with a deadline that fails the test with what it waited
for and what was there.  Keys and clicks reach the program in the order they
are sent (one connection to the X server), so a step needs to wait only for
what the next one reads or for a window that must have the focus.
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
FIND_TITLE = "検索"
GO_TO_TITLE = "移動"
FILTER_TITLE = "絞り込み"
# Seconds for any one thing to come, far more than any takes: the whole test
# takes about 5 s, 7 s as one of 12 copies run beside busy loops on every
# processor; well inside ctest's limit of 300 s for it.
STEP_TIMEOUT = 60
POLL = 0.05  # seconds between two looks at the X server

# The main window's template is 315 x 211 dialog units; controls are placed
# by their dialog-unit rectangles, so their pixel places scale with the
# window as it opens, at the template's size.
TEMPLATE_SIZE = (315, 211)
PATH = (51, 31, 212, 13)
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


# Track 3: one note on for every note number, so that a copied row tells
# which row it is.
TRACK3_ROWS = 100


def song():
    """Format 1, three tracks, division 480."""
    header = chunk(b"MThd", (1).to_bytes(2, "big") + (3).to_bytes(2, "big") + (480).to_bytes(2, "big"))
    tempo = bytes.fromhex("00 FF 51 03 07 A1 20  00 FF 2F 00")
    track2 = (bytes.fromhex("00 FF 03 05") + b"Piano"   # track name
              + bytes.fromhex("00 C0 05")               # program change
              + vlq(480) + bytes.fromhex("90 3C 64")    # note on
              + vlq(480) + bytes.fromhex("3C 00")       # running status
              + bytes.fromhex("00 F0 00")               # exclusive, no data
              + vlq(1920) + bytes.fromhex("FF 2F 00"))  # end of track
    track3 = b"".join(bytes([0x00, 0x90, note, 0x64]) for note in range(TRACK3_ROWS - 1)) + bytes.fromhex("00 FF 2F 00")
    return header + chunk(b"MTrk", tempo) + chunk(b"MTrk", track2) + chunk(b"MTrk", track3)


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


# Every track merged in time order (Ctrl+M): each row's track first, then
# its cells; at one tick the tracks in order.
END_ROW = ("1,0", "0", "FF2F00:End of Track", "FF2F00")
MERGED_ROWS = ([("1",) + ("1,0", "0", "FF5103tttttt:ﾃﾝﾎﾟ", "500000"), ("1",) + END_ROW]
               + [("2",) + row for row in EXPECTED_ROWS[:2]]
               + [("3", "1,0", "0", "9nntve:ﾉｰﾄon", "90%02X64" % note) for note in range(TRACK3_ROWS - 1)]
               + [("3",) + END_ROW]
               + [("2",) + row for row in EXPECTED_ROWS[2:]])
EXPECTED_MERGED_COPY = "".join("  ".join(row) + "\n" for row in MERGED_ROWS)


def line(row):
    """A row of track 2 as the copy has it."""
    return "  ".join(EXPECTED_ROWS[row]) + "\n"


class Failure(Exception):
    pass


class Session:
    def __init__(self, tarvok, work):
        self.tarvok = tarvok
        self.work = work
        self.xvfb = None
        self.wm = None
        self.app = None
        self.scale = None  # pixels per dialog unit, from the window at the template's size
        self.log = None
        self.env = None
        self.shots = os.environ.get("TARVOK_E2E_SCREENSHOTS")
        self.step = 0

    # --- the X server and the program ---------------------------------------

    def start_xvfb(self, log):
        """Starts Xvfb on a display it chooses; the display's number, or
        empty when it ended without one."""
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                byte = pipe.read(1)
                if not byte:
                    break
                number += byte
        return number.strip()

    def start_x(self):
        # Servers started at the same moment elsewhere on the machine may take
        # the display this one chose between its choice and its lock: it then
        # ends at once, and says why in its log.  Such a start is made again.
        xvfb_log = os.path.join(self.work, "xvfb.log")
        for attempt in range(3):
            with open(xvfb_log, "wb") as log:
                number = self.start_xvfb(log)
            if number or self.xvfb.poll() is None:
                break
        if not number:
            with open(xvfb_log, "rb") as log:
                raise Failure("Xvfb did not start: %s" % log.read().decode(errors="replace").strip())
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":" + number.decode().strip(),
            "QT_QPA_PLATFORM": "xcb",
            "HOME": self.work,
            "XDG_CONFIG_HOME": os.path.join(self.work, ".config"),
            "XDG_RUNTIME_DIR": self.work,
            "LC_ALL": "C.UTF-8",
        })
        self.env.pop("XAUTHORITY", None)
        # The window manager, with its own default settings (HOME has none).
        # It is there once the root window names its check window and that
        # window names itself (the EWMH's _NET_SUPPORTING_WM_CHECK): openbox
        # sets them once it manages the screen.
        self.wm_log = os.path.join(self.work, "openbox.log")
        with open(self.wm_log, "wb") as log:
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        seen = {"root": ""}

        def wm_there():
            if self.wm.poll() is not None:
                with open(self.wm_log, "rb") as log:
                    raise Failure("openbox ended with status %d before it managed the screen: %s"
                                  % (self.wm.returncode, log.read().decode(errors="replace").strip()))
            seen["root"] = self.xprop("-root", "_NET_SUPPORTING_WM_CHECK").strip()
            if "window id # " not in seen["root"]:
                return False
            check = seen["root"].split("window id # ")[1].split()[0]
            return ("window id # " + check) in self.xprop("-id", check, "_NET_SUPPORTING_WM_CHECK")

        self.wait_until(wm_there, "openbox to manage the screen", lambda: "the root window's " + seen["root"])

    def start_app(self, *args):
        self.log = os.path.join(self.work, "tarvok.log")
        with open(self.log, "ab") as log:
            self.app = subprocess.Popen([self.tarvok, *args], env=self.env, cwd=self.work, stdout=log,
                                        stderr=subprocess.STDOUT)

    def end_app(self, main):
        """Escape ends the window, and with it the program."""
        self.focus(main)
        self.xdo("key", "Escape")
        try:
            code = self.app.wait(STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %d s of Escape; %s" % (STEP_TIMEOUT, self.windows_up()))
        if code != 0:
            raise Failure("the program ended with status %d" % code)

    def app_output(self):
        if not self.log or not os.path.exists(self.log):
            return ""
        with open(self.log, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        for proc in (self.app, self.wm, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()

    # --- waiting --------------------------------------------------------------

    def wait_until(self, done, what, seen=None, timeout=STEP_TIMEOUT):
        """Looks at done() until it holds; fails at the deadline with what
        was waited for and what seen() tells (else the windows up)."""
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                raise Failure("waited %d s for %s; %s" % (timeout, what, seen() if seen else self.windows_up()))
            time.sleep(POLL)

    def windows_up(self):
        """The titles of the windows mapped now, for a failure's message."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=self.env,
                               capture_output=True, text=True, timeout=STEP_TIMEOUT)
        names = []
        for wid in found.stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", wid], env=self.env, capture_output=True, text=True,
                                  timeout=STEP_TIMEOUT).stdout.strip()
            names.append("%s %r" % (wid, name))
        alive = "running" if self.app and self.app.poll() is None else "not running"
        return "windows mapped: %s; the program is %s" % (", ".join(names) or "none", alive)

    def focus(self, wid):
        """Gives the window the keyboard focus and waits until it has it."""
        self.xdo("windowfocus", "--sync", wid)

    def popups(self):
        """The override-redirect windows mapped now (menus, the file
        dialog's list of completions), which no window manager frames."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True, text=True,
                              timeout=STEP_TIMEOUT).stdout
        found = []
        for line in tree.splitlines():
            wid = line.split()[0] if line.strip().startswith("0x") else None
            if not wid:
                continue
            info = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True, text=True,
                                  timeout=STEP_TIMEOUT).stdout
            if "Map State: IsViewable" in info and "Override Redirect State: yes" in info:
                found.append(wid)
        return set(found)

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

    def xprop(self, *args):
        try:
            done = subprocess.run(["xprop", *args], env=self.env, capture_output=True, text=True,
                                  timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("xprop %s: no answer within %d s" % (" ".join(args), STEP_TIMEOUT))
        return done.stdout

    def window(self, name):
        """The id of the mapped window with exactly that title, waiting for it."""
        found = []

        def mapped():
            if self.app.poll() is not None:
                raise Failure("the program ended early with status %d" % self.app.returncode)
            found[:] = self.visible_ids(name)
            return bool(found)

        self.wait_until(mapped, "a window %r" % name)
        return found[0]

    def gone(self, wid, name):
        """Waits until the window is no longer mapped."""
        self.wait_until(lambda: not self.visible(wid, name), "the window %r to close" % name)

    def main_window(self):
        """The main window, as it opens: at the template's size the first
        time (the controls' places are in its dialog units from then on)."""
        main = self.window("Tarvok")
        if self.scale is None:
            width, height = self.size(main)
            self.scale = (width / TEMPLATE_SIZE[0], height / TEMPLATE_SIZE[1])
        return main

    def size(self, wid):
        geometry = dict(line.split("=") for line in self.xdo("getwindowgeometry", "--shell", wid).split())
        return int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def click(self, wid, rect, dy=None, dx=0):
        """Clicks the middle of a control given in dialog units (or dy pixels
        below its top; dx pixels right of its place in the template)."""
        x, y, w, h = rect
        px = (x + w / 2) * self.scale[0] + dx
        py = (y + h / 2) * self.scale[1] if dy is None else y * self.scale[1] + dy
        self.xdo("mousemove", "--window", wid, str(int(px)), str(int(py)))
        self.xdo("click", "1")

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

    def set_clipboard(self, text):
        """Puts text on the clipboard, owned by xclip until another program
        takes the clipboard over, and waits until it is there."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env, input=text.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=STEP_TIMEOUT, check=True)
        self.wait_until(lambda: self.clipboard_or_none() == text, "xclip to own the clipboard")

    def clipboard_or_none(self):
        try:
            return self.clipboard()
        except Failure:
            return None

    def copy(self, *keys, what="the copy", timeout=STEP_TIMEOUT):
        """Presses the keys (the last of them copies) and waits until the
        program has taken the clipboard over; what it put there."""
        sentinel = "nothing copied yet %d" % time.monotonic_ns()
        self.set_clipboard(sentinel)
        for key in keys:
            self.xdo("key", key)
        copied = {}

        def taken():
            copied["text"] = self.clipboard_or_none()
            return copied["text"] not in (None, sentinel)

        self.wait_until(taken, "%s to reach the clipboard" % what, timeout=timeout)
        return copied["text"]

    def copied_row_at(self, main, dy):
        """Clicks the event list dy pixels below its top, copies the row
        there and tells which row of track 3 it is."""
        self.click(main, EVENTS, dy=dy)
        line = self.copy("ctrl+shift+c", what="the row %d pixels into the event list" % dy)
        cells = line.rstrip("\n").split("  ")
        if len(cells) != 4 or not cells[3].startswith("90") or len(cells[3]) != 6:
            raise Failure("a click %d pixels into the event list copied %r, not a row of track 3" % (dy, line))
        return int(cells[3][2:4], 16)

    def wait_for_size(self, wid, grown):
        """Waits until the window manager has given the window a size that
        grown takes; the program handles that before the clicks that come
        after it."""
        self.wait_until(lambda: grown(self.size(wid)), "the window to take the size asked for",
                        lambda: "it is %dx%d" % self.size(wid))

    def path_shown(self, main, path):
        """Waits until the path box shows path (a file opened by a message the
        program posts to itself): copied from the box until it does.  An
        empty box copies nothing, so each copy is given a few seconds; one
        that comes late is the box's text too."""
        def shown():
            self.click(main, PATH)
            try:
                return self.copy("ctrl+a", "ctrl+c", what="the path box's text", timeout=3) == path
            except Failure:
                return False

        self.wait_until(shown, "the path box to show %s" % path)

    def check_main_window(self, main):
        """What the main window is to the window manager, and how it grows."""
        width, height = self.size(main)
        props = self.xprop("-id", main, "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "WM_TRANSIENT_FOR",
                           "WM_NORMAL_HINTS", "_NET_WM_ALLOWED_ACTIONS")
        expect = [
            ("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL\n", "a normal window"),
            ("WM_TRANSIENT_FOR:  not found.", "transient for no other window"),
            ("program specified minimum size: %d by %d" % (width, height), "never smaller than its template"),
            ("_NET_WM_ACTION_RESIZE", "resizable"),
            ("_NET_WM_ACTION_MAXIMIZE_HORZ, _NET_WM_ACTION_MAXIMIZE_VERT", "maximizable"),
            ("_NET_WM_ACTION_MINIMIZE", "minimizable"),
        ]
        for text, what in expect:
            if text not in props:
                raise Failure("the main window is not %s: %r missing from\n%s" % (what, text, props))
        for state in ("_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                      "program specified maximum size"):
            if state in props:
                raise Failure("the main window has %s:\n%s" % (state, props))

        # Track 3 listed at the template's size: the list has room for 7 rows.
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.xdo("key", "Down")
        self.click(main, ANALYZE)
        first = self.copied_row_at(main, 30)
        shown_at_start = EVENTS[3] * self.scale[1]

        # Made larger: the list takes the extra height and shows rows further
        # down; 参照 stands at the right end of the path box.
        self.xdo("windowsize", main, str(width + 300), str(height + 250))
        self.wait_for_size(main, lambda size: size == (width + 300, height + 250))
        lower = self.copied_row_at(main, int(shown_at_start) + 200)
        if lower < first + 10:
            raise Failure("the larger window's list shows row %d at %d pixels: it has not grown"
                          % (lower, int(shown_at_start) + 200))
        self.click(main, BROWSE, dx=300)
        dialog = self.window(OPEN_TITLE)
        self.focus(dialog)
        self.xdo("key", "Escape")
        self.gone(dialog, OPEN_TITLE)
        self.focus(main)
        self.shot("larger")

        # Never smaller than the template.
        self.xdo("windowsize", main, str(width - 100), str(height - 100))
        self.wait_for_size(main, lambda size: size[0] < width + 300)
        if self.size(main) != (width, height):
            raise Failure("the window was made smaller than its template: %dx%d" % self.size(main))

        # Maximized from the window's own menu (Shift+F10 on a button, then
        # 最大化(X)): the window manager fills the screen with it.
        # The menu takes the key that comes after Shift+F10 whenever its window
        # maps: the program reads its keys in order.
        self.click(main, ANALYZE)
        self.xdo("key", "shift+F10")
        self.xdo("key", "x")
        self.wait_for_size(main, lambda size: size[0] > 1000)
        self.wait_until(lambda: all(s in self.xprop("-id", main, "_NET_WM_STATE")
                                    for s in ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")),
                        "the window manager to call the window maximized",
                        lambda: self.xprop("-id", main, "_NET_WM_STATE").strip())
        maximized = self.size(main)
        lowest = self.copied_row_at(main, maximized[1] - int(EVENTS[1] * self.scale[1]) - 30)
        if lowest < lower:
            raise Failure("the maximized window's list shows no more rows (row %d)" % lowest)
        self.shot("maximized")
        # And back, with 元のサイズに戻す(R).
        self.click(main, ANALYZE)
        self.xdo("key", "shift+F10")
        self.xdo("key", "r")
        self.wait_for_size(main, lambda size: size[0] < 1000)

    def copy_all_rows(self, main):
        """Clicks the first row of the event list, then Ctrl+A and
        Ctrl+Shift+C (the saved file's lines)."""
        self.click(main, EVENTS, dy=30)
        return self.copy("ctrl+a", "ctrl+shift+c", what="the rows")

    def visible_ids(self, name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                               env=self.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        return found.stdout.split()

    def visible_any(self, name):
        return bool(self.visible_ids(name))

    def visible(self, wid, name):
        return wid in self.visible_ids(name)

    def type_path(self, wid, title, path):
        """Types a full path into a file dialog's name field and confirms it.

        Qt's dialog lists the names that complete what is typed in a window
        of their own, which takes the keys while it is up: Return there only
        closes it.  So the path typed is first copied back from the field
        (which tells that every key has been read, and what the field holds);
        a list of completions then up is closed with Escape, which closes the
        list alone; and Return confirms."""
        self.focus(wid)
        before = self.popups()
        self.xdo("key", "--clearmodifiers", "ctrl+a")
        self.xdo("type", "--delay", "15", path)
        typed = self.copy("ctrl+a", "ctrl+c", what="the dialog's name field")
        if typed != path:
            raise Failure("the dialog %r's name field holds %r, not %r" % (title, typed, path))
        completions = self.popups() - before
        if completions:
            self.xdo("key", "Escape")
            self.wait_until(lambda: not (self.popups() & completions), "the list of completions to close")
        if not self.visible(wid, title):
            raise Failure("the dialog %r closed before its path was confirmed" % title)
        self.xdo("key", "Return")
        self.gone(wid, title)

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
        main = self.main_window()
        self.shot("started")

        self.click(main, BROWSE)
        dialog = self.window(OPEN_TITLE)
        self.shot("open-dialog")
        self.type_path(dialog, OPEN_TITLE, midi)
        self.focus(main)
        self.shot("opened")

        # Track "1" is selected after opening; a click on it and the down
        # arrow select "2", Tab goes on to 解析開始 and Space presses it.
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.xdo("key", "Tab")
        self.xdo("key", "space")
        self.shot("listed")

        # The focus is back on 解析開始 after the listing: Space lists again
        # rather than reaching 結果保存 and its save dialog.  The copy after
        # it is read once the Space is handled; had a save dialog opened, the
        # main window would take no keys and the copy would not come.
        self.xdo("key", "space")
        try:
            copied = self.copy_all_rows(main)
        finally:
            if self.visible_any(SAVE_TITLE):
                raise Failure("Space after the listing opened the save dialog")
        self.shot("listed-again")
        if copied != EXPECTED_COPY:
            raise Failure("the copied rows differ:\n  copied:   %r\n  expected: %r" % (copied, EXPECTED_COPY))
        # Ctrl+C copies the view: the same cells, separated by tabs.
        cells = self.copy("ctrl+c", what="the rows as the view shows them")
        expected = "".join("\t".join(row) + "\n" for row in EXPECTED_ROWS)
        if cells != expected:
            raise Failure("Ctrl+C copied:\n  copied:   %r\n  expected: %r" % (cells, expected))

        self.click(main, SAVE)
        dialog = self.window(SAVE_TITLE)
        self.shot("save-dialog")
        self.type_path(dialog, SAVE_TITLE, output)
        # The saved file gets its name once it is whole.
        self.wait_until(lambda: os.path.exists(output), "the saved file %s" % output)
        self.focus(main)
        self.shot("saved")
        self.check_main_window(main)
        self.end_app(main)

        if not os.path.exists(output):
            raise Failure("no file was saved")
        with open(output, "rb") as f:
            saved = f.read()
        if saved != EXPECTED:
            raise Failure("the saved file differs:\n  saved:    %r\n  expected: %r" % (saved, EXPECTED))

        # The file named on the command line opens as the open dialog's does.
        self.start_app(midi)
        main = self.main_window()
        self.focus(main)
        self.path_shown(main, midi)
        self.shot("started-with-file")
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.click(main, ANALYZE)
        copied = self.copy_all_rows(main)
        if copied != EXPECTED_COPY:
            raise Failure("the file from the command line lists otherwise:\n  copied:   %r\n  expected: %r"
                          % (copied, EXPECTED_COPY))
        self.find_and_go_to(main)
        self.meaning_and_filter(main)
        self.piano_roll(main)
        self.merged(main)

        # A restart keeps the window's size and a column shown (Ctrl+2:
        # Tick), kept in $XDG_CONFIG_HOME/tarvok/Tarvok.conf: the tick 2880
        # is in no other column.
        width, height = self.size(main)
        grown = (width + 200, height + 100)
        self.xdo("windowsize", main, str(grown[0]), str(grown[1]))
        self.wait_for_size(main, lambda size: size == grown)
        self.focus(main)
        self.xdo("key", "ctrl+2")
        self.end_app(main)
        settings = os.path.join(self.work, ".config", "tarvok", "Tarvok.conf")
        if not os.path.exists(settings):
            raise Failure("no settings were written to %s (there: %s)" % (settings, [os.path.join(d, f) for d, _, fs in os.walk(self.work) for f in fs]))
        self.start_app(midi)
        main = self.main_window()
        self.wait_for_size(main, lambda size: size == grown)
        self.focus(main)
        self.path_shown(main, midi)
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.click(main, ANALYZE)
        self.copy_all_rows(main)
        self.in_box("ctrl+f", FIND_TITLE, "2880", "find \"2880\" in the Tick column kept", main, 5)
        self.end_app(main)

    def copy_current(self, main, box):
        """Closes the box with Esc and copies the row it made current."""
        self.xdo("key", "Escape")
        self.wait_until(lambda: not self.visible_any(box), "Esc to close the box %s" % box)
        self.focus(main)
        return self.copy("ctrl+shift+c", what="the row made current")

    def in_box(self, key, title, text, what, main, row, *more):
        """Opens a box with its key, types text over what it holds, presses
        Return and the keys more, and copies the row reached."""
        self.xdo("key", key)
        self.focus(self.window(title))
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", "15", text)
        self.xdo("key", "Return")
        for k in more:
            self.xdo("key", k)
        self.shot(what.split()[0])
        copied = self.copy_current(main, title)
        if copied != line(row):
            raise Failure("%s copied %r, not %r" % (what, copied, line(row)))

    def find_and_go_to(self, main):
        """Ctrl+G to a row, Ctrl+F a text, F3 on from there (in the find box
        and in the window): each time the row reached is the one copied."""
        self.in_box("ctrl+g", GO_TO_TITLE, "3", "go to row 3", main, 2)
        self.in_box("ctrl+f", FIND_TITLE, "end of", "find \"end of\"", main, 5)
        # F3 in the find box goes on from the hit, as in the window: "on"
        # from the last row is the first ﾉｰﾄon, F3 the next.
        self.in_box("ctrl+f", FIND_TITLE, "on", "find \"on\" and F3 in the box", main, 3, "F3")
        # F3 in the window from the second ﾉｰﾄon goes on round the end to
        # the first.
        self.xdo("key", "ctrl+f")
        self.focus(self.window(FIND_TITLE))
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", "15", "on")
        self.xdo("key", "Escape")
        self.wait_until(lambda: not self.visible_any(FIND_TITLE), "Esc to close the box %s" % FIND_TITLE)
        self.focus(main)
        copied = self.copy("F3", "ctrl+shift+c", what="the row F3 found")
        if copied != line(2):
            raise Failure("F3 past the end copied %r, not %r" % (copied, line(2)))


    def meaning_and_filter(self, main):
        """Ctrl+6 shows the 内容 column, whose text find reaches (the program
        change's instrument); the filter's box (Ctrl+L) hides the notes with
        Space on its first check box, and the list's menu (the menu key, then
        絞り込み, すべて表示) shows every row again: each time the rows are
        copied."""
        line = lambda row: "  ".join(EXPECTED_ROWS[row]) + "\n"
        self.focus(main)
        self.xdo("key", "ctrl+6")
        self.xdo("key", "ctrl+f")
        self.focus(self.window(FIND_TITLE))
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", "15", "Electric Piano 2")
        self.xdo("key", "Return")
        self.shot("find-meaning")
        copied = self.copy_current(main, FIND_TITLE)
        if copied != line(1):
            raise Failure("a find of the program's name in the 内容 column copied %r, not %r" % (copied, line(1)))

        self.xdo("key", "ctrl+l")
        self.focus(self.window(FILTER_TITLE))
        self.xdo("key", "space")
        self.shot("filter-box")
        self.xdo("key", "Escape")
        self.wait_until(lambda: not self.visible_any(FILTER_TITLE), "Esc to close the box %s" % FILTER_TITLE)
        self.focus(main)
        copied = self.copy_all_rows(main)
        expected = "".join(line(row) for row in (0, 1, 4, 5))
        if copied != expected:
            raise Failure("with the notes hidden the rows copied are %r, not %r" % (copied, expected))

        before = self.popups()
        self.xdo("key", "Menu")
        self.wait_until(lambda: self.popups() - before, "the list's menu")
        self.xdo("key", "l")
        self.wait_until(lambda: len(self.popups() - before) >= 2, "the menu 絞り込み")
        self.xdo("key", "a")
        self.wait_until(lambda: not (self.popups() - before), "the menus to close")
        self.shot("filter-off")
        copied = self.copy_all_rows(main)
        if copied != EXPECTED_COPY:
            raise Failure("with every row shown again the rows copied are %r, not %r" % (copied, EXPECTED_COPY))

    def piano_roll(self, main):
        """Ctrl+R shows the piano roll above the list; a click in it goes to
        the first row at or after the time clicked, and F6 back in the list
        copies that row; F6, Home and Enter in the picture go to the first
        row; Ctrl+R hides it again.  Track 2's rows stand at ticks 0, 0,
        480, 960, 960 and 2880, the whole track across the picture at
        first: 30 % of the way across (past the key names, a few tens of
        pixels) is between 480 and 960, the row at 960 the one reached."""
        self.focus(main)
        self.xdo("key", "Home")
        self.xdo("key", "ctrl+r")
        self.shot("piano-roll")
        width, _ = self.size(main)
        x, y, w, _ = EVENTS
        list_width = w * self.scale[0] + width - TEMPLATE_SIZE[0] * self.scale[0]
        px = x * self.scale[0] + 0.3 * list_width
        py = y * self.scale[1] + 90
        # The picture is made on a thread of its own once shown: a click
        # before it is there goes to no row, and is made again until the
        # row is reached.
        reached = {}

        def clicked():
            self.xdo("mousemove", "--window", main, str(int(px)), str(int(py)))
            self.xdo("click", "1")
            reached["row"] = self.copy("F6", "ctrl+shift+c", what="the row the click went to")
            return reached["row"] == line(3)

        self.wait_until(clicked, "a click in the piano roll to go to %r" % line(3),
                        seen=lambda: "the row copied is %r" % reached.get("row"))
        self.shot("piano-roll-clicked")
        copied = self.copy("F6", "Home", "Return", "F6", "ctrl+shift+c", what="the row Enter in the piano roll went to")
        if copied != line(0):
            raise Failure("Home and Enter in the piano roll copied %r, not %r" % (copied, line(0)))
        self.xdo("key", "ctrl+r")


    def merged(self, main):
        """Ctrl+M lists every track merged in time order, and so does the
        list's menu (the menu key, then M) after a listing of one track:
        each time the rows are copied, each with its track first."""
        self.focus(main)
        self.xdo("key", "ctrl+m")
        self.shot("merged")
        copied = self.copy_all_rows(main)
        if copied != EXPECTED_MERGED_COPY:
            raise Failure("Ctrl+M copied %r, not %r" % (copied, EXPECTED_MERGED_COPY))
        self.click(main, TRACK_LIST, dy=6)
        self.xdo("key", "Down")
        self.click(main, ANALYZE)
        copied = self.copy_all_rows(main)
        if copied != EXPECTED_COPY:
            raise Failure("track 2 after the merged list copied %r, not %r" % (copied, EXPECTED_COPY))
        before = self.popups()
        self.xdo("key", "Menu")
        self.wait_until(lambda: self.popups() - before, "the list's menu")
        self.xdo("key", "m")
        self.wait_until(lambda: not (self.popups() - before), "the menu to close")
        self.shot("merged-from-menu")
        copied = self.copy_all_rows(main)
        if copied != EXPECTED_MERGED_COPY:
            raise Failure("the menu's 全トラックを時間順に一覧 copied %r, not %r" % (copied, EXPECTED_MERGED_COPY))


def main():
    if len(sys.argv) != 2:
        print("usage: list_and_save.py PATH-TO-TARVOK", file=sys.stderr)
        return 2
    for tool in ("Xvfb", "openbox", "xprop", "xwininfo", "xdotool", "xclip"):
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return SKIP
    work = tempfile.mkdtemp(prefix="tarvok-e2e-")
    session = Session(os.path.abspath(sys.argv[1]), work)
    try:
        session.run()
        print("ok: track 2 listed twice from the keyboard, copied and saved (%d bytes as expected); "
              "a normal main window under openbox that grows and maximizes; "
              "and listed from a file given on the command line, gone to and found in, 内容 found and the notes filtered out and back, "
              "the piano roll shown and clicked in; "
              "restarted at its size with its column" % len(EXPECTED))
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
