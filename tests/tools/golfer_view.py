#!/usr/bin/env python3
"""The golfer's view of every hole of the three Belgian fixture courses, landscape and portrait,
from the screen boxes `inspect --screen` measures. For each hole whose green is 100 to 600 yards
from its tee: the green wholly in frame, at least 40 x 10 pixels and clear of the screen texts;
the tee in view; the flag at least 24 pixels tall and no plate over it; no plate over another or
over a screen text, every plate inside the frame with its text at least 14 pixels high; no
label on a hazard of another hole; the top texts (the hole with its par and its length from the
course.json written beside each course, or measured where that gives none) inside the frame and
clear of each other. Then a picture: the flag's red and the green's colour lie in their boxes.
Usage: golfer_view.py GOLFVIEW [KEEP_DIR]"""
import concurrent.futures
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

GOLFVIEW = os.path.abspath(sys.argv[1])
KEEP = sys.argv[2] if len(sys.argv) > 2 else None
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "data", "osm", "courses.geojson")
COURSES = {"way/14330830": "bruyere", "way/23237129": "empereur", "way/59038300": "limburg"}
SCREENS = [(1280, 720), (720, 1280)]
# A plate is the text's 1.8 times: 14-pixel glyphs make a plate of at least this height.
MIN_PLATE = 14 * 1.8


