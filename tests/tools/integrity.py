#!/usr/bin/env python3
"""Packed courses that detect damage: pack writes integrity.json, and a single flipped bit in any
kind of file of the packed course (a layer's .shp or .dbf, the elevation file, a .prj) is refused
with a log line naming the file; the undamaged pack loads, and a pack without the record loads
as before. Usage: integrity.py GOLFVIEW"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])


def run(*args):
    return subprocess.run([GOLFVIEW, *args], capture_output=True, text=True, timeout=120)


def main():
    work = tempfile.mkdtemp(prefix="golfview-integrity-")
    failures = 0
    try:
        w = lambda *p: os.path.join(work, *p)
        assert run("make-course", w("c"), "--holes", "2", "--elevation-points", "300").returncode == 0
        assert run("keygen", "--private-out", w("k.xml"), "--public-out", w("k.pem")).returncode == 0
        assert run("pack", w("c"), "--public-key", w("k.pem"), "--out", w("p")).returncode == 0
        record = json.load(open(w("p", "integrity.json")))
        packed = sorted(n for n in os.listdir(w("p")) if n != "integrity.json")
        if sorted(record["files"]) != packed:
            print(f"FAIL the record lists {sorted(record['files'])}, the pack holds {packed}")
            failures += 1

        def inspect(folder):
            done = run("inspect", folder, "--private-key", w("k.xml"), "--wrapped", w("p.wrapped.json"),
                       "--elevation", "--json")
            try:
                return done.returncode, json.loads(done.stdout)
            except ValueError:
                return done.returncode, {"log": [done.stderr]}

        status, whole = inspect(w("p"))
        if status != 0 or whole["log"]:
            print(f"FAIL the undamaged pack: status {status}, log {whole['log']}")
            failures += 1
        # Every file the viewer reads (a .prj it never reads is listed but not checked).
        for name in ("green.shp", "green.dbf", "elevation_data.json", "h1.shp"):
            copy = w("flip-" + name)
            shutil.copytree(w("p"), copy)
            data = bytearray(open(os.path.join(copy, name), "rb").read())
            data[len(data) // 2] ^= 0x10
            open(os.path.join(copy, name), "wb").write(bytes(data))
            status, out = inspect(copy)
            named = [line for line in out["log"] if name in line and "integrity.json" in line]
            layer = name.rsplit(".", 1)[0]
            refused = (name == "elevation_data.json" and status == 1) or \
                (out.get("layers", {}).get(layer) is None and name != "h1.shp") or \
                (name == "h1.shp" and "1" not in out.get("holes", {}))
            ok = bool(named) and refused
            print(("ok   " if ok else "FAIL ") + f"a flipped bit in {name}: {named or out['log']}")
            failures += not ok
        # Without the record a pack loads as before (stored courses keep working).
        os.remove(w("p", "integrity.json"))
        status, out = inspect(w("p"))
        if status != 0 or out["log"]:
            print(f"FAIL a pack without integrity.json: status {status}, log {out['log']}")
            failures += 1
        # A damaged record refuses the course, by name.
        open(w("p", "integrity.json"), "w").write("{\"files\": [")
        status, out = inspect(w("p"))
        if status != 1 or not any("integrity.json" in line for line in out["log"]):
            print(f"FAIL a damaged integrity.json: status {status}, log {out['log']}")
            failures += 1
        print(f"integrity: {failures} failed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
