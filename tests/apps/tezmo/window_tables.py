"""Big Markdown tables in the real tezmo window: shown at start, typed beside
and scrolled with the wheel, each beside a baseline measured in the same run.

A part of long_text_window_benchmark.py (--only tables). The home chat's
file is written before each start: its question and one answer. The main
thread's CPU time (/proc, in ticks of 10 ms) is what is measured:
- shown at start: from the start until the main thread rests (it grows by
  under 2% over a second), for a short answer and tables of 250, 1,000 and
  3,000 rows (3 columns, about 60 bytes a row), the median of three starts;
  per row beyond the short chat, which must stay within 1.5x from 250 to
  3,000 rows; and the longest stretch the main thread was busy without a
  break (the window cannot answer meanwhile);
- a keystroke: twenty keys typed 150 ms apart in the message field beside a
  short answer and tables of 200 and 1,000 rows; each table within 1.5x of
  the short chat per key;
- a wheel step: forty steps up over a 500-row table and over a long plain
  answer, until the main thread rests; the table within 1.5x of the answer.
"""
import os
import statistics
import time

import walk_e2e_test as walk
import window_benchmark as bench_helpers
import window_e2e_test as e2e

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
RATIO_BOUND = 1.5
STARTS = 3
KEYS = "abcdefghijklmnopqrst"
KEY_DELAY_MS = 150
WHEEL_STEPS = 40
QUIET_SECONDS = 1.0
QUIET_SHARE = 0.02
SAMPLE_SECONDS = 0.05
LIST_POINT = (195, 400)


def table(rows):
    """A table of `rows` rows, 3 columns, about 60 bytes a row."""
    lines = ["| # | Item | Note |", "|---|---|---|"]
    lines += ["| %d | item %d of the list | a short note for row %d |" % (i, i, i)
              for i in range(rows)]
    return "\n".join(lines) + "\n"


def plain_answer(paragraphs=150):
    """Prose in paragraphs of a few lines: about as long to scroll as a 500-row table."""
    sentence = "The model answered at length about the question it was asked, step by step. "
    return "".join("Paragraph %d. %s\n\n" % (i, sentence * 3) for i in range(paragraphs))


def main_thread_seconds(pid):
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def until_rest(pid):
    """The main thread's CPU seconds once it rests, and the longest stretch
    (seconds) it was busy without a break meanwhile."""
    samples = [(time.monotonic(), main_thread_seconds(pid))]
    busy = longest = 0.0
    deadline = samples[0][0] + e2e.PATIENCE
    while time.monotonic() < deadline:
        time.sleep(SAMPLE_SECONDS)
        now = (time.monotonic(), main_thread_seconds(pid))
        elapsed = now[0] - samples[-1][0]
        busy = busy + elapsed if now[1] - samples[-1][1] >= 0.8 * elapsed else 0.0
        longest = max(longest, busy)
        samples.append(now)
        before = [sample for sample in samples if sample[0] <= now[0] - QUIET_SECONDS]
        if before and now[1] - before[-1][1] <= QUIET_SHARE * QUIET_SECONDS:
            return before[-1][1], longest
    raise AssertionError("the main thread did not come to rest")


def started(bench):
    """Starts tezmo; the process once its window shows."""
    _, app = bench.first_frame(bench.binary)
    bench.app = app
    bench.window = e2e.eventually(bench.find_window, "the Tezmo window")
    return app


def stop(bench, app):
    bench.exit_time(app)
    bench.app = None


