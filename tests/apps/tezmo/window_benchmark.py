#!/usr/bin/env python3
"""The real tezmo window beside a bare Qt window of the same size, in one run.

Usage: window_benchmark.py TEZMO_BINARY BARE_WINDOW_BINARY

Under its own Xvfb, against the window test's fake model server:
- first frame: from starting the program to its first picture on the screen
  (a pixel of the window read in a tight loop), tezmo and the bare program
  taking turns, after one untimed start of each; medians;
- exit: from SIGTERM to the end of the process, after the window has come to
  rest, the same way;
- idle CPU: share of one core over 5 s at rest on each tab, the scan tab with
  the camera's file source (a still picture); the bare window at rest beside
  it; and the scan tab's photo mode with its still picture beside the same
  screen without a camera, where only the scan frame pulses;
- a long session: after onboarding, a walk repeated ten times (a chat with a
  photo and its answer, the photo full screen and closed, a new chat and the
  photo's chat pushed from the history and popped, a photo scan through
  capture and crop to its answer, the settings tab), driven like the walk
  test and with its steps; resident size after start, after walk 1 and after
  walk 10 (each at rest on the settings tab) beside the bare window's at
  rest, and the exit time after the ten walks beside the fresh one;
- long texts: a chat whose answer is one unbroken run of 1 MB, shown at
  start: first frame and ready (at rest), and exit from SIGTERM, beside the
  fresh figures; then 100 KB pasted into the input bar and cleared: resident
  size before the paste and after the clearing, at rest;
- texts at rest: CPU over 10 s from 8 s after start, a home chat shown at
  start holding a pasted 3,000-line log as its question, a 3,000-line code
  block, a code block of one 137 KB line, 200,000 Arabic and Hebrew
  letters, or a 500-row table with the message field focused, each beside
  a short chat with the field focused (the chat's file written into the
  data folder before each start).
Exit is timed from SIGTERM, which closes the window as its close button does.
Each figure is printed as soon as it is measured; a step that fails is named.
"""
import contextlib
import ctypes
import json
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walk_e2e_test as walk  # noqa: E402 (beside this file)
import window_e2e_test as e2e  # noqa: E402

ROUNDS = 7
WALKS = 10
LONG_ANSWER_BYTES = 1000 * 1000
PASTED_BYTES = 100 * 1024
CHAT_TEXT = (20, 130, 350, 500)  # where the long answer's lines show
REST_SECONDS = 3.0  # the window hands freed memory back after 2 s without a frame
PROBE = (195, 600)  # a point of the window that every first picture covers
IDLE_SECONDS = 5.0
REST_FROM = 8.0  # seconds after start that texts at rest are measured from
REST_FOR = 10.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class ScreenPixel:
    """Reads pixels of the screen through Xlib, fast enough to poll."""

    def __init__(self, display):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetPixel.restype = ctypes.c_ulong
        self.x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x11.XDefaultRootWindow(self.display)

    def __call__(self, x, y):
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)
        if not image:
            return 0
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XFree(image)  # the 4 bytes of its data stay: a few KB per run
        return value

    def raw(self, x, y, width, height):
        """The bytes of a rectangle of the screen, as the server sends them."""
        pointer = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not pointer:
            raise AssertionError("cannot read the screen")
        image = ctypes.cast(pointer, ctypes.POINTER(XImage)).contents
        try:
            return ctypes.string_at(image.data, image.bytes_per_line * height)
        finally:
            self.x11.XFree(image.data)
            self.x11.XFree(pointer)

    def rows(self, x, y, width, height):
        """The (r, g, b) rows of a rectangle of the screen (32-bit pixels, blue first)."""
        pointer = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not pointer:
            raise AssertionError("cannot read the screen")
        image = ctypes.cast(pointer, ctypes.POINTER(XImage)).contents
        try:
            if (image.bits_per_pixel, image.byte_order) != (32, 0):
                raise AssertionError("unexpected screen pixels")
            stride = image.bytes_per_line
            data = ctypes.string_at(image.data, stride * height)
        finally:
            self.x11.XFree(image.data)
            self.x11.XFree(pointer)  # `image` is gone from here on
        rows = []
        for row in range(height):
            line = data[row * stride:row * stride + width * 4]
            rows.append(list(zip(line[2::4], line[1::4], line[0::4])))
        return rows

    def close(self):
        self.x11.XCloseDisplay(self.display)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def resident_megabytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def idle_share(pid, seconds=IDLE_SECONDS):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds


