"""golfview import as a user runs it, on three real Belgian courses (OpenStreetMap, ODbL) and on
small fixtures: listing, numbered and unnumbered holes, a course of 27 hole lines in two folders,
every hole building with its tee-to-green distance as the map gives it, a report that accounts
for every feature, OSM XML giving what GeoJSON gives, trees, repaired rings, heights from a
raster made by gdal_translate, and the errors a user meets.

Usage: import_courses.py GOLFVIEW DATA_DIR"""
import json
import math
import os
import pathlib
import subprocess
import sys
import tempfile

import shapefile  # pyshp
from osgeo import ogr

import toolcheck
from toolcheck import METRES_PER_YARD, check, finish, haversine_metres

GOLFVIEW, DATA = sys.argv[1], pathlib.Path(sys.argv[2])
COURSES = DATA / "osm" / "courses.geojson"


def run(*args, ok=True):
    return toolcheck.run(GOLFVIEW, *args, ok=ok)


def haversine_yards(a, b):
    return haversine_metres(a, b) / METRES_PER_YARD


source = {f["id"]: f for f in json.loads(COURSES.read_text())["features"]}
geometry = {i: ogr.CreateGeometryFromJson(json.dumps(f["geometry"])) for i, f in source.items()}


def anchor(i):
    g = geometry[i]
    if g.GetDimension() == 2:
        return g.PointOnSurface()
    p = ogr.Geometry(ogr.wkbPoint)
    p.AddPoint_2D(*g.GetPoint_2D(0))
    return p


def members(outline):
    """The features whose anchor lies in the outline and in no smaller one."""
    outlines = [i for i, f in source.items() if f["properties"].get("leisure") == "golf_course"]
    out = set()
    for i in source:
        if i in outlines:
            continue
        inside = [o for o in outlines if geometry[o].Contains(anchor(i))]
        if inside and min(inside, key=lambda o: geometry[o].GetArea()) == outline:
            out.add(i)
    return out


def tee_centre(tee):
    """The centre of a tee's box, as the viewer measures from it."""
    x0, x1, y0, y1 = geometry[tee].GetEnvelope()
    return ((x0 + x1) / 2, (y0 + y1) / 2)


def expected_target(hole):
    """Yards from the back tee (the box farthest from the first green centre) to that centre."""
    centre = hole["greenCentres"][0]["lonLat"]
    # The centre the report gives must be the pin in the green, else the green's centroid.
    green = geometry[hole["greens"][0]]
    pins = [i for i in source if source[i]["properties"].get("golf") == "pin"
            and green.Contains(geometry[i])]
    if pins:
        check(hole["greenCentres"][0]["from"] == pins[0], f"hole {hole['number']}: not its pin")
        want = geometry[pins[0]].GetPoint_2D(0)
    else:
        c = green.Centroid()
        want = (c.GetX(), c.GetY())
    check(haversine_yards(want, centre) < 1.0,
          f"hole {hole['number']}: green centre {centre} is not {want}")
    tees = [tee_centre(t) for t in hole["tees"]]
    back = max(tees, key=lambda t: haversine_yards(t, centre))
    return haversine_yards(back, centre)


# (yards, which) of every front and back label between the default and the true-shape frame.
LABEL_MOVES = []
# (yards, width, height in the frame, metres from the start to the green, which) of every hole's
# green from its start.
GREENS = []


def check_folder_builds(folder, holes):
    """Every hole loads and builds; its target label agrees with the map."""
    info = json.loads(run("inspect", folder, "--json").stdout)
    check(info["loaded"], f"{folder} does not load")
    check(sorted(map(int, info["holes"])) == list(range(1, len(holes) + 1)),
          f"{folder}: holes {sorted(info['holes'])}")
    for hole in holes:
        n = hole["numberInFolder"]
        built = json.loads(run("inspect", folder, "--hole", n, "--labels", "--json").stdout)
        check(not built["log"], f"{folder} hole {n}: {built['log']}")
        target = int(built["labels"]["target"].rstrip("y"))
        # From where the hole starts, the green of a hole up to 450 m shows as a shape: its box,
        # as far as it lies in the frame (a par 3 whose fairway is an apron starts by the green).
        left, top, right, bottom = built["labels"]["greenOnScreen"]
        start, centre = built["labels"]["start"], built["labels"]["greenCenter"]
        GREENS.append((target, min(right, 1280) - max(left, 0), min(bottom, 720) - max(top, 0),
                       math.hypot(start[0] - centre[0], start[2] - centre[2]), f"{folder} {n}"))
        want = expected_target(hole)
        check(abs(target - want) <= 1.0,
              f"{folder} hole {n}: target {target}y, the map gives {want:.1f}y")
        # In true shapes the target stays within its rounding of the default and of the map.
        # Front, back and bunker labels measure to the outline point the described rules pick by
        # angle and distance in the frame, which may be another point once the frame is true:
        # their moves are counted, and front stays before the centre and back beyond it.
        true = json.loads(run("inspect", folder, "--hole", n, "--labels", "--json",
                              "--true-shape").stdout)["labels"]
        shown = built["labels"]
        yards = lambda text: int(text.rstrip("y"))
        check(abs(yards(true["target"]) - target) <= 1 and abs(yards(true["target"]) - want) <= 1.0,
              f"{folder} hole {n}: true-shape target {true['target']}, default {target}y")
        check(yards(true["greenFront"]) <= yards(true["target"]) <= yards(true["greenBack"]),
              f"{folder} hole {n}: true-shape front, centre, back {true}")
        for kind in ("greenFront", "greenBack"):
            LABEL_MOVES.append((abs(yards(shown[kind]) - yards(true[kind])), f"{folder} {n} {kind}"))


