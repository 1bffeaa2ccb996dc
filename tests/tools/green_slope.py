#!/usr/bin/env python3
"""The slope of a green from rasters the test writes under a real course (OpenStreetMap, ODbL):
a green tilted 2 % at 1 m (in a projection's metres and in degrees) gives its slope and fall
line; the same tilt at 30 m gives none, and says why, as does a hole the raster misses; the
view with the elevation aids on says the slope (or why there is none) and draws the arrows, off
neither; pack takes the file along under its integrity record; a damaged or oversized
green_heights.json is refused, naming the file, and the hole still loads.
Usage: green_slope.py GOLFVIEW DATA_DIR"""
import json
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from osgeo import osr

import toolcheck
from toolcheck import check, finish

GOLFVIEW, DATA = os.path.abspath(sys.argv[1]), pathlib.Path(sys.argv[2])
COURSES = DATA / "osm" / "courses.geojson"
COURSE_ID = "way/59038300"
METRES_PER_DEGREE = 6378137.0 * math.pi / 180.0


def run(*args, ok=True):
    return toolcheck.run(GOLFVIEW, *args, ok=ok)


def green_slope(course, hole=1):
    out = run("inspect", course, "--hole", hole, "--green-slope", "--json").stdout
    return json.loads(out)["greenSlope"]


def green_centre(course, hole):
    """The centre of the box of the hole's first green record, in degrees."""
    layers = json.loads(run("inspect", course, "--records", "--json").stdout)["layers"]
    record = next(r for r in layers["green"]["records"] if r["holeNumber"] == hole)
    points = [p for part in record["parts"] for p in part] or record["points"]
    lons, lats = [p[0] for p in points], [p[1] for p in points]
    return (min(lons) + max(lons)) / 2, (min(lats) + max(lats)) / 2


def transform(source, target):
    a, b = osr.SpatialReference(), osr.SpatialReference()
    a.ImportFromEPSG(source)
    b.ImportFromEPSG(target)
    for s in (a, b):
        s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return osr.CoordinateTransformation(a, b)


def tilted_raster(work, name, centre, epsg, step, half, fall_degrees, percent):
    """A plane falling `percent` towards `fall_degrees` (from north) in true ground metres about
    the green's centre, sampled every `step` of the raster's own units over +-`half` of them."""
    to_raster, to_lonlat = transform(4326, epsg), transform(epsg, 4326)
    x0, y0, _ = to_raster.TransformPoint(*centre)
    fall = math.radians(fall_degrees)
    n = int(round(half / step))
    xyz = work / f"{name}.xyz"
    with open(xyz, "w") as f:
        for j in range(n, -n - 1, -1):  # north to south, as the XYZ driver wants rows
            for i in range(-n, n + 1):
                x, y = x0 + i * step, y0 + j * step
                lon, lat, _ = to_lonlat.TransformPoint(x, y)
                east = (lon - centre[0]) * METRES_PER_DEGREE * math.cos(math.radians(centre[1]))
                north = (lat - centre[1]) * METRES_PER_DEGREE
                z = 20.0 - percent / 100.0 * (east * math.sin(fall) + north * math.cos(fall))
                f.write(f"{x:.9f} {y:.9f} {z:.4f}\n")
    raster = work / f"{name}.tif"
    subprocess.run(["gdal_translate", "-q", "-of", "GTiff", "-a_srs", f"EPSG:{epsg}", xyz, raster],
                   check=True)
    return raster


def screen_texts(course, aids):
    prefs = json.dumps({"ElevationAids": True} if aids else {})
    out = run("inspect", course, "--hole", 1, "--labels", "--prefs", prefs, "--screen", "1280x720",
              "--json").stdout
    return {t["name"]: t["text"] for t in json.loads(out)["screen"]["texts"]}


def draw_calls(work, course, aids):
    out = run("render", course, "--hole", 1, "--stats", *(["--elevation-aids"] if aids else []),
              "--force", "--out", work / "stats.png").stdout
    return int(next(l for l in out.splitlines() if l.startswith("draw calls")).split()[-1])


