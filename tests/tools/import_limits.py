#!/usr/bin/env python3
"""golfview import on what a hostile or careless source gives it, one table a class, each case
refused (or bounded) within 10 s with a reason naming the file, and no folder left behind:

  sources  only the documented drivers, only regular local files, raster sizes bounded, course
           membership through an index (20,000 outlines list in seconds)
  heights  no non-finite or absurd height is written, no-data cells stay out, a hole line that
           starts outside its outline is in that outline's report, text that is no UTF-8
  outputs  --out never holds the source, a trailing slash, SIGINT and SIGTERM leave nothing

Usage: import_limits.py GOLFVIEW sources|heights|outputs [SECONDS]"""
import json
import math
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

import toolcheck
from toolcheck import check, finish

GOLFVIEW = os.path.abspath(sys.argv[1])
CLASS = sys.argv[2]
LIMIT = int(sys.argv[3]) if len(sys.argv) > 3 else 10  # seconds for each case
LON0, LAT0 = 5.4, 50.9


def run(*args, cwd=None):
    try:
        return toolcheck.run(GOLFVIEW, *args, ok=False, timeout=LIMIT, cwd=cwd)
    except subprocess.TimeoutExpired:
        return None


def at(x, y):
    return [LON0 + x / (111319.49 * math.cos(math.radians(LAT0))), LAT0 + y / 111319.49]


def ring(x0, y0, x1, y1):
    return [[at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0), at(x0, y0)]]


def course(path, name="Fixture", extra=()):
    """One outline with a hole of 300 m, its tee and green, as Overpass GeoJSON."""
    features = [
        {"type": "Feature", "id": "way/1", "properties": {"leisure": "golf_course", "name": name},
         "geometry": {"type": "Polygon", "coordinates": ring(-100, -100, 500, 200)}},
        {"type": "Feature", "id": "way/2", "properties": {"golf": "hole", "ref": "1"},
         "geometry": {"type": "LineString", "coordinates": [at(0, 0), at(300, 0)]}},
        {"type": "Feature", "id": "way/3", "properties": {"golf": "tee"},
         "geometry": {"type": "Polygon", "coordinates": ring(-4, -4, 4, 4)}},
        {"type": "Feature", "id": "way/4", "properties": {"golf": "green"},
         "geometry": {"type": "Polygon", "coordinates": ring(288, -12, 312, 12)}},
        *extra]
    text = json.dumps({"type": "FeatureCollection", "features": features})
    # A name's lone surrogate \udcff stands for the raw byte 0xFF, which is no UTF-8.
    path.write_bytes(text.encode().replace(b"\\udcff", b"\xff"))
    return path


def grid(path, value, xll=None, yll=None, cells=80, size=0.0001, nodata=None):
    """An ASCII grid over the fixture course; value(column, row) gives each cell's text."""
    xll = LON0 - 0.0025 if xll is None else xll
    yll = LAT0 - 0.0025 if yll is None else yll
    with open(path, "w") as f:
        f.write(f"ncols {cells}\nnrows {cells}\nxllcorner {xll}\nyllcorner {yll}\ncellsize {size}\n")
        if nodata is not None:
            f.write(f"NODATA_value {nodata}\n")
        for r in range(cells):
            f.write(" ".join(value(c, r) for c in range(cells)) + "\n")
    return path


def leftovers(folder):
    return sorted(n for n in os.listdir(folder) if ".new-" in n or ".old-" in n)


def refused(work, name, args, reason, named):
    """A case that must fail within LIMIT with `reason` and `named` (the file) in its message."""
    done = run("import", *args)
    if not check(done is not None, f"{name}: still running after {LIMIT} s"):
        return
    message = done.stderr.strip()
    ok = (check(done.returncode == 1, f"{name}: status {done.returncode}: {message}")
          & check(reason in message, f"{name}: {reason!r} not in {message!r}")
          & check(str(named) in message, f"{name}: {named} not named in {message!r}")
          & check("json.exception" not in message, f"{name}: a JSON library's message"))
    ok &= check(not leftovers(work), f"{name}: left {leftovers(work)}")
    print(("ok   " if ok else "FAIL ") + f"{name}: {message}")


