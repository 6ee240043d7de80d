#!/usr/bin/env python3
"""Drives the real tezmo window as a new user would, under Xvfb with xdotool.

Usage: window_e2e_test.py TEZMO_BINARY

The program runs with a temporary data folder against a fake model server
on 127.0.0.1, in the light theme. The test clicks through onboarding, asks a
question on the chat tab, and checks the answer on screen and in the saved
chat file; then it goes to the scan and settings tabs, opens the appearance
sheet, picks the dark theme and checks the window turns dark and the choice
is stored; started again, the app comes up dark. Every check waits for the
window to draw by itself, with no further input. The window runs with its
redraw check on (each frame compared with the window drawn afresh); any
difference it reports fails the test. The camera is a file source of one
green picture.

A second run on fresh data turns camera access off and on again on the
app's own permission page, opened from the scan tab (the photo library's
"No Access" alert, Settings): off, the camera picture gives way to "No
Access" at once and the mode button's place takes no photo; on, the picture
comes back on the same tab and the mode button opens the crop screen.
"""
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
import zlib

ANSWER = "Four is the answer you are looking for."
QUESTION = "What is two plus two?"
SKIP = 77  # ctest's skip code
PATIENCE = 60  # seconds; the sanitized build starts slowly

# Points of the 390 x 844 window (scale 1 under Xvfb).
CONTINUE = (195, 740)
INPUT = (195, 720)
CONVERSATION = (0, 150, 390, 450)  # x, y, width, height
TABS = {"chat": 75, "scan": 195, "settings": 314}  # x of each tab, at TAB_Y
TAB_Y = 780
TAB_LABEL_Y = 791
SCAN_CORNER = (55, 230, 30, 60)  # around the scan frame's top-left corner
ABOVE_FRAME = (150, 120, 90, 40)  # the dimmed camera picture above the scan frame
CAMERA_COLOUR = (20, 140, 60)  # green: the blue of the chosen tab stays readable over it
REDRAW_REPORT = "tz.render.redraw-check"
SETTINGS_TITLE = (10, 55, 200, 40)
APPEARANCE_ROW = (100, 221)
SHEET = (0, 600, 390, 200)
DARK_ROW = (200, 756)  # the gap between the row's title and its mark
SHEET_CLOSE = (361, 593)  # the sheet's close button
ABOVE_SHEET = (0, 300, 390, 200)
# The camera access step.
IMPORT = (45, 605)  # the photo library button of the scan tab
ALERT_SETTINGS = (262, 461)  # Settings of the photo library's "No Access" alert
PAGE_DONE = (347, 98)  # Done of the app's permission page
CAMERA_ROW_VALUE = (358, 139)  # the camera's "On" or "Off" on that page
CAPTURE = (195, 680)  # the mode button under the ring
PAGE_HEADER = (20, 80, 100, 35)  # the page's bold title on its pale sheet
RETAKE_EDGE = (58, 772)  # inside the crop screen's red Retake button
CROP_DONE_EDGE = (222, 772)  # inside its blue Done button


def send_answer(handler, text):
    """Writes a finished model answer of `text` as the model service does."""
    answer = {"candidates": [{"content": {"role": "model", "parts": [{"text": text}]},
                              "finishReason": "STOP", "index": 0}]}
    data = json.dumps(answer).encode()
    handler.send_response(200)
    handler.send_header("Content-Type", "application/json")
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    handler.wfile.write(data)


class FakeModel(http.server.BaseHTTPRequestHandler):
    requests = []

    def do_POST(self):  # noqa: N802 (the library's name)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        FakeModel.requests.append({"path": self.path, "key": self.headers.get("x-goog-api-key"),
                                   "body": json.loads(body or b"{}")})
        send_answer(self, ANSWER)

    def log_message(self, *args):
        pass


def eventually(condition, what, patience=PATIENCE, interval=0.2):
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


