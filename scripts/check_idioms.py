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
  decimalNumber (platform/foundation/decimal_number.h) or std::from_chars;
- sizes: no function of the engine (platform/) runs 60 lines or more, from
  the line of its name to its closing brace, lambdas and local classes
  counted in the function around them; name its steps as functions of their
  own. No file under platform/graphics has more than 800 lines. Function
  bodies are found by matching braces in the text without comments,
  literals and preprocessor lines: a brace after a parameter list (and its
  qualifiers, trailing return type or constructor initialisers) opens a
  function; namespaces and class bodies are looked into; anything else
  (enums, initialisers, lambdas outside functions) is passed over.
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

ENGINE_FOLDER = "platform"
LONGEST_FUNCTION = 59  # lines, from the name's line to the closing brace
GRAPHICS_FOLDER = "platform/graphics"
LONGEST_GRAPHICS_FILE = 800  # lines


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


def without_literals(code):
    """Comment-free code with the insides of string and character literals
    and whole preprocessor lines blanked (line breaks kept)."""
    out, i, n = [], 0, len(code)
    line_start = True
    while i < n:
        c = code[i]
        if line_start and c == "#":
            end = i
            while True:
                end = code.find("\n", end)
                if end < 0 or code[end - 1] != "\\":
                    break
                end += 1
            end = n if end < 0 else end
            out.append("\n" * code.count("\n", i, end))
            i = end
            continue
        if c == "R" and code.startswith('R"', i) and (i == 0 or not code[i - 1].isalnum()):
            open_paren = code.find("(", i + 2)
            delimiter = code[i + 2:open_paren] if open_paren >= 0 else ""
            end = code.find(")" + delimiter + '"', open_paren)
            end = n if open_paren < 0 or end < 0 else end + len(delimiter) + 2
            out.append('""' + "\n" * code.count("\n", i, end))
            i = end
            continue
        if c == "'" and _digit_separator(code, i):
            out.append(c)
            i += 1
            continue
        if c in "\"'":
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def _digit_separator(code, i):
    j = i
    while j > 0 and (code[j - 1].isalnum() or code[j - 1] in "_'."):
        j -= 1
    return j < i and code[j].isdigit()


def bracket_partners(code):
    """Maps each opening bracket's index to its partner's (mismatches tolerated)."""
    partners, stack = {}, []
    closers = {")": "(", "]": "[", "}": "{"}
    for i, c in enumerate(code):
        if c in "([{":
            stack.append(i)
        elif c in closers:
            while stack and code[stack[-1]] != closers[c]:
                partners[stack.pop()] = i
            if stack:
                partners[stack.pop()] = i
    for i in stack:
        partners[i] = len(code) - 1
    return partners


ACCESS_LABELS = re.compile(r"^\s*(?:(?:public|private|protected|signals|slots|Q_SIGNALS|Q_SLOTS)"
                           r"(?:\s+(?:slots|Q_SLOTS))?\s*:(?!:)\s*)+")
OPERATOR_NAME = re.compile(r"\boperator\s*(?:\(\s*\)|\[\s*\]|->\*?|new\b|delete\b"
                           r"|[-+*/%^&|~!=<>,]+)")
QUALIFIERS = re.compile(r"\s*(?:(?:const|volatile|override|final|mutable|noexcept|try)\b"
                        r"|(?:noexcept|throw)\s*\(\s*\)|&&?|\s)*"
                        r"(?:(?:->|requires\b).*)?$", re.DOTALL)


def _blank(text, start, end):
    return text[:start] + re.sub(r"[^\n]", " ", text[start:end]) + text[end:]


def _plain_head(head):
    """The head with access labels, template headers and operator names blanked
    to spaces so positions still match the text."""
    label = ACCESS_LABELS.match(head)
    if label:
        head = _blank(head, 0, label.end())
    for match in re.finditer(r"\btemplate\s*<", head):
        depth, j = 0, match.end() - 1
        while j < len(head):
            depth += {"<": 1, ">": -1}.get(head[j], 0)
            if depth == 0:
                break
            j += 1
        head = _blank(head, match.start(), j + 1)
    for match in OPERATOR_NAME.finditer(head):
        head = head[:match.start()] + "operator" + "_" * (match.end() - match.start() - 8) \
            + head[match.end():]
    return head


