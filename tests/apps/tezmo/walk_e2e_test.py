#!/usr/bin/env python3
"""A walk through every screen of the real tezmo window, under Xvfb with xdotool.

Usage: walk_e2e_test.py TEZMO_BINARY [SCREENSHOT_FOLDER]

The folder for the walk's screenshots is the argument, else $TEZMO_WALK_SHOTS,
else a new temporary folder; the test prints where they are. A person can look
through them in order: one PNG per step, and one for every failed check.

The program runs with a temporary data folder, a fake model server on
127.0.0.1, an image file as the camera and the photo picker's answer, and a
spoken WAV file as the microphone that is also the one song of the catalogue.
The walk: onboarding, its tracking and notifications prompts each shown and
answered with Return (the other permissions are allowed beforehand in the data
folder, so later prompts do not stand in the walk's way); a chat with a photo
and a Markdown answer; the photo
full screen, closed with its X and with Escape; regenerate, stopped while it
waits; a second question; Escape on the "Start New Chat?" alert, and Escape
and Return on the one-button "Oops..." alert of a link that nothing opens (the
walk's `xdg-open` opens none); a new chat and the first one pushed from the
history and popped; a long answer that comes to rest at its end, scrolled up
and back by the scroll-to-end button; the history opened over the scrolled-up
chat and closed, the chat in the same place; a long code answer and a table
answer, each coming to rest with the message field focused (no frame for 2 s
but the caret's, read from the program's frame log, TEZMO_FRAME_LOG); every photo scan mode through
capture, crop (with a dragged corner) and its chat; the language sheet scrolled
and a new language chosen;
song search to a match and play; settings and the appearance sheet (dark); a
restart that keeps the theme; a resize; on a full data disk (a small tmpfs,
skipped with a note when none can be mounted), a message shown as not saved and
a photo as not attached, the message saved with the next one once there is
room, and whole after a restart; then the window closed with a message not
saved asks first, Try Again on the full disk asks again, and Quit Anyway ends
the program with 1, saying what was not saved, and leaves the saved files as
they were. Checks are made on the window's
pixels, the stored files and the requests the fake server received. A failed
check is recorded and the walk goes on (restarting the program when a step
cannot finish), so one run shows every fault; the test fails at the end.
The redraw check (TEZMO_REDRAW_CHECK=1) is on: every frame whose incremental
drawing differs from a full redraw is reported by the program and fails the
step it happened in; the picture it showed and the full redraw are left beside
the screenshots (redraw-frame-N-presented.png and redraw-frame-N-fresh.png).
"""
import ctypes
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave
import zlib

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_e2e_test import (  # noqa: E402 (after the path is set)
    ABOVE_SHEET, APPEARANCE_ROW, DARK_ROW, PATIENCE, SHEET, SKIP, TAB_LABEL_Y, TAB_Y, TABS,
    Session, brightness, changed_pixels, eventually, read_xwd, region, selected_tab,
    send_answer)

QUESTION = "What is on this page?"
SECOND_QUESTION = "And on the next one?"
FULL_DISK_QUESTION = "Is this kept on a full disk?"
ROOM_QUESTION = "And now that there is room?"
OWED_QUESTION = "Is this asked about when I quit?"
# A Markdown answer: a heading, bold text, a list and code.
ANSWER = "# Sums\n\n**Four** is the answer.\n\n- two\n- plus two\n\n`2 + 2 = 4`"

REACTION = 20  # seconds for the window to answer a click
HEIGHT = 844  # of the window as it opens
ATTACH = (32, 717)
PHOTO_LIBRARY = (130, 651)
INPUT = (195, 718)
TRAILING_BUTTON = (338, 698, 40, 40)  # the microphone, send or stop button
BACK = (30, 77)
CLOSE_IMAGE = (26, 77)
HISTORY = (325, 77)
NEW_CHAT = (358, 77)
ALERT_OK = (262, 461)
ALERT_BOX = (60, 360, 270, 125)  # the middle of a centred alert
QUIT_BUTTONS = (60, 300, 270, 300)  # where the buttons of the question before quitting lie
DESTRUCTIVE_RED = (255, 59, 48)  # the title of a destructive alert button (Quit Anyway)
PRIVACY_ROW = (100, 526)  # the settings row that opens the privacy page
FIRST_HISTORY_ROW = (195, 157)
GREETING = (25, 147)  # inside the greeting's bubble, left of its text
MODE_BUTTONS = (0, 645, 390, 72)
CAPTURE = (195, 680)
NEXT_MODE = (271, 680)
PREVIOUS_MODE = (119, 680)
LANGUAGE_BUTTON = (246, 605)
MODE_TITLE = (60, 590, 270, 30)
LANGUAGE_LIST = (195, 650)
LANGUAGE_CLOSE = (361, 452)
RETAKE_EDGE = (58, 772)  # inside the Retake button, clear of its title
DONE_EDGE = (222, 772)
CROP_DONE = (277, 784)
CROP_CORNER = (72, 250)  # the crop frame's top-left corner mark
CROP_CORNER_TO = (30, 170)
SONG_CLOSE = (34, 30)
SONG_PLAY = (335, 648)
ALERT = (70, 360, 250, 120)  # the middle of an alert over the dark match screen
ONE_BUTTON_ALERT_OK = (195, 470)
PHOTO_MODES = ["homework", "translator", "objectDetector", "plantDetector", "animalDetector",
               "coinDetector"]  # left to right after song search
LIST = (0, 130, 390, 540)  # the message list between the header and the input bar
LIST_TOP = 110
INPUT_BAR_TOP = 689
SCROLL_TO_END = (362, 663)
PAPER = (245, 240, 230)  # the page of the camera's picture
BUBBLE_GREY = (218, 220, 224)  # the model's bubbles in the light theme
ACCENT_BLUE = (46, 111, 242)


class FakeModel(http.server.BaseHTTPRequestHandler):
    """Answers with the next of `scripted`, else ANSWER; holds its answer while `hold` is clear."""
    requests = []
    hold = threading.Event()
    finished = 0  # requests answered or hung up on
    scripted = []  # answers for the next requests, in order

    def do_POST(self):  # noqa: N802 (the library's name)
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", "0"))) or b"{}")
        FakeModel.requests.append(body)
        try:
            while FakeModel.hold.is_set():
                time.sleep(0.05)
            send_answer(self, FakeModel.scripted.pop(0) if FakeModel.scripted else ANSWER)
        except OSError:
            pass  # the program hung up: a stopped request
        finally:
            FakeModel.finished += 1

    def log_message(self, *args):
        pass


def long_answer(paragraphs=60, size=20000):
    """About `size` characters of plain paragraphs: taller than many screens."""
    words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
    texts = []
    for p in range(paragraphs):
        text, i = "Paragraph %d." % (p + 1), p
        while len(text) < size // paragraphs - 2:
            text += " " + words[i % len(words)]
            i += 1
        texts.append(text)
    return "\n\n".join(texts)


