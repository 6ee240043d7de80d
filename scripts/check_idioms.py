#!/usr/bin/env python3
"""Fails when library code does a job other than the one way the code base has.

Usage: check_idioms.py [--root TREE]

Library code is everything under platform/, utils/, app/, chat/, scan/ and
shell/; apps/ (the programs) and tests/ are not checked. Comments do not
count. The rules and their few named exceptions:
- weak callbacks: no `weak_from_this()`; use guardWeak/weakOf from
  platform/dispatch/weak_guard.h (where the one call lives);
- stderr: nothing writes to the error stream; report on the diagnostics
  channel (reportMisuse, reportFailure, fatalFailure), whose implementation
  is the one writer;
- test mode: the test-mode variables are read only by
  platform/foundation/test_mode.cpp (runsUnderTestHarness, isRunningTests);
- numbers from text: nothing reads a floating number through the C
  library's locale (strtod, stod, atof, scanf's %f and their kin), since a
  desktop locale with a decimal comma changes what they read; use
  decimalNumber (platform/foundation/decimal_number.h) or std::from_chars.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARY_FOLDERS = ("platform", "utils", "app", "chat", "scan", "shell")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# (name, pattern, what to use instead, paths or folders where it is allowed)
RULES = (
    ("weak callback", re.compile(r"\bweak_from_this\s*\("),
     "use guardWeak or weakOf from dispatch/weak_guard.h",
     ("platform/dispatch/",)),
    ("stderr write",
     re.compile(r"\bstd::(cerr|clog)\b|\bstderr\b|\bSTDERR_FILENO\b|\bperror\s*\("
                r"|\bq(Warning|Critical|Debug|Info|Fatal)\s*\(|\bwrite\s*\(\s*2\s*,"),
     "report on the diagnostics channel (foundation/diagnostics.h)",
     ("platform/foundation/diagnostics.cpp",)),
    ("test-mode read", re.compile(r"TEZMO_RUNNING_TESTS|XCTestConfigurationFilePath"),
     "ask runsUnderTestHarness() or isRunningTests() (foundation/test_mode.h)",
     ("platform/foundation/test_mode.cpp",)),
    ("locale-dependent number read",
     re.compile(r"\b(?:std::)?(?:strto(?:d|f|ld)|wcsto(?:d|f|ld)|sto(?:d|f|ld)|atof)\s*\("
                r"|\b(?:std::)?v?[sf]?w?scanf\s*\([^;]*?%[*]?[0-9]*(?:l|L|ll)?[aAeEfFgG]"),
     "read with decimalNumber (foundation/decimal_number.h) or std::from_chars",
     ()),
)


def without_comments(text):
    """The text with comments blanked out (line breaks kept), literals kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if open_paren < 0 or end < 0 else end + len(delimiter) + 2
            out.append(text[i:end])
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def allowed(relative, places):
    return any(relative == place or (place.endswith("/") and relative.startswith(place))
               for place in places)


def check():
    breaches = []
    for top in LIBRARY_FOLDERS:
        for directory, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, ROOT).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as source:
                    code = without_comments(source.read())
                for rule, pattern, instead, places in RULES:
                    if allowed(relative, places):
                        continue
                    for match in pattern.finditer(code):
                        line = code.count("\n", 0, match.start()) + 1
                        breaches.append(f"{relative}:{line}: {rule} '{match.group(0)}': {instead}")
    return breaches


def main():
    global ROOT
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--root":
        ROOT = os.path.abspath(args[1])
        args = args[2:]
    if args:
        sys.exit(__doc__)
    breaches = check()
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"idioms: {len(breaches)} breach(es)")
        return 1
    print("idioms: weak callbacks, stderr writes, test-mode reads and number reads each go one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
