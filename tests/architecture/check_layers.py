#!/usr/bin/env python3
"""Fails on any #include that the layer table below does not allow.

Reads every quoted #include of src/, tools/, java/, tests/, bench/ and fuzz/ and prints
FILE:LINE for each edge the table does not allow. The table lives here, in one place (the
facilities of src/platform are rows of their own, named by path); docs/ARCHITECTURE.md draws it
as a picture. The build runs it before any layer compiles (src/CMakeLists.txt), the CTest
architecture.layers runs it again.
"""
import os
import re
import sys

# The facilities of src/platform, bottom first: each may include those of the tiers below it.
# Tween, physics and ui are components, so they sit on the engine; the engine holds the location
# service, so location sits under it. The desktop is the tools' window, never in the library.
PLATFORM_TIERS = [
    ["base"],
    ["crypto", "io", "geometry", "location"],
    ["engine"],
    ["physics", "tween", "ui"],
    ["render"],
    ["desktop"],
]
PLATFORM_LAYERS = {}
_below = set()
for tier in PLATFORM_TIERS:
    for facility in tier:
        PLATFORM_LAYERS["platform/" + facility] = set(_below)
    _below |= {"platform/" + facility for facility in tier}
# What the golf layers may use of the platform: everything the library holds.
PLATFORM = set(PLATFORM_LAYERS) - {"platform/desktop"}

# Each folder of src/ and what it may include besides itself.
SRC_LAYERS = {
    "geo": PLATFORM,
    "coursedata": {"geo"} | PLATFORM,
    "scene": {"coursedata", "geo"} | PLATFORM,
    "viewstate": {"scene", "coursedata", "geo"} | PLATFORM,
    "terrain": {"viewstate", "scene", "coursedata", "geo"} | PLATFORM,
    "camera": {"geo"} | PLATFORM,
    "position": {"viewstate", "camera", "terrain", "scene", "coursedata", "geo"} | PLATFORM,
    "holeview": {"viewstate", "position", "camera", "terrain", "scene", "coursedata", "geo"} | PLATFORM,
}
SRC_LAYERS["host"] = SRC_LAYERS["holeview"] | {"holeview", "golfview"}
SRC_LAYERS["demo"] = SRC_LAYERS["host"] | {"host", "platform/desktop"}
SRC_LAYERS.update(PLATFORM_LAYERS)
EVERYTHING = set(SRC_LAYERS) | {"golfview"}
# Our programs reach anything of src/ and include/.
PROGRAMS = {"tools": EVERYTHING, "bench": EVERYTHING | {"tests"}, "fuzz": EVERYTHING, "tests": EVERYTHING}
JAVA = {"golfview", "host"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".hpp", ".c", ".cpp", ".cc")


def layer(parts):
    """The row of a path inside src/: its folder, or for src/platform the facility's folder."""
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def owner(path):
    """The row of a source file relative to the root."""
    parts = path.split(os.sep)
    if parts[0] == "src":
        return layer(parts[1:]) if len(parts) > 2 else None
    return parts[0]


def target(include, here, rel):
    """The row an include names, from its path; the includer's own for a bare name. A relative
    path is read from the includer's folder."""
    if include.startswith("../"):
        return owner(os.path.normpath(os.path.join(os.path.dirname(rel), include)))
    return layer(include.split("/")) if "/" in include else here


def allowed(folder):
    if folder in SRC_LAYERS:
        return SRC_LAYERS[folder]
    if folder == "java":
        return JAVA
    return PROGRAMS.get(folder)


def main(root, quiet=False):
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
                        to = target(m.group(1), here, rel)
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
        print(f"{len(errors)} include(s) break the layers (tests/architecture/check_layers.py)")
        return 1
    if not quiet:
        print("every include follows the layers")
    return 0


if __name__ == "__main__":
    # --quiet: nothing on success, as a build step.
    args = [a for a in sys.argv[1:] if a != "--quiet"]
    sys.exit(main(args[0] if args else ".", quiet=len(args) < len(sys.argv) - 1))