def texts_of(request):
    return [part["text"] for content in request.get("contents", [])
            for part in content.get("parts", []) if "text" in part]


def images_of(request):
    return [part["inlineData"] for content in request.get("contents", [])
            for part in content.get("parts", []) if "inlineData" in part]


class XClientMessageEvent(ctypes.Structure):
    """Xlib's XClientMessageEvent with 32-bit data."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def ask_to_close(display, window):
    """Asks the window to close, as a desktop's close button does (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError("cannot open display " + display)
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


def window_pixels(dump, x, y, width, height):
    """The (r, g, b) rows of one rectangle of an xwd dump of the screen."""
    (header_size, _version, _format, _depth, _width, _height, _xoff, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_rgb, _entries, ncolors) = struct.unpack(">20I", dump[:80])
    if (bits_per_pixel, byte_order, red_mask, green_mask, blue_mask) != (
            32, 0, 0xff0000, 0xff00, 0xff):
        return [row[x:x + width] for row in read_xwd(dump)[y:y + height]]
    # Little-endian 32-bit pixels are blue, green, red, unused bytes: sliced whole.
    offset = header_size + ncolors * 12
    rows = []
    for row in range(y, y + height):
        start = offset + row * bytes_per_line + x * 4
        line = dump[start:start + width * 4]
        rows.append(list(zip(line[2::4], line[1::4], line[0::4])))
    return rows


