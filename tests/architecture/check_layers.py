#!/usr/bin/env python3
"""Fails on any #include that points up the layer table of docs/ARCHITECTURE.md.

Reads every quoted #include of src/, tools/, java/ (and the test and benchmark programs) and
prints FILE:LINE for each edge the table does not allow. The table lives here, in one place; the
document shows it as a picture.
"""
import os
import re
import sys

# Each folder of src/ and what it may include besides itself.
SRC_LAYERS = {
    "platform": set(),
    "geo": {"platform"},
    "coursedata": {"geo", "platform"},
    "scene": {"coursedata", "geo", "platform"},
    "viewstate": {"scene", "coursedata", "geo", "platform"},
    "terrain": {"viewstate", "scene", "coursedata", "geo", "platform"},
    "camera": {"geo", "platform"},
    "position": {"viewstate", "camera", "terrain", "scene", "coursedata", "geo", "platform"},
    "holeview": {"viewstate", "position", "camera", "terrain", "scene", "coursedata", "geo", "platform"},
}
SRC_LAYERS["host"] = SRC_LAYERS["holeview"] | {"holeview", "golfview"}
SRC_LAYERS["demo"] = SRC_LAYERS["host"] | {"host"}
EVERYTHING = set(SRC_LAYERS) | {"golfview"}
# Our programs reach anything of src/ and include/.
PROGRAMS = {"tools": EVERYTHING, "bench": EVERYTHING | {"tests"}, "fuzz": EVERYTHING, "tests": EVERYTHING}
JAVA = {"golfview", "host"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".hpp", ".c", ".cpp", ".cc")


def owner(path):
    """(kind, folder) of a source file relative to the root."""
    parts = path.split(os.sep)
    if parts[0] == "src":
        return parts[1] if len(parts) > 2 else None
    return parts[0]


def target(include, here):
    """The folder an include names: its first path part, or the includer's own for a bare name."""
    if include.startswith("../"):
        return os.path.normpath(include).split(os.sep)[1] if include.count("/") > 1 else None
    return include.split("/")[0] if "/" in include else here


def allowed(folder):
    if folder in SRC_LAYERS:
        return SRC_LAYERS[folder]
    if folder == "java":
        return JAVA
    return PROGRAMS.get(folder)


def main(root):
    errors = []
    for top in ("src", "tools", "java", "tests", "bench", "fuzz"):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(directory, name)
                rel = os.path.relpath(full, root)
                here = owner(rel)
                may = allowed(here)
                if may is None:
                    errors.append(f"{rel}: the folder '{here}' has no row in the layer table")
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        to = target(m.group(1), here)
                        if to is None or to == here:
                            continue
                        # Our programs' own helpers (tests/support) are theirs.
                        if here in PROGRAMS and not os.path.exists(os.path.join(root, "src", to)) \
                                and to != "golfview":
                            continue
                        if to not in may:
                            errors.append(f"{rel}:{number}: {here}/ may not include {m.group(1)}")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) break the layers of docs/ARCHITECTURE.md")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