def courses_in_a_grid(work, count, columns):
    """A source of `count` small course outlines in rows of `columns`, each with one hole line."""
    features = []
    for i in range(count):
        x0, y0 = 4.0 + (i % columns) * 0.01, 50.0 + (i // columns) * 0.01
        features.append({"type": "Feature", "id": f"way/{2 * i + 10}",
                         "properties": {"leisure": "golf_course", "name": f"C{i}"},
                         "geometry": {"type": "Polygon", "coordinates": [[
                             [x0, y0], [x0, y0 + 0.005], [x0 + 0.005, y0 + 0.005], [x0 + 0.005, y0],
                             [x0, y0]]]}})
        features.append({"type": "Feature", "id": f"way/{2 * i + 11}",
                         "properties": {"golf": "hole", "ref": "1"},
                         "geometry": {"type": "LineString", "coordinates": [
                             [x0 + 0.001, y0 + 0.001], [x0 + 0.003, y0 + 0.003]]}})
    many = work / "many.geojson"
    many.write_text(json.dumps({"type": "FeatureCollection", "features": features}))
    return many


def sources(work):
    src = course(work / "course.geojson")
    (work / "list.vrt").write_text(
        f"<OGRVRTDataSource><OGRVRTLayer name='course'><SrcDataSource>{src}</SrcDataSource>"
        "</OGRVRTLayer></OGRVRTDataSource>")
    os.mkfifo(work / "fifo.geojson")
    (work / "folder.geojson").mkdir()
    ok = grid(work / "ok.asc", lambda c, r: "30")
    subprocess.run(["gdal_translate", "-q", "-of", "VRT", ok, work / "urandom.vrt"], check=True)
    vrt = (work / "urandom.vrt").read_text()
    (work / "urandom.vrt").write_text(vrt.replace(str(ok), "/dev/urandom").replace(
        'relativeToVRT="1">ok.asc', 'relativeToVRT="0">/dev/urandom'))
    subprocess.run(["gdal_translate", "-q", "-of", "XYZ", ok, work / "heights.xyz"], check=True)
    (work / "claims.asc").write_text(
        "ncols 100000\nnrows 100000\nxllcorner 5.3\nyllcorner 50.8\ncellsize 0.00001\n1 2 3\n")
    (work / "claims-less.asc").write_text(
        "ncols 30000\nnrows 30000\nxllcorner 5.3\nyllcorner 50.8\ncellsize 0.00001\n1 2 3\n")
    # 3000 x 3000 cells over the course, of which only 2000 lines are there.
    with open(work / "cut.asc", "w") as f:
        f.write(f"ncols 3000\nnrows 3000\nxllcorner {LON0 - 0.01}\nyllcorner {LAT0 - 0.001}\n"
                "cellsize 0.00001\n")
        f.writelines(" ".join(["1234.5"] * 3000) + "\n" for _ in range(2000))
    # 5 cm cells: the course covers far more of them than the importer reads.
    subprocess.run(["gdal_create", "-q", "-of", "GTiff", "-outsize", "20000", "20000", "-ot", "Byte",
                    "-co", "SPARSE_OK=YES", "-co", "TILED=YES", "-a_srs", "EPSG:4326", "-a_ullr",
                    str(LON0 - 0.002), str(LAT0 + 0.004), str(LON0 + 0.008), str(LAT0 - 0.002),
                    work / "fine.tif"], check=True)
    side = grid(work / "side.asc", lambda c, r: "30")
    os.mkfifo(work / "side.prj")
    out = work / "out"
    for name, args, reason, named in (
            ("a VRT over another file", [work / "list.vrt", "--list"], "OGR_VRT", "list.vrt"),
            ("a network path", ["/vsicurl/http://127.0.0.1:9/c.geojson", "--list"],
             "network paths are not read", "/vsicurl/"),
            ("a URL", ["http://127.0.0.1:9/c.geojson", "--list"], "network paths are not read",
             "http://"),
            ("a FIFO", [work / "fifo.geojson", "--list"], "a FIFO", "fifo.geojson"),
            ("a device", ["/dev/urandom", "--list"], "a device", "/dev/urandom"),
            ("a folder", [work / "folder.geojson", "--list"], "a folder", "folder.geojson"),
            ("heights: a VRT over /dev/urandom", [src, "--course", "way/1", "--out", out, "--dem",
                                                   work / "urandom.vrt"], "VRT", "urandom.vrt"),
            ("heights: an XYZ grid", [src, "--course", "way/1", "--out", out, "--dem",
                                      work / "heights.xyz"], "XYZ", "heights.xyz"),
            ("heights: a FIFO beside the raster", [src, "--course", "way/1", "--out", out, "--dem",
                                                    side], "a FIFO", "side.prj"),
            ("heights: a header claiming 10^5 x 10^5 cells", [
                src, "--course", "way/1", "--out", out, "--dem", work / "claims.asc"],
             "100000 x 100000 cells, more than", "claims.asc"),
            ("heights: a header claiming more than its bytes", [
                src, "--course", "way/1", "--out", out, "--dem", work / "claims-less.asc"],
             "more than its", "claims-less.asc"),
            ("heights: a grid cut short", [src, "--course", "way/1", "--out", out, "--dem",
                                           work / "cut.asc"], "cannot be read", "cut.asc"),
            ("heights: more cells over the course than read", [
                src, "--course", "way/1", "--out", out, "--dem", work / "fine.tif"],
             "more than the 16777216 the importer reads", "fine.tif")):
        refused(work, name, args, reason, named)
        check(not out.exists(), f"{name}: wrote {out}")

    # The documented drivers read the course: GeoJSON, GeoPackage, FlatGeobuf, a shapefile.
    for driver, suffix in (("GPKG", "gpkg"), ("FlatGeobuf", "fgb"), ("ESRI Shapefile", "shp")):
        converted = work / f"course.{suffix}"
        extra = ["-where", "golf IS NULL OR golf <> 'hole'", "-nlt", "POLYGON"] \
            if suffix == "shp" else []
        subprocess.run(["ogr2ogr", "-q", "-f", driver, converted, src, *extra], check=True)
        done = run("import", converted, "--list", "--json")
        ok = check(done is not None and done.returncode == 0 and
                   json.loads(done.stdout)[0]["id"] == "way/1",
                   f"{driver}: {done and done.stderr}")
        print(("ok   " if ok else "FAIL ") + f"{driver} is read")

    # Course membership: 20,000 outlines, each with a hole line, listed well within the limit.
    many = courses_in_a_grid(work, 20000, 142)
    done = run("import", many, "--list", "--json")
    ok = check(done is not None, f"20,000 outlines: --list still running after {LIMIT} s")
    if ok:
        listed = json.loads(done.stdout)
        ok = check(len(listed) == 20000 and all(c["holeLines"] == 1 for c in listed),
                   f"20,000 outlines: {len(listed)} listed")
    print(("ok   " if ok else "FAIL ") + "20,000 outlines listed, each with its hole line")


def heights(work):
    src = course(work / "course.geojson")
    out = work / "out"
    for name, args, reason, named in (
            ("a NaN corner", [src, "--course", "way/1", "--out", out, "--dem",
                              grid(work / "corner.asc", lambda c, r: "30", xll="nan")],
             "non-finite", "corner.asc"),
            ("--height nan", [src, "--course", "way/1", "--out", out, "--height", "nan"],
             "no height the viewer takes", "--height nan"),
            ("heights of 3.4e38", [src, "--course", "way/1", "--out", out, "--dem",
                                   grid(work / "huge.asc", lambda c, r: "3.4e38")],
             "3.4e+38, no height the viewer takes", "huge.asc"),
            ("heights below the viewer's floor", [src, "--course", "way/1", "--out", out, "--dem",
                                                  grid(work / "deep.asc", lambda c, r: "-150")],
             "-150, no height the viewer takes (-100 to 9000 m)", "deep.asc"),
            ("a name that is no UTF-8", [course(work / "latin1.geojson", "Fix\udcfftür"), "--list"],
             'its field "name" is not UTF-8', "latin1.geojson")):
        refused(work, name, args, reason, named)
        check(not out.exists(), f"{name}: wrote {out}")

    # No-data cells (the declared value and NaN) stay out and are counted; every height written
    # is one the viewer takes.
    for name, nodata, hole in (("declared no-data", -9999, "-9999"), ("NaN cells", None, "nan")):
        dem = grid(work / f"holes-{hole}.asc",
                   lambda c, r: hole if (c * 7 + r) % 5 == 0 else f"{30 + 0.1 * c:.2f}", nodata=nodata)
        folder = work / f"dem-{hole}"
        done = run("import", src, "--course", "way/1", "--out", folder, "--dem", dem)
        ok = check(done is not None and done.returncode == 0, f"{name}: {done and done.stderr}")
        if ok:
            points = json.loads((folder / "elevation_data.json").read_text())["coordinates"]
            report = json.loads((folder / "report.json").read_text())
            outside = report["folders"][0]["elevation"]["outsideRaster"]
            ok = (check(points and all(30 <= z <= 38 for _, _, z in points),
                        f"{name}: heights {sorted({z for _, _, z in points})[:5]}")
                  & check(outside > 0, f"{name}: no node counted outside ({outside})"))
        print(("ok   " if ok else "FAIL ") + f"{name} left out and counted")

    # A hole line starting 60 m outside the outline, ending on a green inside it.
    line = {"type": "Feature", "id": "way/20", "properties": {"golf": "hole", "ref": "2"},
            "geometry": {"type": "LineString", "coordinates": [at(200, 260), at(200, 100)]}}
    green = {"type": "Feature", "id": "way/21", "properties": {"golf": "green"},
             "geometry": {"type": "Polygon", "coordinates": ring(188, 88, 212, 112)}}
    outside = course(work / "outside.geojson", extra=(line, green))
    folder = work / "with-outside"
    done = run("import", outside, "--course", "way/1", "--out", folder)
    ok = check(done is not None and done.returncode == 0, f"outside line: {done and done.stderr}")
    if ok:
        report = json.loads((folder / "report.json").read_text())
        noted = {l["id"]: l["why"] for l in report.get("holeLinesEndingHere", [])}
        ok = (check("lines/way/20" in noted.get("way/20", ""), f"outside line: {noted}")
              & check("way/20" in done.stdout, f"outside line not printed: {done.stdout}"))
    print(("ok   " if ok else "FAIL ") + "a hole line starting outside its outline is reported")


def outputs(work):
    folder = work / "source"
    folder.mkdir()
    src = course(folder / "course.geojson")
    dem = grid(folder / "heights.asc", lambda c, r: "30")
    before = src.read_bytes()
    for name, args, named in (
            ("--out the source's folder", [src, "--course", "way/1", "--out", folder, "--force"],
             "course.geojson"),
            ("--out a folder above it", [src, "--course", "way/1", "--out", work, "--force"],
             "course.geojson"),
            ("--out the source itself", [src, "--course", "way/1", "--out", src, "--force"],
             "course.geojson"),
            ("--out the heights' folder", [work / "elsewhere.geojson", "--course", "way/1", "--out",
                                           folder, "--force", "--dem", dem], "heights.asc"),
            ("--all into the source's folder", [src, "--all", "--out", f"{folder}/", "--force"],
             "course.geojson")):
        course(work / "elsewhere.geojson")
        refused(work, name, args, "which the import reads", named)
        check(src.read_bytes() == before and dem.exists(), f"{name}: the source was touched")

    for name, extra in (("--out with a trailing slash", []), ("and again, --force", ["--force"])):
        done = run("import", src, "--course", "way/1", "--out", f"{work / 'slash'}/", *extra)
        ok = check(done is not None and done.returncode == 0 and
                   (work / "slash" / "report.json").is_file(), f"{name}: {done and done.stderr}")
        ok &= check(not leftovers(work), f"{name}: left {leftovers(work)}")
        print(("ok   " if ok else "FAIL ") + name)

    # Signals during a long import: the process ends by the signal, nothing is left beside --out
    # and a folder it would have replaced is as it was.
    many = courses_in_a_grid(work, 1500, 40)
    target = work / "all"
    target.mkdir()
    (target / "mine.txt").write_text("mine")
    for sig in (signal.SIGINT, signal.SIGTERM):
        for delay in (0.05, 0.1, 0.3, 1.5):
            process = subprocess.Popen([GOLFVIEW, "import", many, "--all", "--out", target,
                                        "--force", "--quiet", "--jobs", "2"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            time.sleep(delay)
            process.send_signal(sig)
            try:
                _, err = process.communicate(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                process.kill()
                err = "still running"
            name = f"{signal.Signals(sig).name} after {delay} s"
            ok = (check(process.returncode == -sig, f"{name}: status {process.returncode}: {err}")
                  & check(not leftovers(work), f"{name}: left {leftovers(work)}")
                  & check(os.listdir(target) == ["mine.txt"], f"{name}: {os.listdir(target)}"))
            print(("ok   " if ok else "FAIL ") + f"{name}: {err.strip()}")


def main():
    with tempfile.TemporaryDirectory(prefix=f"golfview-import-{CLASS}-") as work:
        {"sources": sources, "heights": heights, "outputs": outputs}[CLASS](pathlib.Path(work))
    finish()
    print(f"import {CLASS}: ok")


if __name__ == "__main__":
    main()
