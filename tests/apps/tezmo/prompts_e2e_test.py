#!/usr/bin/env python3
"""The permission prompts a new user meets in the real tezmo window, under Xvfb with xdotool.

Usage: prompts_e2e_test.py TEZMO_BINARY [SCREENSHOT_FOLDER]

Nothing answers a prompt but the key a user presses, and each answer must be
stored when it is given (permissions.json of the data folder):
- onboarding on a fresh data folder asks for tracking, then for
  notifications; Return allows both, and on another fresh folder Escape
  refuses both; the tracking answer reaches the analytics, and Continue then
  takes the user through onboarding;
- an onboarded folder that opens on the scan tab with the camera not yet
  decided asks for the camera; Return allows it and the camera's picture shows;
- on the scan tab, with the photo library's prompt allowed and the desktop's
  file dialog cancelled, song search asks for the microphone.
Each prompt is seen on the window's pixels: the alert's box differs from the
screen once it has gone. Screenshots go to the folder given, else
$TEZMO_PROMPTS_SHOTS, else a new temporary folder, which the test prints.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walk_e2e_test import write_png  # noqa: E402 (after the path is set)
from window_e2e_test import (  # noqa: E402
    CAPTURE, CONTINUE, IMPORT, PATIENCE, SKIP, TAB_Y, TABS, Session, changed_pixels, eventually,
    region, selected_tab, shows_camera, ABOVE_FRAME)

ALERT = (60, 380, 270, 90)  # inside every centred alert, whatever its text
PREVIOUS_MODE = (119, 680)  # the mode left of the one under the ring
FILE_DIALOG = "Choose a Photo"


class PromptSession(Session):
    """A session whose prompts wait for the user: no fixed answer."""

    def __init__(self, binary, shots, name):
        super().__init__(binary)
        self.shots = shots
        self.name = name
        self.start_tab = "chat"

    def environment(self):
        env = super().environment()
        del env["TEZMO_PERMISSION_ANSWER"]
        return env

    def permissions(self):
        try:
            with open(os.path.join(self.data, "permissions.json")) as stored:
                return json.load(stored)
        except (OSError, ValueError):
            return {}

    def onboarded(self, start_tab):
        """The data folder of a user who went through onboarding; the home scene
        opens on `start_tab`."""
        with open(os.path.join(self.data, "defaults.json"), "w") as out:
            json.dump({"version": 1, "values": {"is-onboard": {"type": "bool", "value": True}}},
                      out)
        self.start_tab = start_tab

    def remote_config(self):
        path = os.path.join(self.folder, "remote.json")
        with open(path, "w") as out:
            json.dump({"start_tab": self.start_tab, "start_theme": "light"}, out)
        return path

    def settled(self, box=ALERT):
        """A screenshot once two in a row show `box` alike (the scan frame
        pulses on elsewhere)."""
        last = [None]

        def same():
            shot = self.screenshot()
            part = region(shot, box)
            equal = last[0] is not None and changed_pixels(last[0], part) == 0
            last[0] = part
            return equal and shot
        return eventually(same, "the window to settle")

    def save(self, label, picture):
        write_png(picture, os.path.join(self.shots, "%s-%s.png" % (self.name, label)))

    def press(self, key):
        """A key for the window, as the user presses it with the pointer over it."""
        x, y = self.origin()
        self.xdotool("mousemove", "--sync", str(x + 195), str(y + 300))
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", key)

    def answer(self, kind, key, stored, label):
        """The prompt for `kind` on screen, answered with `key`; its screenshot."""
        assert self.permissions().get(kind) is None, "%s is decided before it is asked" % kind
        shot = self.settled()
        self.save(label, shot)
        self.press(key)
        eventually(lambda: self.permissions().get(kind) == stored,
                   "the %s answer to be stored as %s (stored: %s)"
                   % (kind, stored, self.permissions()))
        return shot

    def expect_alert_was_shown(self, shot, what):
        """The screen once the prompt in `shot` has gone: its box differs there."""
        def gone():
            after = self.screenshot()
            return changed_pixels(region(shot, ALERT), region(after, ALERT)) > 1000 and after
        return eventually(gone, "the %s prompt, on screen before, to go" % what)


def analytics_events(session, name):
    found = []
    folder = os.path.join(session.data, "sdk-logs")
    for file in os.listdir(folder) if os.path.isdir(folder) else []:
        with open(os.path.join(folder, file), errors="replace") as log:
            for line in log:
                if name in line:
                    found.append(line.strip())
    return found


def onboarding_prompts(session, key):
    """Tracking, then notifications, answered with `key`; then Continue through."""
    stored = "authorized" if key == "Return" else "denied"
    session.start_display()
    session.start_app()
    tracking = session.answer("tracking", key, stored, "tracking")
    assert "notifications" not in session.permissions(), "notifications are asked after tracking"
    notifications = session.answer("notifications", key, stored, "notifications")
    page = session.expect_alert_was_shown(tracking, "tracking")
    session.expect_alert_was_shown(notifications, "notifications")
    assert changed_pixels(region(tracking, ALERT), region(notifications, ALERT)) > 200, \
        "two different prompts"
    session.save("answered", page)
    status = "authorized" if key == "Return" else "denied"
    eventually(lambda: any(status in line for line in
                           analytics_events(session, "Tracking Permision")),
               "the tracking answer in the analytics: %s"
               % analytics_events(session, "Tracking Permision"))

    # Continue takes each tap: the first turns the page, the second finishes.
    session.click(CONTINUE)
    eventually(lambda: page_changed(session, page), "the first tap on Continue to turn the page",
               15)
    session.settled((0, 0, 390, 844))
    session.click(CONTINUE)
    eventually(lambda: session.stored("is-onboard") is True,
               "the second tap on Continue to finish onboarding", 15)
    eventually(lambda: selected_tab(session.screenshot()) == "chat", "the chat tab")


def page_changed(session, page):
    return changed_pixels(region(page, (0, 0, 390, 400)),
                          region(session.screenshot(), (0, 0, 390, 400))) > 5000


def camera_asked_first(session):
    """An onboarded folder opening on the scan tab with the camera undecided."""
    session.onboarded("scan")
    session.start_display()
    session.start_app()
    shot = session.answer("camera", "Return", "authorized", "camera")
    after = session.expect_alert_was_shown(shot, "camera")
    session.save("camera-allowed", after)
    eventually(lambda: selected_tab(session.screenshot()) == "scan"
               and shows_camera(session.screenshot(), ABOVE_FRAME), "the camera picture")


def file_dialog_windows(session):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", FILE_DIALOG],
                           env={"DISPLAY": session.display}, capture_output=True, text=True)
    return found.stdout.split()


def microphone_after_file_dialog(session):
    """The photo library allowed and its file dialog cancelled; then song search."""
    session.onboarded("scan")
    with open(os.path.join(session.data, "permissions.json"), "w") as out:
        json.dump({"camera": "authorized"}, out)
    session.start_display()
    session.start_app()
    eventually(lambda: selected_tab(session.screenshot()) == "scan"
               and shows_camera(session.screenshot(), ABOVE_FRAME), "the camera picture")
    session.click(IMPORT)
    shot = session.answer("photos", "Return", "authorized", "photos")
    dialog = eventually(lambda: file_dialog_windows(session), "the file dialog")[0]
    session.xdotool("windowfocus", "--sync", dialog)
    session.xdotool("key", "Escape")
    eventually(lambda: not file_dialog_windows(session), "the file dialog to close")
    session.expect_alert_was_shown(shot, "photos")

    session.click(PREVIOUS_MODE)  # song search, left of the first photo mode
    shot = session.answer("microphone", "Return", "authorized", "microphone")
    after = session.expect_alert_was_shown(shot, "microphone")
    session.save("microphone-allowed", after)
    assert session.permissions().get("microphone") == "authorized"


def run(step, binary, shots, *arguments):
    name = "-".join([step.__name__.replace("_", "-")] + list(arguments))
    session = PromptSession(binary, shots, name)
    try:
        step(session, *arguments)
        session.app.send_signal(15)
        assert session.app.wait(PATIENCE) == 0, "tezmo ended cleanly"
        reports = session.redraw_reports()
        assert not reports, "frames differ from the window drawn afresh:\n" + "\n".join(reports)
        print("%s: passed" % name, flush=True)
        return True
    except AssertionError as failure:
        print("FAILED in %s: %s" % (name, failure))
        try:
            session.save("FAILED", session.screenshot())
        except Exception:  # noqa: BLE001 (the window may be gone)
            pass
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
    shots = (sys.argv[2] if len(sys.argv) == 3 else os.environ.get("TEZMO_PROMPTS_SHOTS")
             or tempfile.mkdtemp(prefix="tezmo-prompts-shots-"))
    os.makedirs(shots, exist_ok=True)
    print("screenshots of the prompts:", shots, flush=True)
    binary = sys.argv[1]
    results = [run(onboarding_prompts, binary, shots, "Return"),
               run(onboarding_prompts, binary, shots, "Escape"),
               run(camera_asked_first, binary, shots),
               run(microphone_after_file_dialog, binary, shots)]
    if not all(results):
        sys.exit(1)
    print("prompts test passed")


if __name__ == "__main__":
    main()
