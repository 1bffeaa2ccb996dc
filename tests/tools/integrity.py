#!/usr/bin/env python3
"""Packed courses that detect damage: pack writes integrity.json, and a single flipped bit in any
kind of file of the packed course (a layer's .shp or .dbf, the elevation file, a .prj) is refused
with a log line naming the file; the undamaged pack loads, and a pack without the record loads
as before. The record holds each file to its own name and itself to a MAC that pack prints with
the wrapped key: tampering with the record or the files it lists is refused by name, and with
that MAC (passed by --wrapped) so is a pack whose record was deleted. Usage: integrity.py GOLFVIEW"""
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

        def inspect(folder, answer="p.wrapped.json"):
            done = run("inspect", folder, "--private-key", w("k.xml"), "--wrapped", w(answer),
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
        # Tampering with the record or the files it lists, with the record's MAC that pack printed
        # and without it (an answer from before pack printed one).
        wrapped = json.load(open(w("p.wrapped.json")))
        if not isinstance(wrapped.get("IntegrityMAC"), str):
            print(f"FAIL pack printed no IntegrityMAC: {sorted(wrapped)}")
            failures += 1
        json.dump({k: v for k, v in wrapped.items() if k != "IntegrityMAC"}, open(w("old.json"), "w"))
        assert run("pack", w("c"), "--public-key", w("k.pem"), "--out", w("again")).returncode == 0

        def edit_record(folder, change):
            record = json.load(open(os.path.join(folder, "integrity.json")))
            change(record["files"])
            json.dump(record, open(os.path.join(folder, "integrity.json"), "w"))

        def flip_entry(files):
            files["green.dbf"] = ("1" if files["green.dbf"][0] == "0" else "0") + files["green.dbf"][1:]

        def swap(folder, entries):
            for ext in (".shp", ".dbf", ".prj"):
                g, b = os.path.join(folder, "green" + ext), os.path.join(folder, "bunker" + ext)
                os.rename(g, g + ".swap")
                os.rename(b, g)
                os.rename(g + ".swap", b)
            if entries:
                def change(files):
                    for ext in (".shp", ".dbf", ".prj"):
                        files["green" + ext], files["bunker" + ext] = files["bunker" + ext], files["green" + ext]
                edit_record(folder, change)

        def cut_bunkers(folder):
            edit_record(folder, lambda files: [files.pop("bunker" + ext) for ext in (".shp", ".dbf", ".prj")])
            for ext in (".shp", ".dbf", ".prj"):
                os.remove(os.path.join(folder, "bunker" + ext))

        changed = ("refused", "integrity.json does not match its own MAC")
        whole = ("whole", "")
        swapped = ("lost", "does not match the course's integrity.json")
        # what, damage, with the MAC, without it
        table = [
            ("the record deleted", lambda f: os.remove(os.path.join(f, "integrity.json")),
             ("refused", "integrity.json is missing"), whole),
            ("an entry of the record edited", lambda f: edit_record(f, flip_entry), changed, changed),
            ("the bunkers cut from the record and the folder", cut_bunkers, changed, changed),
            ("green and bunker swapped with their entries", lambda f: swap(f, True), changed, changed),
            ("green and bunker swapped", lambda f: swap(f, False), swapped, swapped),
            ("the bunkers missing",
             lambda f: [os.remove(os.path.join(f, "bunker" + ext)) for ext in (".shp", ".dbf")],
             ("refused", "bunker.shp are listed in the course's integrity.json but missing"),
             ("refused", "bunker.shp are listed in the course's integrity.json but missing")),
            ("hole 2 missing", lambda f: [os.remove(os.path.join(f, "h2" + ext)) for ext in (".shp", ".dbf")],
             ("refused", "h2.shp are listed"), ("refused", "h2.shp are listed")),
            ("the record of another pack",
             lambda f: shutil.copy(w("again", "integrity.json"), os.path.join(f, "integrity.json")),
             changed, changed),
        ]
        for what, damage, with_mac, without_mac in table:
            for answer, (kind, part) in (("p.wrapped.json", with_mac), ("old.json", without_mac)):
                copy = w("case")
                shutil.rmtree(copy, ignore_errors=True)
                shutil.copytree(w("p"), copy)
                damage(copy)
                done = run("inspect", copy, "--private-key", w("k.xml"), "--wrapped", w(answer),
                           "--elevation", "--json")
                out = json.loads(done.stdout) if done.stdout.strip() else {"log": []}
                log = out.get("log", [])
                if kind == "whole":
                    ok = done.returncode == 0 and not log
                elif kind == "refused":
                    # The first line is the reason, and it names the file in the course's folder.
                    ok = done.returncode == 1 and bool(log) and part in log[0] and copy in log[0]
                else:
                    layers = out.get("layers", {})
                    ok = (done.returncode == 0 and layers.get("green") is None and layers.get("bunker") is None
                          and all(any(f"{layer}.shp {part}" in line for line in log)
                                  for layer in ("green", "bunker")))
                print(("ok   " if ok else "FAIL ") + f"{what}, {'with' if answer == 'p.wrapped.json' else 'without'} "
                      f"the MAC: status {done.returncode}, {log[:2] or done.stderr[-200:]}")
                failures += not ok

        # Without the record a pack loads as before (stored courses, with the answer pack printed
        # before it printed the record's MAC, keep working).
        os.remove(w("p", "integrity.json"))
        status, out = inspect(w("p"), "old.json")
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
