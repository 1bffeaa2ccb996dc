#!/usr/bin/python3
"""Builds the course-data fixtures with independent tools: shapefiles with pyshp and GDAL's
ogr2ogr, keys and encryption with the openssl command line. Usage: make_fixtures.py OUT_DIR"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys

import shapefile  # Debian's python3-pyshp

OUT = sys.argv[1]


def path(*parts):
    return os.path.join(OUT, *parts)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, **kwargs).stdout


def ring(x0, y0, w, h, z=None):
    """A clockwise ring stored closed, as shapefiles keep them."""
    pts = [(x0, y0), (x0, y0 + h), (x0 + w, y0 + h), (x0 + w, y0), (x0, y0)]
    if z is not None:
        pts = [(x, y, z + i) for i, (x, y) in enumerate(pts)]
    return pts


def write_polygons(name, shapes, holes, field=("HOLENO", "N", 10, 0), z=False):
    w = shapefile.Writer(path(name), shapeType=shapefile.POLYGONZ if z else shapefile.POLYGON)
    if field:
        w.field(*field)
    else:
        w.field("NAME", "C", 10)
    for parts, hole in zip(shapes, holes):
        if z:
            w.polyz(parts)
        else:
            w.poly(parts)
        w.record(hole if field else "x")
    w.close()


os.makedirs(OUT, exist_ok=True)
fixtures = {}

# Polygons: a closed ring, an open ring, two parts; PolygonZ with M values.
write_polygons("polygons", [[ring(10.0, 50.0, 0.01, 0.005)],
                            [ring(10.02, 50.0, 0.01, 0.01)[:-1]],
                            [ring(10.0, 50.1, 0.01, 0.01), ring(10.002, 50.102, 0.002, 0.002)]],
               [1, 2, 3])
w = shapefile.Writer(path("polygonzm"), shapeType=shapefile.POLYGONZ)
w.field("HOLENO", "N", 10, 0)
w.polyz([[(10.0, 50.0, 1.5, 7.0), (10.0, 50.01, 2.5, 8.0), (10.01, 50.01, 3.5, 9.0),
          (10.01, 50.0, 4.5, 10.0), (10.0, 50.0, 1.5, 7.0)]])
w.record(4)
w.polyz([[(11.0, 51.0, 0.0, 1.0), (11.0, 51.5, -2.0, 1.0), (11.5, 51.5, 6.0, 1.0),
          (11.0, 51.0, 0.0, 1.0)]])
w.record(5)
w.close()

# PointZ with an M value (content length 18) from pyshp, and without (14) from ogr2ogr.
w = shapefile.Writer(path("pointzm"), shapeType=shapefile.POINTZ)
w.field("HOLENO", "N", 10, 0)
for i in range(3):
    w.pointz(10.0 + i, 50.0 + i, 100.0 + i, 0.5)
    w.record(i + 1)
w.close()
csv = path("pointz14.csv")
with open(csv, "w") as f:
    f.write("WKT,HOLENO\n")
    for i in range(3):
        f.write(f'"POINT Z ({10.0 + i} {50.0 + i} {200.0 + i})",{i + 7}\n')
run("ogr2ogr", "-f", "ESRI Shapefile", path("pointz14.shp"), csv, "-oo", "GEOM_POSSIBLE_NAMES=WKT",
    "-oo", "KEEP_GEOM_COLUMNS=NO", "-oo", "AUTODETECT_TYPE=YES", "-a_srs", "EPSG:4326", "-nlt", "POINTZ",
    "-lco", "SHPT=POINTZ")
os.remove(csv)

# Tables: no HOLENO column, a blank HOLENO, a decimal HOLENO, deleted rows.
write_polygons("noholeno", [[ring(10.0, 50.0, 0.01, 0.01)]] * 2, [0, 0], field=None)
write_polygons("blankholeno", [[ring(10.0, 50.0, 0.01, 0.01)]] * 3, [5, None, 6])
write_polygons("spacesholeno", [[ring(10.0, 50.0, 0.01, 0.01)]] * 2, [4, 4])
with open(path("spacesholeno.dbf"), "r+b") as f:
    header = f.read(12)
    header_len = int.from_bytes(header[8:10], "little")
    record_len = int.from_bytes(header[10:12], "little")
    f.seek(header_len + record_len + 1)  # the second row's value
    f.write(b" " * 10)
write_polygons("decimalholeno", [[ring(10.0, 50.0, 0.01, 0.01)]] * 3, [1, 2.5, 3],
               field=("HOLENO", "N", 10, 2))
write_polygons("deletedrows", [[ring(10.0, 50.0, 0.01, 0.01)]] * 3, [1, 2, 3])
with open(path("deletedrows.dbf"), "r+b") as f:
    header = f.read(12)
    header_len = int.from_bytes(header[8:10], "little")
    record_len = int.from_bytes(header[10:12], "little")
    f.seek(header_len + record_len)  # the second row
    f.write(b"*")

# A point layer whose table is empty (0 bytes).
w = shapefile.Writer(path("emptytable"), shapeType=shapefile.POINT)
w.field("HOLENO", "N", 10, 0)
w.point(10.0, 50.0)
w.record(1)
w.close()
open(path("emptytable.dbf"), "wb").close()

# Keys: an RSA pair from openssl, its private half turned into the XML key-value form from
# openssl's own dump of the numbers.
run("openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
    "-out", path("key.pem"))
run("openssl", "rsa", "-in", path("key.pem"), "-pubout", "-out", path("pub.pem"))
run("openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
    "-out", path("other.pem"))
run("openssl", "rsa", "-in", path("other.pem"), "-pubout", "-out", path("otherpub.pem"))
dump = run("openssl", "rsa", "-in", path("key.pem"), "-text", "-noout").decode()
numbers = {}
for name, body in re.findall(r"^(\w+):\s*((?:\n\s+[0-9a-f:]+)+)", dump, re.M):
    numbers[name] = int(body.replace(":", "").replace(" ", "").replace("\n", ""), 16)
numbers["publicExponent"] = int(re.search(r"publicExponent: (\d+)", dump).group(1))


def b64(value, size=None):
    size = size or (value.bit_length() + 7) // 8
    return base64.b64encode(value.to_bytes(size, "big")).decode()


xml = ("<RSAKeyValue><Modulus>{}</Modulus><Exponent>{}</Exponent><P>{}</P><Q>{}</Q><DP>{}</DP>"
       "<DQ>{}</DQ><InverseQ>{}</InverseQ><D>{}</D></RSAKeyValue>").format(
    b64(numbers["modulus"], 256), b64(numbers["publicExponent"]), b64(numbers["prime1"], 128),
    b64(numbers["prime2"], 128), b64(numbers["exponent1"], 128), b64(numbers["exponent2"], 128),
    b64(numbers["coefficient"], 128), b64(numbers["privateExponent"], 256))
with open(path("key.xml"), "w") as f:
    f.write(xml)


def wrap(raw, pub="pub.pem"):
    src = path("wrap.bin")
    with open(src, "wb") as f:
        f.write(raw)
    out = run("openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", path(pub),
              "-pkeyopt", "rsa_padding_mode:oaep", "-pkeyopt", "rsa_oaep_md:sha1",
              "-pkeyopt", "rsa_mgf1_md:sha1", "-in", src)
    os.remove(src)
    return base64.b64encode(out).decode()


def encrypt(src, dst, key, iv, bits):
    run("openssl", "enc", f"-aes-{bits}-cbc", "-K", key.hex(), "-iv", iv.hex(), "-in", src,
        "-out", dst)


iv = bytes(range(16))
for bits in (128, 256):
    key = bytes((7 * i + bits) % 256 for i in range(bits // 8))
    folder = path(f"enc{bits}")
    os.makedirs(folder, exist_ok=True)
    for ext in ("shp", "dbf"):
        encrypt(path(f"polygons.{ext}"), os.path.join(folder, f"polygons.{ext}"), key, iv, bits)
    # A plain file whose length is a multiple of 16.
    with open(path("block48.bin"), "wb") as f:
        f.write(bytes(range(48)))
    encrypt(path("block48.bin"), os.path.join(folder, "block48.bin"), key, iv, bits)
    fixtures[f"aes{bits}"] = {"folder": folder, "key": wrap(key), "iv": wrap(iv),
                              "otherKey": wrap(key, "otherpub.pem"), "keyHex": key.hex()}

with open(path("fixtures.json"), "w") as f:
    json.dump(fixtures, f, indent=1)

# Courses: a flat folder of 18 holes, the same split into front and back nines, and a flat
# folder with hole 7's file missing.
def hole_box(n):
    return 10.0 + 0.01 * n, 50.0, 0.008, 0.01


def write_course(folder, holes, numbering, with_fairway=True, skip=()):
    os.makedirs(folder, exist_ok=True)

    def layer(name, shapes_and_holes, shape_type=shapefile.POLYGON):
        w = shapefile.Writer(os.path.join(folder, name), shapeType=shape_type)
        w.field("HOLENO", "N", 10, 0)
        for shape, hole in shapes_and_holes:
            if shape_type == shapefile.POINT:
                w.point(*shape)
            else:
                w.poly([shape])
            w.record(hole)
        w.close()

    layer("perimeter", [(ring(*hole_box(n)), numbering(n)) for n in holes])
    layer("green", [(ring(x + 0.006, y + 0.008, 0.001, 0.001), numbering(n))
                    for n in holes for x, y, _, _ in [hole_box(n)]])
    layer("greencenter", [((x + 0.0065, y + 0.0085), numbering(n))
                          for n in holes for x, y, _, _ in [hole_box(n)]], shapefile.POINT)
    if with_fairway:
        fairways = []
        for n in holes:
            x, y, w, h = hole_box(n)
            fairways.append((ring(x + 0.001, y + 0.001, 0.004, 0.006), numbering(n)))
            if n == 3:
                fairways.append((ring(x + 0.004, y + 0.002, 0.0041, 0.001), numbering(n)))  # sticks out
                fairways.append((ring(x, y, w, h), numbering(n)))  # exactly on the box
        layer("Fairway", fairways)
        # An upper-case extension is not a shapefile to the loader.
        for ext in ("shp", "dbf"):
            shutil.copy(os.path.join(folder, f"Fairway.{ext}"), os.path.join(folder, f"FAIRWAY.{ext.upper()}"))
    for n in holes:
        if n in skip:
            continue
        w = shapefile.Writer(os.path.join(folder, f"h{numbering(n)}"), shapeType=shapefile.POLYGON)
        w.field("HOLENO", "N", 10, 0)
        w.poly([ring(*hole_box(n))])
        w.record(numbering(n))
        w.close()


write_course(path("flat"), range(1, 19), lambda n: n)
write_course(path("gap"), range(1, 19), lambda n: n, with_fairway=False, skip=(7,))
write_course(path("split", "front"), range(1, 10), lambda n: n)
write_course(path("split", "back"), range(10, 19), lambda n: n - 9, with_fairway=False)
os.makedirs(path("frontonly", "front"), exist_ok=True)
write_course(path("frontonly", "front"), range(1, 10), lambda n: n, with_fairway=False)
points = [[10.0 + 0.002 * i, 50.0 + 0.005 * (i % 3), float(i % 7)] for i in range(120)]
points.append([10.05, 50.005, -100.5])  # invalid: below -100
for folder in ("flat", "split"):
    with open(path(folder, "elevation_data.json"), "w") as f:
        json.dump({"Coordinates": points, "type": "MultiPoint"}, f)