def write_png(rows, path):
    height, width = len(rows), len(rows[0]) if rows else 0
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n"
                  + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def write_page_picture(path):
    """A page of dark lines on paper over a coloured background, 600 x 800."""
    width, height = 600, 800
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if 60 < x < 540 and 80 < y < 720:
                line = (y - 100) % 40 < 12 and 100 < x < 500 and y < 680
                row.append((30, 30, 40) if line else PAPER)
            else:
                row.append((40 + x // 10, 90, 160 - y // 10))
        rows.append(row)
    write_png(rows, path)


def write_song(path):
    """A spoken line as a WAV file: the song of the catalogue and the microphone."""
    text = ("Harbour lights are shining on the water, la la la, the night bus takes me home "
            "again, over the paper moon and the amber road, la la la, one two three four")
    subprocess.run(["espeak-ng", "-s", "140", "-w", path, text], check=True,
                   stdout=subprocess.DEVNULL)
    with wave.open(path) as song:
        assert song.getnframes() / song.getframerate() > 8, "the song lasts long enough"


def has_sound_server():
    """Whether a sound server runs here: the window's player plays only through one."""
    if os.environ.get("PULSE_SERVER"):
        return True
    runtime = os.environ.get("XDG_RUNTIME_DIR") or "/run/user/%d" % os.getuid()
    return any(os.path.exists(os.path.join(runtime, path))
               for path in ("pulse/native", "pipewire-0"))


def near(pixel, colour, tolerance=24):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def runs(values):
    """(start, length) of each run of true values."""
    found, start = [], None
    for i, value in enumerate(list(values) + [False]):
        if value and start is None:
            start = i
        elif not value and start is not None:
            found.append((start, i - start))
            start = None
    return found


def answer_bubbles(picture):
    """(top, height) of each model bubble taller than the greeting, by its grey at x 20."""
    return [run for run in runs(near(picture[y][20], BUBBLE_GREY, 6) for y in range(HEIGHT))
            if run[1] > 100]


def answer_bubble(picture):
    """(top, height) of the tallest model bubble on the left."""
    found = answer_bubbles(picture)
    return max(found, key=lambda run: run[1]) if found else None


def tallest_text_line(picture, top, height, left=25, right=185):
    """The height of the tallest band of rows holding dark text pixels."""
    dark = [any(max(p) < 90 for p in picture[y][left:right]) for y in range(top, top + height)]
    return max((length for _, length in runs(dark)), default=0)


def paper_rows(picture, x=250):
    return [y for y in range(HEIGHT) if near(picture[y][x], PAPER, 10)]


def paper_width(picture, y):
    return sum(1 for p in picture[y] if near(p, PAPER, 10))


class Walk(Session):
    def __init__(self, binary, shots):
        super().__init__(binary)
        self.server.RequestHandlerClass = FakeModel
        self.shots = shots
        self.count = 0
        self.failures = []
        self.step_name = "start"
        self.log_seen = 0
        self.camera = os.path.join(self.folder, "page.png")
        self.song = os.path.join(self.folder, "song.wav")
        write_page_picture(self.camera)
        self.opened = os.path.join(self.folder, "opened.txt")
        self.refusing_opener = self.write_refusing_opener()
        self.frame_log = os.path.join(self.folder, "frames.log")
        # Only onboarding's own prompts are left for the user to answer.
        with open(os.path.join(self.data, "permissions.json"), "w") as out:
            json.dump({kind: "authorized" for kind in (
                "camera", "microphone", "photos", "music-library", "speech-recognition")}, out)

    def permissions(self):
        try:
            with open(os.path.join(self.data, "permissions.json")) as stored:
                return json.load(stored)
        except (OSError, ValueError):
            return {}

    def write_refusing_opener(self):
        """A folder holding an `xdg-open` that notes its link and opens nothing."""
        folder = os.path.join(self.folder, "refusing-opener")
        os.makedirs(folder)
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as out:
            out.write('#!/bin/sh\necho "$1" >> "%s"\nexit 3\n' % self.opened)
        os.chmod(opener, 0o755)
        return folder

    def links_opened(self):
        try:
            with open(self.opened) as noted:
                return noted.read().split()
        except OSError:
            return []

    def environment(self):
        env = super().environment()
        del env["TEZMO_PERMISSION_ANSWER"]  # the prompts wait for the user
        # The JavaScript engine that typesets TeX keeps buffers for the process's life.
        suppressions = os.path.join(self.folder, "lsan.supp")
        with open(suppressions, "a") as out:
            out.write("leak:libjavascriptcoregtk\n")
        env.update({
            "TEZMO_CAMERA_SOURCE": self.camera,
            "TEZMO_PICK_FILE": self.camera,
            "TEZMO_MICROPHONE_SOURCE": self.song,
            "TEZMO_REDRAW_CHECK": "1",
            # A frame that differs leaves what it showed and the fresh picture here.
            "TEZMO_REDRAW_CHECK_PICTURES": self.shots,
            # A line for each frame drawn: when the window rests.
            "TEZMO_FRAME_LOG": self.frame_log,
            # Links go to an opener that opens none, so their "Oops..." alert shows.
            "PATH": self.refusing_opener + os.pathsep + env.get("PATH", os.defpath),
        })
        return env

    def start_app(self):
        if self.app:
            self.log.close()
        self.log = open(os.path.join(self.folder, "tezmo.log"), "a")
        self.app = subprocess.Popen([self.binary], env=self.environment(), stdout=self.log,
                                    stderr=subprocess.STDOUT)
        self.window = eventually(self.find_window, "the Tezmo window")

    def restart(self):
        """Ends the program (it must end cleanly) and opens it again on the same data."""
        self.app.send_signal(signal.SIGTERM)
        code = self.app.wait(PATIENCE)
        if code != 0:
            self.fail("tezmo ended with %s on SIGTERM" % code)
        self.start_app()

    def size(self):
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                               env={"DISPLAY": self.display}, capture_output=True, text=True,
                               check=True).stdout
        values = dict(line.split("=", 1) for line in shown.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self):
        dump = subprocess.run(["xwd", "-root", "-silent"], env={"DISPLAY": self.display},
                              capture_output=True, check=True).stdout
        x, y = self.origin()
        width, height = self.size()
        return window_pixels(dump, x, y, width, height)

    def save(self, label, picture=None):
        self.count += 1
        name = "%02d-%s.png" % (self.count, label)
        write_png(picture or self.screenshot(), os.path.join(self.shots, name))
        return name

    def fail(self, message):
        try:
            shot = self.save(self.step_name + "-FAILED")
        except Exception:  # noqa: BLE001 (the window may be gone)
            shot = "no screenshot"
        self.failures.append("%s: %s (%s)" % (self.step_name, message, shot))
        print("  FAILED:", message, "-", shot, flush=True)

    def expect(self, condition, what, patience=REACTION):
        """Waits for condition; a timeout is recorded as a failure and the walk goes on."""
        try:
            return eventually(condition, what, patience)
        except AssertionError:
            self.fail("timed out waiting for " + what)
            return None

    def redraw_reports(self):
        text = self.output()
        new, self.log_seen = text[self.log_seen:], len(text)
        return [line for line in new.splitlines() if "tz.render.redraw-check" in line]

    def step(self, name, body):
        """Runs one step; a step that cannot go on is recorded and the program restarted."""
        self.step_name = name
        print("step:", name, flush=True)
        started = time.monotonic()
        try:
            body()
            self.save(name)
        except Exception as failure:  # noqa: BLE001 (any fault ends the step, not the walk)
            self.fail("%s: %s" % (type(failure).__name__, failure))
            if self.app.poll() is not None:
                self.failures.append("%s: tezmo ended with %s" % (name, self.app.returncode))
                self.app = None
                self.start_app()
            else:
                self.restart()
        for report in self.redraw_reports():
            self.failures.append("%s: %s" % (name, report))
        print("  %.1f s" % (time.monotonic() - started), flush=True)

    def click(self, point):
        x, y = self.origin()
        # A synchronous move to where the pointer already is waits for a motion
        # that never comes: step beside the point first.
        self.xdotool("mousemove", str(x + point[0] + 1), str(y + point[1]),
                     "mousemove", "--sync", str(x + point[0]), str(y + point[1]),
                     "mousedown", "1", "sleep", "0.12", "mouseup", "1")

    def drag(self, start, end, steps=12):
        x, y = self.origin()
        self.xdotool("mousemove", "--sync", str(x + start[0]), str(y + start[1]), "mousedown", "1")
        for i in range(1, steps + 1):
            px = start[0] + (end[0] - start[0]) * i // steps
            py = start[1] + (end[1] - start[1]) * i // steps
            self.xdotool("mousemove", "--sync", str(x + px), str(y + py), "sleep", "0.03")
        self.xdotool("mouseup", "1")

    def frames(self):
        """(seconds, x, y, width, height) of each frame the program drew, on the
        monotonic clock: what it redrew, or shifted when it redrew nothing."""
        try:
            with open(self.frame_log) as log:
                lines = log.read().splitlines()
        except OSError:
            return []
        frames = []
        for line in lines:
            fields = line.split()
            if len(fields) != 11:
                continue  # a line being written
            values = [float(field) for field in fields[1:10]]
            area = values[1:5] if values[3] > 0 else values[5:9]
            frames.append((values[0], *area))
        return frames

    def drawing(self, seconds, box=None):
        """The frames of the last `seconds` (those touching `box`), unless they are
        a focused field's caret blinking: one small area near the bottom drawn
        again, at most twice a second."""
        since = time.monotonic() - seconds
        recent = [f for f in self.frames() if f[0] > since]
        if box:
            recent = [f for f in recent if f[1] < box[0] + box[2] and f[1] + f[3] > box[0]
                      and f[2] < box[1] + box[3] and f[2] + f[4] > box[1]]
        areas = set(f[1:] for f in recent)
        blinking = (len(areas) == 1 and len(recent) <= int(seconds / 0.5) + 1
                    and all(y >= INPUT_BAR_TOP - 100 and width * height < 200 * 200
                            for _, y, width, height in areas))
        return [] if blinking else recent

    def settled(self, box=None):
        """A screenshot once two in a row show `box` alike (animations have ended);
        without a box, all above the input bar: a focused field's caret blinks
        there for ever, and screenshots about half a second apart, as a slow
        machine takes them, would see it in turns and never twice alike."""
        last = [None]

        def same():
            shot = self.screenshot()
            part = region(shot, box or (0, 0, len(shot[0]), INPUT_BAR_TOP))
            equal = last[0] is not None and changed_pixels(last[0], part) == 0
            last[0] = part
            return equal and shot
        try:
            return eventually(same, "the window to settle")
        except AssertionError:
            raise AssertionError("the window did not settle; frames of the last second "
                                 "(seconds, x, y, width, height): %s" % self.drawing(1.0, box))

    def rests_after(self, what):
        """Records how soon the window rests (no frame for 2 s but a caret's
        blinks); a failure when it does not within PATIENCE."""
        started = time.monotonic()
        if self.expect(lambda: not self.drawing(2.0), "the window to rest after " + what,
                       PATIENCE) is None:
            print("  still drawing:", self.drawing(2.0)[-5:], flush=True)
            return
        print("  at rest %.1f s after %s (no frame for 2 s)" % (time.monotonic() - started, what),
              flush=True)

    def requests_after(self, count):
        return eventually(lambda: FakeModel.requests[count:] or None, "a request to the model")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    for tool in ("Xvfb", "xdotool", "xwd", "espeak-ng"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            sys.exit(SKIP)
    shots = (sys.argv[2] if len(sys.argv) == 3 else os.environ.get("TEZMO_WALK_SHOTS")
             or tempfile.mkdtemp(prefix="tezmo-walk-shots-"))
    os.makedirs(shots, exist_ok=True)
    print("screenshots of the walk:", shots, flush=True)
    walk = Walk(sys.argv[1], shots)
    started = time.monotonic()
    try:
        write_song(walk.song)
        catalogue = subprocess.run([walk.binary, "catalogue", "add", walk.song],
                                   env=walk.environment() | {"DISPLAY": ""},
                                   capture_output=True, text=True)
        assert catalogue.returncode == 0, catalogue.stdout + catalogue.stderr
        walk.start_display()
        walk.start_app()
        run_walk(walk)
        walk.app.send_signal(signal.SIGTERM)
        code = walk.app.wait(PATIENCE)
        if code != 0:
            walk.failures.append("end: tezmo ended with %s on SIGTERM" % code)
        for report in walk.redraw_reports():
            walk.failures.append("end: " + report)
    except AssertionError as failure:
        walk.failures.append("setup: %s" % failure)
    finally:
        print("walk took %.0f s; screenshots in %s" % (time.monotonic() - started, shots))
        if walk.failures:
            print("FAILED checks:")
            for failure in walk.failures:
                print(" -", failure)
            print("--- tezmo's output ---")
            print(walk.output() if walk.app else "")
        walk.stop()
    if walk.failures:
        sys.exit(1)
    print("walk passed")


def walk_steps(w):
    """The walk's steps on `w`, by name; the window benchmark repeats some of them."""
    state = {}

    def onboarding():
        # Over the first page, tracking is asked, then notifications: each
        # prompt shown and answered with Return, and its answer stored.
        prompts = []
        for kind in ("tracking", "notifications"):
            assert kind not in w.permissions(), "%s is decided before it is asked" % kind
            shot = w.settled()
            w.save("onboarding-%s-prompt" % kind, shot)
            x, y = w.origin()
            w.xdotool("mousemove", "--sync", str(x + 195), str(y + 300))
            w.xdotool("key", "Return")
            eventually(lambda: w.permissions().get(kind) == "authorized",
                       "the %s prompt answered with Return and its answer stored" % kind)
            prompts.append((kind, shot))
        # The first page, drawn: dark, with the blue Continue button.
        first = eventually(lambda: near(w.screenshot()[740][60], ACCENT_BLUE, 30)
                           and w.settled(), "the first onboarding page")
        w.save("onboarding-first-page", first)
        for kind, shot in prompts:
            assert changed_pixels(region(shot, ALERT_BOX), region(first, ALERT_BOX)) > 1000, \
                "the %s prompt was on screen" % kind
        assert changed_pixels(region(prompts[0][1], ALERT_BOX),
                              region(prompts[1][1], ALERT_BOX)) > 200, "two different prompts"
        assert brightness(first, (0, 400, 390, 300)) < 60, "onboarding is dark"
        pages = [first]

        def onboarded():
            if w.stored("is-onboard") is True:
                return True
            w.click((195, 740))
            shot = w.screenshot()
            picture = (0, 0, 390, 400)
            if changed_pixels(region(pages[-1], picture), region(shot, picture)) > 5000:
                pages.append(shot)
            return False
        eventually(onboarded, "onboarding to finish")
        assert len(pages) >= 2, "onboarding shows more than one page"
        eventually(lambda: selected_tab(w.screenshot()) == "chat", "the chat tab")

    def chat_with_photo():
        asked = len(FakeModel.requests)
        before = w.screenshot()
        assert brightness(before, (0, 150, 390, 450)) > 180, "the light theme is shown"
        w.click(ATTACH)
        w.expect(lambda: changed_pixels(region(before, (8, 580, 374, 220)),
                                        region(w.screenshot(), (8, 580, 374, 220))) > 5000,
                 "the import sheet")
        w.save("import-sheet")
        w.click(PHOTO_LIBRARY)
        # The picked photo shows as a thumbnail above the text field.
        eventually(lambda: sum(1 for row in region(w.screenshot(), (56, 580, 90, 110))
                               for p in row if near(p, PAPER, 10)) > 500,
                   "the photo's thumbnail in the input bar")
        w.save("photo-attached")
        w.click(INPUT)
        w.xdotool("type", "--delay", "30", QUESTION)
        w.xdotool("key", "Return")
        request = w.requests_after(asked)[0]
        assert QUESTION in texts_of(request), "the question is sent: %s" % texts_of(request)
        images = images_of(request)
        assert len(images) == 1 and images[0].get("mimeType", "").startswith("image/") \
            and len(images[0].get("data", "")) > 1000, "the photo is sent with it"

        def answered():
            shot = w.screenshot()
            bubble = answer_bubble(shot)
            return bubble and paper_rows(shot) and (shot, bubble)
        shot, (top, height) = eventually(answered, "the answer under the photo")
        # Markdown: the heading is drawn larger than any line of body text.
        heading = tallest_text_line(shot, top, height)
        assert heading >= 22, "the answer's heading is drawn large (%d rows)" % heading
        state["answer_height"] = height

    def full_screen_image():
        def open_image():
            rows = paper_rows(w.screenshot())
            assert rows, "the photo is shown in the chat"
            w.click((250, rows[len(rows) // 2]))

            def shown():
                shot = w.screenshot()
                rows = paper_rows(shot)
                return (selected_tab(shot) is None and rows
                        and paper_width(shot, rows[len(rows) // 2]) > 280 and shot)
            return eventually(shown, "the photo full screen", REACTION)

        def closed():
            shot = w.screenshot()
            rows = paper_rows(shot)
            return (selected_tab(shot) == "chat" and rows
                    and paper_width(shot, rows[len(rows) // 2]) < 230)
        w.save("image-full-screen", open_image())
        w.click(CLOSE_IMAGE)
        eventually(closed, "the X to close the full-screen photo", REACTION)
        w.settled()
        open_image()
        w.xdotool("key", "Escape")
        eventually(closed, "Escape to close the full-screen photo", REACTION)

    def chat_tab():
        w.click((TABS["chat"], TAB_Y))
        return eventually(lambda: selected_tab(w.screenshot()) == "chat" and w.screenshot(),
                          "the chat tab")

    def regenerate_and_stop():
        chat_tab()
        before = w.settled()
        bubble = answer_bubble(before)
        assert bubble, "the answer is shown"
        top, height = bubble
        asked = len(FakeModel.requests)
        FakeModel.hold.set()
        try:
            w.click((110, top + height - 21))  # the third button under the answer
            request = w.requests_after(asked)[0]
            assert QUESTION in texts_of(request), "regenerate asks the question again"

            def waiting():
                shot = w.screenshot()
                return (answer_bubble(shot) is None
                        and changed_pixels(region(before, TRAILING_BUTTON),
                                           region(shot, TRAILING_BUTTON)) > 40 and shot)
            w.save("regenerating", eventually(waiting, "the answer to go and the stop button"))
            w.click((TRAILING_BUTTON[0] + 20, TRAILING_BUTTON[1] + 20))
            w.expect(lambda: changed_pixels(region(before, TRAILING_BUTTON),
                                            region(w.screenshot(), TRAILING_BUTTON)) < 10,
                     "the microphone button back after Stop")
            w.save("stopped")
        finally:
            FakeModel.hold.clear()
        # The old answer comes back after its question, and the answer that
        # still arrives for the stopped request is dropped.
        w.expect(lambda: answer_bubble(w.screenshot()), "the old answer shown again after Stop")
        answers = len(FakeModel.requests)
        eventually(lambda: FakeModel.finished == len(FakeModel.requests), "the held request to end")
        shot = w.settled()
        assert paper_rows(shot), "the question stays shown"
        assert len(answer_bubbles(shot)) == 1, "one answer after the stopped regenerate"
        assert len(FakeModel.requests) == answers, "nothing is asked again"
        # The chat goes on: a second question is answered.
        w.click(INPUT)
        w.xdotool("type", "--delay", "30", SECOND_QUESTION)
        w.xdotool("key", "Return")
        request = w.requests_after(answers)[0]
        assert SECOND_QUESTION in texts_of(request), texts_of(request)

        def answered_last():
            shot = w.screenshot()
            questions = runs(near(shot[y][370], ACCENT_BLUE, 12) for y in range(HEIGHT))
            answers = answer_bubbles(shot)
            return (questions and answers and questions[-1][0] < answers[-1][0]
                    and FakeModel.finished == len(FakeModel.requests))
        eventually(answered_last, "the second answer after its question")

    def alert_keys():
        """Escape and Return close alerts through their own buttons."""
        chat_tab()
        before = w.settled(ALERT_BOX)
        assert answer_bubble(before), "the chat with its answers is shown"

        def alert_over(picture):
            return lambda: changed_pixels(region(picture, ALERT_BOX),
                                          region(w.screenshot(), ALERT_BOX)) > 1000

        def gone_back_to(picture):
            return lambda: changed_pixels(region(picture, ALERT_BOX),
                                          region(w.screenshot(), ALERT_BOX)) < 10

        # "Start New Chat?": Cancel and OK both in the default style, OK preferred.
        w.click(NEW_CHAT)
        eventually(alert_over(before), "the new chat alert")
        w.save("new-chat-alert", w.settled(ALERT_BOX))
        w.xdotool("key", "Escape")
        eventually(gone_back_to(before), "Escape to close the new chat alert")
        assert answer_bubble(w.screenshot()), "Escape keeps the chat, not a new one"

        # "Oops...": one OK button, not the preferred action.
        w.click((TABS["settings"], TAB_Y))
        settings = eventually(lambda: selected_tab(w.screenshot()) == "settings"
                              and w.settled(ALERT_BOX), "the settings tab")
        for key in ("Escape", "Return"):
            opened = len(w.links_opened())
            w.click(PRIVACY_ROW)
            eventually(lambda: len(w.links_opened()) > opened, "the opener to get the link")
            eventually(alert_over(settings), "the Oops alert of the unopened link")
            w.save("oops-alert", w.settled(ALERT_BOX))
            w.xdotool("key", key)
            eventually(gone_back_to(settings), "%s to close the Oops alert" % key)
        chat_tab()

    def history_push_and_pop():
        chat_tab()
        w.click(NEW_CHAT)
        before = w.screenshot()
        w.expect(lambda: changed_pixels(region(before, (60, 360, 270, 125)),
                                        region(w.screenshot(), (60, 360, 270, 125))) > 1000,
                 "the new chat alert")
        w.click(ALERT_OK)

        def new_chat():
            # The greeting in its own grey: the alert's dimming has gone too (a
            # dimmed old chat shows no paper and no grey bubble either).
            shot = w.screenshot()
            return (not paper_rows(shot) and answer_bubble(shot) is None
                    and near(shot[GREETING[1]][GREETING[0]], BUBBLE_GREY, 6))
        eventually(new_chat, "a new chat with only the greeting")
        w.click(HISTORY)

        def listed():
            shot = w.screenshot()
            row = region(shot, (22, 125, 346, 64))
            return (selected_tab(shot) is None
                    and sum(1 for r in row for p in r if near(p, BUBBLE_GREY, 8)) > 10000 and shot)
        w.save("history", eventually(listed, "the history with the first chat"))
        w.click(FIRST_HISTORY_ROW)

        def pushed():
            shot = w.screenshot()
            return selected_tab(shot) is None and paper_rows(shot) and shot
        w.save("history-chat", eventually(pushed, "the first chat pushed from the history"))
        w.click(BACK)
        eventually(listed, "the history again after the back button")
        w.click(BACK)
        eventually(lambda: selected_tab(w.screenshot()) == "chat"
                   and not paper_rows(w.screenshot()), "the new home chat after the back button")

    def list_end(picture):
        """The last row of the model's grey bubble at x 20 above the input bar."""
        grey = [y for y in range(LIST_TOP, INPUT_BAR_TOP) if near(picture[y][20], BUBBLE_GREY, 6)]
        return grey[-1] if grey else None

    def at_answer_end():
        # The answer's bubble ends, with its buttons, the list's gap above the input bar.
        shot = w.settled(LIST)
        end = list_end(shot)
        return end is not None and INPUT_BAR_TOP - 35 < end < INPUT_BAR_TOP - 8 and shot

    def scroll_list_up():
        """Eight wheel steps up over the list; the window once it rests."""
        before = region(w.settled(LIST), LIST)
        x, y = w.origin()
        w.xdotool("mousemove", "--sync", str(x + LIST[0] + LIST[2] // 2), str(y + 400))
        for _ in range(8):
            w.xdotool("click", "4")
        w.expect(lambda: changed_pixels(before, region(w.screenshot(), LIST)) > 2000,
                 "the list to scroll up")
        return w.settled(LIST)

    def long_answer_ends_at_its_end():
        chat_tab()
        asked = len(FakeModel.requests)
        FakeModel.scripted.append(long_answer())
        w.click(INPUT)
        w.xdotool("type", "--delay", "30", "Tell me a long story")
        w.xdotool("key", "Return")
        w.requests_after(asked)
        w.save("long-answer", w.expect(at_answer_end, "the long answer to rest at its end"))
        # Up by the wheel, and back by the scroll-to-end button.
        w.save("long-answer-scrolled-up", scroll_list_up())
        w.click(SCROLL_TO_END)
        w.expect(at_answer_end, "the scroll-to-end button to reach the end")

    def history_and_back_keeps_the_place():
        chat_tab()
        left = scroll_list_up()
        w.save("home-chat-left", left)
        w.click(HISTORY)
        w.expect(lambda: selected_tab(w.screenshot()) is None, "the history")
        w.save("history-over-the-long-chat", w.settled())
        w.click(BACK)
        w.expect(lambda: selected_tab(w.screenshot()) == "chat", "the chat tab after the history")
        shown = w.settled(LIST)
        w.save("home-chat-again", shown)
        moved = changed_pixels(region(left, LIST), region(shown, LIST))
        assert moved < 50, "the chat comes back where it was left (%d pixels moved)" % moved
        # A new home chat, as the walk had it before.
        before = w.screenshot()
        w.click(NEW_CHAT)
        w.expect(lambda: changed_pixels(region(before, (60, 360, 270, 125)),
                                        region(w.screenshot(), (60, 360, 270, 125))) > 1000,
                 "the new chat alert")
        w.click(ALERT_OK)
        w.expect(lambda: answer_bubble(w.screenshot()) is None
                 and near(w.screenshot()[GREETING[1]][GREETING[0]], BUBBLE_GREY, 6),
                 "a new chat with only the greeting")

    def capture_ready():
        shot = w.screenshot()
        ring = region(shot, (160, 645, 70, 70))
        return (selected_tab(shot) == "scan"
                and sum(1 for r in ring for p in r if min(p) > 235) > 800 and shot)

    def scan_modes():
        w.click((TABS["scan"], TAB_Y))
        eventually(capture_ready, "the scan tab with its capture button")
        # From song search, the first mode, one step on to the first photo mode.
        go_to_song_search()
        before = w.settled(MODE_BUTTONS)
        w.click(NEXT_MODE)
        eventually(lambda: changed_pixels(region(before, MODE_BUTTONS),
                                          region(w.screenshot(), MODE_BUTTONS)) > 300,
                   "the first photo mode")
        eventually(capture_ready, "the capture button")
        prompts = []
        for index in range(len(PHOTO_MODES)):
            if index:
                before = w.settled(MODE_BUTTONS)
                w.click(NEXT_MODE)
                eventually(lambda: changed_pixels(region(before, MODE_BUTTONS),
                                                  region(w.screenshot(), MODE_BUTTONS)) > 300,
                           "the next scan mode")
                eventually(capture_ready, "the capture button")
            w.settled(MODE_BUTTONS)
            w.save("scan-mode-%d" % (index + 1))
            language = None
            if index == 1:
                language = choose_language()
            prompts.append(scan_through_crop(index, drag=index == 0))
            if language:
                assert language in prompts[-1], "the prompt names %s: %s" % (language, prompts[-1])
            eventually(capture_ready, "the scan tab again")
        assert len(set(prompts)) == len(PHOTO_MODES), "each mode asks its own way: %s" % prompts
        # Each scan's chat is kept with its mode.
        def kept_modes():
            try:
                with open(os.path.join(w.data, "documents", "chat", "metas.json")) as metas:
                    return sorted(meta["source"]["scan"]["mode"] for meta in json.load(metas)
                                  if "scan" in meta.get("source", {}))
            except (OSError, ValueError):
                return []
        w.expect(lambda: kept_modes() == sorted(PHOTO_MODES), "a kept chat for each scan mode")

    def scan_through_crop(index, drag):
        asked = len(FakeModel.requests)
        w.click(CAPTURE)

        def cropping():
            shot = w.screenshot()
            return (near(shot[RETAKE_EDGE[1]][RETAKE_EDGE[0]], (255, 59, 48), 30)
                    and near(shot[DONE_EDGE[1]][DONE_EDGE[0]], ACCENT_BLUE, 30) and shot)
        crop = eventually(cropping, "the crop screen")
        w.save("crop-%d" % (index + 1), crop)
        if drag:
            corner = (CROP_CORNER_TO[0] - 12, CROP_CORNER_TO[1] - 12, 60, 60)
            w.drag(CROP_CORNER, CROP_CORNER_TO)
            w.expect(lambda: sum(1 for r in region(w.screenshot(), corner) for p in r
                                 if min(p) > 250) > 60,
                     "the crop frame's corner mark where it was dragged")
            w.save("crop-dragged")
        w.click(CROP_DONE)
        request = w.requests_after(asked)[0]
        assert images_of(request), "the cropped photo is sent"

        def chat():
            shot = w.screenshot()
            return selected_tab(shot) is None and answer_bubble(shot) and shot
        w.save("scan-chat-%d" % (index + 1), eventually(chat, "the scan's chat with its answer"))
        w.click(BACK)
        return " ".join(texts_of(request))

    def choose_language():
        before = w.settled(MODE_TITLE)
        w.click(LANGUAGE_BUTTON)
        sheet = eventually(lambda: brightness(w.screenshot(), (0, 480, 390, 360)) > 200
                           and w.screenshot(), "the language sheet")
        w.save("language-sheet", sheet)
        x, y = w.origin()
        w.xdotool("mousemove", "--sync", str(x + LANGUAGE_LIST[0]), str(y + LANGUAGE_LIST[1]))
        for _ in range(5):
            w.xdotool("click", "5")
        eventually(lambda: changed_pixels(region(sheet, (0, 480, 390, 360)),
                                          region(w.screenshot(), (0, 480, 390, 360))) > 3000,
                   "the language list to scroll")
        scrolled = w.settled((0, 480, 390, 360))
        w.save("language-scrolled", scrolled)
        # The row whose circle is at the bottom, tapped on its title.
        row_y = 726
        w.click((120, row_y))
        chosen = eventually(lambda: (w.stored("translate-language-identifier") or "en")
                            .split("_")[0] != "en" and w.stored("translate-language-identifier"),
                            "a new language stored")
        names = {"nl": "Dutch", "da": "Danish", "cs": "Czech", "hr": "Croatian", "et": "Estonian",
                 "fi": "Finnish", "fr": "French"}
        language = names.get(chosen.split("_")[0])
        assert language, "a language of the scrolled list: %s" % chosen
        # The filled accent-blue disc of the mark (its white check aside).
        mark = (346, row_y - 12, 26, 24)
        w.expect(lambda: sum(near(p, ACCENT_BLUE, 40)
                             for row in region(w.screenshot(), mark) for p in row) > 150,
                 "the chosen row's mark in the sheet")
        w.save("language-chosen")
        w.click(LANGUAGE_CLOSE)
        w.expect(lambda: changed_pixels(region(before, MODE_TITLE),
                                        region(w.screenshot(), MODE_TITLE)) > 30,
                 "the new language in the mode's title")
        w.settled((0, 560, 390, 160))
        return language

    def song_mode():
        """Song search: its button is filled blue (the photo modes' is white)."""
        shot = w.screenshot()
        x, y = CAPTURE
        points = [(x - 22, y), (x + 22, y), (x, y - 22), (x, y + 22)]
        return all(near(shot[py][px], ACCENT_BLUE, 30) for px, py in points) and shot

    def go_to_song_search():
        """Steps back through the modes to song search, the first."""
        for _ in range(7):
            if song_mode():
                break
            before = w.settled(MODE_BUTTONS)
            w.click(PREVIOUS_MODE)
            # The first mode ignores the click: reaching it also ends the wait (a
            # loaded machine may still have been animating into it above).
            eventually(lambda: song_mode() or changed_pixels(
                region(before, MODE_BUTTONS), region(w.screenshot(), MODE_BUTTONS)) > 300,
                       "the scan mode before")
        return eventually(song_mode, "song search")

    def song_search():
        w.click((TABS["scan"], TAB_Y))
        eventually(lambda: selected_tab(w.screenshot()) == "scan", "the scan tab")
        w.save("song-search", go_to_song_search())
        w.click(CAPTURE)

        def matched():
            shot = w.screenshot()
            return (brightness(shot, (0, 100, 390, 400)) < 40
                    and near(shot[SONG_PLAY[1]][SONG_PLAY[0]], (255, 255, 255), 10)
                    and near(shot[SONG_PLAY[1]][SONG_PLAY[0] - 8], (255, 45, 85), 30) and shot)
        w.save("song-match", eventually(matched, "the song's match screen"))
        w.click(SONG_PLAY)
        if has_sound_server():
            # Playing: the triangle gives way to two bars with a gap in the middle.
            eventually(lambda: near(w.screenshot()[SONG_PLAY[1]][SONG_PLAY[0]], (255, 45, 85), 30),
                       "the pause symbol of a playing song")
            w.save("song-playing")
        else:
            # Nothing to play to: the oops alert says so and the triangle stays.
            w.save("song-not-played", eventually(
                lambda: brightness(w.screenshot(), ALERT) > 200 and w.screenshot(),
                "the alert that the song could not be played"))
            w.click(ONE_BUTTON_ALERT_OK)
            eventually(lambda: brightness(w.screenshot(), ALERT) < 60, "the alert to close")
            assert near(w.screenshot()[SONG_PLAY[1]][SONG_PLAY[0]], (255, 255, 255), 10), \
                "the play triangle stays"
        w.click(SONG_CLOSE)
        eventually(lambda: selected_tab(w.screenshot()) == "scan", "the scan tab after the song")

    def settings_and_appearance():
        w.click((TABS["settings"], TAB_Y))
        settings = eventually(lambda: selected_tab(w.screenshot()) == "settings"
                              and brightness(w.screenshot(), ABOVE_SHEET) > 180
                              and w.screenshot(), "the light settings tab")
        w.save("settings", settings)
        w.click(APPEARANCE_ROW)
        eventually(lambda: changed_pixels(region(settings, SHEET),
                                          region(w.screenshot(), SHEET)) > 2000,
                   "the appearance sheet")
        w.save("appearance-sheet")
        w.click(DARK_ROW)
        eventually(lambda: w.stored("theme") == "dark", "the dark theme to be stored")
        eventually(lambda: brightness(w.screenshot(), ABOVE_SHEET) < 60, "the window to turn dark")

    def restart_keeps_theme():
        w.restart()
        w.click((TABS["chat"], TAB_Y))
        eventually(lambda: selected_tab(w.screenshot()) == "chat", "the chat tab after restart")
        # The margin left of the bubbles: the background alone, whatever the chat holds.
        w.expect(lambda: brightness(w.screenshot(), (0, 150, 12, 450)) < 60,
                 "the stored dark theme after a restart")

    def resize():
        w.click((TABS["settings"], TAB_Y))
        eventually(lambda: selected_tab(w.screenshot()) == "settings", "the settings tab")
        w.xdotool("windowsize", "--sync", w.window, "480", "700")

        def blue(pixel):
            return pixel[2] - pixel[0] > 60

        def laid_out():
            shot = w.screenshot()
            if len(shot) != 700 or len(shot[0]) != 480:
                return False
            # The tab bar sits on the new bottom edge, the settings label on the right;
            # the vibration switch follows the new right edge, beyond the old width.
            label = [x for x in range(480) if blue(shot[700 - (HEIGHT - TAB_LABEL_Y)][x])]
            switch = [p for row in region(shot, (400, 150, 80, 45)) for p in row if blue(p)]
            return label and min(label) > 320 and len(switch) > 300 and shot
        w.save("resized", eventually(laid_out, "the window laid out at 480 x 700", REACTION))

    def full_disk():
        """A message sent on a full data disk is shown as not saved, and a photo
        picked then as not attached; once there is room the next message saves
        both messages, and a restart shows the whole chat."""
        mount = os.path.join(w.folder, "full-disk")
        os.makedirs(mount, exist_ok=True)
        used = sum(os.path.getsize(os.path.join(folder, name))
                   for folder, _, names in os.walk(w.data) for name in names)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o",
                                  "size=%dk,mode=0700" % (used // 1024 + 1024), "tmpfs", mount],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            print("  skipped the full disk: no tmpfs could be mounted (%s)"
                  % (mounted.stderr.strip() or mounted.returncode), flush=True)
            return
        original, filler = w.data, os.path.join(mount, "filler")

        def chats_holding(*texts):
            folder = os.path.join(w.data, "documents", "chat")
            found = []
            for name in os.listdir(folder) if os.path.isdir(folder) else []:
                with open(os.path.join(folder, name), errors="replace") as chat:
                    text = chat.read()
                if all(t in text for t in texts):
                    found.append(name)
            return found

        def fill_disk():
            out = open(filler, "wb", buffering=0)
            try:
                while True:
                    out.write(bytes(65536))
            except OSError:
                pass
            finally:
                try:
                    out.close()
                except OSError:
                    pass

        def quit_button(picture):
            """The centre of the red Quit Anyway of the question on screen, or None."""
            red = [(x, y) for y, row in enumerate(region(picture, QUIT_BUTTONS))
                   for x, p in enumerate(row) if near(p, DESTRUCTIVE_RED, 40)]
            if len(red) < 30:
                return None
            return (QUIT_BUTTONS[0] + sum(x for x, _ in red) // len(red),
                    QUIT_BUTTONS[1] + sum(y for _, y in red) // len(red))

        def save_alert_over(before):
            """The window once the alert that the chat was not saved is up: the box
            changes as the answer scrolls in, and again when the alert comes, a
            moment after the failure, unless it had come already."""
            eventually(lambda: changed_pixels(region(before, ALERT_BOX),
                                              region(w.screenshot(), ALERT_BOX)) > 1000,
                       "the answer on the full disk")
            first = w.settled(ALERT_BOX)
            try:
                eventually(lambda: changed_pixels(region(first, ALERT_BOX),
                                                  region(w.screenshot(), ALERT_BOX)) > 1000,
                           "the alert that the chat was not saved", patience=5)
            except AssertionError:
                pass  # it was up already
            return w.settled(ALERT_BOX)

        def quit_with_owed_saves():
            """Closing the window with a save owed asks first; Try Again on the full disk
            asks again; Quit Anyway ends the program with 1, says what was not saved,
            and leaves the saved files as they were."""
            before = w.settled(ALERT_BOX)
            fill_disk()
            ask(OWED_QUESTION)
            save_alert_over(before)
            w.xdotool("key", "Return")
            folder = os.path.join(w.data, "documents", "chat")
            stored = {name: open(os.path.join(folder, name), "rb").read()
                      for name in os.listdir(folder)}
            ask_to_close(w.display, w.window)
            asked = eventually(lambda: quit_button(w.screenshot()) and w.screenshot(),
                               "the question before quitting")
            w.save("full-disk-quit-question", asked)
            w.xdotool("key", "Return")  # Try Again, on a disk still full
            eventually(lambda: quit_button(w.settled(QUIT_BUTTONS)),
                       "the question again after Try Again")
            assert w.app.poll() is None, "Try Again without room does not quit"
            w.click(quit_button(w.screenshot()))
            code = w.app.wait(PATIENCE)
            assert code == 1, "tezmo ended with %s after Quit Anyway" % code
            assert "are not saved: No space left on the disk." in w.output(), w.output()[-500:]
            assert not chats_holding(OWED_QUESTION), "nothing of the owed exchange is written"
            assert {name: open(os.path.join(folder, name), "rb").read()
                    for name in os.listdir(folder)} == stored, "the saved files stay as they were"

        def ask(question):
            asked = len(FakeModel.requests)
            # A short answer, so both exchanges fit on the screen after the restart.
            FakeModel.scripted.append("Noted.")
            w.click(INPUT)
            w.xdotool("type", "--delay", "30", question)
            w.xdotool("key", "Return")
            w.requests_after(asked)
            eventually(lambda: FakeModel.finished == len(FakeModel.requests), "the answer")
        def photos_stored():
            folder = os.path.join(w.data, "documents", "attachment")
            return len(os.listdir(folder)) if os.path.isdir(folder) else 0

        def photo_refused(earlier_alert):
            """A photo picked from the library on the full disk is refused with an
            alert where it was picked, after the earlier alert, and is not attached."""
            # What lies behind the alert may have scrolled since: the alert has
            # gone when its box no longer looks as it did.
            eventually(lambda: changed_pixels(region(earlier_alert, ALERT_BOX),
                                              region(w.screenshot(), ALERT_BOX)) > 1000,
                       "the earlier alert to go")
            clear = w.settled(ALERT_BOX)
            stored = photos_stored()
            w.click(ATTACH)
            w.expect(lambda: changed_pixels(region(clear, (8, 580, 374, 220)),
                                            region(w.screenshot(), (8, 580, 374, 220))) > 5000,
                     "the import sheet")
            w.click(PHOTO_LIBRARY)
            eventually(lambda: changed_pixels(region(clear, ALERT_BOX),
                                              region(w.screenshot(), ALERT_BOX)) > 1000,
                       "the alert that the photo was not attached")
            w.save("full-disk-photo-refused", w.settled(ALERT_BOX))
            w.xdotool("key", "Return")
            eventually(lambda: changed_pixels(region(clear, ALERT_BOX),
                                              region(w.screenshot(), ALERT_BOX)) < 200,
                       "the photo's alert to go")
            thumbnail = sum(1 for row in region(w.screenshot(), (56, 580, 90, 110))
                            for p in row if near(p, PAPER, 10))
            assert thumbnail < 100, "no thumbnail of the refused photo"
            assert photos_stored() == stored, "no file of the refused photo"

        try:
            w.app.send_signal(signal.SIGTERM)
            w.app.wait(PATIENCE)
            w.data = os.path.join(mount, "data")
            shutil.copytree(original, w.data, symlinks=True)
            w.start_app()
            before = chat_tab() and w.settled(ALERT_BOX)
            fill_disk()
            ask(FULL_DISK_QUESTION)
            report = save_alert_over(before)
            w.save("full-disk-report", report)
            assert not chats_holding(FULL_DISK_QUESTION), "nothing is saved on the full disk"
            w.xdotool("key", "Return")
            photo_refused(report)
            os.remove(filler)
            ask(ROOM_QUESTION)
            eventually(lambda: chats_holding(FULL_DISK_QUESTION, ROOM_QUESTION),
                       "the chat saved once there is room")
            w.restart()
            chat_tab()

            def whole_chat():
                # The questions' blue bubbles, in either theme, on the right.
                shot = w.screenshot()
                questions = runs(shot[y][370][2] - shot[y][370][0] > 100 for y in range(HEIGHT))
                return len([run for run in questions if run[1] > 20]) >= 2 and shot
            w.save("full-disk-restarted", eventually(whole_chat, "the chat after the restart"))
            assert chats_holding(FULL_DISK_QUESTION, ROOM_QUESTION), "the chat is kept"
            quit_with_owed_saves()
        finally:
            if w.app and w.app.poll() is None:
                w.app.send_signal(signal.SIGTERM)
                w.app.wait(PATIENCE)
            w.data = original
            subprocess.run(["umount", mount], check=False)
            w.start_app()

    def answer_rests(question, answer, marker, what):
        """Asks, and waits for `answer` to be saved and the window to rest with the
        message field focused, as sending leaves it."""
        chat_tab()
        asked = len(FakeModel.requests)
        FakeModel.scripted.append(answer)
        w.click(INPUT)
        w.xdotool("type", "--delay", "30", question)
        w.xdotool("key", "Return")
        w.requests_after(asked)
        chats = os.path.join(w.data, "documents", "chat")

        def saved():
            for name in os.listdir(chats) if os.path.isdir(chats) else []:
                with open(os.path.join(chats, name), errors="replace") as stored:
                    if marker in stored.read():
                        return True
            return False
        eventually(saved, what + " to be saved")
        w.rests_after(what)

    def long_code_answer_rests():
        lines = "\n".join("    total_%03d = add(values[%d], %d)  # line %d" % (i, i, i % 9, i)
                          for i in range(600))
        answer_rests("Show me the code", "The code:\n\n```python\n" + lines + "\n```\nDone.",
                     "total_599 = add(values[599]", "a long code answer")

    def table_answer_rests():
        rows = "\n".join("| %d | item %d | %d |" % (i, i, i * 3) for i in range(200))
        answer = "| # | Name | Value |\n|---|---|---|\n" + rows + "\n\nDone."
        answer_rests("A table, please", answer, "| 199 | item 199 | 597 |", "a table answer")

    return {name: step for name, step in locals().items() if callable(step)}


def run_walk(w):
    steps = walk_steps(w)
    for name in ("onboarding", "chat_with_photo", "full_screen_image", "regenerate_and_stop",
                 "alert_keys", "history_push_and_pop", "long_answer_ends_at_its_end",
                 "history_and_back_keeps_the_place", "long_code_answer_rests",
                 "table_answer_rests", "scan_modes", "song_search",
                 "settings_and_appearance", "restart_keeps_theme", "resize", "full_disk"):
        w.step(name.replace("_", "-"), steps[name])


if __name__ == "__main__":
    main()
