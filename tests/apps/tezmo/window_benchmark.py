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
  the camera's file source; the bare window at rest beside it;
- a long session: after onboarding, a walk repeated ten times (a chat with a
  photo and its answer, the photo full screen and closed, a new chat and the
  photo's chat pushed from the history and popped, a photo scan through
  capture and crop to its answer, the settings tab), driven like the walk
  test and with its steps; resident size after start, after walk 1 and after
  walk 10 (each at rest on the settings tab) beside the bare window's at
  rest, and the exit time after the ten walks beside the fresh one.
Exit is timed from SIGTERM, which closes the window as its close button does.
"""
import ctypes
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
REST_SECONDS = 3.0  # the window hands freed memory back after 2 s without a frame
PROBE = (195, 600)  # a point of the window that every first picture covers
IDLE_SECONDS = 5.0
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

    def environment(self):
        env = super().environment()
        # Timed as users run it: without the test's redraw check.
        env.pop("TEZMO_REDRAW_CHECK", None)
        env.pop("TEZMO_REDRAW_CHECK_PICTURES", None)  # no folder (None) to pass on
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
    bench.click((e2e.TABS["chat"], e2e.TAB_Y))
    e2e.eventually(lambda: e2e.selected_tab(bench.screenshot()) == "chat", "the chat tab")
    steps["chat_with_photo"]()
    steps["full_screen_image"]()
    steps["history_push_and_pop"]()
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
    bench.click((e2e.TABS["settings"], e2e.TAB_Y))
    e2e.eventually(lambda: e2e.selected_tab(bench.screenshot()) == "settings",
                   "the settings tab")
    if bench.failures:
        raise AssertionError("; ".join(bench.failures))


def row(label, ours, baseline, unit):
    ratio = ours / baseline if baseline > 0 else float("nan")
    print("%-36s %10.1f %10.1f %8.2fx  %s" % (label, ours, baseline, ratio, unit))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bench = Bench(sys.argv[1], sys.argv[2])
    try:
        bench.start_display()
        bench.onboard()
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

        _, bare = bench.first_frame(bench.bare)
        time.sleep(1)
        bare_idle = idle_share(bare.pid) * 100
        bare_resident = resident_megabytes(bare.pid)
        bench.exit_time(bare)

        _, app = bench.first_frame(bench.binary)
        bench.app = app
        bench.window = e2e.eventually(bench.find_window, "the Tezmo window")
        time.sleep(1.5)
        resident_start = resident_megabytes(app.pid)
        idle = {}
        for tab in ("chat", "scan", "settings"):
            bench.click((e2e.TABS[tab], e2e.TAB_Y))
            time.sleep(1.5)
            idle[tab] = idle_share(app.pid) * 100
        steps = walk.walk_steps(bench)
        resident = []
        walk_seconds = time.monotonic()
        for _ in range(WALKS):
            long_session_walk(bench, steps)
            time.sleep(REST_SECONDS)  # at rest on the settings tab
            resident.append(resident_megabytes(app.pid))
        walk_seconds = (time.monotonic() - walk_seconds) / WALKS
        exit_long = bench.exit_time(app) * 1000
        bench.app = None

        print("the real window, 390 x 844 under Xvfb, medians of %d taking turns" % ROUNDS)
        print("%-36s %10s %10s %9s" % ("", "tezmo", "bare Qt", "ratio"))
        row("first frame on screen", statistics.median(starts[bench.binary]),
            statistics.median(starts[bench.bare]), "ms")
        row("exit after SIGTERM", statistics.median(exits[bench.binary]),
            statistics.median(exits[bench.bare]), "ms")
        for tab, share in idle.items():
            print("%-36s %10.1f %10.1f %9s  %% of a core" % ("idle CPU, %s tab" % tab, share,
                                                            bare_idle, ""))
        row("exit after %d walks (one run)" % WALKS, exit_long,
            statistics.median(exits[bench.bare]), "ms")
        # The bare window at rest beside each: what any Qt window costs.
        row("resident after start", resident_start, bare_resident, "MB")
        row("resident after walk 1", resident[0], bare_resident, "MB")
        row("resident after walk %d" % WALKS, resident[-1], bare_resident, "MB")
        print("%-36s %10.1f MB" % ("growth from walk 1 to walk %d" % WALKS,
                                   resident[-1] - resident[0]))
        print("%-36s %s" % ("resident after each walk (MB)",
                            " ".join("%.0f" % size for size in resident)))
        print("%-36s %10.1f s" % ("one walk of the long session", walk_seconds))
        print("load average: %.2f %.2f %.2f" % os.getloadavg())
    except AssertionError as failure:
        print("FAILED:", failure)
        sys.exit(1)
    finally:
        bench.stop()


if __name__ == "__main__":
    main()