class Bench(walk.Walk):
    def __init__(self, binary, bare):
        super().__init__(binary, shots=None)
        self.bare = bare
        self.known = (None, None)  # a window and its geometry
        self.camera_source = None  # replaces the walk's camera picture when set

    def start_display(self):
        # A black background: an unpainted window shows black until its first picture.
        super().start_display("-br")
        self.pixel = ScreenPixel(self.display)

    def save(self, label, picture=None):
        return label  # no screenshots are kept

    def geometry(self):
        """The window's x, y, width and height; asked once per window (nothing moves it)."""
        if self.known[0] != self.window:
            self.known = (self.window, super().origin() + super().size())
        return self.known[1]

    def origin(self):
        return self.geometry()[:2]

    def size(self):
        return self.geometry()[2:]

    def screenshot(self):
        # Read straight from the server: the walk's xwd dumps cost most of a walk's time.
        return self.pixel.rows(*self.geometry())

    def settled(self, box=None):
        """A screenshot once two reads a moment apart are the same.

        Reads of the raw bytes, 50 ms apart: a focused text field's caret
        blinks every half second for ever, and screenshots taken about that
        far apart (the conversion to rows takes a good part of it) can see
        it in turns, never twice alike."""
        x, y, width, height = self.geometry()
        if box:
            x, y, width, height = x + box[0], y + box[1], box[2], box[3]
        last = [None]

        def same():
            read = self.pixel.raw(x, y, width, height)
            equal = read == last[0]
            last[0] = read
            return equal
        e2e.eventually(same, "the window to settle", patience=e2e.PATIENCE, interval=0.05)
        return self.screenshot()

    def environment(self):
        env = super().environment()
        # Timed as users run it: without the test's redraw check.
        env.pop("TEZMO_REDRAW_CHECK", None)
        env.pop("TEZMO_REDRAW_CHECK_PICTURES", None)  # no folder (None) to pass on
        if self.camera_source is not None:
            env["TEZMO_CAMERA_SOURCE"] = self.camera_source
        return env

    def spawn(self, program):
        self.log = open(os.path.join(self.folder, "tezmo.log"), "w")
        return subprocess.Popen([program], env=self.environment(), stdout=self.log,
                                stderr=subprocess.STDOUT)

    def first_frame(self, program):
        """Seconds from the start to the first picture at PROBE, and the process."""
        start = time.monotonic()
        process = self.spawn(program)
        while self.pixel(*PROBE) == 0:
            if process.poll() is not None:
                raise AssertionError("%s ended early:\n%s" % (program, self.output()))
            if time.monotonic() - start > e2e.PATIENCE:
                raise AssertionError("no picture from " + program)
        return time.monotonic() - start, process

    def exit_time(self, process):
        start = time.monotonic()
        process.send_signal(signal.SIGTERM)
        code = process.wait(e2e.PATIENCE)
        elapsed = time.monotonic() - start
        if code != 0:
            raise AssertionError("exit code %d:\n%s" % (code, self.output()))
        # The next start finds a black screen again.
        while self.pixel(*PROBE) != 0:
            time.sleep(0.01)
        return elapsed

    def onboard(self):
        self.app = self.spawn(self.binary)
        self.window = e2e.eventually(self.find_window, "the Tezmo window")

        def onboarded():
            if self.stored("is-onboard") is True:
                return True
            self.click(e2e.CONTINUE)
            return False
        e2e.eventually(onboarded, "onboarding to finish")
        e2e.eventually(lambda: e2e.selected_tab(self.screenshot()) == "chat", "the chat tab")
        self.exit_time(self.app)
        self.app = None


