#!/usr/bin/env python3
"""Every command's --help example runs as printed: each in a folder of its own, prepared with what
the examples name (a course, a key pair, a packed course and its wrapped key, mapped features, a
host script, a viewer script), and each must exit 0. A command without an example fails too.
Usage: help_examples.py GOLFVIEW SOURCE_DIR"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])


# What each example writes: left out of its prepared folder (the example makes it) and there
# after it ran.
WRITES = {
    "keygen": ["viewer-key.xml", "viewer-key.pem"],
    "pack": ["packed", "packed.wrapped.json", "wrapped.json"],
    "make-course": ["course"],
    "import": ["limburg"],
    "render": ["hole4.png"],
    "flyover": ["hole1.mp4"],
    "view": ["tour.png"],
}


def golfview(args, cwd, **kw):
    return subprocess.run([GOLFVIEW] + args, cwd=cwd, capture_output=True, text=True, timeout=300, **kw)


def subcommands():
    text = golfview(["--help"], ".").stdout
    listing = text.split("Subcommands:", 1)[1]
    return re.findall(r"^  ([a-z][a-z-]*)\s", listing, re.M)


def prepare(folder):
    os.makedirs(folder)
    steps = [
        ["make-course", "course", "--holes", "4", "--elevation-points", "400", "--seed", "2"],
        ["make-course", os.path.join("courses", "demo"), "--holes", "4", "--elevation-points", "400"],
        ["keygen", "--private-out", "viewer-key.xml", "--public-out", "viewer-key.pem"],
    ]
    for step in steps:
        assert golfview(step, folder).returncode == 0, step
    with open(os.path.join(folder, "wrapped.json"), "w") as wrapped:
        done = golfview(["pack", "course", "--public-key", "viewer-key.pem", "--out", "packed"], folder)
        assert done.returncode == 0, done.stderr
        wrapped.write(done.stdout)
    shutil.copy(os.path.join(SOURCE, "tests", "data", "osm", "courses.geojson"), os.path.join(folder, "BE.geojson"))
    os.makedirs(os.path.join(folder, "tools", "examples"))
    shutil.copy(os.path.join(SOURCE, "tools", "examples", "demo.hostscript"),
                os.path.join(folder, "tools", "examples"))
    with open(os.path.join(folder, "tour.viewscript"), "w") as f:
        f.write("screenshot tour.png\n")


def main():
    work = tempfile.mkdtemp(prefix="golfview-examples-")
    env = dict(os.environ, PATH=os.path.dirname(GOLFVIEW) + os.pathsep + os.environ["PATH"])
    try:
        prepared = os.path.join(work, "prepared")
        prepare(prepared)
        failures = 0
        for command in subcommands():
            help_text = golfview([command, "--help"], work).stdout
            found = re.search(r"^Example:\n  (golfview .+)$", help_text, re.M)
            if not found:
                print(f"FAIL {command}: its --help has no example")
                failures += 1
                continue
            example = found.group(1)
            folder = os.path.join(work, command)
            shutil.copytree(prepared, folder, symlinks=True)
            for name in WRITES.get(command, []):
                path = os.path.join(folder, name)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                elif os.path.exists(path):
                    os.remove(path)
            # The example as a user pastes it into a shell, the program found on PATH.
            done = subprocess.run(example, shell=True, cwd=folder, env=env, capture_output=True, text=True,
                                  timeout=300)
            if done.returncode != 0:
                print(f"FAIL {command}: `{example}` exited {done.returncode}: {(done.stderr + done.stdout)[-400:]}")
                failures += 1
            elif missing := [n for n in WRITES.get(command, []) if not os.path.exists(os.path.join(folder, n))]:
                print(f"FAIL {command}: `{example}` wrote no {', '.join(missing)}")
                failures += 1
            else:
                print(f"ok   {command}: {example}")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
