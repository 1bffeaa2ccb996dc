#!/usr/bin/env python3
"""Long commands show their progress on stderr: one bar redrawn in place on a terminal, a plain
line at every tenth when stderr is a pipe, nothing with --quiet; stdout is the same in all three.
Usage: progress.py GOLFVIEW"""
import os
import pty
import shutil
import subprocess
import sys
import tempfile

GOLFVIEW = os.path.abspath(sys.argv[1])


def run(args, cwd, terminal):
    """Exit status, stdout and stderr, stderr on a pseudo-terminal when asked."""
    if not terminal:
        done = subprocess.run([GOLFVIEW] + args, cwd=cwd, capture_output=True, text=True, timeout=300)
        return done.returncode, done.stdout, done.stderr
    leader, follower = pty.openpty()
    process = subprocess.Popen([GOLFVIEW] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=follower)
    os.close(follower)
    err = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:
            break
        if not chunk:
            break
        err += chunk
    out = process.stdout.read().decode()
    process.wait(timeout=300)
    os.close(leader)
    return process.returncode, out, err.decode()


def main():
    work = tempfile.mkdtemp(prefix="golfview-progress-")
    try:
        assert run(["make-course", "c", "--holes", "3", "--elevation-points", "300"], work, False)[0] == 0
        # Small frames: the progress is the same, and a checked build draws them in time.
        small = ["--width", "320", "--height", "180"]
        jobs = [("render --all-holes", ["render", "c", "--all-holes", *small, "--out", "holes"], "render: hole"),
                ("flyover", ["flyover", "c", "--hole", "1", "--fps", "10", *small, "--out", "frames"],
                 "flyover: frame")]
        failures = 0
        for what, args, label in jobs:
            outs = {}
            for mode in ("pipe", "terminal", "quiet"):
                status, out, err = run(args + (["--quiet"] if mode == "quiet" else []), work, mode == "terminal")
                outs[mode] = out
                problems = []
                if status != 0:
                    problems.append(f"status {status}: {err[-300:]}")
                lines = [l for l in err.replace("\r\n", "\n").split("\n") if l]
                if mode == "pipe":
                    if "\r" in err or not lines or any(not l.startswith(label + ": ") for l in lines):
                        problems.append(f"not plain lines of {label}: {err[-300:]!r}")
                    elif not lines[-1].startswith(label + ": 100% ") or len(lines) > 10:
                        problems.append(f"not one line a tenth ending at 100%: {lines}")
                if mode == "terminal":
                    bar = err.replace("\r\n", "\n")  # the terminal's own line ends
                    redraws = bar.count("\r" + label + " [")
                    if redraws < 2 or "100%" not in bar.rsplit("\r", 1)[-1] or "\n" in bar.rstrip("\n"):
                        problems.append(f"not one bar redrawn in place to 100%: {err[-300:]!r}")
                if mode == "quiet" and err:
                    problems.append(f"stderr with --quiet: {err[-300:]!r}")
                print(("FAIL " if problems else "ok   ") + f"{what} ({mode})" + "".join("\n     " + p for p in problems))
                failures += bool(problems)
                shutil.rmtree(os.path.join(work, args[-1]), ignore_errors=True)
            if len(set(outs.values())) != 1:
                print(f"FAIL {what}: stdout differs between modes: {outs}")
                failures += 1
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