def long_session_walk(bench, steps):
    """One walk of the long session; it ends on the settings tab with a new, empty home chat."""
    walk_name = STEP[0]

    def part(name):
        STEP[0] = "%s, %s" % (walk_name, name)
    part("the chat tab")
    bench.click((e2e.TABS["chat"], e2e.TAB_Y))
    e2e.eventually(lambda: e2e.selected_tab(bench.screenshot()) == "chat", "the chat tab")
    for name in ("chat_with_photo", "full_screen_image", "history_push_and_pop"):
        part(name)
        steps[name]()
    part("scan through crop")
    bench.click((e2e.TABS["scan"], e2e.TAB_Y))
    e2e.eventually(steps["capture_ready"], "the scan tab")
    if steps["song_mode"]():
        before = bench.settled(walk.MODE_BUTTONS)
        bench.click(walk.NEXT_MODE)
        e2e.eventually(lambda: e2e.changed_pixels(e2e.region(before, walk.MODE_BUTTONS),
                                                  e2e.region(bench.screenshot(),
                                                             walk.MODE_BUTTONS)) > 300,
                       "a photo scan mode")
        e2e.eventually(steps["capture_ready"], "the capture button")
    steps["scan_through_crop"](0, drag=False)
    e2e.eventually(steps["capture_ready"], "the scan tab again")
    part("the settings tab")
    bench.click((e2e.TABS["settings"], e2e.TAB_Y))
    e2e.eventually(lambda: e2e.selected_tab(bench.screenshot()) == "settings",
                   "the settings tab")
    if bench.failures:
        raise AssertionError("; ".join(bench.failures))


def row(label, ours, baseline, unit):
    ratio = ours / baseline if baseline > 0 else float("nan")
    print("%-40s %10.1f %10.1f %8.2fx  %s" % (label, ours, baseline, ratio, unit), flush=True)


def header(baseline):
    print("%-40s %10s %10s %9s" % ("", "tezmo", baseline, "ratio"), flush=True)


STEP = ["start"]


@contextlib.contextmanager
def step(name):
    """Names the step that runs, for the failure report."""
    STEP[0] = name
    yield


def start_and_exit(bench):
    """First frame and exit, tezmo and the bare window taking turns."""
    # One untimed start of each, so both find their files in the page cache.
    for program in (bench.binary, bench.bare):
        _, process = bench.first_frame(program)
        time.sleep(1)
        bench.exit_time(process)
    starts = {bench.binary: [], bench.bare: []}
    exits = {bench.binary: [], bench.bare: []}
    for _ in range(ROUNDS):
        for program in (bench.binary, bench.bare):
            seconds, process = bench.first_frame(program)
            starts[program].append(seconds * 1000)
            time.sleep(1.5)  # at rest before it is closed
            exits[program].append(bench.exit_time(process) * 1000)
    print("the real window, 390 x 844 under Xvfb, medians of %d taking turns" % ROUNDS)
    header("bare Qt")
    row("first frame on screen", statistics.median(starts[bench.binary]),
        statistics.median(starts[bench.bare]), "ms")
    bare_exit = statistics.median(exits[bench.bare])
    row("exit after SIGTERM", statistics.median(exits[bench.binary]), bare_exit, "ms")
    return bare_exit


def bare_at_rest(bench):
    """The bare window's idle CPU (%) and resident size (MB) at rest."""
    _, bare = bench.first_frame(bench.bare)
    time.sleep(1)
    idle = idle_share(bare.pid) * 100
    resident = resident_megabytes(bare.pid)
    bench.exit_time(bare)
    return idle, resident


def start_app(bench):
    _, app = bench.first_frame(bench.binary)
    bench.app = app
    bench.window = e2e.eventually(bench.find_window, "the Tezmo window")
    time.sleep(1.5)
    return app


def idle_tabs(bench, app, bare_idle):
    for tab in ("chat", "scan", "settings"):
        with step("idle CPU on the %s tab" % tab):
            bench.click((e2e.TABS[tab], e2e.TAB_Y))
            time.sleep(1.5)
            share = idle_share(app.pid) * 100
            print("%-40s %10.1f %10.1f %9s  %% of a core" % ("idle CPU, %s tab" % tab, share,
                                                            bare_idle, ""), flush=True)


def scan_photo_mode_at_rest(bench):
    """The scan tab's photo mode: tezmo's idle CPU (%) with the camera's still
    picture, and on the same screen without a camera, where only the scan
    frame pulses."""
    shares = []
    for source in (None, os.path.join(bench.folder, "no-camera.png")):
        bench.camera_source = source
        try:
            app = start_app(bench)
            bench.click((e2e.TABS["scan"], e2e.TAB_Y))
            e2e.eventually(lambda: e2e.selected_tab(bench.screenshot()) == "scan", "the scan tab")
            time.sleep(1.5)
            shares.append(idle_share(app.pid) * 100)
            bench.exit_time(app)
            bench.app = None
        finally:
            bench.camera_source = None
    row("idle CPU, scan photo mode vs pulse only", shares[0], shares[1], "% of a core")


