#!/usr/bin/env python3
"""golfview import on small courses of our own, one for each way mappers draw courses around the
world: a double green with two pins, trees and pins of any shape (woods, tree rows, pins mapped
as areas, geometries no rule expects), lines drawn from the green to the tee, numbers that fill
1 to N first, loops named in the hole names, lines of several tees that end by one pin, a back
nine alone, refs that are no numbers, the path and out-of-bounds layers, course facts, courses
without an outline and several courses at once. Each asserts what a golfer (or a mapper) sees:
the distance to the hole's own pin in the labels, the holes, the folders, the par.

Usage: import_cases.py GOLFVIEW"""
import json
import math
import os
import pathlib
import sys
import tempfile

import shapefile  # pyshp

import toolcheck
from toolcheck import METRES_PER_YARD, check, failures, finish, haversine_metres

GOLFVIEW = os.path.abspath(sys.argv[1])


def run(*args, ok=True):
    return toolcheck.run(GOLFVIEW, *args, ok=ok)


def meridian_metres(a, b):
    """Along a meridian on the WGS 84 ellipsoid: the radius of curvature there times the angle."""
    f, semi = 1 / 298.257223563, 6378137.0
    e2 = f * (2 - f)
    mid = math.radians((a[1] + b[1]) / 2)
    radius = semi * (1 - e2) / (1 - e2 * math.sin(mid) ** 2) ** 1.5
    return radius * abs(math.radians(b[1] - a[1]))


def yards(a, b):
    return haversine_metres(a, b) / METRES_PER_YARD


class Map:
    """Features laid out in metres east and north of a point, written as Overpass GeoJSON."""

    def __init__(self, lon0, lat0):
        self.lon0, self.lat0, self.features, self.next = lon0, lat0, [], 100

    def at(self, x, y):
        return [self.lon0 + x / (111319.49 * math.cos(math.radians(self.lat0))),
                self.lat0 + y / 111319.49]

    def add(self, tags, kind, coordinates, id=None):
        if id is None:
            self.next += 1
            id = f"{'node' if kind in ('Point', 'MultiPoint') else 'way'}/{self.next}"
        self.features.append({"type": "Feature", "id": id, "properties": dict(tags),
                              "geometry": {"type": kind, "coordinates": coordinates}})
        return id

    def ring(self, x0, y0, x1, y1):
        return [self.at(x0, y0), self.at(x0, y1), self.at(x1, y1), self.at(x1, y0), self.at(x0, y0)]

    def area(self, tags, x0, y0, x1, y1, id=None):
        return self.add(tags, "Polygon", [self.ring(x0, y0, x1, y1)], id)

    def line(self, tags, *points, id=None):
        return self.add(tags, "LineString", [self.at(x, y) for x, y in points], id)

    def point(self, tags, x, y, id=None):
        return self.add(tags, "Point", self.at(x, y), id)

    def collection(self, tags, *parts):
        self.next += 1
        id = f"way/{self.next}"
        self.features.append({"type": "Feature", "id": id, "properties": dict(tags),
                              "geometry": {"type": "GeometryCollection", "geometries": list(parts)}})
        return id

    def outline(self, name, x0, y0, x1, y1, id=None):
        return self.area({"leisure": "golf_course", "name": name}, x0, y0, x1, y1, id)

    def hole(self, tags, start, end, tee=True, green=True, pin=True):
        """A line of play with a tee square at its start and a green with a pin at its end."""
        line = self.line({"golf": "hole", **tags}, start, end)
        if tee:
            self.area({"golf": "tee"}, start[0] - 4, start[1] - 4, start[0] + 4, start[1] + 4)
        if green:
            self.area({"golf": "green"}, end[0] - 12, end[1] - 12, end[0] + 12, end[1] + 12)
        if pin:
            self.point({"golf": "pin"}, end[0], end[1])
        return line

    def write(self, path):
        path.write_text(json.dumps({"type": "FeatureCollection", "features": self.features}))
        return path

    def lonlat(self, id):
        return next(f for f in self.features if f["id"] == id)["geometry"]["coordinates"]


