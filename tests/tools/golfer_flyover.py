#!/usr/bin/env python3
"""Where the golfer's view's fly-over ends, on every hole of the Limburg fixture course, landscape
and portrait, from the screen boxes `inspect --screen WxH --after-flyover` measures: the whole
green in frame, at least a quarter of the frame's width, its centre within a tenth of the frame
of the middle. Usage: golfer_flyover.py GOLFVIEW [KEEP_DIR]"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])
KEEP = sys.argv[2] if len(sys.argv) > 2 else None
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "data", "osm", "courses.geojson")
SCREENS = [(1280, 720), (720, 1280)]


def run(*args):
    done = subprocess.run([GOLFVIEW, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"golfview {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def problems(screen, width, height):
    green = screen["green"]
    if green is None or not screen["whole"]["green"]:
        return ["the green is not wholly in frame"]
    found = []
    if green[2] - green[0] < 0.25 * width:
        found.append(f"the green is {green[2] - green[0]:.0f} px wide")
    cx, cy = (green[0] + green[2]) / 2, (green[1] + green[3]) / 2
    if abs(cx - width / 2) > 0.1 * width or abs(cy - height / 2) > 0.1 * height:
        found.append(f"the green's centre is at {cx:.0f}, {cy:.0f}")
    return found


def check(folder, hole, width, height):
    out = run("inspect", folder, "--hole", str(hole), "--golfer-view", "--screen",
              f"{width}x{height}", "--after-flyover", "--json")
    return problems(json.loads(out)["screen"], width, height)


def main():
    work = KEEP or tempfile.mkdtemp(prefix="golfer-flyover-")
    os.makedirs(work, exist_ok=True)
    try:
        folder = os.path.join(work, "limburg")
        run("import", SOURCE, "--course", "way/59038300", "--out", folder)
        holes = sorted(int(n) for n in json.loads(run("inspect", folder, "--json"))["holes"])
        failures, jobs = [], []
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
            for hole in holes:
                for width, height in SCREENS:
                    jobs.append(((hole, width, height),
                                 pool.submit(check, folder, hole, width, height)))
            for (hole, width, height), job in jobs:
                failures += [f"hole {hole} {width}x{height}: {p}" for p in job.result()]
        for line in failures:
            print(line)
        print(f"{len(jobs)} fly-over ends checked")
        if len(holes) < 18:
            print(f"the course has {len(holes)} holes, not 18")
            return 1
        return 1 if failures else 0
    finally:
        if not KEEP:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
