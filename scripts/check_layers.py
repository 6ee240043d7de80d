#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder it may not use.

Usage: check_layers.py [--root TREE] [RULES]

The allowed edges are in scripts/layers.txt. Platform headers are included
as "<name>/..." (relative to platform/), everything else from the root.
Inside a folder with 'models' and 'views' lines, every library folder is
one or the other, and a model folder never includes a view folder.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP_FOLDERS = ("utils", "app", "chat", "scan", "shell", "apps")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def read_rules(path):
    direct, shared, kinds = {}, {}, {}
    with open(path, encoding="utf-8") as rules:
        for number, line in enumerate(rules, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, uses = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: folders...'")
            folder = folder.strip()
            kind, _, parent = folder.partition(" ")
            if kind == "detail":
                shared[parent.strip()] = set(uses.split())
            elif kind in ("models", "views"):
                for used in uses.split():
                    if not used.startswith(parent.strip() + "/"):
                        sys.exit(f"{path}:{number}: {used} is not inside {parent.strip()}")
                    kinds[used] = kind
            else:
                direct[folder] = uses.split()
    for folder, uses in direct.items():
        for used in uses:
            if used not in direct:
                sys.exit(f"{path}: {folder} uses {used}, which has no line of its own")
    allowed = {}
    for folder in direct:
        seen, stack = set(), list(direct[folder])
        while stack:
            used = stack.pop()
            if used not in seen:
                seen.add(used)
                stack.extend(direct[used])
        allowed[folder] = seen
    return allowed, shared, kinds


def platform_names():
    base = os.path.join(ROOT, "platform")
    return {name for name in os.listdir(base) if os.path.isdir(os.path.join(base, name))}


def folder_of_source(relative, folders):
    """The layer folder a source path belongs to, and whether it is a test."""
    is_test = relative.startswith("tests/")
    path = relative[len("tests/"):] if is_test else relative
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            return folder, is_test
    return None, is_test


def target_of_include(include, platform):
    """The layer folder an include names, and the path inside that folder."""
    first, _, rest = include.partition("/")
    if not rest:
        return None, None
    if first in platform:
        return "platform/" + first, rest
    if first in TOP_FOLDERS:
        return first, rest
    return None, None


def library_of(path, kinds):
    """The model or view folder a path lies in, if any."""
    folder = "/".join(path.split("/")[:2])
    return folder if folder in kinds else None


def check_kinds(kinds):
    """Every library folder beside a model or view folder is named as one of them."""
    breaches = []
    for parent in sorted({folder.split("/")[0] for folder in kinds}):
        base = os.path.join(ROOT, parent)
        if not os.path.isdir(base):
            continue
        libraries = {f"{parent}/{name}" for name in os.listdir(base)
                     if os.path.isfile(os.path.join(base, name, "CMakeLists.txt"))}
        for library in sorted(libraries - set(kinds)):
            breaches.append(f"{library}: neither a models nor a views folder in the rules")
        if libraries:
            for stale in sorted(f for f in kinds if f.startswith(parent + "/") and f not in libraries):
                breaches.append(f"{stale}: named in the rules but no library folder")
    return breaches


def check(allowed, shared, kinds):
    platform = platform_names()
    folders = sorted(allowed, key=len, reverse=True)
    breaches = check_kinds(kinds)
    for top in ("platform",) + TOP_FOLDERS + ("tests",):
        for directory, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, ROOT)
                source, is_test = folder_of_source(relative, folders)
                if source is None:
                    continue
                library = library_of(relative[len("tests/"):] if is_test else relative, kinds)
                may = allowed[source] | {source}
                if is_test:
                    may = may | {"platform/render"}
                with open(path, encoding="utf-8", errors="replace") as text:
                    content = text.read()
                for match in INCLUDE.finditer(content):
                    include = match.group(1)
                    target, inner = target_of_include(include, platform)
                    if target is None:
                        continue
                    line = content.count("\n", 0, match.start()) + 1
                    where = f"{relative}:{line}"
                    if target not in may:
                        breaches.append(f"{where}: {source} may not include {include}")
                    elif (target != source and (inner.startswith("detail/") or "/detail/" in inner)
                          and source not in shared.get(target, ())):
                        breaches.append(f"{where}: {include} is private to {target}")
                    elif kinds.get(library) == "models" and kinds.get(library_of(include, kinds)) == "views":
                        breaches.append(f"{where}: the model {library} may not include the view {include}")
    return breaches


def main():
    global ROOT
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--root":
        ROOT = os.path.abspath(args[1])
        args = args[2:]
    rules = args[0] if args else os.path.join(ROOT, "scripts", "layers.txt")
    breaches = check(*read_rules(rules))
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"layering: {len(breaches)} breach(es) of {os.path.relpath(rules, ROOT)}")
        return 1
    print("layering: every include follows scripts/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