class Imported:
    """One import's folder and what the tools read of it."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)

    def json(self, name, sub="."):
        return json.loads((self.folder / sub / name).read_text())

    def report(self):
        return self.json("report.json")

    def holes(self, sub="."):
        return sorted(int(n) for n in json.loads(run("inspect", self.folder / sub, "--json").stdout)["holes"])

    def target(self, hole, sub="."):
        done = run("inspect", self.folder / sub, "--hole", hole, "--labels", "--json")
        out = json.loads(done.stdout)
        check(not out["log"], f"{self.folder}/{sub} hole {hole}: {out['log']}")
        text = out["labels"]["target"]
        return int(text[:-2]) / 3 if text.endswith("ft") else int(text.rstrip("y"))

    def records(self, layer, sub="."):
        path = self.folder / sub / f"{layer}.shp"
        return shapefile.Reader(str(path)) if path.exists() else None


def imported(work, name, source, *args):
    out = work / name
    run("import", source, *args, "--out", out)
    return Imported(out)


def near(got, want, tolerance, what):
    return check(got is not None and abs(got - want) <= tolerance, f"{what}: {got}, the map gives {want:.1f}")


def all_ids(m):
    return {f["id"] for f in m.features if f["properties"].get("leisure") != "golf_course"}


def accounted(report):
    placed = set()
    for folder in report["folders"]:
        placed.update(folder.get("courseWide", []))
        for hole in folder["holes"]:
            placed.add(hole["line"])
            placed.update(hole.get("mergedLines", []))
            for key in ("tees", "greens", "fairways", "bunkers", "trees"):
                placed.update(hole.get(key, []))
            placed.update(c["from"] for c in hole["greenCentres"] if c["from"] not in ("centroid", "line end"))
    return placed, {f["id"] for f in report["leftOut"]}


def inside(point, m, box):
    x0, y0, x1, y1 = box
    (lon0, lat0), (lon1, lat1) = m.at(x0, y0), m.at(x1, y1)
    return lon0 - 1e-7 <= point[0] <= lon1 + 1e-7 and lat0 - 1e-7 <= point[1] <= lat1 + 1e-7


# ---- the cases ------------------------------------------------------------------------------

def double_green(work):
    """Two holes end on one green with a pin each: each measures to its own pin."""
    m = Map(151.2, -33.9)  # Sydney
    m.outline("Harbour", -300, -100, 300, 600)
    one = m.line({"golf": "hole", "ref": "1"}, (-100, 0), (-5, 400))
    two = m.line({"golf": "hole", "ref": "2"}, (100, 0), (5, 400))
    tees = [m.point({"golf": "tee"}, -100, 0), m.point({"golf": "tee"}, 100, 0)]
    m.area({"golf": "green"}, -20, 390, 20, 410)
    pins = [m.point({"golf": "pin"}, -8, 400), m.point({"golf": "pin"}, 8, 400)]
    c = imported(work, "double", m.write(work / "double.geojson"), "--course", "Harbour")
    for n, tee, pin in ((1, tees[0], pins[0]), (2, tees[1], pins[1])):
        near(c.target(n), yards(m.lonlat(tee), m.lonlat(pin)), 1.0, f"double green, hole {n}")
    report = c.report()
    centres = [h["greenCentres"][0]["from"] for h in report["folders"][0]["holes"]]
    check(centres == pins, f"double green: the holes measure to {centres}, not {pins}")
    check(not [f for f in report["leftOut"] if f.get("golf") == "pin"],
          f"double green: a pin left out: {report['leftOut']}")


def any_shape(work):
    """Trees and pins of any shape, and geometries no rule expects: no hole loses its way."""
    m = Map(10.7, 59.9)  # Oslo
    m.outline("Fjord", -200, -100, 200, 500)
    line = m.line({"golf": "hole", "ref": "1"}, (0, 0), (0, 300))
    tee = m.point({"golf": "tee"}, 0, 0)
    m.area({"golf": "green"}, -12, 290, 12, 312)
    pin = m.area({"golf": "pin"}, 2, 303, 6, 307)  # a pin mapped as an area: at (4, 305)
    crown = m.area({"natural": "tree"}, 28, 98, 32, 102)
    m.line({"natural": "tree"}, (30, 150), (34, 150))
    wood = (20, 180, 60, 230)
    m.area({"natural": "wood"}, *wood)
    row = m.line({"natural": "tree_row"}, (-30, 50), (-30, 130))
    odd = [
        m.collection({"golf": "bunker"},
                     {"type": "LineString", "coordinates": [m.at(15, 280), m.at(20, 285)]},
                     {"type": "Polygon", "coordinates": [m.ring(14, 280, 22, 288)]}),
        m.add({"golf": "fairway"}, "MultiPoint", [m.at(5, 50), m.at(6, 60)]),
        m.line({"golf": "green"}, (50, 50), (60, 60)),
        m.add({"golf": "pin"}, "MultiPoint", [m.at(100, 100), m.at(102, 100)]),
        m.add({"natural": "tree"}, "MultiLineString", [[m.at(-20, 20), m.at(-20, 24)]]),
        m.area({"golf": "hole", "ref": "2"}, 100, 100, 150, 300),
        m.point({"golf": "cartpath"}, 10, 10),
        m.add({"golf": "out_of_bounds"}, "MultiPolygon", [[m.ring(25, 10, 45, 40)]]),
        m.point({"natural": "wood"}, 40, 40),
        m.collection({"golf": "water_hazard"},
                     {"type": "Polygon", "coordinates": [m.ring(-60, 100, -40, 120)]},
                     {"type": "Point", "coordinates": m.at(-50, 90)}),
    ]
    c = imported(work, "any-shape", m.write(work / "any.geojson"), "--course", "Fjord")
    near(c.target(1), yards(m.lonlat(tee), m.at(4, 305)), 1.0, "a pin mapped as an area")
    report = c.report()
    check(report["folders"][0]["holes"][0]["greenCentres"][0]["from"] == pin, "the area pin is no centre")
    trees = [s.points[0] for s in c.records("3dtreepoint").shapes()]
    in_wood = [p for p in trees if inside(p, m, wood)]
    check(len(in_wood) >= 40 * 50 / 400, f"{len(in_wood)} trees in a wood of 2000 m²")
    x = m.at(-30, 0)[0]
    along = sorted(p[1] for p in trees if abs(p[0] - x) < 1e-7)
    gaps = [meridian_metres((x, a), (x, b)) for a, b in zip(along, along[1:])]
    length = meridian_metres(m.at(-30, 50), m.at(-30, 130))
    check(len(along) == math.ceil(length / 8) + 1 and max(gaps) <= 8.0 and
          abs(along[0] - m.at(-30, 50)[1]) < 1e-7 and abs(along[-1] - m.at(-30, 130)[1]) < 1e-7,
          f"the tree row of {length:.2f} m: {len(along)} trees, gaps {gaps}")
    check(any(haversine_metres(p, m.at(30, 100)) < 0.5 for p in trees), "the tree crown's tree")
    check(any(haversine_metres(p, m.at(32, 150)) < 0.5 for p in trees), "the tree mapped as a line")
    check(any(haversine_metres(p, m.at(-20, 22)) < 0.5 for p in trees), "the tree mapped as lines")
    placed, left = accounted(report)
    check(placed | left == all_ids(m) and not placed & left,
          f"not accounted for: {sorted(all_ids(m) - placed - left)}, twice: {sorted(placed & left)}")
    check(crown in placed and row in placed, "the crown or the row went to no hole")
    for f in report["leftOut"]:
        check(f["url"] == "https://www.openstreetmap.org/" + f["id"], f"no address: {f}")
    check(len(c.records("out_of_bounds").shapes()) == 1, "the out-of-bounds area is no line record")


def forest(work):
    """A course in a forest of 9 km²: planted whole, one tree per 400 m² by the holes."""
    m = Map(26.0, 61.5)  # Finland
    m.area({"natural": "wood"}, -1500, -1500, 1500, 1500)
    m.outline("Metsä", -200, -200, 200, 600)
    line = m.hole({"ref": "1", "golf:course:name": "Kuusi"}, (0, 0), (0, 300))
    c = imported(work, "forest", m.write(work / "forest.geojson"), "--course", "Metsä")
    planted = list(c.report().get("planted", {}).values())
    check(len(planted) == 1 and planted[0]["trees"] >= 3000 * 3000 / 400, f"the forest: {planted}")
    start, end = m.lonlat(line)
    trees = [s.points[0] for s in c.records("3dtreepoint").shapes()]
    # Within 60 m of the line: its band of 300 x 120 m and two half discs.
    band = 300 * 120 + math.pi * 60 ** 2
    check(len(trees) >= band / 400 and planted[0]["nearHoles"] == len(trees), f"{len(trees)} trees by the hole")
    far = [p for p in trees if min(haversine_metres(p, [start[0], min(max(p[1], start[1]), end[1])]), 1e9) > 60.5]
    check(not far, f"{len(far)} trees farther than 60 m from the line")
    check(c.json("course.json")["holes"][0]["course"] == "Kuusi", "the hole's golf:course:name")


def green_to_tee(work):
    """A line drawn from the green to the tee is turned round; one that starts by a green is not."""
    m = Map(-4.9, 36.5)  # Andalusia
    m.outline("Costa", -100, -100, 300, 500)
    back = m.line({"golf": "hole", "ref": "1"}, (0, 380), (0, 0))
    tee = m.area({"golf": "tee"}, -4, -4, 4, 4)
    m.area({"golf": "green"}, -12, 370, 12, 392)
    pin = m.point({"golf": "pin"}, 0, 382)
    # Its tee 13 m from the first green, as tees lie by the green before them.
    forth = m.line({"golf": "hole", "ref": "2"}, (25, 392), (200, 100))
    m.area({"golf": "green"}, 188, 88, 212, 112)
    pin2 = m.point({"golf": "pin"}, 200, 100)
    c = imported(work, "green-to-tee", m.write(work / "back.geojson"), "--course", "Costa")
    near(c.target(1), yards(m.at(0, 0), m.lonlat(pin)), 1.0, "the line drawn back, hole 1")
    near(c.target(2), yards(m.at(25, 392), m.lonlat(pin2)), 1.0, "the line by a green, hole 2")
    turned = [x for x in c.report()["changes"] if "turned round" in x["what"]]
    check([x["id"] for x in turned] == [back] and turned[0]["url"].endswith(back),
          f"turned round: {turned}")
    holes = c.report()["folders"][0]["holes"]
    check(holes[0].get("turnedRound") == [back] and "turnedRound" not in holes[1], f"{holes}")
    check(tee in holes[0]["tees"], "the drawn-back hole lost its tee")


def snake(m, names, spacing=60, length=200):
    """Lines side by side, each starting where the one before it ends."""
    lines = []
    for i, tags in enumerate(names):
        x = i * spacing
        ends = ((x, 0), (x, length)) if i % 2 == 0 else ((x, length), (x, 0))
        lines.append(m.hole(tags, *ends))
    return lines


def numbers_fill_first(work):
    """18 lines, 7 named 12-18: the others are 1-11, and the course stays one folder."""
    m = Map(4.4, 50.8)
    m.outline("Fill", -100, -100, 18 * 60, 300)
    # The route starts at the first line: the named ones come first, then the others.
    names = [{"name": f"Hole {n}"} for n in range(12, 19)] + [{}] * 11
    lines = snake(m, names)
    c = imported(work, "fill", m.write(work / "fill.geojson"), "--course", "Fill")
    report = c.report()
    check([f["folder"] for f in report["folders"]] == ["."], f"folders {[f['folder'] for f in report['folders']]}")
    check(c.holes() == list(range(1, 19)), f"holes {c.holes()}")
    by_line = {h["line"]: h["number"] for h in report["folders"][0]["holes"]}
    check([by_line[l] for l in lines[:7]] == list(range(12, 19)), f"the named holes: {by_line}")
    check([by_line[l] for l in lines[7:]] == list(range(1, 12)), f"the others: {by_line}")


def loops(work):
    """Two nines named in the hole names: a folder each; a front and a back nine: one of 18."""
    for names, folders in (
            (["{} (Pines)", "{} (Olives)"], {"pines": ["Pines"], "olives": ["Olives"]}),
            (["{} (Olives)", "{} (Pines)"], {".": ["Olives", "Pines"]})):
        m = Map(2.35, 48.85)
        m.outline("Loops", -100, -100, 18 * 60, 300)
        back = "." in folders
        tags = [{"name": names[0].format(n)} for n in range(1, 10)] + \
               [{"name": names[1].format(n + (9 if back else 0))} for n in range(1, 10)]
        snake(m, tags)
        c = imported(work, "loops-" + str(back), m.write(work / f"loops{back}.geojson"), "--course", "Loops")
        report = c.report()
        got = {f["folder"]: f.get("loops") for f in report["folders"]}
        check(got == folders, f"loop folders {got}, not {folders}")
        for folder in folders:
            want = list(range(1, 19)) if back else list(range(1, 10))
            check(c.holes(folder) == want, f"{folder}: holes {c.holes(folder)}")
            check(c.json("course.json", folder).get("loops") == folders[folder], f"{folder}: course.json loops")
        if not back:
            # The line named "4 (Olives)" is the olives folder's hole 4.
            olives = {h["number"]: h["line"] for h in
                      next(f for f in report["folders"] if f["folder"] == "olives")["holes"]}
            line = next(f for f in m.features if f["properties"].get("name") == "4 (Olives)")["id"]
            check(olives[4] == line, f"olives hole 4 is {olives[4]}, not {line}")


def one_pin_three_tees(work):
    """A line from each of three tees to one pin: one hole, from the farthest tee."""
    m = Map(-122.4, 37.7)  # California
    m.outline("Tees", -100, -100, 100, 500)
    lines = [m.line({"golf": "hole", "ref": "1"}, (0, 0), (0, 400)),
             m.line({"golf": "hole"}, (2, 40), (1, 401)),
             m.line({"golf": "hole", "ref": "1"}, (-2, 80), (0, 399))]
    tees = [m.area({"golf": "tee", "ref": str(i + 1), "tee": colour}, x - 4, y - 4, x + 4, y + 4)
            for i, (colour, (x, y)) in enumerate((("white", (0, 0)), ("yellow", (2, 40)), ("red", (-2, 80))))]
    m.area({"golf": "green"}, -12, 390, 12, 412)
    pin = m.point({"golf": "pin"}, 0, 402)
    c = imported(work, "three-tees", m.write(work / "tees.geojson"), "--course", "Tees")
    check(c.holes() == [1], f"three lines to one pin gave holes {c.holes()}")
    near(c.target(1), yards(m.at(0, 0), m.lonlat(pin)), 1.0, "three tees, from the farthest")
    hole = c.report()["folders"][0]["holes"][0]
    check(hole["line"] == lines[0] and sorted(hole["mergedLines"]) == sorted(lines[1:]), f"{hole}")
    facts = c.json("course.json")["holes"][0]
    check(sorted((t["ref"], t["colour"]) for t in facts["tees"]) ==
          [("1", "white"), ("2", "yellow"), ("3", "red")], f"tees {facts['tees']}")
    check(sorted(t for t in hole["tees"]) == sorted(tees), f"{hole['tees']}")


def back_nine_alone(work):
    """Nine lines named 10-18: the folder's holes 1-9, and the tools' hole 1 opens."""
    m = Map(-3.2, 56.3)  # Fife
    m.outline("Back", -100, -100, 9 * 60, 300)
    snake(m, [{"name": f"Hole {n}"} for n in range(10, 19)])
    c = imported(work, "back-nine", m.write(work / "back9.geojson"), "--course", "Back")
    check(c.holes() == list(range(1, 10)), f"a back nine alone: holes {c.holes()}")
    run("inspect", c.folder, "--hole", 1, "--labels")
    facts = c.json("course.json")["holes"]
    check([(h["hole"], h.get("number")) for h in facts] == [(n - 9, n) for n in range(10, 19)],
          f"course.json numbers {[(h['hole'], h.get('number')) for h in facts]}")


def refs_no_numbers(work):
    """Refs that are no hole number are reported and not used."""
    m = Map(139.7, 35.6)  # Tokyo
    m.outline("Refs", -100, -100, 5 * 60, 300)
    lines = snake(m, [{"ref": "A"}, {"ref": "0"}, {"ref": "100"}, {"ref": "4"}, {"ref": "2b"}])
    c = imported(work, "refs", m.write(work / "refs.geojson"), "--course", "Refs")
    check(c.holes() == [1, 2, 3, 4, 5], f"holes {c.holes()}")
    numbers = {h["line"]: (h["number"], h["numberedBy"]) for h in c.report()["folders"][0]["holes"]}
    check(numbers[lines[3]] == (4, "ref"), f"ref 4: {numbers[lines[3]]}")
    reported = {x["id"] for x in c.report()["changes"] if "no hole number" in x["what"]}
    check(reported == {lines[0], lines[1], lines[2], lines[4]}, f"refs reported: {reported}")


def layers(work):
    """Paths, out-of-bounds lines and every kind of water, and which water is lateral."""
    m = Map(18.4, -33.9)  # Cape Town
    m.outline("Layers", -200, -100, 200, 500)
    m.hole({"ref": "1"}, (0, 0), (0, 350))
    m.line({"golf": "path"}, (20, 0), (20, 300))
    m.line({"golf": "cartpath"}, (-20, 0), (-20, 300))
    m.line({"golf": "out_of_bounds"}, (-40, -50), (-40, 450))
    m.area({"golf": "out_of_bounds"}, 25, 300, 45, 340)
    m.area({"golf": "water_hazard"}, 30, 100, 60, 130)
    lateral = (-60, 200, -30, 240)
    m.area({"golf": "lateral_water_hazard"}, *lateral)
    m.area({"natural": "water"}, 30, 250, 60, 280)
    c = imported(work, "layers", m.write(work / "layers.geojson"), "--course", "Layers")
    check(len(c.records("path")) == 2, "path.shp does not hold the path and the cart path")
    oob = c.records("out_of_bounds")
    check(oob is not None and oob.shapeType == shapefile.POLYLINE and len(oob) == 2, "out_of_bounds.shp")
    water = c.records("water")
    check(len(water) == 3, f"{len(water)} water records, not 3")
    marked = c.json("course.json")["lateralWater"]
    boxes = [s.bbox for s in water.shapes()]
    (w, s), (e, n) = m.at(lateral[0], lateral[1]), m.at(lateral[2], lateral[3])
    check(len(marked) == 1 and all(abs(a - b) < 1e-6 for a, b in zip(boxes[marked[0]], (w, s, e, n))),
          f"lateral water records {marked} of {boxes}")
    check(json.loads(run("inspect", c.folder, "--json").stdout)["unknownLayerFiles"] == [],
          "inspect names the out-of-bounds layer unknown")


def course_facts(work):
    """Par, handicap, names, tees and lengths into course.json; inspect gives the par; pack
    keeps the file."""
    m = Map(-79.0, 43.7)  # Ontario
    outline = m.outline("Facts Club", -100, -100, 300, 600)
    one = m.hole({"ref": "1", "par": "4", "handicap": "7", "name": "The Long One"}, (0, 0), (0, 352.1))
    m.hole({"ref": "2", "par": "x"}, (60, 352), (60, 150))
    c = imported(work, "facts", m.write(work / "facts.geojson"), "--course", "Facts Club")
    facts = c.json("course.json")
    check(facts["version"] == 1 and facts["course"] == {"name": "Facts Club", "id": outline},
          f"course {facts['course']}")
    first, second = facts["holes"]
    metres = meridian_metres(*m.lonlat(one))
    check(first["hole"] == 1 and first["par"] == 4 and first["handicap"] == 7 and
          first["name"] == "The Long One", f"hole 1 facts {first}")
    near(first["lengthMetres"], metres, 0.2, "hole 1's length in metres")
    near(first["lengthYards"], metres / METRES_PER_YARD, 0.2, "hole 1's length in yards")
    check(second["par"] is None and second["handicap"] is None and second["name"] is None, f"hole 2 {second}")
    check(any("par \"x\"" in x["what"] for x in c.report()["changes"]), "the par x is not reported")
    info = json.loads(run("inspect", c.folder, "--json").stdout)
    check(info["holes"]["1"]["par"] == 4 and info["holes"]["2"]["par"] is None, f"inspect pars {info['holes']}")
    check(json.loads(run("inspect", c.folder, "--hole", 1, "--json").stdout)["hole"]["par"] == 4,
          "inspect --hole 1 gives no par")
    keys = work / "keys"
    keys.mkdir()
    run("keygen", "--private-out", keys / "k.xml", "--public-out", keys / "k.pem")
    run("pack", c.folder, "--public-key", keys / "k.pem", "--out", work / "facts-packed")
    packed = work / "facts-packed"
    check((packed / "course.json").read_bytes() == (c.folder / "course.json").read_bytes(),
          "pack did not copy course.json as it is")
    check("course.json" in json.loads((packed / "integrity.json").read_text())["files"],
          "integrity.json does not list course.json")


def without_outline(work):
    """Hole lines outside every outline: courses of their own, named, each line in one."""
    m = Map(-58.4, -34.6)  # Buenos Aires
    a = [m.line({"golf": "hole"}, (0, 0), (0, 300), id="way/1000"),
         m.line({"golf": "hole"}, (50, 320), (50, 0), id="way/99"),
         m.line({"golf": "hole"}, (100, 10), (100, 250), id="way/100")]
    m.area({"golf": "green"}, -12, 288, 12, 312)
    m.point({"golf": "clubhouse", "name": "Club Pampa"}, -80, -80)
    b = [m.line({"golf": "hole"}, (5000, 0), (5000, 280), id="way/500"),
         m.line({"golf": "hole"}, (5040, 290), (5040, 0), id="way/501")]
    links = m.line({"golf": "hole", "golf:course:name": "Links"}, (10000, 0), (10000, 200), id="way/700")
    source = m.write(work / "lines.geojson")
    listed = {c["id"]: c for c in json.loads(run("import", source, "--list", "--json").stdout)}
    want = {"lines/way/99": "Club Pampa", "lines/way/500": "unnamed course near", "lines/way/700": "Links"}
    check(sorted(listed) == sorted(want) and all(listed[i]["name"].startswith(n) for i, n in want.items()),
          f"listed {listed}")
    # Named by where it lies: the centre of its lines.
    lon, lat = m.at(5020, 145)
    where = listed.get("lines/way/500", {"name": ""})["name"].removeprefix("unnamed course near ").split(", ")
    check(len(where) == 2 and abs(float(where[0]) - lat) < 2e-4 and abs(float(where[1]) - lon) < 2e-4,
          f"unnamed course near {where}, not {lat:.4f}, {lon:.4f}")
    check(all(c["fromHoleLines"] for c in listed.values()) and listed["lines/way/99"]["holeLines"] == 3,
          f"listed {listed}")
    lines = set()
    for i, course in enumerate(want):
        c = imported(work, f"lines-{i}", source, "--course", course)
        report = c.report()
        check(report["course"]["id"] == course, f"{course}: {report['course']}")
        for folder in report["folders"]:
            for hole in folder["holes"]:
                check(hole["line"] not in lines, f"{hole['line']} in two courses")
                lines.add(hole["line"])
                lines.update(hole.get("mergedLines", []))
        c.holes()
    check(lines == set(a + b + [links]), f"lines in courses: {sorted(lines)}")


def several(work):
    """--all: a folder for each course with holes, the others listed; --course twice; --quiet."""
    m = Map(-70.6, -33.4)  # Santiago
    m.outline("Alpha", -100, -100, 300, 400, id="way/1")
    m.hole({"ref": "1"}, (0, 0), (0, 300))
    m.outline("Bêta Golf", 2000, -100, 2400, 400, id="way/20")
    m.hole({"ref": "1"}, (2100, 0), (2100, 300))
    m.hole({"ref": "2"}, (2160, 300), (2160, 0))
    m.outline("Empty", 5000, 0, 5200, 200, id="way/30")
    lone = m.hole({}, (8000, 0), (8000, 250))
    source = m.write(work / "several.geojson")
    done = run("import", source, "--all", "--jobs", 2, "--out", work / "all")
    summary = json.loads((work / "all" / "report.json").read_text())
    statuses = {c["id"]: (c["status"], c.get("folder")) for c in summary["courses"]}
    check({i: s for i, (s, _) in statuses.items()} ==
          {"way/1": "written", "way/20": "written", "way/30": "skipped", "lines/" + lone: "written"} and
          statuses["way/1"][1] == "alpha-way-1" and statuses["way/20"][1] == "beta-golf-way-20",
          f"--all: {statuses}")
    check(Imported(work / "all" / "beta-golf-way-20").holes() == [1, 2], "Bêta Golf's holes")
    check(not (work / "all" / "empty-way-30").exists(), "a folder for the course without holes")
    check("skipped" in done.stdout and "Empty" in done.stdout and "4/4" in done.stderr,
          f"the summary or progress: {done.stdout!r} {done.stderr!r}")
    quiet = run("import", source, "--all", "--quiet", "--out", work / "quiet")
    check(quiet.stdout == "" and quiet.stderr == "", f"--quiet printed {quiet.stdout!r} {quiet.stderr!r}")
    run("import", source, "--course", "Alpha", "--course", "way/20", "--out", work / "two")
    check(sorted(p.name for p in (work / "two").iterdir()) == ["alpha-way-1", "beta-golf-way-20", "report.json"],
          f"two courses wrote {sorted(os.listdir(work / 'two'))}")


CASES = [double_green, any_shape, forest, green_to_tee, numbers_fill_first, loops, one_pin_three_tees,
         back_nine_alone, refs_no_numbers, layers, course_facts, without_outline, several]

with tempfile.TemporaryDirectory() as folder:
    for case in CASES:
        work = pathlib.Path(folder) / case.__name__
        work.mkdir()
        before = len(failures)
        try:
            case(work)
        except AssertionError as e:
            failures.append(f"{case.__name__}: {e}")
            print("FAIL:", e, file=sys.stderr)
        print(("ok   " if len(failures) == before else "FAIL ") + case.__name__ + ": " + case.__doc__.split("\n")[0])
finish()
print("import cases: ok")