def long_session(bench, app, bare_exit, bare_resident):
    resident_start = resident_megabytes(app.pid)
    steps = walk.walk_steps(bench)
    resident = []
    walk_seconds = time.monotonic()
    for number in range(1, WALKS + 1):
        with step("long session, walk %d" % number):
            long_session_walk(bench, steps)
            time.sleep(REST_SECONDS)  # at rest on the settings tab
            resident.append(resident_megabytes(app.pid))
            print("%-40s %10.1f MB" % ("resident after walk %d" % number, resident[-1]),
                  flush=True)
    walk_seconds = (time.monotonic() - walk_seconds) / WALKS
    with step("exit after the long session"):
        exit_long = bench.exit_time(app) * 1000
        bench.app = None
    header("bare Qt")
    row("exit after %d walks (one run)" % WALKS, exit_long, bare_exit, "ms")
    # The bare window at rest beside each: what any Qt window costs.
    row("resident after start", resident_start, bare_resident, "MB")
    row("resident after walk 1", resident[0], bare_resident, "MB")
    row("resident after walk %d" % WALKS, resident[-1], bare_resident, "MB")
    print("%-40s %10.1f MB" % ("growth from walk 1 to walk %d" % WALKS,
                               resident[-1] - resident[0]))
    print("%-40s %10.1f s" % ("one walk of the long session", walk_seconds), flush=True)


def unbroken_run(size):
    """One run of base64 letters with no break opportunity."""
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    state = 12345
    letters = []
    for _ in range(size):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        letters.append(alphabet[(state >> 24) % 64])
    return "".join(letters)


def pasted_words(size):
    words = ("the", "model", "answered", "with", "a", "longer", "text", "than", "usual")
    text = []
    length = 0
    while length < size:
        word = words[len(text) % len(words)] + ("\n" if len(text) % 14 == 13 else " ")
        text.append(word)
        length += len(word)
    return "".join(text)[:size]


def ready_time(bench, program):
    """Seconds to the first picture and to the window showing the chat's text
    at rest, and the process."""
    start = time.monotonic()
    first, process = bench.first_frame(program)
    bench.app = process
    bench.window = e2e.eventually(bench.find_window, "the Tezmo window")
    e2e.eventually(lambda: e2e.dark_pixels(bench.screenshot(), CHAT_TEXT) > 2000,
                   "the chat's text", interval=0.01)
    bench.settled()
    return first, time.monotonic() - start, process


def long_texts(bench, bare_exit):
    """A 1 MB unbroken answer shown at start, and 100 KB pasted and cleared."""
    with step("a 1 MB unbroken answer arriving"):
        walk.FakeModel.scripted.append(unbroken_run(LONG_ANSWER_BYTES))
        try:
            app = start_app(bench)
            bench.click(walk.INPUT)
            bench.xdotool("type", "--delay", "30", "hi")
            bench.xdotool("key", "Return")
            chats = os.path.join(bench.data, "documents", "chat")

            def saved():
                return any(os.path.getsize(os.path.join(chats, name)) > LONG_ANSWER_BYTES
                           for name in os.listdir(chats)) if os.path.isdir(chats) else False
            e2e.eventually(saved, "the long answer to be saved")
            bench.settled()
            bench.exit_time(app)
            bench.app = None
        finally:
            walk.FakeModel.scripted.clear()
    with step("start and exit with the long answer shown"):
        firsts, readies, exits = [], [], []
        for _ in range(3):
            first, ready, app = ready_time(bench, bench.binary)
            firsts.append(first * 1000)
            readies.append(ready * 1000)
            time.sleep(1)
            exits.append(bench.exit_time(app) * 1000)
            bench.app = None
        print("a chat with a 1 MB unbroken answer shown at start, medians of 3")
        header("bare Qt")
        row("first frame on screen", statistics.median(firsts), float("nan"), "ms")
        row("ready (at rest)", statistics.median(readies), float("nan"), "ms")
        row("exit after SIGTERM", statistics.median(exits), bare_exit, "ms")
    with step("100 KB pasted into the input bar and cleared"):
        app = start_app(bench)
        bench.click(walk.INPUT)
        time.sleep(REST_SECONDS)
        before = resident_megabytes(app.pid)
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "5"],
                                stdin=subprocess.PIPE, env=dict(os.environ, DISPLAY=bench.display))
        clip.communicate(pasted_words(PASTED_BYTES).encode())
        bench.xdotool("key", "ctrl+v")
        time.sleep(REST_SECONDS)
        pasted = resident_megabytes(app.pid)
        bench.xdotool("key", "ctrl+a")
        bench.xdotool("key", "BackSpace")
        time.sleep(REST_SECONDS)
        cleared = resident_megabytes(app.pid)
        print("%-40s %10.1f MB" % ("resident before the paste", before))
        print("%-40s %10.1f MB" % ("resident with 100 KB pasted", pasted))
        print("%-40s %10.1f MB" % ("resident after clearing it", cleared))
        print("%-40s %10.1f MB" % ("cleared minus before the paste", cleared - before),
              flush=True)
        bench.exit_time(app)
        bench.app = None


