#!/usr/bin/python3
"""Writes synthetic courses with `golfview make-course`, reads them with pyshp and with
`golfview inspect --records --json`, and checks that both readers see the same shapes."""
import json
import os
import subprocess
import sys
import tempfile

import shapefile  # Debian's python3-pyshp

golfview = sys.argv[1]
LAYERS = ["perimeter", "fairway", "green", "bunker", "teebox", "greencenter", "water", "path",
          "bridge", "sand", "3dtreepoint"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def pyshp_layer(folder, name, renumber=0):
    base = os.path.join(folder, name)
    if not os.path.exists(base + ".shp"):
        return []
    reader = shapefile.Reader(base)
    out = []
    for sr in reader.iterShapeRecords():
        shape = sr.shape
        z = list(getattr(shape, "z", [])) or [0.0] * len(shape.points)
        points = [[p[0], p[1], zz] for p, zz in zip(shape.points, z)]
        parts = []
        starts = list(getattr(shape, "parts", []))
        for i, start in enumerate(starts):
            end = starts[i + 1] if i + 1 < len(starts) else len(points)
            ring = []
            for p in points[start:end]:
                if ring and p == ring[0]:
                    continue
                ring.append(p)
            parts.append(ring)
        out.append({"shapeType": shape.shapeType, "holeNumber": sr.record["HOLENO"] + renumber,
                     "points": points if not starts else [], "parts": parts})
    return out


with tempfile.TemporaryDirectory() as tmp:
    for layout in ("flat", "split"):
        course = os.path.join(tmp, layout)
        subprocess.run([golfview, "make-course", course, "--holes", "18", "--layout", layout,
                        "--elevation-points", "500", "--seed", "3"], check=True)
        inspected = json.loads(subprocess.run(
            [golfview, "inspect", course, "--records", "--json"], check=True,
            capture_output=True).stdout)
        check(inspected["log"] == [], f"{layout}: log {inspected['log']}")
        check(sorted(inspected["holes"], key=int) == [str(n) for n in range(1, 19)],
              f"{layout}: holes {list(inspected['holes'])}")
        folders = [(course, 0)] if layout == "flat" else [(os.path.join(course, "front"), 0),
                                                          (os.path.join(course, "back"), 9)]
        for layer in LAYERS:
            expected = [r for folder, renumber in folders for r in pyshp_layer(folder, layer, renumber)]
            ours = inspected["layers"][layer]
            check(ours is not None and ours["recordCount"] == len(expected),
                  f"{layout}/{layer}: {ours and ours['recordCount']} records, pyshp {len(expected)}")
            if ours is None:
                continue
            for i, (mine, theirs) in enumerate(zip(ours["records"], expected)):
                for key in ("shapeType", "holeNumber", "points", "parts"):
                    check(mine[key] == theirs[key], f"{layout}/{layer} record {i}: {key} differs")

if failures:
    print("\n".join(failures[:30]))
    sys.exit(1)
print("pyshp and golfview agree")
