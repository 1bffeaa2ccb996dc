#!/usr/bin/env python3
"""The viewer's own screens in a window on a virtual X server, landscape and portrait: the menu,
the course viewer and the harness (before and after a load). Every control a screen shows lies
inside the window, and no two overlap. Usage (under xvfb-run): screens.py GOLFVIEW [KEEP_DIR]"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])
KEEP = sys.argv[2] if len(sys.argv) > 2 else None
CONTROL = re.compile(r"^frame \d+: control (\S+) (\S+) (\S+) (\S+) (\S+)$")


def dumps(output):
    """The control rectangles of each `controls` line block, in order."""
    blocks, current, previous = [], [], None
    for line in output.splitlines():
        m = CONTROL.match(line)
        frame = line.split(":")[0]
        if m and frame == previous:
            current.append((m.group(1), *map(float, m.group(2, 3, 4, 5))))
        elif m:
            if current:
                blocks.append(current)
            current, previous = [(m.group(1), *map(float, m.group(2, 3, 4, 5)))], frame
    if current:
        blocks.append(current)
    return blocks


def problems(block, width, height):
    found = []
    for name, x0, y0, x1, y1 in block:
        if not (x1 > x0 and y1 > y0):
            found.append(f"{name} was not drawn")
        elif x0 < 0 or y0 < 0 or x1 > width or y1 > height:
            found.append(f"{name} leaves the window: {x0:.0f},{y0:.0f} to {x1:.0f},{y1:.0f}")
    for i, (a, ax0, ay0, ax1, ay1) in enumerate(block):
        for b, bx0, by0, bx1, by1 in block[i + 1:]:
            if min(ax1, bx1) > max(ax0, bx0) and min(ay1, by1) > max(ay0, by0):
                found.append(f"{a} and {b} overlap")
    return found


def toggle_problems(block, picture):
    from PIL import Image
    image = Image.open(picture).convert("RGB")
    rects = {name: rect for name, *rect in block}
    found = []
    for name, on in (("Gps", True), ("Unit", False)):
        if name not in rects:
            found.append(f"no {name} control")
            continue
        x0, y0, x1, y1 = rects[name]
        r, g, b = image.getpixel((int(x0) + 4, int((y0 + y1) / 2)))
        green = g > r + 30 and g > b + 30
        if green != on:
            found.append(f"{name} looks {'on' if green else 'off'} ({r}, {g}, {b})")
    return found


def main():
    work = tempfile.mkdtemp(prefix="golfview-screens-")
    failures = 0
    try:
        courses = os.path.join(work, "courses")
        subprocess.run([GOLFVIEW, "make-course", os.path.join(courses, "parkland"), "--holes", "2",
                        "--elevation-points", "600", "--seed", "2", "--point-layer"],
                       check=True, capture_output=True)
        for width, height in ((1280, 720), (720, 1280)):
            size = f"{width}x{height}"
            runs = {
                "course viewer": (["view", os.path.join(courses, "parkland")],
                                  ["wait-built", "frames 5", "controls", f"screenshot {work}/course-{size}.png"]),
                "menu and harness": (["view", "--data", courses],
                                     ["frames 3", "controls", f"screenshot {work}/menu-{size}.png",
                                      "click HarnessButton", "frames 5", "controls",
                                      f"screenshot {work}/harness-{size}.png", "click LoadCourseParkland",
                                      "wait-built", "frames 10", "click Gps", "frames 3", "controls",
                                      f"screenshot {work}/harness-loaded-{size}.png"]),
            }
            for what, (args, lines) in runs.items():
                script = os.path.join(work, "script")
                with open(script, "w") as f:
                    f.write("\n".join(lines + ["quit"]) + "\n")
                done = subprocess.run([GOLFVIEW] + args + ["--width", str(width), "--height", str(height),
                                                          "--script", script],
                                      capture_output=True, text=True, timeout=300)
                blocks = dumps(done.stdout)
                expected = sum(1 for line in lines if line == "controls")
                found = [] if done.returncode == 0 else [f"status {done.returncode}: {done.stderr[-300:]}"]
                if len(blocks) != expected:
                    found.append(f"{len(blocks)} control lists, not {expected}")
                for block in blocks:
                    found += problems(block, width, height)
                # A toggle shows its state: GPS, just switched on, is drawn green; Unit (yards) is not.
                if what == "menu and harness" and blocks and not found:
                    found += toggle_problems(blocks[-1], f"{work}/harness-loaded-{size}.png")
                print(("FAIL " if found else "ok   ") + f"{what} at {size}" + ("" if not found else ": " + "; ".join(found)))
                failures += bool(found)
        if KEEP:
            os.makedirs(KEEP, exist_ok=True)
            for name in os.listdir(work):
                if name.endswith(".png"):
                    shutil.copy(os.path.join(work, name), KEEP)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
