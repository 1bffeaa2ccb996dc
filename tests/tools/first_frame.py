#!/usr/bin/env python3
"""The first frame after a course load's or a hole change's hole-loaded callback already shows
the hole as it stays: the same picture, pixel for pixel, as the view long settled, screen texts
and their boxes included (the texts' boxes once came out at the loading view's size for a frame).
Usage: first_frame.py GOLFVIEW"""
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

GOLFVIEW = sys.argv[1]

with tempfile.TemporaryDirectory() as work:
    course = f"{work}/course"
    subprocess.run([GOLFVIEW, "make-course", course, "--holes", "3", "--elevation-points", "2000"],
                   check=True, stdout=subprocess.DEVNULL)
    load = '{"FilesPath": "%s", "HoleNumber": 1}' % course
    script = [f"Load3DView {load}", "wait-hole", "frames 1", f"snapshot {work}/load-first.png",
              "frames 60", f"snapshot {work}/load-settled.png"]
    for hole in (2, 3):
        script += [f'ShowHole {{"HoleNumber": {hole}}}', "wait-hole", "frames 1",
                   f"snapshot {work}/hole{hole}-first.png", "frames 60",
                   f"snapshot {work}/hole{hole}-settled.png"]
    open(f"{work}/first.hostscript", "w").write("\n".join(script) + "\n")
    run = subprocess.run([GOLFVIEW, "host-script", f"{work}/first.hostscript"], check=True,
                         capture_output=True, text=True)
    if run.stdout.count("orbelHoleLoaded") != 3:
        sys.exit(f"three holes should have loaded:\n{run.stdout}")
    failures = []
    for name in ("load", "hole2", "hole3"):
        first = Image.open(f"{work}/{name}-first.png").convert("RGB")
        settled = Image.open(f"{work}/{name}-settled.png").convert("RGB")
        box = ImageChops.difference(first, settled).getbbox()
        if box is not None:
            failures.append(f"{name}: the first frame differs from the settled view within {box}")
    if failures:
        sys.exit("\n".join(failures))
print("the first frame after each callback shows the hole")
