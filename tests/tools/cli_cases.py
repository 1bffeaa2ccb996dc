#!/usr/bin/env python3
"""The golfview program as its users meet it: one table of commands, each with the exit status it
must give (0 success, 1 failure, 2 usage error), a text its stderr (or stdout) must hold, and the
files that must be left exactly as they were. Usage: cli_cases.py GOLFVIEW"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])


def tree_hash(path):
    """A digest of every name, link target and file content under path (or of the file)."""
    digest = hashlib.sha256()
    if os.path.islink(path) or os.path.isfile(path):
        paths = [path]
    else:
        paths = []
        for directory, dirs, files in os.walk(path):
            dirs.sort()
            paths += [os.path.join(directory, f) for f in sorted(files)]
    for p in paths:
        digest.update(os.path.relpath(p, path).encode())
        if os.path.islink(p):
            digest.update(b"->" + os.readlink(p).encode())
        else:
            with open(p, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


def run(args, cwd):
    done = subprocess.run([GOLFVIEW] + args, cwd=cwd, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def main():
    work = tempfile.mkdtemp(prefix="golfview-cli-")
    try:
        w = lambda *p: os.path.join(work, *p)
        assert run(["make-course", w("c3"), "--holes", "3", "--elevation-points", "300"], work)[0] == 0
        assert run(["keygen", "--private-out", w("k.xml"), "--public-out", w("k.pem")], work)[0] == 0
        assert run(["keygen", "--private-out", w("other.xml"), "--public-out", w("other.pem")], work)[0] == 0
        status, wrapped, _ = run(["pack", w("c3"), "--public-key", w("k.pem"), "--out", w("p3")], work)
        assert status == 0
        os.makedirs(w("empty"))
        with open(w("shot.txt"), "w") as f:
            f.write("screenshot x.webp\n")
        with open(w("precious"), "w") as f:
            f.write("not a key\n")
        os.symlink("precious", w("link.xml"))
        os.mkfifo(w("pipe"))
        with open(w("huge"), "wb") as f:
            f.truncate(300 * 1024 * 1024)  # sparse: a 300 MB file that costs nothing
        shutil.copytree(w("c3"), w("odd"))
        shutil.copy(w("odd", "bunker.shp"), w("odd", "bunkers.shp"))
        shutil.copy(w("odd", "bunker.dbf"), w("odd", "bunkers.dbf"))

        # (what, arguments, status, text in stderr+stdout, paths that must not change)
        cases = [
            ("no subcommand", [], 2, "A subcommand is required", []),
            ("unknown option", ["inspect", w("c3"), "--bogus"], 2, "--bogus", []),
            ("keygen without its keys", ["keygen"], 2, "--private-out is required", []),
            ("pack without a source", ["pack"], 2, "SRC is required", []),
            ("make-course without a folder", ["make-course"], 2, "OUT is required", []),
            ("make-course of 19 holes", ["make-course", w("x"), "--holes", "19"], 2, "--holes", []),
            ("inspect without a course", ["inspect"], 2, "COURSE is required", []),
            ("render without --out", ["render", w("c3")], 2, "--out is required", []),
            ("flyover without --out", ["flyover", w("c3")], 2, "--out is required", []),
            ("host-script without a script", ["host-script"], 2, "FILE is required", []),
            ("view --headless without a script", ["view", "--headless"], 2, "--script", []),
            ("the version", ["--version"], 0, "golfview 0.", []),
            ("help shows the defaults", ["pack", "--help"], 0, "=256", []),
            ("help shows an example", ["pack", "--help"], 0, "Example:\n  golfview pack course", []),
            ("pack into its own source", ["pack", w("c3"), "--public-key", w("k.pem"), "--out", w("c3")],
             1, "cannot replace its source", [w("c3")]),
            ("pack into its source, forced", ["pack", w("c3"), "--public-key", w("k.pem"), "--out", w("c3"),
                                             "--force"], 1, "cannot replace its source", [w("c3")]),
            ("pack into a folder inside its source",
             ["pack", w("c3"), "--public-key", w("k.pem"), "--out", w("c3", "packed")], 1,
             "inside its source", [w("c3")]),
            ("pack over a folder that holds its source",
             ["pack", w("c3"), "--public-key", w("k.pem"), "--out", work, "--force"], 1,
             "would replace its source", [w("c3")]),
            ("pack over an earlier pack", ["pack", w("c3"), "--public-key", w("k.pem"), "--out", w("p3")], 1,
             "exists (give --force", [w("p3"), w("p3.wrapped.json")]),
            ("keygen over a key pair", ["keygen", "--private-out", w("k.xml"), "--public-out", w("k.pem")], 1,
             "exists (give --force", [w("k.xml"), w("k.pem")]),
            ("keygen with one path for both keys", ["keygen", "--private-out", w("k.xml"), "--public-out",
                                                   w("k.xml"), "--force"], 1, "files of their own", [w("k.xml")]),
            ("keygen through a link", ["keygen", "--private-out", w("link.xml"), "--public-out", w("l.pem")], 1,
             "exists", [w("precious")]),
            ("make-course into a used folder", ["make-course", w("c3"), "--holes", "1"], 1, "not empty",
             [w("c3")]),
            ("inspect of an encrypted course without a key", ["inspect", w("p3")], 1, "--private-key", []),
            ("render of an encrypted course without a key", ["render", w("p3"), "--out", w("p3.png")], 1,
             "is encrypted", []),
            ("render of a hole beyond the course", ["render", w("c3"), "--hole", "5", "--out", w("h5.png")], 1,
             "no hole 5 (its holes: 1, 2, 3)", []),
            ("flyover of a hole beyond the course", ["flyover", w("c3"), "--hole", "4", "--out", w("h4")], 1,
             "no hole 4", []),
            ("inspect of an empty folder", ["inspect", w("empty")], 1, "no perimeter point", [w("empty")]),
            ("render of an empty folder", ["render", w("empty"), "--out", w("e.png")], 1, "could not be loaded",
             []),
            ("inspect of a missing folder", ["inspect", w("none")], 1, "is not a course folder", []),
            ("a layer file of no layer's name", ["inspect", w("odd")], 0, "bunkers.shp is not a layer", []),
            ("a script line that is no command", ["view", "--headless", "--script", w("k.pem")], 1,
             "k.pem:1: unknown command", []),
            ("a device as the private key", ["inspect", w("c3"), "--private-key", "/dev/zero"], 1,
             "not a regular file", []),
            ("a pipe as the private key", ["inspect", w("c3"), "--private-key", w("pipe")], 1,
             "not a regular file", []),
            ("a folder as the private key", ["inspect", w("c3"), "--private-key", work], 1, "is a folder", []),
            ("a huge private key file", ["inspect", w("c3"), "--private-key", w("huge")], 1,
             "larger than 64 KiB", []),
            ("a huge wrapped-key file", ["inspect", w("p3"), "--private-key", w("k.xml"), "--wrapped", w("huge")],
             1, "cannot read", []),
            ("a private key the course was not packed for", ["render", w("p3"), "--private-key", w("other.xml"), "--wrapped", w("p3.wrapped.json"),
             "--out", w("o.png")], 1, "the private key in " + w("other.xml") + " does not match the one the course was packed for", []),
            ("render to a name of another image format", ["render", w("c3"), "--out", w("x.jpg")], 1,
             "cannot write " + w("x.jpg") + ": images are written as PNG only", [w("x.jpg")]),
            ("flyover to a name of another format", ["flyover", w("c3"), "--out", w("x.gif")], 1,
             "cannot write " + w("x.gif") + ": a fly-over is written as FILE.mp4", [w("x.gif")]),
            ("a view script's screenshot of another format", ["view", "--headless", w("c3"), "--script", w("shot.txt")],
             1, "cannot write x.webp: images are written as PNG only", [w("x.webp")]),
            ("a device as the host script", ["host-script", "/dev/zero"], 1, "not a regular file", []),
        ]
        failures = 0
        for what, args, status, text, kept in cases:
            before = {p: tree_hash(p) for p in kept}
            got, out, err = run(args, work)
            problems = []
            if got != status:
                problems.append(f"status {got}, not {status}")
            if text not in err + out:
                problems.append(f"no '{text}' in: {(err + out)[-400:]}")
            for p in kept:
                if tree_hash(p) != before[p]:
                    problems.append(f"{p} changed")
            if status != 0 and err.count("\n") > 1 and status == 1:
                problems.append(f"more than one line on stderr: {err}")
            print(("FAIL " if problems else "ok   ") + what + ("" if not problems else ": " + "; ".join(problems)))
            failures += bool(problems)

        # What the refused commands must not have made, and what the accepted ones did.
        for path in ("h5.png", "e.png", "p3.png", os.path.join("c3", "packed")):
            if os.path.exists(w(path)):
                print(f"FAIL a refused command wrote {path}")
                failures += 1
        with open(w("p3.wrapped.json")) as f:
            if f.read().strip() != wrapped.strip():
                print("FAIL the saved wrapped key differs from the printed one")
                failures += 1
        status, _, err = run(["make-course", w("c3"), "--holes", "1", "--force"], work)
        holes = sorted(n for n in os.listdir(w("c3")) if n.startswith("h") and n.endswith(".shp"))
        if status != 0 or holes != ["h1.shp"]:
            print(f"FAIL make-course --force left {holes} ({err})")
            failures += 1
        status, _, err = run(["keygen", "--private-out", w("link.xml"), "--public-out", w("l.pem"), "--force"],
                             work)
        if status != 0 or os.path.islink(w("link.xml")) or open(w("precious")).read() != "not a key\n" \
                or (os.stat(w("link.xml")).st_mode & 0o777) != 0o600:
            print(f"FAIL keygen --force over a link followed it or left the key readable ({err})")
            failures += 1
        # GDAL reads the projection make-course writes beside each shapefile.
        done = subprocess.run(["ogrinfo", "-so", "-al", w("c3", "green.shp")], capture_output=True, text=True)
        if done.returncode != 0 or "WGS" not in done.stdout or "84" not in done.stdout:
            print(f"FAIL ogrinfo sees no WGS 84 in green.prj: {done.stdout[-300:]}{done.stderr[-300:]}")
            failures += 1
        print(f"{len(cases)} cases, {failures} failed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