def write_png(path, width, height, colour):
    """A PNG of one colour."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\x00" + bytes(colour) * width
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(row * height)))
        out.write(chunk(b"IEND", b""))


def read_xwd(data):
    """The pixels of an xwd dump of a 24- or 32-bit TrueColor screen, as rows of (r, g, b)."""
    (header_size, _version, _format, _depth, width, height, _xoff, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_rgb, _entries, ncolors) = struct.unpack(">20I", data[:80])
    if bits_per_pixel not in (24, 32):
        raise AssertionError("unexpected xwd pixel size %d" % bits_per_pixel)
    step = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    endian = "little" if byte_order == 0 else "big"
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        row = []
        for x in range(width):
            v = int.from_bytes(data[start + x * step:start + (x + 1) * step], endian)
            row.append(tuple((v & m) >> s for m, s in shifts))
        rows.append(row)
    return rows


class Session:
    def __init__(self, binary):
        self.binary = binary
        self.folder = tempfile.mkdtemp(prefix="tezmo-window-test-")
        self.data = os.path.join(self.folder, "data")
        os.makedirs(self.data, mode=0o700)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FakeModel)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.xvfb = None
        self.app = None
        self.display = None
        self.window = None

    def start_display(self, *arguments):
        """Xvfb on the first free display, or on $TEZMO_XVFB_DISPLAY (77 or :77) when set.
        Without a reset when its last client leaves: a program started again right
        after one ended would meet the server resetting and fail to connect."""
        read_end, write_end = os.pipe()
        chosen = os.environ.get("TEZMO_XVFB_DISPLAY", "").lstrip(":")
        self.xvfb = subprocess.Popen(
            ["Xvfb"] + ([":" + chosen] if chosen else []) + [
                "-displayfd", str(write_end), "-screen", "0", "800x1000x24", "-nolisten", "tcp",
                "-dpi", "96", "-noreset", *arguments], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.display = ":" + pipe.readline().strip()

    def environment(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("TEZMO_") and key not in (
                   "QT_QPA_PLATFORM", "XCTestConfigurationFilePath", "WAYLAND_DISPLAY")}
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "TEZMO_DATA_ROOT": self.data,
            "TEZMO_GEMINI_API_KEY": "window-test-key",
            "TEZMO_GEMINI_BASE_URL": "http://127.0.0.1:%d" % self.server.server_address[1],
            "TEZMO_PERMISSION_ANSWER": "grant",
            "TEZMO_NETWORK_STATUS": "wifi",
            "TEZMO_REMOTE_CONFIG_URL": "file://" + self.remote_config(),
            "TEZMO_CAMERA_SOURCE": self.camera_picture(),
            "TEZMO_REDRAW_CHECK": "1",
        })
        # Where the redraw check leaves the pictures of a differing frame.
        if os.environ.get("TEZMO_REDRAW_CHECK_PICTURES"):
            env["TEZMO_REDRAW_CHECK_PICTURES"] = os.environ["TEZMO_REDRAW_CHECK_PICTURES"]
        # The desktop's D-Bus library keeps a buffer for the process's life,
        # and so does the sound server's client library the scan tab wakes.
        suppressions = os.path.join(self.folder, "lsan.supp")
        with open(suppressions, "w") as out:
            out.write("leak:libdbus-1.so\nleak:libpulse.so\n")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"),
                                                     "suppressions=" + suppressions]))
        return env

    def remote_config(self):
        """The remote configuration: the home scene opens on the chat tab."""
        path = os.path.join(self.folder, "remote.json")
        with open(path, "w") as out:
            json.dump({"start_tab": "chat", "start_theme": "light"}, out)
        return path

    def camera_picture(self):
        path = os.path.join(self.folder, "camera.png")
        write_png(path, 120, 260, CAMERA_COLOUR)
        return path

    def redraw_reports(self):
        return [line for line in self.output().splitlines() if REDRAW_REPORT in line]

    def start_app(self):
        self.log = open(os.path.join(self.folder, "tezmo.log"), "w")
        self.app = subprocess.Popen([self.binary], env=self.environment(), stdout=self.log,
                                    stderr=subprocess.STDOUT)
        self.window = eventually(self.find_window, "the Tezmo window")

    def find_window(self):
        if self.app.poll() is not None:
            raise AssertionError("tezmo ended with %s:\n%s" % (self.app.returncode, self.output()))
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tezmo$"],
                               env={"DISPLAY": self.display}, capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def output(self):
        with open(os.path.join(self.folder, "tezmo.log")) as log:
            return log.read()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, check=True)

    def origin(self):
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                               env={"DISPLAY": self.display}, capture_output=True, text=True,
                               check=True).stdout
        values = dict(line.split("=", 1) for line in shown.split())
        return int(values["X"]), int(values["Y"])

    def click(self, point):
        x, y = self.origin()
        # A finger rests a moment before it lifts; the pointer stays there.
        self.xdotool("mousemove", "--sync", str(x + point[0]), str(y + point[1]),
                     "mousedown", "1", "sleep", "0.12", "mouseup", "1")

    def screenshot(self):
        dump = subprocess.run(["xwd", "-root", "-silent"], env={"DISPLAY": self.display},
                              capture_output=True, check=True).stdout
        rows = read_xwd(dump)
        x, y = self.origin()
        return [row[x:x + 390] for row in rows[y:y + 844]]

    def stored(self, key):
        try:
            with open(os.path.join(self.data, "defaults.json")) as stored:
                entry = json.load(stored).get("values", {}).get(key)
                return entry.get("value") if isinstance(entry, dict) else None
        except (OSError, ValueError):
            return None

    def stop(self):
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.wait(PATIENCE)
            except subprocess.TimeoutExpired:
                self.app.kill()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        self.server.shutdown()
        shutil.rmtree(self.folder, ignore_errors=True)


def region(picture, box):
    x, y, width, height = box
    return [row[x:x + width] for row in picture[y:y + height]]


def selected_tab(picture):
    """The tab whose label is drawn in the accent blue."""
    def blueness(x):
        r, g, b = picture[TAB_LABEL_Y][x]
        return b - r
    name, x = max(TABS.items(), key=lambda item: blueness(item[1]))
    return name if blueness(x) > 60 else None


def mean_colour(picture, box):
    pixels = [p for row in region(picture, box) for p in row]
    return tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))


def shows_camera(picture, box):
    """The green camera picture, dimmed by the overlay, fills the box."""
    r, g, b = mean_colour(picture, box)
    return r < 40 and g > 80 and 25 < b < 80


def brightness(picture, box):
    pixels = [sum(p) / 3 for row in region(picture, box) for p in row]
    return sum(pixels) / len(pixels)


def whitish_pixels(picture, box):
    return sum(1 for row in region(picture, box) for p in row if min(p) > 200)


def changed_pixels(before, after):
    return sum(1 for a_row, b_row in zip(before, after) for a, b in zip(a_row, b_row)
               if sum(abs(p - q) for p, q in zip(a, b)) > 60)


def near(pixel, colour, tolerance=30):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def crop_screen(picture):
    return (near(picture[RETAKE_EDGE[1]][RETAKE_EDGE[0]], (255, 59, 48))
            and near(picture[CROP_DONE_EDGE[1]][CROP_DONE_EDGE[0]], (46, 111, 242)))


def dark_pixels(picture, box):
    return sum(1 for row in region(picture, box) for p in row if max(p) < 80)


def permission_page(picture):
    return brightness(picture, PAGE_HEADER) > 150 and dark_pixels(picture, PAGE_HEADER) > 100


def camera_access(session):
    """Camera access turned off and on while the scan tab stays shown."""
    # The photo library was refused before: its button offers the settings.
    with open(os.path.join(session.data, "permissions.json"), "w") as out:
        json.dump({"photos": "denied"}, out)
    session.start_display()
    session.start_app()

    def onboarded():
        if session.stored("is-onboard") is True:
            return True
        session.click(CONTINUE)
        return False
    eventually(onboarded, "onboarding to finish")
    eventually(lambda: selected_tab(session.screenshot()) == "chat", "the chat tab")
    session.click((TABS["scan"], TAB_Y))
    eventually(lambda: shows_camera(session.screenshot(), ABOVE_FRAME), "the camera picture")

    def stored_camera():
        with open(os.path.join(session.data, "permissions.json")) as stored:
            return json.load(stored).get("camera")

    # The page, from the photo library's "No Access" alert.
    session.click(IMPORT)
    before = session.screenshot()
    alert = (60, 360, 270, 125)
    eventually(lambda: changed_pixels(region(before, alert),
                                      region(session.screenshot(), alert)) > 1000,
               "the No Access alert")
    session.click(ALERT_SETTINGS)
    eventually(lambda: permission_page(session.screenshot()), "the permission page")

    # Off: the picture gives way to "No Access" at once, on the same tab.
    session.click(CAMERA_ROW_VALUE)
    eventually(lambda: stored_camera() == "denied", "camera access to be turned off")
    session.click(PAGE_DONE)

    def no_access():
        shot = session.screenshot()
        return (selected_tab(shot) == "scan" and not permission_page(shot)
                and not shows_camera(shot, ABOVE_FRAME) and brightness(shot, ABOVE_FRAME) > 180)
    eventually(no_access, "the No Access face in place of the camera picture")
    # The mode button's place takes no photo: the face's Settings button lies
    # there now and opens the page again, not the crop screen.
    session.click(CAPTURE)
    eventually(lambda: permission_page(session.screenshot()), "the permission page again")
    assert not crop_screen(session.screenshot()), "no photo without camera access"

    # On: the picture comes back on the same tab, and the mode button takes a photo.
    session.click(CAMERA_ROW_VALUE)
    eventually(lambda: stored_camera() == "authorized", "camera access to be turned on")
    session.click(PAGE_DONE)
    eventually(lambda: selected_tab(session.screenshot()) == "scan"
               and shows_camera(session.screenshot(), ABOVE_FRAME),
               "the camera picture back on the scan tab")
    session.click(CAPTURE)
    eventually(lambda: crop_screen(session.screenshot()), "the crop screen of a new photo")

    session.app.send_signal(signal.SIGTERM)
    assert session.app.wait(PATIENCE) == 0, session.output()
    reports = session.redraw_reports()
    assert not reports, "frames differ from the window drawn afresh:\n" + "\n".join(reports)


def run(step, binary):
    """Runs one step on a session of its own; False when it failed."""
    session = Session(binary)
    try:
        step(session)
        return True
    except AssertionError as failure:
        print("FAILED in %s: %s" % (step.__name__, failure))
        print(session.output())
        return False
    finally:
        session.stop()


def tabs_and_theme(session):
    """Onboarding, a question, the scan and settings tabs, the dark theme kept."""
    session.start_display()
    session.start_app()

    # Onboarding: Continue until the stored flag says it is done.
    def onboarded():
        if session.stored("is-onboard") is True:
            return True
        session.click(CONTINUE)
        return False
    eventually(onboarded, "onboarding to finish")

    # The chat tab, where the remote configuration opens the home scene:
    # a question typed and sent with Enter.
    eventually(lambda: selected_tab(session.screenshot()) == "chat", "the chat tab")
    before = session.screenshot()
    assert brightness(before, CONVERSATION) > 180, "the light theme is shown"
    session.click(INPUT)
    session.xdotool("type", "--delay", "30", QUESTION)
    session.xdotool("key", "Return")
    eventually(lambda: FakeModel.requests, "the question to reach the model")
    asked = FakeModel.requests[0]
    assert asked["key"] == "window-test-key", "the key goes in its header"
    texts = [part.get("text", "") for content in asked["body"]["contents"]
             for part in content.get("parts", [])]
    assert QUESTION in texts, "the question is sent: %s" % texts

    chat_folder = os.path.join(session.data, "documents", "chat")

    def saved_answer():
        if not os.path.isdir(chat_folder):
            return False
        for name in os.listdir(chat_folder):
            if name == "metas.json" or name.startswith("."):
                continue
            with open(os.path.join(chat_folder, name)) as chat:
                text = chat.read()
            if ANSWER in text and QUESTION in text:
                return True
        return False
    eventually(saved_answer, "the chat file with the answer")

    # The window draws on its own time: wait, without any input, for the
    # question and answer to be shown.
    def drawn():
        after = session.screenshot()
        return changed_pixels(region(before, CONVERSATION), region(after, CONVERSATION)) > 2000
    eventually(drawn, "the question and answer to be drawn")
    assert brightness(session.screenshot(), SCAN_CORNER) > 180, "the chat is light there"

    # The scan tab: the light chat gives way to the dark camera screen
    # with the white corner of its frame.
    session.click((TABS["scan"], TAB_Y))

    def scan_shown():
        shot = session.screenshot()
        return (selected_tab(shot) == "scan" and brightness(shot, SCAN_CORNER) < 120
                and whitish_pixels(shot, SCAN_CORNER) > 20 and shot)
    scan = eventually(scan_shown, "the scan tab to be drawn")
    # The camera's picture fills the screen, outside the frame too.
    eventually(lambda: shows_camera(session.screenshot(), ABOVE_FRAME),
               "the camera picture above the scan frame")

    # The settings tab: its title replaces the dimmed scan screen.
    session.click((TABS["settings"], TAB_Y))

    def settings_shown():
        shot = session.screenshot()
        return (selected_tab(shot) == "settings"
                and changed_pixels(region(scan, SETTINGS_TITLE),
                                   region(shot, SETTINGS_TITLE)) > 300 and shot)
    settings = eventually(settings_shown, "the settings tab to be drawn")
    assert brightness(settings, ABOVE_SHEET) > 180, "settings are light"

    # The appearance sheet comes up over the lower part of the screen, and
    # goes down again at its close button, uncovering the Appearance row's
    # faded chevron: each frame is drawn as a whole drawing would be (the
    # redraw check, read at the end, stays silent).
    def sheet_up():
        session.click(APPEARANCE_ROW)
        eventually(lambda: changed_pixels(region(settings, SHEET),
                                          region(session.screenshot(), SHEET)) > 2000,
                   "the appearance sheet to be drawn")
    for _ in range(3):
        sheet_up()
        time.sleep(0.5)
        session.click(SHEET_CLOSE)
        eventually(lambda: changed_pixels(region(settings, SHEET),
                                          region(session.screenshot(), SHEET)) < 100,
                   "the appearance sheet to go down")
    sheet_up()

    # Dark, picked on its row (not on its mark): stored, and the window turns dark.
    session.click(DARK_ROW)
    eventually(lambda: session.stored("theme") == "dark", "the dark theme to be stored")
    eventually(lambda: brightness(session.screenshot(), ABOVE_SHEET) < 60,
               "the window to turn dark")

    session.app.send_signal(signal.SIGTERM)
    assert session.app.wait(PATIENCE) == 0, session.output()
    reports = session.redraw_reports()
    assert not reports, "frames differ from the window drawn afresh:\n" + "\n".join(reports)

    # Started again, the app comes up in the stored dark theme.
    session.start_app()
    eventually(lambda: selected_tab(session.screenshot()) == "chat", "the chat tab again")
    eventually(lambda: brightness(session.screenshot(), CONVERSATION) < 60,
               "the stored dark theme at launch")
    session.app.send_signal(signal.SIGTERM)
    assert session.app.wait(PATIENCE) == 0, session.output()
    reports = session.redraw_reports()
    assert not reports, "frames differ from the window drawn afresh:\n" + "\n".join(reports)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for tool in ("Xvfb", "xdotool", "xwd"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            sys.exit(SKIP)
    passed = all([run(tabs_and_theme, sys.argv[1]), run(camera_access, sys.argv[1])])
    if not passed:
        sys.exit(1)
    print("window test passed")


if __name__ == "__main__":
    main()