def run(*args):
    done = subprocess.run([GOLFVIEW, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"golfview {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def card_hole(hole):
    """What the test's course.json says of a hole: a par on most, a length on every other one."""
    par = None if hole % 5 == 0 else 3 + hole % 3
    yards = 150.0 + 20.0 * hole if hole % 2 == 0 else None
    return {"hole": hole, "par": par, "handicap": None, "name": None,
            "lengthMetres": None if yards is None else yards / 1.09361, "lengthYards": yards,
            "tees": []}


def folders(work):
    """Every course folder the import made (a course of more than 18 holes is split), each with
    the test's course.json."""
    for course, name in COURSES.items():
        out = os.path.join(work, name)
        run("import", SOURCE, "--course", course, "--out", out)
        for root, _, files in os.walk(out):
            if "green.shp" in files:
                with open(os.path.join(root, "course.json"), "w") as card:
                    json.dump({"version": 1, "course": {"name": name, "id": course},
                               "holes": [card_hole(h) for h in range(1, 19)],
                               "lateralWater": []}, card)
                yield root


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def yards(text):
    return int(text[:-1]) if text and text.endswith("y") else None


def top_problems(screen, hole, width, height, target):
    """The hole's number with its par, its length beside the target distance, all in the frame
    and apart."""
    found, texts = [], {t["name"]: t for t in screen["texts"]}
    card = card_hole(hole)
    want = f"Hole {hole}" + (f" \u00b7 Par {card['par']}" if card["par"] else "")
    if texts.get("HoleNoLabel", {}).get("text") != want:
        found.append(f"the hole's text is {texts.get('HoleNoLabel', {}).get('text')!r}")
    length = yards(texts.get("HoleLengthLabel", {}).get("text", "").replace("Length ", ""))
    if length is None:
        found.append("no length")
    elif card["lengthYards"] is not None and length != round(card["lengthYards"]):
        found.append(f"the length is {length}y, the card's {card['lengthYards']}")
    elif card["lengthYards"] is None and length < target:
        found.append(f"the measured length {length}y is less than the target {target}y")
    top = [t for t in screen["texts"] if t["name"] in
           ("HoleNoLabel", "TargetDistanceLabel", "HoleLengthLabel")]
    for i, t in enumerate(top):
        b = t["box"]
        if b[0] < 0 or b[1] < 0 or b[2] > width or b[3] > height:
            found.append(f"{t['name']} leaves the frame")
        found += [f"{t['name']} meets {o['name']}" for o in top[:i] if overlap(b, o["box"])]
    return found


def problems(info, hole, width, height):
    screen, found = info["screen"], []
    target = yards(info["labels"]["target"])
    if target is None or not 100 <= target <= 600:
        return None
    found += top_problems(screen, hole, width, height, target)
    green, flag, tee = screen["green"], screen["flag"], screen["tee"]
    texts = [t["box"] for t in screen["texts"]]
    plates = [(l["text"], l["box"]) for l in screen["labels"]]
    if green is None or not screen["whole"]["green"]:
        found.append("the green is not wholly in frame")
    else:
        if green[2] - green[0] < 40 or green[3] - green[1] < 10:
            found.append(f"the green is {green[2] - green[0]:.0f} x {green[3] - green[1]:.0f} px")
        if any(overlap(green, t) for t in texts):
            found.append("a screen text covers the green")
    if tee is None:
        found.append("the tee is not in view")
    if flag is None:
        found.append("the flag is not in view")
    else:
        if flag[3] - flag[1] < 24:
            found.append(f"the flag is {flag[3] - flag[1]:.0f} px tall")
        found += [f"label {t} covers the flag" for t, b in plates if overlap(b, flag)]
    for i, (text, box) in enumerate(plates):
        if box[3] - box[1] < MIN_PLATE:
            found.append(f"label {text} is {box[3] - box[1]:.0f} px high")
        if box[0] <= 0 or box[1] <= 0 or box[2] >= width or box[3] >= height:
            found.append(f"label {text} leaves the frame")
        found += [f"label {text} covers {o}" for o, b in plates[:i] if overlap(box, b)]
        found += [f"label {text} covers a screen text" for t in texts if overlap(box, t)]
    own = info["hole"]["bunkerFrontPoints"] or []
    for label in screen["labels"]:
        if label["kind"] != "bunker":
            continue
        p = label["point"]
        if not any(abs(p[0] - q[0]) < 0.01 and abs(p[2] - q[2]) < 0.01 for q in own):
            found.append(f"label {label['text']} is on another hole's hazard")
    return found


def check_hole(folder, hole, width, height):
    out = run("inspect", folder, "--hole", str(hole), "--golfer-view", "--true-shape",
              "--labels", "--screen", f"{width}x{height}", "--json")
    return problems(json.loads(out), hole, width, height)


def read_png(path):
    """The RGBA rows of an 8-bit RGBA PNG, as the renderer writes them."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "not an RGBA PNG"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prior = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prior[x], prior[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prior = line
    return width, height, rows


def picture_problems(folder, hole, width, height, work):
    """The flag's red pixels all lie in the flag's box, and there are some; most of the green's
    box is grass."""
    png = os.path.join(work, f"picture-{width}x{height}.png")
    run("render", folder, "--hole", str(hole), "--golfer-view", "--width", str(width),
        "--height", str(height), "--out", png)
    screen = json.loads(run("inspect", folder, "--hole", str(hole), "--golfer-view",
                            "--screen", f"{width}x{height}", "--json"))["screen"]
    w, h, rows = read_png(png)
    found = []
    fx0, fy0, fx1, fy1 = screen["flag"]
    red_in = red_out = 0
    for y in range(h):
        row = rows[y]
        for x in range(w):
            r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
            if r > 180 and g < 70 and b < 70:
                if fx0 - 1 <= x <= fx1 + 1 and fy0 - 1 <= y <= fy1 + 1:
                    red_in += 1
                else:
                    red_out += 1
    if red_in < 20 or red_out > 0:
        found.append(f"flag red: {red_in} pixels in its box, {red_out} outside")
    gx0, gy0, gx1, gy1 = (int(v) for v in screen["green"])
    box = [rows[y][4 * x:4 * x + 3] for y in range(gy0, gy1) for x in range(gx0, gx1)]
    grass = sum(1 for r, g, b in box if g > r and g > b)
    if grass < 0.6 * len(box):
        found.append(f"the green's box is {grass} of {len(box)} pixels grass")
    return found


def main():
    work = KEEP or tempfile.mkdtemp(prefix="golfer-view-")
    os.makedirs(work, exist_ok=True)
    try:
        jobs, checked, failures = [], 0, []
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
            for folder in folders(work):
                listed = json.loads(run("inspect", folder, "--json"))["holes"]
                holes = sorted(int(n) for n in listed)
                for hole in holes:
                    for width, height in SCREENS:
                        jobs.append(((folder, hole, width, height),
                                     pool.submit(check_hole, folder, hole, width, height)))
            for (folder, hole, width, height), job in jobs:
                found = job.result()
                if found is None:
                    continue
                checked += 1
                failures += [f"{os.path.relpath(folder, work)} hole {hole} {width}x{height}: {p}"
                             for p in found]
        limburg = os.path.join(work, "limburg")
        for width, height in SCREENS:
            failures += [f"limburg hole 1 picture {width}x{height}: {p}"
                         for p in picture_problems(limburg, 1, width, height, work)]
        for line in failures:
            print(line)
        print(f"{checked} hole views checked")
        if checked < 100:
            print("too few holes in the 100 to 600 yard range were checked")
            return 1
        return 1 if failures else 0
    finally:
        if not KEEP:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
