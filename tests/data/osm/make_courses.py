#!/usr/bin/python3
"""Writes courses.geojson: three courses cut from the shared OpenStreetMap extract of Belgium
(ODbL, see NOTICE.md here) with every feature whose anchor lies in their outlines: Koninklijke
Limburg (18 hole lines, numbered), Golf La Bruyere (18, unnumbered) and Golf de l'Empereur (27,
unnumbered: two folders). Run from the repository with the extract beside it."""
import json
import pathlib
import sys

from osgeo import ogr

COURSES = ["way/59038300", "way/14330830", "way/23237129"]
source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "../shared/data/osm/BE.geojson")
data = json.loads(source.read_text())
outlines = {f["id"]: ogr.CreateGeometryFromJson(json.dumps(f["geometry"]))
            for f in data["features"] if f["id"] in COURSES}
kept = []
for f in data["features"]:
    if f["id"] in outlines:
        kept.append(f)
        continue
    g = ogr.CreateGeometryFromJson(json.dumps(f["geometry"]))
    anchor = g.PointOnSurface() if g.GetDimension() == 2 else ogr.Geometry(ogr.wkbPoint)
    if g.GetDimension() < 2:
        x, y = (f["geometry"]["coordinates"] if f["geometry"]["type"] == "Point"
                else f["geometry"]["coordinates"][0])
        anchor.AddPoint_2D(x, y)
    if any(o.Contains(anchor) for o in outlines.values()):
        kept.append(f)
out = {"type": "FeatureCollection", "metadata": data.get("metadata", {}), "features": kept}
pathlib.Path(__file__).with_name("courses.geojson").write_text(
    json.dumps(out, ensure_ascii=False, separators=(",", ":")) + "\n")
print(len(kept), "features")
