#!/usr/bin/python3
"""Writes the OSM XML form of a GeoJSON of OSM features (as Overpass exports give them):
points become nodes, lines and rings ways (a ring's last node is its first), polygons with
holes multipolygon relations. The features' own ids are kept; the nodes of ways and the ways of
relations get new ids above them. Each kind is written in id order, as OSM files are. Usage: geojson_to_osm.py IN.geojson OUT.osm"""
import json
import sys
from xml.sax.saxutils import quoteattr

TAGS = ("golf", "leisure", "natural", "name", "ref", "building")

features = json.load(open(sys.argv[1], encoding="utf-8"))["features"]
nodes, ways, relations = [], [], []
next_id = [max(int(f["id"].split("/")[1]) for f in features)]


def new_id():
    next_id[0] += 1
    return next_id[0]


def tags_of(properties):
    return [(k, str(properties[k])) for k in TAGS if properties.get(k) is not None]


def way_of(coordinates, way_id, tags):
    refs = []
    closed = len(coordinates) > 2 and coordinates[0] == coordinates[-1]
    for lon, lat in coordinates[:-1] if closed else coordinates:
        node = new_id()
        nodes.append((node, lon, lat, []))
        refs.append(node)
    if closed:
        refs.append(refs[0])
    ways.append((way_id, refs, tags))


for f in features:
    kind, number = f["id"].split("/")
    tags = tags_of(f["properties"])
    g = f["geometry"]
    if g["type"] == "Point":
        nodes.append((int(number), g["coordinates"][0], g["coordinates"][1], tags))
    elif g["type"] == "LineString":
        way_of(g["coordinates"], int(number), tags)
    elif g["type"] == "Polygon" and len(g["coordinates"]) == 1 and kind == "way":
        way_of(g["coordinates"][0], int(number), tags)
    elif g["type"] in ("Polygon", "MultiPolygon"):
        polygons = [g["coordinates"]] if g["type"] == "Polygon" else g["coordinates"]
        members = []
        for polygon in polygons:
            for i, ring in enumerate(polygon):
                way = new_id()
                way_of(ring, way, [])
                members.append((way, "outer" if i == 0 else "inner"))
        relations.append((int(number), members, [("type", "multipolygon")] + tags))

with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<osm version="0.6" generator="geojson_to_osm">\n')

    def tag_lines(tags):
        return "".join(f"  <tag k={quoteattr(k)} v={quoteattr(v)}/>\n" for k, v in tags)

    nodes.sort()
    ways.sort()
    relations.sort()
    for node, lon, lat, tags in nodes:
        if tags:
            out.write(f' <node id="{node}" version="1" lat="{lat:.7f}" lon="{lon:.7f}">\n'
                      f"{tag_lines(tags)} </node>\n")
        else:
            out.write(f' <node id="{node}" version="1" lat="{lat:.7f}" lon="{lon:.7f}"/>\n')
    for way, refs, tags in ways:
        out.write(f' <way id="{way}" version="1">\n')
        out.write("".join(f'  <nd ref="{r}"/>\n' for r in refs))
        out.write(f"{tag_lines(tags)} </way>\n")
    for relation, members, tags in relations:
        out.write(f' <relation id="{relation}" version="1">\n')
        out.write("".join(f'  <member type="way" ref="{w}" role="{r}"/>\n' for w, r in members))
        out.write(f"{tag_lines(tags)} </relation>\n")
    out.write("</osm>\n")
