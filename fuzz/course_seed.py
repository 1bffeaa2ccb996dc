"""Writes a seed for the course fuzz target from a course folder: every file the target knows, as
a name byte, a 16-bit little-endian length and the bytes (files longer than that are cut), after
the byte of flags (1 packed, 4 with its integrity record: see course_fuzzer.cpp).
Usage: course_seed.py COURSE_FOLDER OUT_FILE [FLAGS]"""
import os
import struct
import sys

NAMES = [
    "perimeter.shp", "perimeter.dbf", "fairway.shp", "fairway.dbf", "green.shp", "green.dbf",
    "bunker.shp", "bunker.dbf", "teebox.shp", "teebox.dbf", "greencenter.shp", "greencenter.dbf",
    "water.shp", "water.dbf", "path.shp", "path.dbf", "bridge.shp", "bridge.dbf", "sand.shp",
    "sand.dbf", "3dtreepoint.shp", "3dtreepoint.dbf", "elevation_data.json", "h1.shp", "h1.dbf",
    "h2.shp", "h2.dbf", "integrity.json",
]

folder, out = sys.argv[1], sys.argv[2]
seed = bytearray([int(sys.argv[3]) if len(sys.argv) > 3 else 0])
for index, name in enumerate(NAMES):
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        continue
    data = open(path, "rb").read()[:0xFFFF]
    seed += struct.pack("<BH", index, len(data)) + data
open(out, "wb").write(seed)