def shown_at_start(bench, path, failures):
    print("tables shown at start: main-thread CPU until it rests (median of %d starts)" % STARTS)
    print("%-28s %10s %12s %14s" % ("", "main ms", "per row us", "longest busy ms"))
    short = None
    per_row = {}
    for rows in (0, 250, 1000, 3000):
        label = "a short chat" if rows == 0 else "a table of %d rows" % rows
        with bench_helpers.step("shown at start, " + label):
            bench_helpers.write_chat(path, "A table, please",
                                     table(rows) if rows else "A short answer.")
            costs, busiest = [], []
            for _ in range(STARTS):
                app = started(bench)
                cpu, longest = until_rest(app.pid)
                stop(bench, app)
                costs.append(cpu)
                busiest.append(longest)
            cost = statistics.median(costs)
            if rows == 0:
                short = cost
                print("%-28s %10.0f %12s %14.0f" % (label, cost * 1000, "-",
                                                    max(busiest) * 1000), flush=True)
                continue
            per_row[rows] = max(0.0, cost - short) / rows
            print("%-28s %10.0f %12.1f %14.0f" % (label, cost * 1000, per_row[rows] * 1e6,
                                                  max(busiest) * 1000), flush=True)
    ratio = per_row[3000] / per_row[250] if per_row[250] > 0 else 0.0
    print("%-28s %10.2fx" % ("per row, 3,000 vs 250 rows", ratio), flush=True)
    if ratio > RATIO_BOUND:
        failures.append("tables at start: per row %.2fx from 250 to 3,000 rows" % ratio)


def keystroke_cost(bench, path, answer):
    """Main-thread CPU seconds per key typed beside `answer`."""
    bench_helpers.write_chat(path, "A table, please", answer)
    app = started(bench)
    until_rest(app.pid)
    bench.click(walk.INPUT)
    time.sleep(1.0)
    before = main_thread_seconds(app.pid)
    bench.xdotool("type", "--delay", str(KEY_DELAY_MS), KEYS)
    time.sleep(0.5)
    cost = (main_thread_seconds(app.pid) - before) / len(KEYS)
    stop(bench, app)
    return cost


def keystrokes(bench, path, failures):
    print("keys typed beside a table: main-thread CPU per key, %d keys %d ms apart"
          % (len(KEYS), KEY_DELAY_MS))
    bench_helpers.header("short chat")
    with bench_helpers.step("keys beside a short chat"):
        short = keystroke_cost(bench, path, "A short answer.")
    for rows in (200, 1000):
        with bench_helpers.step("keys beside a table of %d rows" % rows):
            cost = keystroke_cost(bench, path, table(rows))
        bench_helpers.row("a key beside %d rows" % rows, cost * 1000, short * 1000, "ms")
        if cost > RATIO_BOUND * short:
            failures.append("a key beside %d rows: %.1f ms against %.1f ms"
                            % (rows, cost * 1000, short * 1000))


def wheel_cost(bench, path, answer):
    """Main-thread CPU seconds per wheel step up over `answer`, until it rests."""
    bench_helpers.write_chat(path, "Show me", answer)
    app = started(bench)
    until_rest(app.pid)
    x, y = bench.origin()
    bench.xdotool("mousemove", "--sync", str(x + LIST_POINT[0]), str(y + LIST_POINT[1]))
    before = main_thread_seconds(app.pid)
    bench.xdotool("click", "--repeat", str(WHEEL_STEPS), "--delay", "20", "4")
    cpu, _ = until_rest(app.pid)
    stop(bench, app)
    return (cpu - before) / WHEEL_STEPS


def wheel_steps(bench, path, failures):
    print("wheel steps: main-thread CPU per step, %d steps up, until at rest" % WHEEL_STEPS)
    bench_helpers.header("plain")
    with bench_helpers.step("wheel over a long plain answer"):
        plain = wheel_cost(bench, path, plain_answer())
    with bench_helpers.step("wheel over a table of 500 rows"):
        cost = wheel_cost(bench, path, table(500))
    bench_helpers.row("a wheel step over 500 rows", cost * 1000, plain * 1000, "ms")
    if cost > RATIO_BOUND * plain:
        failures.append("a wheel step over 500 rows: %.1f ms against %.1f ms"
                        % (cost * 1000, plain * 1000))


def tables(bench, failures):
    """The three measures, in the home chat of an onboarded data folder."""
    with bench_helpers.step("a home chat to write tables into"):
        path = bench_helpers.seed_home_chat(bench)
    shown_at_start(bench, path, failures)
    keystrokes(bench, path, failures)
    wheel_steps(bench, path, failures)