def accounted(report):
    """Each id placed (holes, their pins, course-wide) or left out: one or the other."""
    placed = set()
    for folder in report["folders"]:
        placed.update(folder.get("courseWide", []))
        for hole in folder["holes"]:
            placed.add(hole["line"])
            for key in ("tees", "greens", "fairways", "bunkers", "trees"):
                placed.update(hole.get(key, []))
            placed.update(c["from"] for c in hole["greenCentres"]
                          if c["from"] not in ("centroid", "line end"))
    left = {f["id"] for f in report["leftOut"]}
    return placed, left


with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)

    # The list: ids, hole lines, how many carry a number.
    listing = run("import", COURSES, "--list").stdout.splitlines()
    rows = {line.split()[0]: line.split()[1:3] for line in listing[1:]}
    check(rows == {"way/59038300": ["18", "18"], "way/14330830": ["18", "0"],
                   "way/23237129": ["27", "0"]}, f"list: {listing}")

    for course, name in (("way/59038300", "Koninklijke Limburg Golf Club"),
                         ("way/14330830", "Golf La Bruyère"), ("way/23237129", None)):
        out = work / course.replace("/", "-")
        printed = run("import", COURSES, "--course", name or course, "--out", out).stdout
        report = json.loads((out / "report.json").read_text())
        check(report["course"]["id"] == course, f"{name} picked {report['course']}")
        check("left out:" in printed and f"hole  1 (line" in printed, printed)
        placed, left = accounted(report)
        inside = members(course)
        check(placed | left == inside, f"{course}: not accounted for: {sorted(inside - placed - left)}"
              f", not in the course: {sorted((placed | left) - inside)}")
        check(not placed & left, f"{course}: both placed and left out: {sorted(placed & left)}")
        check(report["features"] == len(inside), f"{course}: {report['features']} features")
        numbered = {h["numberedBy"] for f in report["folders"] for h in f["holes"]}
        check(numbered == ({"name"} if course == "way/59038300" else {"route"}),
              f"{course} numbered by {numbered}")
        if course == "way/59038300":
            # Numbers from the names: the line named "Hole 7" is hole 7.
            for hole in report["folders"][0]["holes"]:
                check(source[hole["line"]]["properties"]["name"] == f"Hole {hole['number']}",
                      f"hole {hole['number']} is line {hole['line']}")
        notice = (out / "NOTICE").read_text() if len(report["folders"]) == 1 else \
            (out / report["folders"][0]["folder"] / "NOTICE").read_text()
        check("(c) OpenStreetMap contributors" in notice and "ODbL" in notice, notice)
        for folder in report["folders"]:
            check_folder_builds(out / folder["folder"], folder["holes"])
        if course == "way/23237129":
            check([f["folder"] for f in report["folders"]] == ["holes-1-18", "holes-19-27"],
                  f"27 hole lines gave {[f['folder'] for f in report['folders']]}")
            check([h["numberInFolder"] for h in report["folders"][1]["holes"]] == list(range(1, 10)),
                  "the second folder's holes are not 1-9")
            # --holes takes one set, into the folder itself; split puts it in front and back.
            one = work / "second-set"
            run("import", COURSES, "--course", course, "--holes", 2, "--out", one)
            check((one / "h9.shp").exists() and not (one / "h10.shp").exists(),
                  f"--holes 2 wrote {sorted(os.listdir(one))}")
            split = work / "split"
            run("import", COURSES, "--course", course, "--holes", 1, "--layout", "split", "--out", split)
            check(sorted(p.name for p in split.iterdir() if p.is_dir()) == ["back", "front"],
                  f"split wrote {sorted(os.listdir(split))}")
            info = json.loads(run("inspect", split, "--json").stdout)
            check(sorted(map(int, info["holes"])) == list(range(1, 19)), f"split: {info['holes']}")
            run("inspect", split, "--hole", 12, "--labels")

    # OSM XML (GDAL's OSM driver) gives the same course folder as the GeoJSON.
    osm = work / "courses.osm"
    subprocess.run([sys.executable, DATA / "osm" / "geojson_to_osm.py", COURSES, osm], check=True)
    from_osm = work / "from-osm"
    run("import", osm, "--course", "way/59038300", "--out", from_osm)
    layers = sorted(p.name for p in (work / "way-59038300").glob("*.shp"))
    check(layers == sorted(p.name for p in from_osm.glob("*.shp")), "other layers from OSM XML")
    for layer in layers:
        check((work / "way-59038300" / layer).read_bytes() == (from_osm / layer).read_bytes(),
              f"{layer} differs between GeoJSON and OSM XML")

    # A small course of our own: trees (the shared data maps none), a tee mapped as a point, a
    # pond mapped as a ring that crosses itself, a ditch as a line.
    def feature(i, tags, kind, coordinates):
        return {"type": "Feature", "id": i, "properties": tags,
                "geometry": {"type": kind, "coordinates": coordinates}}
    lon0, lat0 = 4.0, 50.0
    east = 1 / (111319.49 * math.cos(math.radians(lat0)))
    north = 1 / 111319.49

    def at(x, y):
        return [lon0 + x * east, lat0 + y * north]

    def box(x0, y0, x1, y1):
        return [[at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0), at(x0, y0)]]
    small = {"type": "FeatureCollection", "features": [
        feature("way/1", {"leisure": "golf_course", "name": "Fixture"}, "Polygon", box(-200, -200, 200, 600)),
        feature("way/2", {"golf": "hole", "name": "Hole 1"}, "LineString", [at(0, 0), at(0, 350)]),
        feature("node/3", {"golf": "tee"}, "Point", at(0, 0)),
        feature("way/4", {"golf": "green"}, "Polygon", box(-12, 340, 12, 362)),
        feature("node/5", {"golf": "pin"}, "Point", at(3, 352)),
        feature("node/6", {"natural": "tree"}, "Point", at(40, 100)),
        feature("node/7", {"natural": "tree"}, "Point", at(-35, 200)),
        feature("node/8", {"natural": "tree"}, "Point", at(150, 100)),
        feature("way/9", {"golf": "water_hazard"}, "Polygon",
                [[at(15, 150), at(40, 190), at(40, 150), at(15, 190), at(15, 150)]]),
        feature("way/10", {"golf": "lateral_water_hazard"}, "LineString", [at(-25, 20), at(-25, 300)]),
        feature("way/11", {"golf": "rough"}, "Polygon", box(-50, 50, 50, 300)),
        # A hole mapped as its line alone.
        feature("way/12", {"golf": "hole", "ref": "2"}, "LineString", [at(100, 400), at(100, 560)]),
    ]}
    fixture = work / "small.geojson"
    fixture.write_text(json.dumps(small))
    flat = work / "flat"
    run("import", fixture, "--course", "Fixture", "--out", flat, "--height", "12.5")
    report = json.loads((flat / "report.json").read_text())
    hole = report["folders"][0]["holes"][0]
    check(hole["trees"] == ["node/6", "node/7"], f"trees: {hole.get('trees')}")
    check({f["id"]: f["why"] for f in report["leftOut"]} ==
          {"node/8": "no hole line within 60 m",
           "way/11": "the viewer has no layer for golf=rough"}, f"left out: {report['leftOut']}")
    trees = shapefile.Reader(str(flat / "3dtreepoint"))
    check(trees.shapeType == shapefile.POINTZ and len(trees) == 2 and
          [r["HOLENO"] for r in trees.records()] == [1, 1], "the tree layer")
    check(hole["greenCentres"][0]["from"] == "node/5", "the pin is not the green centre")
    check("way/9" in report["repaired"], f"the crossing ring was not repaired: {report['repaired']}")
    water = shapefile.Reader(str(flat / "water"))
    for shape in water.shapes():
        starts = list(shape.parts) + [len(shape.points)]
        for a, b in zip(starts, starts[1:]):
            ring = ogr.Geometry(ogr.wkbLinearRing)
            for x, y in shape.points[a:b]:
                ring.AddPoint_2D(x, y)
            polygon = ogr.Geometry(ogr.wkbPolygon)
            polygon.AddGeometry(ring)
            check(polygon.IsValid(), "a written water ring is not simple")
            # Shapefile outer rings run clockwise: a negative signed area.
            pts = shape.points[a:b]
            area = sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(pts, pts[1:]))
            check(area < 0, "a water ring is not clockwise")
    check(len(water) == 2, f"{len(water)} water records (the pond's two lobes and the ditch)")
    heights = json.loads((flat / "elevation_data.json").read_text())["coordinates"]
    check(heights and all(z == 12.5 for _, _, z in heights), "flat ground is not at --height")
    run("inspect", flat, "--hole", 1, "--labels")
    # The bare line measures from its start to its end: 160 m.
    bare = report["folders"][0]["holes"][1]
    check(bare["greenCentres"][0]["from"] == "line end" and len(bare["warnings"]) == 2, bare)
    labels = json.loads(run("inspect", flat, "--hole", 2, "--labels", "--json").stdout)["labels"]
    check(abs(int(labels["target"].rstrip("y")) - 160 / METRES_PER_YARD) <= 1.0, labels)

    # Heights from a raster: a plane written as XYZ text, made a GeoTIFF and an ASCII grid by
    # gdal_translate; every grid node the viewer reads must sit on that plane.
    def plane(lon, lat):
        return 30.0 + 4000.0 * (lon - lon0) + 9000.0 * (lat - lat0)
    xyz = work / "plane.xyz"
    step = 0.0005
    with open(xyz, "w") as f:
        for j in range(12, -4, -1):  # north to south, as the XYZ driver wants rows
            for i in range(-6, 7):
                lon, lat = lon0 + i * step, lat0 + j * step
                f.write(f"{lon:.6f} {lat:.6f} {plane(lon, lat):.4f}\n")
    for kind, suffix in (("GTiff", "tif"), ("AAIGrid", "asc")):
        raster = work / f"plane.{suffix}"
        subprocess.run(["gdal_translate", "-q", "-of", kind, "-a_srs", "EPSG:4326", xyz, raster],
                       check=True)
        out = work / f"dem-{suffix}"
        run("import", fixture, "--course", "way/1", "--out", out, "--dem", raster)
        points = json.loads((out / "elevation_data.json").read_text())["coordinates"]
        worst = max(abs(z - plane(x, y)) for x, y, z in points)
        check(points and worst <= 0.1, f"{kind}: heights off the plane by up to {worst:.3f} m")
        run("inspect", out, "--hole", 1, "--labels")

    # What a user gets wrong: each is refused with a reason naming what, and nothing is lost.
    keep = work / "keep"
    keep.mkdir()
    (keep / "mine.txt").write_text("mine")
    cut = work / "cut.geojson"
    cut.write_text(COURSES.read_text()[:5000])
    for args, reason in (
            ([work / "missing.geojson", "--list"], "missing.geojson: no such file"),
            ([cut, "--list"], "cut.geojson"),
            ([COURSES, "--course", "Nowhere", "--out", work / "x"], 'no course has the id or name "Nowhere"'),
            ([COURSES, "--course", "way/59038300"], "needs --out"),
            ([COURSES, "--course", "way/59038300", "--out", keep], "is not empty"),
            ([fixture, "--course", "way/1", "--out", work / "y", "--dem", xyz.with_suffix(".none")], "plane.none"),
            ([fixture, "--course", "way/1", "--out", work / "z", "--holes", "2"], "has no hole set 2")):
        done = run("import", *args, ok=False)
        check(done.returncode != 0 and reason in done.stderr, f"import {args}: {done.stderr!r}")
    check((keep / "mine.txt").read_text() == "mine" and len(os.listdir(keep)) == 1,
          "a refused import touched the folder")
    check(not (work / "y").exists() and not (work / "z").exists(), "a failed import left a folder")

moved = sorted(LABEL_MOVES, reverse=True)
far = [m for m in moved if m[0] > 3]
print(f"true shape: {len(moved)} front and back labels, {len(far)} moved more than 3 yards"
      + "".join(f"\n  {yd}y {which}" for yd, which in far))
# Two of the 108 in these courses: a green whose near edge the line of play meets at a slant.
check(len(far) <= len(moved) // 20, f"{len(far)} of {len(moved)} labels moved more than 3 yards")
# A hole starts behind its fairway's first point; where that fairway is an apron by the green (a
# par 3), the start stands over the green and looks past it, and such holes are only counted.
short = [g for g in GREENS if g[0] <= 450 / METRES_PER_YARD]
apron = [g for g in short if g[3] < 120]
small = [g for g in short if g[3] >= 120 and (g[1] < 40 or g[2] < 10)]
print(f"greens from the start: {len(short) - len(apron) - len(small)} of {len(short) - len(apron)} "
      f"holes up to 450 m show 40 x 10 px or more; {len(apron)} start by the green"
      + "".join(f"\n  {g}" for g in small + apron))
check(not small, f"{len(small)} greens too small")
finish()
print("import: ok")
