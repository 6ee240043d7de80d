#!/usr/bin/env python3
"""Long texts in the real tezmo window: at rest, while shown, and at exit.

Usage: long_text_window_benchmark.py TEZMO_BINARY [TEXT_LAYOUT_BENCHMARK]
       [--only rest|shown|exit|tables]

Under its own Xvfb, with the window benchmark's helpers, each chat is made
through the window (a question and the fake model's answer), changed in its
stored file where the text is the question, and shown at start:
- CPU at rest: share of one core from 8 to 18 s after start, for a pasted
  log of 3,000 lines as the question, a code block of 3,000 lines, a code
  block of one 137 KB line and 200,000 Arabic and Hebrew characters, beside
  a short chat; each must be under 2% of a core;
- huge answers (1 MB unbroken, 4 MB of words): the window read as fast as it
  can be for 10 s from start, three starts; frames whose answer bubble shows
  no text, and the time from the first frame until the list is at rest (no
  frame changes after it; the median), beside one whole layout of the text
  in a bubble timed by TEXT_LAYOUT_BENCHMARK (graphics_text_layout_benchmark
  --lay-out; the median of three), when given: at rest within that plus
  0.5 s; then the list must be at its end
  (the answer's bubble, its copy and share row at its bottom, just above
  the input bar); then a short question asked and answered below it: the
  list read for 5 s more, no blank bubble and at its end again;
- exit after SIGTERM with 16 MiB of words shown at start, 0.5, 1, 1.5, 2 and
  8 s after the program started (once its window is open; the median of
  three), under 300 ms;
- big tables shown at start, typed beside and scrolled (window_tables.py).
--only runs that part alone (after the display and onboarding).
Fails (exit status 1) when a bound is passed; a step that fails is named.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walk_e2e_test as walk  # noqa: E402 (beside this file)
import window_benchmark as bench_helpers  # noqa: E402
import window_e2e_test as e2e  # noqa: E402
import window_tables  # noqa: E402

REST_FROM, REST_TO = 8.0, 18.0  # seconds after start
REST_BOUND = 2.0  # % of a core
EXIT_BOUND = 300  # ms
EXIT_AFTER = (0.5, 1, 1.5, 2, 8)  # seconds after start
WATCH_SECONDS = 10.0
ARRIVAL_SECONDS = 5.0  # the list read after a short question is asked
END_GAP = 40  # points at most between the last bubble's bottom and the input bar
LIST = (0, 130, 390, 540)  # the message list between the header and the input bar
READY = "Tezmo: the window is open."
SAMPLES = 3  # timings that vary from run to run are the median of this many


def pasted_log(lines=3000):
    return "".join("2026-12-15 05:30:%02d.123 INFO worker[%d]: request %d handled in %d ms, "
                   "status ok\n" % (10 + i % 50, 1000 + i % 97, i, i % 13) for i in range(lines))


def code_block(lines=3000):
    body = "".join("    total_%d = combine(total_%d, weights[%d]);  // step\n" % (i, i + 1, i % 31)
                   for i in range(lines))
    return "Here it is:\n\n```cpp\n" + body + "```\n"


def code_line(size=137 * 1024):
    line = "".join("v%d=f(x);" % i for i in range(size // 6))[:size]
    return "A minified file:\n\n```js\n" + line + "\n```\n"


def right_to_left(characters=200000):
    words = ["مرحبا", "بالعالم", "שלום", "עולם", "كتاب", "ספר"]
    text, count, i = [], 0, 0
    while count < characters:
        text.append(words[i % len(words)] + ("\n" if i % 11 == 10 else " "))
        count += len(words[i % len(words)]) + 1
        i += 1
    return "".join(text)


class Chats:
    """Makes the home chat through the window, then rewrites its stored texts."""
    def __init__(self, bench):
        self.bench = bench
        self.folder = os.path.join(bench.data, "documents", "chat")

    def make(self, question, answer):
        shutil.rmtree(self.folder, ignore_errors=True)
        walk.FakeModel.scripted.append("placeholder answer")
        try:
            app = bench_helpers.start_app(self.bench)
            self.bench.click(walk.INPUT)
            self.bench.xdotool("type", "--delay", "30", "hi")
            self.bench.xdotool("key", "Return")
            e2e.eventually(self.saved, "the answer to be saved")
            time.sleep(1)
            self.bench.exit_time(app)
            self.bench.app = None
        finally:
            walk.FakeModel.scripted.clear()
        path = self.saved()
        with open(path) as stored:
            chat = json.load(stored)
        texts = {"hi": question, "placeholder answer": answer}
        self.replace(chat, texts)
        with open(path, "w") as out:
            json.dump(chat, out)

    def saved(self):
        """The stored chat that holds the placeholder answer."""
        if not os.path.isdir(self.folder):
            return None
        for name in os.listdir(self.folder):
            path = os.path.join(self.folder, name)
            if name != "metas.json" and os.path.isfile(path):
                with open(path) as stored:
                    if "placeholder answer" in stored.read():
                        return path
        return None

    def replace(self, value, texts):
        if isinstance(value, dict):
            for key, item in value.items():
                if isinstance(item, str) and item in texts:
                    value[key] = texts[item]
                else:
                    self.replace(item, texts)
        elif isinstance(value, list):
            for item in value:
                self.replace(item, texts)


def rest_share(bench):
    """Share of a core from REST_FROM to REST_TO seconds after start (%)."""
    started = time.monotonic()
    _, app = bench.first_frame(bench.binary)
    bench.app = app
    time.sleep(max(0.0, REST_FROM - (time.monotonic() - started)))
    share = bench_helpers.idle_share(app.pid, REST_TO - REST_FROM) * 100
    bench.exit_time(app)
    bench.app = None
    return share


def watch_start(bench):
    """Frames of the list read for WATCH_SECONDS from start: (blank bubble
    frames, seconds from the first frame to the list's last change, process)."""
    started = time.monotonic()
    first, app = bench.first_frame(bench.binary)
    bench.app = app
    bench.window = e2e.eventually(bench.find_window, "the Tezmo window")
    blank, last_change = watch_list(bench, started + WATCH_SECONDS)
    return blank, max(0.0, last_change - started - first), app


def watch_list(bench, until):
    """The list read as fast as it can be until `until` (monotonic): frames
    whose answer bubble shows no text after one showed text, and when the
    list last changed (monotonic)."""
    x, y, _, _ = bench.geometry()
    frames = []
    while time.monotonic() < until:
        frames.append((time.monotonic(),
                       bench.pixel.raw(x + LIST[0], y + LIST[1], LIST[2], LIST[3])))
    blank, last_change, seen_text = 0, 0.0, False
    previous = None
    for at, data in frames:
        if data == previous:
            continue
        previous = data
        last_change = at
        stride = len(data) // LIST[3]
        dark = bubble = 0
        for row in range(0, LIST[3], 2):
            line = data[row * stride:row * stride + LIST[2] * 4]
            grey = line[20 * 4:20 * 4 + 3]
            if walk.near((grey[2], grey[1], grey[0]), walk.BUBBLE_GREY, 6):
                bubble += 1
                dark += sum(1 for i in range(25 * 4, 350 * 4, 8) if max(line[i:i + 3]) < 80)
        if bubble > 50 and dark > 200:
            seen_text = True
        elif bubble > 50 and seen_text:
            blank += 1
    return blank, last_change


def short_answer_arrives(bench):
    """Asks a short question below what is shown; (blank bubble frames while
    it and its answer arrive, whether the list is at its end after)."""
    asked = len(walk.FakeModel.requests)
    walk.FakeModel.scripted.append("A short one.")
    try:
        bench.click(walk.INPUT)
        bench.xdotool("type", "--delay", "30", "And in short?")
        bench.xdotool("key", "Return")
        blank, _ = watch_list(bench, time.monotonic() + ARRIVAL_SECONDS)
        if len(walk.FakeModel.requests) <= asked:
            raise AssertionError("the short question was not asked")
    finally:
        walk.FakeModel.scripted.clear()
    return blank, list_at_its_end(bench.screenshot())


def list_at_its_end(picture):
    """Whether the list shows its end: the last answer's bubble ends just
    above the input bar, with its copy and share row (grey icons, no text)
    at its bottom."""
    bottom = next((y for y in range(walk.INPUT_BAR_TOP - 1, walk.LIST_TOP, -1)
                   if walk.near(picture[y][20], walk.BUBBLE_GREY, 6)), None)
    if bottom is None or not walk.INPUT_BAR_TOP - END_GAP <= bottom < walk.INPUT_BAR_TOP - 6:
        return False
    icon_rows = sum(
        1 for y in range(bottom - 35, bottom - 5)
        if any(120 <= max(picture[y][x]) <= 180 for x in range(30, 54))
        and not any(max(picture[y][x]) < 90 for x in range(25, 350)))
    return icon_rows >= 10


def whole_layout_seconds(layout_benchmark, text):
    """Seconds one whole layout of `text` takes in a bubble, alone: the
    median of SAMPLES runs."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as file:
        file.write(text)
        file.flush()
        runs = [float(subprocess.run([layout_benchmark, "--lay-out", file.name], check=True,
                                     capture_output=True, text=True).stdout.split()[-1]) / 1000
                for _ in range(SAMPLES)]
    return median(runs), runs


def median(values):
    return sorted(values)[len(values) // 2]


def seconds_list(values):
    return ", ".join("%.1f" % value for value in values)


def at_rest(bench, chats, failures):
    with bench_helpers.step("a short chat at rest"):
        chats.make("hi", "A short answer.")
        short = rest_share(bench)
        print("%-48s %8.1f %% of a core" % ("at rest, a short chat", short), flush=True)
    for name, question, answer in (
            ("a pasted log of 3,000 lines (question)", pasted_log(), "Read it."),
            ("a code block of 3,000 lines", "The code?", code_block()),
            ("a code block of one 137 KB line", "The file?", code_line()),
            ("200,000 Arabic and Hebrew characters", "Translate it.", right_to_left())):
        with bench_helpers.step("at rest, " + name):
            chats.make(question, answer)
            share = rest_share(bench)
            print("%-48s %8.1f %% of a core" % ("at rest, " + name, share), flush=True)
            if share > REST_BOUND or share > short + 1:
                failures.append("at rest, %s: %.1f%%" % (name, share))


def shown_at_start(bench, chats, failures, layout_benchmark):
    for name, answer in (("1 MB unbroken", bench_helpers.unbroken_run(1000 * 1000)),
                         ("4 MB of words", bench_helpers.pasted_words(4 * 1000 * 1000))):
        with bench_helpers.step("shown at start, " + name):
            chats.make("Paste it back", answer)
            # Several starts, as one is at the mercy of the machine; the
            # last goes on with a short question.
            blank, rests = 0, []
            for sample in range(SAMPLES):
                blank_here, rest, app = watch_start(bench)
                blank += blank_here
                rests.append(rest)
                if sample + 1 < SAMPLES:
                    bench.exit_time(app)
                    bench.app = None
            rest = median(rests)
            at_end = list_at_its_end(bench.screenshot())
            blank_after, at_end_after = short_answer_arrives(bench)
            bench.exit_time(app)
            bench.app = None
            print("%-48s %8d frames" % ("blank bubble, " + name, blank), flush=True)
            print("%-48s %8.1f s (median of %d: %s)"
                  % ("list at rest after the first frame, " + name, rest, SAMPLES,
                     seconds_list(rests)), flush=True)
            print("%-48s %8s" % ("list at its end, " + name, "yes" if at_end else "no"),
                  flush=True)
            if blank:
                failures.append("%s: %d frames with a blank bubble" % (name, blank))
            if not at_end:
                failures.append("%s: the list is not at its end" % name)
            print("%-48s %8d frames" % ("blank bubble, a short answer arriving, " + name,
                                        blank_after), flush=True)
            print("%-48s %8s" % ("list at its end after it, " + name,
                                 "yes" if at_end_after else "no"), flush=True)
            if blank_after:
                failures.append("%s: %d frames with a blank bubble as a short answer arrived"
                                % (name, blank_after))
            if not at_end_after:
                failures.append("%s: the list is not at its end after a short answer" % name)
            if layout_benchmark:
                layout, layouts = whole_layout_seconds(layout_benchmark, answer)
                print("%-48s %8.1f s (median of %d: %s)"
                      % ("one whole layout of it alone, " + name, layout, SAMPLES,
                         seconds_list(layouts)), flush=True)
                if rest > layout + 0.5:
                    failures.append("%s: at rest %.1f s after the first frame, over one whole "
                                    "layout (%.1f s) plus 0.5 s" % (name, rest, layout))


def exit_with_huge_answer(bench, chats, failures):
    with bench_helpers.step("exit with 16 MiB of words shown"):
        chats.make("Paste it back", bench_helpers.pasted_words(16 << 20))
        # From the start on the chat is read, its Markdown parsed and the text
        # laid out on the worker: SIGTERM at each stage.
        for wait in EXIT_AFTER:
            exits = []
            for _ in range(SAMPLES):
                started = time.monotonic()
                bench.app = bench.spawn(bench.binary)
                # Not before the window is open: until then SIGTERM ends the
                # program unhandled (on a loaded machine 0.5 s may come first).
                e2e.eventually(lambda: READY in bench.output(), "the window to open", interval=0.01)
                time.sleep(max(0.0, started + wait - time.monotonic()))
                exits.append(bench.exit_time(bench.app) * 1000)
                bench.app = None
            exit_ms = median(exits)
            label = "exit after SIGTERM, 16 MiB of words, %g s in" % wait
            print("%-48s %8.0f ms (median of %d: %s)"
                  % (label, exit_ms, SAMPLES, ", ".join("%.0f" % ms for ms in exits)), flush=True)
            if exit_ms > EXIT_BOUND:
                failures.append("%s: %.0f ms" % (label, exit_ms))


PARTS = ("rest", "shown", "exit", "tables")


def main():
    arguments = sys.argv[1:]
    parts = PARTS
    if len(arguments) >= 3 and arguments[-2] == "--only" and arguments[-1] in PARTS:
        parts = (arguments[-1],)
        arguments = arguments[:-2]
    if len(arguments) not in (1, 2):
        sys.exit(__doc__)
    layout_benchmark = arguments[1] if len(arguments) == 2 else None
    bench = bench_helpers.Bench(arguments[0], None)
    chats = Chats(bench)
    failures = []
    try:
        with bench_helpers.step("display and onboarding"):
            bench.start_display()
            bench.onboard()
        print("== long texts in the real window, 390 x 844 under Xvfb", flush=True)
        if "rest" in parts:
            at_rest(bench, chats, failures)
        if "shown" in parts:
            shown_at_start(bench, chats, failures, layout_benchmark)
        if "exit" in parts:
            exit_with_huge_answer(bench, chats, failures)
        if "tables" in parts:
            window_tables.tables(bench, failures)
    except AssertionError as failure:
        print("FAILED in step '%s': %s" % (bench_helpers.STEP[0], failure), flush=True)
        sys.exit(1)
    finally:
        bench.stop()
    for failure in failures:
        print("FAILED:", failure, flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