def _top_level(head, partners, offset):
    """Spans of the head's outermost round groups, and the text with every
    bracketed group blanked."""
    groups, flat, i = [], [], 0
    while i < len(head):
        c = head[i]
        if c in "([{":
            close = min(partners.get(offset + i, offset + len(head) - 1) - offset, len(head) - 1)
            if c == "(":
                groups.append((i, close))
            flat.append(c + " " * (close - i - 1) + head[close] if close > i else c)
            i = close + 1
        else:
            flat.append(c)
            i += 1
    return groups, "".join(flat)


def _function_name(plain, group):
    """The name (a match in `plain`) before a parameter list, or None when the
    list belongs to a lambda, a specifier (noexcept, decltype...) or a catch."""
    before = plain[:group[0]].rstrip()
    if before.endswith("]") or before.endswith(">") and re.search(r"\]\s*<[^()]*>$", before):
        return None
    match = re.search(r"(?:\boperator\s+)?[\w:~]+$", before)
    if not match or re.fullmatch(r"noexcept|throw|requires|decltype|alignas|catch",
                                         match.group(0)):
        return None
    return match


def classify(head, partners, offset):
    """What the brace after `head` (at `offset` in the code) opens: ('scope',
    None) for a namespace or class body, ('function', the name's match in the
    head), ('member', None) for a brace in a constructor's initialiser list,
    or ('other', None)."""
    plain = _plain_head(head)
    if re.match(r"\s*(?:inline\s+)?namespace\b|\s*extern\s*\"\"\s*$", plain):
        return "scope", None
    groups, flat = _top_level(plain, partners, offset)
    colon = re.search(r"(?<!:):(?!:)", flat)
    before_colon = [g for g in groups if colon and g[1] < colon.start()]
    if before_colon and QUALIFIERS.fullmatch(flat[before_colon[-1][1] + 1:colon.start()]):
        parameters = before_colon[-1]
        name = _function_name(plain, parameters)
        if name and "=" not in flat[:name.start()].replace("==", ""):
            if flat.rstrip().endswith((")", "}")):
                return "function", name
            return "member", None
    while groups:
        last = groups[-1]
        if QUALIFIERS.fullmatch(flat[last[1] + 1:]) is None:
            break
        name = _function_name(plain, last)
        if name is None and re.search(r"\b(?:noexcept|throw|decltype|requires)\s*$",
                                      plain[:last[0]]):
            groups.pop()
            continue
        if name is None or re.search(r"(?<![=!<>])=(?!=)", flat[:last[0]]):
            return "other", None
        return "function", name
    if re.search(r"\benum\b", flat):
        return "other", None
    if re.search(r"\b(?:class|struct|union)\b", flat):
        return "scope", None
    return "other", None


def functions(code):
    """(name, first line, last line) of each function body in literal-free code;
    nested lambdas and local classes belong to their function."""
    partners = bracket_partners(code)
    found = []

    def scan(start, end):
        head_start, i = start, start
        while i < end:
            c = code[i]
            if c in ";}":
                head_start = i + 1
            elif c in "([":
                i = partners.get(i, end)
            elif c == "{":
                close = partners.get(i, end)
                head = code[head_start:i]
                kind, name = classify(head, partners, head_start)
                if kind == "scope":
                    scan(i + 1, close)
                if kind == "function":
                    first = code.count("\n", 0, head_start + name.start()) + 1
                    last = code.count("\n", 0, close) + 1
                    found.append((head[name.start():name.end()], first, last))
                if kind != "member":
                    head_start = close + 1
                i = close
            i += 1

    scan(0, len(code))
    return found


def allowed(relative, places):
    return any(relative == place or (place.endswith("/") and relative.startswith(place))
               for place in places)


def size_breaches(relative, text, code):
    """Functions of the engine and files of its graphics folder over their bounds."""
    breaches = []
    if relative.startswith(GRAPHICS_FOLDER + "/"):
        lines = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if lines > LONGEST_GRAPHICS_FILE:
            breaches.append(f"{relative}:1: long file, {lines} lines (at most "
                            f"{LONGEST_GRAPHICS_FILE}): give its parts files of their own")
    if relative.startswith(ENGINE_FOLDER + "/"):
        for name, first, last in functions(without_literals(code)):
            length = last - first + 1
            if length > LONGEST_FUNCTION:
                breaches.append(f"{relative}:{first}: long function '{name}', {length} lines "
                                f"(at most {LONGEST_FUNCTION}): name its steps as functions "
                                f"of their own")
    return breaches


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
                    text = source.read()
                code = without_comments(text)
                breaches.extend(size_breaches(relative, text, code))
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
    print("idioms: weak callbacks, stderr writes, test-mode reads and number reads each go one "
          "way; engine functions and graphics files keep their sizes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
