#!/usr/bin/env python3
"""The real tezmo window at its smallest size (240 x 480), under Xvfb with xdotool.

Usage: smallest_window_e2e_test.py TEZMO_BINARY [SCREENSHOT_FOLDER]

The folder for the screenshots is the argument, else $TEZMO_SMALLEST_SHOTS,
else a new temporary folder; the test prints where they are.

In the light and in the dark theme, on a temporary data folder with the camera
and the photo picker answered by an image file: onboarding at the window's
first size, then the window made as small as it goes. The settings screen's
Appearance row title and the history's title are each drawn on one line (a
word broken in its middle would take two); in the scan tab's translator mode a
click on the import button, beside the "Translate to" title, imports the
picked photo (its crop screen comes up).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walk_e2e_test import PAPER, write_page_picture, write_png  # noqa: E402
from window_e2e_test import (  # noqa: E402 (after the path is set)
    CONTINUE, SKIP, Session, eventually, read_xwd, region)

WIDTH, HEIGHT = 240, 480
TAB_Y = HEIGHT - 64
TABS = {"chat": 40, "scan": 120, "settings": 200}
APPEARANCE_TITLE = (50, 201, 100, 40)  # the row's title, left of its value
HISTORY_BUTTON = (175, 77)
HISTORY_TITLE = (55, 52, 120, 50)
HISTORY_BACK = (30, 77)
TRANSLATOR_MODE = (196, 316)  # the mode right of homework in the picker
CONTROL_ROW = (0, 220, WIDTH, 44)  # the import button and the title, under the pulsing frame
IMPORT = (45, 241)
RED = (255, 59, 48)  # the crop screen's Retake button
ACCENT_BLUE = (46, 111, 242)


def near(pixel, colour, tolerance=30):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def text_lines(picture, box, dark):
    """How many bands of rows of the box hold text pixels (black, or white in the dark)."""
    def inked(p):
        return min(p) > 200 if dark else max(p) < 80
    rows = [any(inked(p) for p in row) for row in region(picture, box)]
    return sum(1 for i, ink in enumerate(rows) if ink and (i == 0 or not rows[i - 1]))


class Smallest(Session):
    def __init__(self, binary, theme, shots):
        super().__init__(binary)
        self.theme = theme
        self.shots = shots
        self.picture = os.path.join(self.folder, "page.png")
        write_page_picture(self.picture)

    def remote_config(self):
        path = os.path.join(self.folder, "remote.json")
        with open(path, "w") as out:
            json.dump({"start_tab": "chat", "start_theme": self.theme}, out)
        return path

    def environment(self):
        env = super().environment()
        env.update({"TEZMO_CAMERA_SOURCE": self.picture, "TEZMO_PICK_FILE": self.picture})
        return env

    def screenshot(self):
        dump = subprocess.run(["xwd", "-root", "-silent"], env={"DISPLAY": self.display},
                              capture_output=True, check=True).stdout
        rows = read_xwd(dump)
        x, y = self.origin()
        return [row[x:x + WIDTH] for row in rows[y:y + HEIGHT]]

    def save(self, name, picture=None):
        write_png(picture or self.screenshot(),
                  os.path.join(self.shots, "%s-%s.png" % (self.theme, name)))

    def settled(self, box, patience=20):
        """The picture once the box stops changing between two looks."""
        previous = self.screenshot()
        deadline = time.monotonic() + patience
        while time.monotonic() < deadline:
            time.sleep(0.5)
            shot = self.screenshot()
            if region(shot, box) == region(previous, box):
                return shot
            previous = shot
        raise AssertionError("the window kept changing at %s" % (box,))


def smallest(session):
    dark = session.theme == "dark"
    session.start_display()
    session.start_app()

    def onboarded():
        if session.stored("is-onboard") is True:
            return True
        session.click(CONTINUE)
        return False
    eventually(onboarded, "onboarding to finish")
    session.xdotool("windowsize", "--sync", session.window, str(WIDTH), str(HEIGHT))

    # Settings: the Appearance row's title on one line.
    session.click((TABS["settings"], TAB_Y))
    eventually(lambda: text_lines(session.screenshot(), APPEARANCE_TITLE, dark),
               "the settings screen")
    shot = session.settled(APPEARANCE_TITLE)
    session.save("settings", shot)
    lines = text_lines(shot, APPEARANCE_TITLE, dark)
    assert lines == 1, "the Appearance row's title takes %d lines" % lines

    # History: its title on one line.
    session.click((TABS["chat"], TAB_Y))
    time.sleep(1)
    session.click(HISTORY_BUTTON)
    eventually(lambda: text_lines(session.screenshot(), HISTORY_TITLE, dark), "the history")
    shot = session.settled(HISTORY_TITLE)
    session.save("history", shot)
    lines = text_lines(shot, HISTORY_TITLE, dark)
    assert lines == 1, "the history's title takes %d lines" % lines

    # The translator: the import button shows and takes the click.
    session.click(HISTORY_BACK)
    time.sleep(1)
    session.click((TABS["scan"], TAB_Y))
    eventually(lambda: any(near(p, PAPER, 12) for row in session.screenshot() for p in row),
               "the camera picture")
    session.click(TRANSLATOR_MODE)
    time.sleep(2)
    shot = session.settled(CONTROL_ROW)
    session.save("translator", shot)
    session.click(IMPORT)

    def cropping():
        shot = session.screenshot()
        lower = [p for row in shot[HEIGHT // 2:] for p in row]
        return (sum(1 for p in lower if near(p, RED)) > 200
                and sum(1 for p in lower if near(p, ACCENT_BLUE)) > 200 and shot)
    session.save("crop", eventually(cropping, "the crop screen of the imported photo", 30))


def run(binary, theme, shots):
    session = Smallest(binary, theme, shots)
    try:
        smallest(session)
        return True
    except AssertionError as failure:
        print("FAILED in the %s theme: %s" % (theme, failure))
        print(session.output())
        return False
    finally:
        session.stop()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    for tool in ("Xvfb", "xdotool", "xwd"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            sys.exit(SKIP)
    shots = (sys.argv[2] if len(sys.argv) == 3 else os.environ.get("TEZMO_SMALLEST_SHOTS")
             or tempfile.mkdtemp(prefix="tezmo-smallest-shots-"))
    os.makedirs(shots, exist_ok=True)
    print("screenshots in", shots)
    passed = all([run(sys.argv[1], theme, shots) for theme in ("light", "dark")])
    if not passed:
        sys.exit(1)
    print("smallest window test passed")


if __name__ == "__main__":
    main()
