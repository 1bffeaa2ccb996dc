#!/usr/bin/python3
"""Reads a course written by `golfview make-course` with pyshp and prints what it holds as JSON,
so that a test can compare it with what golfview's own reader makes of the same files."""
import json
import os
import sys

import shapefile  # Debian's python3-pyshp

folder = sys.argv[1]
out = {}
for name in sorted(os.listdir(folder)):
    if not name.endswith(".shp"):
        continue
    reader = shapefile.Reader(os.path.join(folder, name[:-4]))
    fields = [f[0] for f in reader.fields[1:]]
    records = []
    for shape_record in reader.iterShapeRecords():
        shape = shape_record.shape
        rec = dict(zip(fields, shape_record.record))
        records.append({
            "shapeType": shape.shapeType,
            "holeNumber": rec.get("HOLENO"),
            "points": [list(p) for p in shape.points],
            "z": list(getattr(shape, "z", [])),
            "parts": list(getattr(shape, "parts", [])),
        })
    out[name[:-4]] = {"shapeType": reader.shapeType, "records": records}
json.dump(out, sys.stdout)
