#!/usr/bin/env python3
"""A refused start of the real tezmo program, seen as a desktop user sees it, under Xvfb.

Usage: refused_start_e2e_test.py TEZMO_BINARY [SCREENSHOT_FOLDER]

Two starts the program must refuse: a data folder that another program holds
locked (this test locks the folder itself, as a running tezmo does), and a data
folder that cannot be made (a file stands where its parent should be). Each time a small
window titled "Tezmo" opens with the message and waits for the user; Return
closes the first and Escape the second, and only then does the program end,
with exit code 1 and the message on standard error. Each window's screenshot
is kept in the folder given, else $TEZMO_REFUSAL_SHOTS, else a new temporary
folder, which the test prints.
"""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walk_e2e_test import write_png  # noqa: E402 (after the path is set)
from window_e2e_test import PATIENCE, SKIP, Session, read_xwd  # noqa: E402

def geometry(session):
    shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", session.window],
                           env={"DISPLAY": session.display}, capture_output=True, text=True,
                           check=True).stdout
    values = dict(line.split("=", 1) for line in shown.split())
    return tuple(int(values[name]) for name in ("X", "Y", "WIDTH", "HEIGHT"))


def window_picture(session):
    x, y, width, height = geometry(session)
    dump = subprocess.run(["xwd", "-root", "-silent"], env={"DISPLAY": session.display},
                          capture_output=True, check=True).stdout
    return [row[x:x + width] for row in read_xwd(dump)[y:y + height]]


def dark_pixels(picture):
    return sum(1 for row in picture for pixel in row if sum(pixel) < 3 * 90)


def held_lock(session):
    """The folder locked by this process, as a first tezmo holds it."""
    folder = os.open(session.data, os.O_RDONLY | os.O_DIRECTORY)
    fcntl.flock(folder, fcntl.LOCK_EX | fcntl.LOCK_NB)
    session.held = folder
    return "Tezmo is already running with the data folder %s." % session.data


def unmakeable_folder(session):
    """A data folder below a file: nobody, root included, can make it."""
    blocker = os.path.join(session.folder, "blocker")
    with open(blocker, "w") as out:
        out.write("keep me")
    session.data = os.path.join(blocker, "data")
    return session.data


def refused_start(binary, shots, name, prepare, key):
    """Starts tezmo refused by `prepare`; its window closes on `key`; exit 1."""
    session = Session(binary)
    try:
        session.start_display()
        expected = prepare(session)
        session.start_app()
        x, y, width, height = geometry(session)
        picture = window_picture(session)
        write_png(picture, os.path.join(shots, name + ".png"))
        if not (150 < width < 600 and 60 < height < 400):
            raise AssertionError("not a small window: %d x %d" % (width, height))
        if dark_pixels(picture) < 300:
            raise AssertionError("no message drawn in the window")
        if session.app.poll() is not None:
            raise AssertionError("tezmo ended before the window was closed")
        session.xdotool("mousemove", "--sync", str(x + width // 2), str(y + 10))
        session.xdotool("windowfocus", "--sync", session.window)
        session.xdotool("key", key)
        try:
            code = session.app.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not close the window" % key)
        if code != 1:
            raise AssertionError("exit code %s, not 1" % code)
        output = session.output()
        if expected not in output or not output.startswith("tezmo: "):
            raise AssertionError("the message %r is not on standard error" % expected)
        print("%s: the window showed, %s closed it, exit code 1" % (name, key))
        return True
    except AssertionError as failure:
        print("FAILED in %s: %s" % (name, failure))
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
    shots = (sys.argv[2] if len(sys.argv) == 3 else os.environ.get("TEZMO_REFUSAL_SHOTS")
             or tempfile.mkdtemp(prefix="tezmo-refusal-shots-"))
    os.makedirs(shots, exist_ok=True)
    print("screenshots of the refused starts:", shots, flush=True)
    binary = sys.argv[1]
    passed = all([refused_start(binary, shots, "folder-in-use", held_lock, "Return"),
                  refused_start(binary, shots, "folder-not-made", unmakeable_folder, "Escape")])
    if not passed:
        sys.exit(1)
    print("refused start test passed")


if __name__ == "__main__":
    main()