def angle_between(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def main():
    work = pathlib.Path(tempfile.mkdtemp(prefix="green_slope_"))
    try:
        flat = work / "flat"
        run("import", COURSES, "--course", COURSE_ID, "--out", flat)
        check(not (flat / "green_heights.json").exists(), "a flat import wrote green heights")
        without = green_slope(flat)
        check(without == {"available": False, "reason": without.get("reason")} and
              "no fine elevation" in without.get("reason", ""), f"no raster: {without}")
        check("greenSlope" not in json.loads(run("inspect", flat, "--hole", 1, "--json").stdout),
              "greenSlope printed unasked")
        centre = green_centre(flat, 1)
        degree_metre = 1.0 / METRES_PER_DEGREE

        # A 2 % tilt at 1 m, in UTM metres and in degrees: the slope and its fall line.
        fine = None
        for name, epsg, step, half, fall in (("utm_1m", 32631, 1.0, 70.0, 120.0),
                                             ("degrees_1m", 4326, degree_metre, 70 * degree_metre,
                                              300.0)):
            raster = tilted_raster(work, name, centre, epsg, step, half, fall, 2.0)
            course = work / name
            run("import", COURSES, "--course", COURSE_ID, "--out", course, "--dem", raster)
            report = json.loads((course / "report.json").read_text())["folders"][0]["greenHeights"]
            check(report["greens"] >= 1 and abs(report["cellMetres"] - 1.0) < 0.15 and
                  "why" not in report, f"{name}: report {report}")
            slope = green_slope(course)
            check(slope["available"] and abs(slope["percent"] - 2.0) <= 0.3 and
                  angle_between(slope["fallDirection"], fall) <= 10.0, f"{name}: {slope}")
            grid = slope.get("grid", {})
            check(grid.get("spacing") == 1 and grid.get("nodesInGreen", 0) > 50 and
                  grid.get("columns", 0) * grid.get("rows", 0) >= grid.get("nodesInGreen", 0),
                  f"{name}: grid {grid}")
            # Hole 2's green lies outside the raster.
            other = green_slope(course, 2)
            check(other == {"available": False, "reason": "no fine elevation for this green"},
                  f"{name}: hole 2 {other}")
            fine = fine or course

        # The same tilt at 30 m: no fine grid, and why, in the report and in inspect.
        raster = tilted_raster(work, "utm_30m", centre, 32631, 30.0, 900.0, 120.0, 2.0)
        coarse = work / "utm_30m"
        run("import", COURSES, "--course", COURSE_ID, "--out", coarse, "--dem", raster)
        report = json.loads((coarse / "report.json").read_text())["folders"][0]["greenHeights"]
        check(report["greens"] == 0 and "30.0 m on the ground" in report.get("why", ""),
              f"30 m: report {report}")
        check(json.loads((coarse / "green_heights.json").read_text())["greens"] == [],
              "30 m: green_heights.json holds grids")
        slope = green_slope(coarse)
        check(slope == {"available": False,
                        "reason": "elevation spacing 30 m is coarser than the 2 m a green's slope "
                                  "needs"}, f"30 m: {slope}")

        # The view: with the aids on, a line on the screen says the slope or why there is none,
        # and the fine course's green has its arrows (one mesh more to draw than the coarse
        # course's, whatever else the aids draw); off, neither.
        for course, text in ((fine, "Green slope 2.0 % \u00b7 arrows point downhill"),
                             (coarse, "Green slope: needs 2 m elevation"),
                             (flat, "Green slope: needs 2 m elevation")):
            check(screen_texts(course, True).get("GreenSlopeText") == text,
                  f"{course.name}: screen {screen_texts(course, True)}")
            check("GreenSlopeText" not in screen_texts(course, False), f"{course.name}: aids off")
        arrows = (draw_calls(work, fine, True) - draw_calls(work, fine, False)) - \
            (draw_calls(work, coarse, True) - draw_calls(work, coarse, False))
        check(arrows == 1, f"the arrows add {arrows} draw calls")

        # Packed, the file goes with the course and its integrity record vouches for it: a
        # flipped bit is refused, naming the file and the record.
        run("keygen", "--private-out", work / "k.xml", "--public-out", work / "k.pem")
        run("pack", fine, "--public-key", work / "k.pem", "--out", work / "packed")
        keys = ["--private-key", work / "k.xml", "--wrapped", work / "packed.wrapped.json"]

        def packed_slope(folder):
            out = run("inspect", folder, *keys, "--hole", 1, "--green-slope", "--json").stdout
            return json.loads(out)["greenSlope"]

        slope = packed_slope(work / "packed")
        check(slope["available"] and abs(slope["percent"] - 2.0) <= 0.3, f"packed: {slope}")
        data = bytearray((work / "packed" / "green_heights.json").read_bytes())
        data[len(data) // 2] ^= 0x01
        (work / "packed" / "green_heights.json").write_bytes(bytes(data))
        slope = packed_slope(work / "packed")
        check(not slope["available"] and "green_heights.json" in slope["reason"] and
              "integrity.json" in slope["reason"], f"packed, a flipped bit: {slope}")

        # A file that cannot be used is refused with its name and the reason; the hole loads.
        good = json.loads((fine / "green_heights.json").read_text())
        grid = good["greens"][0]

        def with_green(**change):
            return json.dumps({**good, "greens": [{**grid, **change}]})

        for text, why in (
                ("{\"greens\": [", "green_heights.json cannot be used"),
                (json.dumps({"greens": []}), "sourceCellMetres"),
                (with_green(heights=grid["heights"][:-1]), "heights are not a list"),
                (with_green(heights=["high"] + grid["heights"][1:]), "height 0 is not a number"),
                (with_green(columns=5000), "columns is 5000"),
                (with_green(spacing=-1), "spacing is -1"),
                (with_green(origin=[4.0]), "origin is not"),
                (with_green(hole=0), "hole is 0"),
                (" " * (17 << 20), "larger than")):
            (fine / "green_heights.json").write_text(text)
            slope = green_slope(fine)
            reason = slope.get("reason", "")
            check(not slope["available"] and str(fine / "green_heights.json") in reason and
                  why in reason, f"damaged file ({why}): {reason[:300]}")
            labels = run("inspect", fine, "--hole", 1, "--labels", "--json", "--elevation-aids",
                         ok=False)
            check(labels.returncode == 0, f"damaged file ({why}): the hole does not load")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    finish()
    print("green slope: every case passed")


main()
