#!/usr/bin/env python3
"""The attack, kept: damaged copies of a small course (every layer cut at a spread of bytes,
lying record lengths and counts, part starts that go back, non-finite and far coordinates, the
table's end marker early, empty and odd files, bit flips in a packed course with its integrity
record), each loaded by `golfview inspect --elevation --json` under a memory and time limit.
Every case must end without a crash or a hang, within the limits, and either load the whole
course or name the damaged file in a log line (or refuse the course, naming it).

Usage: damaged_courses.py GOLFVIEW [--all] [--no-memory-limit]
(without --all: a sample of every kind)"""
import json
import os
import random
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])
EVERYTHING = "--all" in sys.argv
# Under the sanitizers the program maps terabytes of shadow memory: no address-space limit there.
LIMITED = "--no-memory-limit" not in sys.argv
MEMORY = 1 << 30  # bytes of address space per load beyond what the program needs to start
TIMEOUT = 60


def limit():
    if not LIMITED:
        return
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY + (512 << 20), MEMORY + (512 << 20)))


def inspect(folder, extra=()):
    done = subprocess.run([GOLFVIEW, "inspect", folder, "--elevation", "--json", *extra],
                          capture_output=True, text=True, timeout=TIMEOUT, preexec_fn=limit)
    try:
        out = json.loads(done.stdout) if done.stdout.strip() else {}
    except ValueError:
        out = {}
    return done.returncode, out, done.stderr


def summary(out):
    """What a load gave, to compare with the whole course."""
    return json.dumps({k: out.get(k) for k in ("layers", "holes", "heightPointCount")}, sort_keys=True)


def main():
    work = tempfile.mkdtemp(prefix="golfview-damage-")
    random.seed(7)
    counts = {"cases": 0, "whole": 0, "named": 0, "refused": 0}
    failures = []
    try:
        course = os.path.join(work, "course")
        subprocess.run([GOLFVIEW, "make-course", course, "--holes", "2", "--elevation-points", "200",
                        "--seed", "5"], check=True, capture_output=True)
        status, whole_out, _ = inspect(course)
        assert status == 0 and not whole_out["log"], whole_out.get("log")
        whole = summary(whole_out)
        layers = sorted(n for n in os.listdir(course) if n.endswith((".shp", ".dbf")))

        def case(what, damaged_file, mutate, folder=course, extra=()):
            counts["cases"] += 1
            copy = os.path.join(work, "case")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(folder, copy)
            mutate(os.path.join(copy, damaged_file) if damaged_file else copy)
            try:
                status, out, err = inspect(copy, extra)
            except subprocess.TimeoutExpired:
                failures.append(f"{what}: did not end within {TIMEOUT} s")
                return
            if status not in (0, 1):
                failures.append(f"{what}: status {status} {err[-300:]}")
                return
            lines = out.get("log", []) + [err]
            named = damaged_file is None or any(os.path.basename(damaged_file) in line for line in lines)
            if status == 0 and summary(out) == whole and not out.get("log"):
                counts["whole"] += 1
            elif named:
                counts["refused" if status == 1 else "named"] += 1
            else:
                failures.append(f"{what}: loaded changed without naming {damaged_file}: {lines[:3]}")

        def cut(at):
            return lambda path: open(path, "r+b").truncate(at)

        for name in layers:
            size = os.path.getsize(os.path.join(course, name))
            cuts = range(size) if EVERYTHING else sorted(random.sample(range(size), min(size, 6)))
            for at in cuts:
                case(f"{name} cut at {at}", name, cut(at))

        def patch(offset, fmt, value):
            def apply(path):
                data = bytearray(open(path, "rb").read())
                if offset + struct.calcsize(fmt) <= len(data):
                    struct.pack_into(fmt, data, offset, value)
                open(path, "wb").write(bytes(data))
            return apply

        # The first record of a polygon layer starts at 100: number, length (big-endian words),
        # type, box (4 doubles), parts, points, starts...
        for name in ("green.shp", "fairway.shp", "perimeter.shp"):
            case(f"{name}: a record length of 2", name, patch(104, ">i", 2))
            case(f"{name}: a record length of 2^30", name, patch(104, ">i", 1 << 30))
            case(f"{name}: two billion points", name, patch(148, "<i", 2_000_000_000))
            case(f"{name}: negative parts", name, patch(144, "<i", -3))
            case(f"{name}: a first part start of 2", name, patch(152, "<i", 2))
            case(f"{name}: an infinite x", name, patch(156, "<d", float("inf")))
            case(f"{name}: a NaN y", name, patch(164, "<d", float("nan")))
            case(f"{name}: a coordinate at 1e13", name, patch(156, "<d", 1e13))
            case(f"{name}: a header length of 10", name, patch(24, ">i", 10))
        case("green.dbf: the end marker after the header", "green.dbf",
             lambda p: patch(struct.unpack_from("<H", open(p, "rb").read(), 8)[0], "B", 0x1A)(p))
        case("green.dbf: a record count of a million", "green.dbf", patch(4, "<I", 1_000_000))
        case("an empty perimeter.shp", "perimeter.shp", cut(0))
        case("an empty green.dbf", "green.dbf", cut(0))
        case("elevation cut in half", "elevation_data.json",
             lambda p: open(p, "r+b").truncate(os.path.getsize(p) // 2))
        case("green.shp a folder", "green.shp", lambda p: (os.remove(p), os.mkdir(p)))

        # A packed course: a flipped bit anywhere in a file the viewer reads is refused by name.
        keys = os.path.join(work, "key")
        subprocess.run([GOLFVIEW, "keygen", "--private-out", keys + ".xml", "--public-out", keys + ".pem"],
                       check=True, capture_output=True)
        packed = os.path.join(work, "packed")
        subprocess.run([GOLFVIEW, "pack", course, "--public-key", keys + ".pem", "--out", packed],
                       check=True, capture_output=True)
        extra = ("--private-key", keys + ".xml", "--wrapped", packed + ".wrapped.json")
        status, packed_out, _ = inspect(packed, extra)
        assert status == 0 and summary(packed_out) == whole, packed_out.get("log")
        for name in layers + ["elevation_data.json"]:
            size = os.path.getsize(os.path.join(packed, name))
            for at in ([size // 2] if not EVERYTHING else range(0, size, max(1, size // 40))):
                def flip(path, at=at):
                    data = bytearray(open(path, "rb").read())
                    data[at] ^= 1 << random.randrange(8)
                    open(path, "wb").write(bytes(data))
                case(f"packed {name}: a bit flipped at {at}", name, flip, packed, extra)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{counts['cases']} cases: {counts['whole']} loaded whole, {counts['named']} loaded with a "
          f"line naming the damaged file, {counts['refused']} refused, {len(failures)} failed")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