def log_lines(count):
    """A pasted log: `count` lines of about 73 bytes."""
    line = "2026-12-15 05:%02d:%02d.%03d INFO  worker-%02d request %06d finished in %3d ms"
    return "\n".join(line % (i // 60 % 60, i % 60, i * 7 % 1000, i % 16, i, i * 37 % 900)
                     for i in range(count))


def code_lines(count):
    """A code block of `count` lines of about 68 bytes."""
    body = "\n".join("    result_%04d = compute_value(items[%d], factor=%d)  # step %d"
                     % (i, i, i % 7, i) for i in range(count))
    return "Here is the code:\n\n```python\n" + body + "\n```\n"


def one_line_code(size):
    values = []
    length = 0
    while length < size:
        values.append(str(len(values) * 7919 % 100000))
        length += len(values[-1]) + 2
    return "```\nvalues = [" + ", ".join(values) + "]\n```\n"


def right_to_left(letters):
    """Paragraphs of Arabic and Hebrew words, `letters` characters in all."""
    words = ("\u0627\u0644\u0633\u0644\u0627\u0645", "\u0639\u0644\u064a\u0643\u0645",
             "\u0645\u0631\u062d\u0628\u0627", "\u05e9\u05dc\u05d5\u05dd",
             "\u05e2\u05d5\u05dc\u05dd", "\u05ea\u05d5\u05d3\u05d4")
    text = []
    length = 0
    while length < letters:
        word = words[len(text) % len(words)] + ("\n\n" if len(text) % 40 == 39 else " ")
        text.append(word)
        length += len(word)
    return "".join(text)[:letters]


def table(rows):
    lines = ["| # | Name | Value | Note |", "|---|---|---|---|"]
    lines += ["| %d | item %d | %d | a note for row %d |" % (i, i, i * 3, i) for i in range(rows)]
    return "\n".join(lines) + "\n"


# (label, question, answer, whether the message field is focused)
TEXTS_AT_REST = (
    ("a pasted 3,000-line log (question)", log_lines(3000), "Noted.", False),
    ("a 3,000-line code block", "Code, please", code_lines(3000), False),
    ("a code block of one 137 KB line", "One line", one_line_code(137 * 1024), False),
    ("200,000 Arabic and Hebrew letters", "Words", right_to_left(200000), False),
    ("a 500-row table, field focused", "A table", table(500), True),
)


def seed_home_chat(bench):
    """Asks once in the home chat; its file, to write texts into."""
    app = start_app(bench)
    asked = len(walk.FakeModel.requests)
    bench.click(walk.INPUT)
    bench.xdotool("type", "--delay", "30", "hi")
    bench.xdotool("key", "Return")
    e2e.eventually(lambda: len(walk.FakeModel.requests) > asked, "the question")
    bench.settled()
    bench.exit_time(app)
    bench.app = None
    chat = bench.stored("home-chat-id")
    path = os.path.join(bench.data, "documents", "chat", chat or "")
    if not chat or not os.path.isfile(path):
        raise AssertionError("no home chat file (%s)" % chat)
    return path


def write_chat(path, question, answer):
    """The chat holding its greeting, `question` and `answer`."""
    with open(path) as stored:
        chat = json.load(stored)
    messages = chat["messages"]
    greeting = [m for m in messages if m.get("type") == "system"]
    users = [m for m in messages if m.get("role") == "user" and m.get("type") != "system"]
    models = [m for m in messages if m.get("role") == "model" and m.get("type") != "system"]
    if not users or not models:
        raise AssertionError("the seeded chat has no question and answer")
    users[-1]["text"] = question
    models[-1]["text"] = answer
    chat["messages"] = greeting + [users[-1], models[-1]]
    with open(path, "w") as out:
        json.dump(chat, out)


def drawn_between(bench, since, until):
    """(frames, largest square points redrawn by one, its box as "w x h") of
    the frames the program drew from `since` to `until` (monotonic seconds)."""
    frames, largest, box = 0, 0.0, "-"
    try:
        with open(bench.frame_log) as log:
            lines = log.read().splitlines()
    except OSError:
        return frames, largest, box
    for line in lines:
        fields = line.split()
        if len(fields) != 11 or not since <= float(fields[1]) <= until:
            continue
        frames += 1
        if float(fields[10]) > largest:
            largest, box = float(fields[10]), "%s x %s" % (fields[4], fields[5])
    return frames, largest, box


def cpu_at_rest(bench, focus):
    """Share of a core from REST_FROM to REST_FROM + REST_FOR after start, and
    what the frames drew meanwhile (a focused field's caret blinks)."""
    started = time.monotonic()
    _, app = bench.first_frame(bench.binary)
    bench.app = app
    bench.window = e2e.eventually(bench.find_window, "the Tezmo window")
    if focus:
        time.sleep(1.0)
        bench.click(walk.INPUT)
    time.sleep(max(0.0, started + REST_FROM - time.monotonic()))
    since = time.monotonic()
    share = idle_share(app.pid, REST_FOR) * 100
    drawn = drawn_between(bench, since, time.monotonic())
    bench.exit_time(app)
    bench.app = None
    return share, drawn


def texts_at_rest(bench):
    with step("a home chat to write texts into"):
        path = seed_home_chat(bench)
    shares = []
    blinks = []
    for label, question, answer, focus in TEXTS_AT_REST:
        with step("texts at rest: " + label):
            write_chat(path, "Hi", "Hello! How can I help?")
            baseline, short_drawn = cpu_at_rest(bench, True)
            write_chat(path, question, answer)
            share, drawn = cpu_at_rest(bench, focus)
            shares.append((label, share, baseline))
            if focus:
                blinks += [("a short chat, field focused", short_drawn), (label, drawn)]
    print("texts at rest: CPU from %.0f s to %.0f s after start, beside a short chat with the "
          "field focused (target: under 2%% and within 1 point)" % (REST_FROM,
                                                                   REST_FROM + REST_FOR))
    print("%-40s %10s %10s %9s" % ("", "tezmo", "short", "diff"))
    for label, share, baseline in shares:
        over = share >= 2.0 or share - baseline > 1.0
        print("%-40s %10.1f %10.1f %+9.1f  %% of a core%s" % (label, share, baseline,
                                                             share - baseline,
                                                             "  OVER" if over else ""), flush=True)
    # A caret blinks twice a second; each blink should redraw its own
    # rectangle (about 2 x 20 points) and a few points around it.
    print("caret blinks at rest: frames in %.0f s, the largest one's drawn area" % REST_FOR)
    for label, (frames, largest, box) in blinks:
        print("%-40s %4d frames  %8.0f sq pt  (%s pt)" % (label, frames, largest, box), flush=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bench = Bench(sys.argv[1], sys.argv[2])
    try:
        with step("display and onboarding"):
            bench.start_display()
            bench.onboard()
        with step("first frame and exit"):
            bare_exit = start_and_exit(bench)
        with step("the bare window at rest"):
            bare_idle, bare_resident = bare_at_rest(bench)
        with step("scan photo mode at rest"):
            scan_photo_mode_at_rest(bench)
        with step("start for the long session"):
            app = start_app(bench)
        idle_tabs(bench, app, bare_idle)
        long_session(bench, app, bare_exit, bare_resident)
        long_texts(bench, bare_exit)
        texts_at_rest(bench)
        print("load average: %.2f %.2f %.2f" % os.getloadavg())
    except AssertionError as failure:
        print("FAILED in step '%s': %s" % (STEP[0], failure), flush=True)
        sys.exit(1)
    finally:
        bench.stop()


if __name__ == "__main__":
    main()
