#!/usr/bin/env python3
"""Plays-like distances on courses whose heights the test writes: a plane rising or falling
along the hole, in yards and metres, each label within 1 yd (or 1 m) of its ground distance plus
the rise from the tee; a flat course and one without an elevation file say the aids are
unavailable; with the aids off the labels read as with the aids' marks taken away, and inspect
gives no playsLike. The hole's profile on a plane follows the plane, as do its charts (SVG and
PNG). Carries: a bunker written across the line from the tee to the green has its near and far
edge's distances and plays-like numbers, labelled in the golfer's view; one beside the line has
none.
Usage: elevation_aids.py GOLFVIEW"""
import json
import math
import shapefile
from PIL import Image
import os
import re
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])
METRES_PER_DEGREE = 6378137.0 * math.pi / 180.0
TO_YARDS = 1.09361
FAILURES = []


def run(*args):
    done = subprocess.run([GOLFVIEW, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"golfview {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def check(ok, what):
    if not ok:
        FAILURES.append(what)


def ground_distance(base, a, b):
    """What the viewer measures between two world points (equator-scale frame), in metres."""
    lat1, lat2 = base[1] + a[2] / METRES_PER_DEGREE, base[1] + b[2] / METRES_PER_DEGREE
    d_lat = math.radians(lat2 - lat1)
    d_lon = math.radians((b[0] - a[0]) / METRES_PER_DEGREE)
    h = math.sin(d_lat / 2) ** 2 + math.sin(d_lon / 2) ** 2 * math.cos(math.radians(lat1)) * \
        math.cos(math.radians(lat2))
    return 2 * math.atan2(math.sqrt(h), math.sqrt(1 - h)) * 6378137.0


def write_heights(course, height_at_north):
    """A grid of measured heights over the course, each a function of metres north of the base."""
    with open(os.path.join(course, "elevation_data.json")) as f:
        points = json.load(f)["coordinates"]
    lons = [p[0] for p in points]
    lats = [p[1] for p in points]
    base = json.loads(run("inspect", course, "--json"))["basePoint"]
    grid = []
    for i in range(121):
        for j in range(121):
            lon = min(lons) + (max(lons) - min(lons)) * i / 120
            lat = min(lats) + (max(lats) - min(lats)) * j / 120
            grid.append([lon, lat, round(height_at_north((lat - base[1]) * METRES_PER_DEGREE), 3)])
    with open(os.path.join(course, "elevation_data.json"), "w") as f:
        json.dump({"type": "MultiPoint", "coordinates": grid}, f)


def labels(course, *extra):
    return json.loads(run("inspect", course, "--hole", "1", "--labels", "--json", *extra))


def number(text):
    match = re.fullmatch(r"(-?\d+)(y|m)", text)
    return int(match.group(1)) if match else None


def plane_case(work, name, slope, unit):
    course = os.path.join(work, name)
    run("make-course", course, "--holes", "1")
    write_heights(course, lambda north: 50.0 + slope * north)
    prefs = ["--prefs", json.dumps({"DistanceUnit": 2})] if unit == "m" else []
    on = labels(course, "--elevation-aids", *prefs)
    hole = json.loads(run("inspect", course, "--hole", "1", "--json"))["hole"]
    base = on["basePoint"]
    tee = hole["teeCenterPoint"]
    plays = on.get("playsLike")
    check(plays is not None and "unavailable" not in plays, f"{name}: aids unavailable: {plays}")
    if not plays or "unavailable" in plays:
        return
    to_unit = TO_YARDS if unit == "y" else 1.0
    l = on["labels"]
    targets = [("target", l["target"], plays["target"], l["greenCenter"]),
               ("greenFront", l["greenFront"], plays["greenFront"], l["greenFrontPoint"]),
               ("greenBack", l["greenBack"], plays["greenBack"], l["greenBackPoint"])]
    check(len(l["bunkers"]) == len(hole["bunkerFrontPoints"]) == len(plays["bunkers"]),
          f"{name}: bunkers {l['bunkers']} {plays['bunkers']}")
    targets += [(f"bunker {i}", text, p, point)
                for i, (text, p, point) in enumerate(zip(l["bunkers"], plays["bunkers"],
                                                        hole["bunkerFrontPoints"]))]
    mark = "\u25b2" if slope > 0 else "\u25bc"
    for key, text, played, point in targets:
        distance = ground_distance(base, tee, point) * to_unit
        rise = slope * (point[2] - tee[2]) * to_unit
        shown = number(text.split(" ")[0])
        got = number(played or "")
        check(got is not None and abs(got - (distance + rise)) <= 1.0,
              f"{name} {key}: plays like {played}, distance {distance:.2f} + rise {rise:.2f}")
        check(shown is not None and abs(shown - distance) <= 0.5 + 1e-3,
              f"{name} {key}: label {text} for {distance:.2f}")
        if abs(rise) >= 1.5:
            check(text == f"{text.split(' ')[0]} {mark}{played}",
                  f"{name} {key}: label {text!r} lacks {mark}{played}")
    off = labels(course, *prefs)
    check("playsLike" not in off, f"{name}: playsLike with the aids off")
    strip = lambda t: None if t is None else t.split(" ")[0]
    for key in ("target", "greenFront", "greenBack"):
        check(off["labels"][key] == strip(l[key]), f"{name} {key}: off {off['labels'][key]}")
    check(off["labels"]["bunkers"] == [strip(t) for t in l["bunkers"]], f"{name}: bunkers off")


def profile_case(work, name, slope):
    """The profile's heights along the tee, the fairway path and the green centre follow the
    plane: each within 0.3 m of it at the point the profile's distance reaches, 2 m apart."""
    course = os.path.join(work, name)
    run("make-course", course, "--holes", "1")
    write_heights(course, lambda north: 50.0 + slope * north)
    out = json.loads(run("inspect", course, "--hole", "1", "--profile", "--json"))
    base, hole, profile = out["basePoint"], out["hole"], out["profile"]
    line = [hole["teeCenterPoint"]] + hole["fairwayPathPoints"] + [hole["greenCenterPoints"][0]]
    walked, along = [], 0.0
    for a, b in zip(line, line[1:]):
        step = ground_distance(base, a, b)
        walked.append((along, step, a, b))
        along += step
    points = profile["points"]
    check(profile["unit"] == "m" and len(points) > 100, f"{name}: profile {profile['unit']}")
    check(abs(points[-1][0] - along) < 0.5, f"{name}: ends at {points[-1][0]}, path {along:.2f}")
    for (d0, _), (d1, _) in zip(points, points[1:-1]):
        check(abs(d1 - d0 - 2.0) < 0.02, f"{name}: samples {d0} and {d1}")
    for d, height in points:
        start, step, a, b = next((w for w in walked if w[0] + w[1] >= d - 1e-3), walked[-1])
        t = min(1.0, max(0.0, (d - start) / step))
        expected = 50.0 + slope * (a[2] + (b[2] - a[2]) * t)
        check(abs(height - expected) < 0.3, f"{name}: height {height} at {d}, plane {expected:.2f}")
    tee_north, green_north = line[0][2], line[-1][2]
    check(abs(profile["rise"] - slope * (green_north - tee_north)) < 0.3,
          f"{name}: rise {profile['rise']} over {green_north - tee_north:.1f} m north")
    chart = os.path.join(work, name + ".svg")
    run("profile", course, "--hole", "1", "--out", chart)
    with open(chart) as f:
        polyline = re.search(r'<polyline points="([^"]*)"', f.read())
    check(polyline is not None and len(polyline.group(1).split()) == len(points),
          f"{name}: the chart's line has not the profile's points")
    png = os.path.join(work, name + ".png")
    run("profile", course, "--hole", "1", "--out", png)
    with Image.open(png) as picture:
        rgb = picture.convert("RGB")
        width, height = rgb.size
        curve = lambda x: [y for y in range(height) if rgb.getpixel((x, y)) == (0x2e, 0x7d, 0x32)]
        left, right = curve(width // 10), curve(width - width // 10)
        inked = sum(1 for x in range(0, 60) for y in range(height) if max(rgb.getpixel((x, y))) < 96)
    check((width, height) == (800, 300), f"{name}: PNG chart {width}x{height}")
    # Rising 5 %: the curve stands higher (nearer the top) at the green's end than at the tee's.
    check(left and right and min(right) < min(left) - 20,
          f"{name}: PNG curve at {left[:1]} near the tee and {right[:1]} near the green")
    check(inked > 100, f"{name}: the PNG's height axis has no labels ({inked} dark pixels)")
    refused = subprocess.run([GOLFVIEW, "profile", course, "--hole", "1", "--out",
                              os.path.join(work, name + ".txt")], capture_output=True)
    check(refused.returncode == 1, f"{name}: a .txt chart: status {refused.returncode}")


def write_polygons(course, layer, rings):
    """The layer's shapes for hole 1, each a ring of world points (x, z) turned into degrees."""
    base = json.loads(run("inspect", course, "--json"))["basePoint"]
    writer = shapefile.Writer(os.path.join(course, layer), shapeType=shapefile.POLYGON)
    writer.field("HOLENO", "N", 10, 0)
    for ring in rings:
        points = [[base[0] + x / METRES_PER_DEGREE, base[1] + z / METRES_PER_DEGREE]
                  for x, z in ring]
        writer.poly([points + points[:1]])
        writer.record(1)
    writer.close()


def carry_case(work, name, aside):
    """A bunker 30 m wide from 150 to 170 m along the line from the tee to the green, `aside`
    metres to its side (no water left on the course): carried from the tee when on the line, on
    ground rising 5 % to the north."""
    course = os.path.join(work, name)
    run("make-course", course, "--holes", "1")
    write_heights(course, lambda north: 50.0 + 0.05 * north)
    hole = json.loads(run("inspect", course, "--hole", "1", "--json"))["hole"]
    tee, green = hole["teeCenterPoint"], hole["greenCenterPoints"][0]
    length = math.hypot(green[0] - tee[0], green[2] - tee[2])
    along = ((green[0] - tee[0]) / length, (green[2] - tee[2]) / length)
    side = (along[1], -along[0])
    at = lambda a, s: (tee[0] + along[0] * a + side[0] * s, tee[2] + along[1] * a + side[1] * s)
    write_polygons(course, "bunker",
                   [[at(150, aside - 15), at(170, aside - 15), at(170, aside + 15),
                     at(150, aside + 15)]])
    write_polygons(course, "water", [[at(0, 300), at(20, 300), at(20, 320), at(0, 320)]])
    on = labels(course, "--elevation-aids")
    base = on["basePoint"]
    carries = on.get("carries")
    if aside > 15:
        check(carries == [], f"{name}: carries {carries} for a bunker beside the line")
        return
    check(carries is not None and len(carries) == 1 and carries[0]["hazard"] == "bunker",
          f"{name}: carries {carries}")
    if not carries or len(carries) != 1:
        return
    carry = carries[0]
    for key, metres in (("reach", 150), ("carry", 170)):
        x, z = at(metres, 0)
        distance = ground_distance(base, tee, [x, 0, z]) * TO_YARDS
        rise = 0.05 * (z - tee[2]) * TO_YARDS
        shown, played = number(carry[key]), number(carry[key + "PlaysLike"] or "")
        check(shown is not None and abs(shown - distance) <= 0.5 + 1e-2,
              f"{name} {key}: {carry[key]} for {distance:.2f}")
        check(played is not None and abs(played - (distance + rise)) <= 1.0,
              f"{name} {key}: plays like {carry[key + 'PlaysLike']}, {distance:.2f} + {rise:.2f}")
        point = carry["nearPoint" if key == "reach" else "farPoint"]
        check(math.hypot(point[0] - x, point[2] - z) < 0.5, f"{name} {key}: at {point}")
    check("carries" not in labels(course), f"{name}: carries with the aids off")
    # The golfer's view labels both edges as it labels the hazards, each with its plays-like.
    screen = json.loads(run("inspect", course, "--hole", "1", "--screen", "1280x720",
                            "--golfer-view", "--elevation-aids", "--json"))
    shown = [l["text"] for l in find_labels(screen) if l.get("kind") == "carry"]
    golfer = labels(course, "--elevation-aids", "--golfer-view")["carries"]
    wanted = [f"{c[k]} \u25b2{c[k + 'PlaysLike']}" for c in golfer for k in ("reach", "carry")]
    check(shown and all(t in wanted for t in shown), f"{name}: carry labels {shown}, {wanted}")
    # The bunker's own label already tells its reach: no second plate of that distance.
    told = {l["text"].split()[0] for l in find_labels(screen) if l.get("kind") == "bunker"}
    twice = told & {t.split()[0] for t in shown}
    check(not twice, f"{name}: {twice} told twice")


def find_labels(screen):
    """The labels of an inspect --screen answer, wherever it keeps them."""
    if isinstance(screen, dict):
        if isinstance(screen.get("labels"), list):
            return screen["labels"]
        for value in screen.values():
            found = find_labels(value)
            if found:
                return found
    return []


def unavailable_case(work, name, prepare, reason):
    course = os.path.join(work, name)
    run("make-course", course, "--holes", "1")
    prepare(course)
    on = labels(course, "--elevation-aids")
    plays = on.get("playsLike") or {}
    check(plays.get("unavailable") == reason, f"{name}: reason {plays.get('unavailable')}")
    values = [plays.get(k) for k in ("target", "greenFront", "greenBack")] + plays.get("bunkers", [])
    check(all(v is None for v in values), f"{name}: numbers {values}")
    texts = [on["labels"][k] or "" for k in ("target", "greenFront", "greenBack")]
    check(not any("\u25b2" in t or "\u25bc" in t for t in texts + on["labels"]["bunkers"]),
          f"{name}: marks on {texts}")


def main():
    work = tempfile.mkdtemp(prefix="elevation_aids_")
    try:
        for name, slope, unit in [("up5", 0.05, "y"), ("down5", -0.05, "y"),
                                  ("up8_metres", 0.08, "m")]:
            plane_case(work, name, slope, unit)
        profile_case(work, "profile_up5", 0.05)
        carry_case(work, "carry_bunker", 0)
        carry_case(work, "carry_beside", 45)
        unavailable_case(work, "level", lambda c: write_heights(c, lambda north: 30.0),
                         "no elevation data")
        unavailable_case(work, "no_file",
                         lambda c: os.remove(os.path.join(c, "elevation_data.json")),
                         "no elevation data")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in FAILURES:
        print("FAIL", failure)
    if FAILURES:
        sys.exit(1)
    print("elevation aids: every case passed")


main()
