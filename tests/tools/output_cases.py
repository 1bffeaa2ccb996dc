#!/usr/bin/env python3
"""What the golfview program writes, as a hostile or unlucky user meets it. Two tables:

- failed writes: a write that cannot be done (a file-size limit, an encoder that stops or fails,
  a JSON text the viewer refuses, a full standard output) ends the command with status 1 and one
  line naming what failed, and leaves no output, whole or partial;
- output files: an existing file is replaced only with --force, a link is never followed (with
  --force the link itself is replaced), a folder or a pipe is never replaced, pack refuses a link
  in its source, and an interrupted command leaves nothing behind.

Usage: output_cases.py GOLFVIEW"""
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

GOLFVIEW = os.path.abspath(sys.argv[1])
SMALL = ["--width", "64", "--height", "64"]


def run(args, cwd, env=None, file_limit=None, stdout=subprocess.PIPE):
    def limit():
        if file_limit is not None:
            # A write past the limit then fails with EFBIG instead of ending the program.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))
    done = subprocess.run([GOLFVIEW] + args, cwd=cwd, env=env, stdout=stdout, stderr=subprocess.PIPE,
                          text=True, timeout=120, preexec_fn=limit, restore_signals=file_limit is None)
    return done.returncode, done.stdout or "", done.stderr


def content(path):
    """What stands at path: a link's target, a file's bytes, or a marker for anything else."""
    if os.path.islink(path):
        return "link->" + os.readlink(path)
    if not os.path.lexists(path):
        return None
    mode = os.lstat(path).st_mode
    if stat.S_ISREG(mode):
        with open(path, "rb") as f:
            return f.read()
    return "mode %o" % stat.S_IFMT(mode)


def fresh_files(root):
    """The half-written files a command left: its fresh names are .NAME.new-XXXXXX."""
    left = []
    for directory, dirs, files in os.walk(root):
        left += [os.path.join(directory, f) for f in files + dirs if ".new-" in f]
    return left


def fake_ffmpeg(folder, body):
    os.makedirs(folder)
    path = os.path.join(folder, "ffmpeg")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n# the output is the last argument\nfor a; do out=$a; done\n" + body + "\n")
    os.chmod(path, 0o755)
    env = dict(os.environ)
    env["PATH"] = folder + os.pathsep + env.get("PATH", "")
    return env


def main():
    work = tempfile.mkdtemp(prefix="golfview-outputs-")
    failures = 0

    def check(ok, what):
        nonlocal failures
        print(("ok   " if ok else "FAIL ") + what)
        failures += not ok

    try:
        w = lambda *p: os.path.join(work, *p)
        assert run(["make-course", w("c1"), "--holes", "1", "--elevation-points", "200"], work)[0] == 0
        for name, text in (("old.png", "an old picture\n"), ("old.svg", "an old chart\n"),
                           ("old.mp4", "an old video\n"), ("precious", "not yours\n")):
            with open(w(name), "w") as f:
                f.write(text)
        os.symlink("precious", w("link.png"))
        os.symlink("precious", w("link.svg"))
        os.makedirs(w("folder.png"))
        os.mkfifo(w("pipe.png"))
        os.makedirs(w("elsewhere"))
        os.symlink("elsewhere", w("linked-holes"))
        shutil.copytree(w("c1"), w("linky"))
        os.remove(w("linky", "green.dbf"))
        os.symlink(w("c1", "green.dbf"), w("linky", "green.dbf"))

        def script(name, lines):
            with open(w(name), "w") as f:
                f.write("".join(line + "\n" for line in lines))
            return w(name)

        load = 'Load3DView {"FilesPath": "%s", "HoleNumber": 1}' % w("c1")
        snap_old = script("snap-old.hs", [load, "wait-hole", "snapshot " + w("old.png")])
        snap_link = script("snap-link.hs", [load, "wait-hole", "snapshot " + w("link.png")])
        snap_new = script("snap-new.hs", [load, "wait-hole", "snapshot " + w("snap-new.png")])
        bad_json = script("bad.hs", ['Load3DView {"FilesPath": ', "frames 1"])
        writer = fake_ffmpeg(w("ffmpeg-writes"), 'cat > "$out"')
        quitter = fake_ffmpeg(w("ffmpeg-quits"), "exit 3")
        failer = fake_ffmpeg(w("ffmpeg-fails"), "cat > /dev/null; exit 1")

        # (what, arguments, environment, file-size limit, status, text in stderr, paths kept as they
        # were, paths that must not be there after)
        failed_writes = [
            ("render past a file-size limit", ["render", w("c1"), *SMALL, "--out", w("limit.png")], None, 512,
             1, "cannot write " + w("limit.png") + ": File too large", [], [w("limit.png")]),
            ("render onto a full device", ["render", w("c1"), *SMALL, "--out", "/dev/full", "--force"], None,
             None, 1, "cannot write /dev/full", ["/dev/full"], []),
            ("a snapshot past a file-size limit", ["host-script", snap_new], None, 512, 1,
             "line 3: cannot write " + w("snap-new.png") + ": File too large", [], [w("snap-new.png")]),
            ("profile past a file-size limit", ["profile", w("c1"), "--out", w("limit.svg")], None, 512, 1,
             "cannot write " + w("limit.svg") + ": File too large", [], [w("limit.svg")]),
            ("inspect --svg past a file-size limit", ["inspect", w("c1"), "--hole", "1", "--svg", w("limit.svg")],
             None, 512, 1, "cannot write " + w("limit.svg") + ": File too large", [], [w("limit.svg")]),
            ("an encoder that stops taking frames", ["flyover", w("c1"), *SMALL, "--fps", "2", "--quiet", "--out", w("q.mp4")],
             quitter, None, 1, "cannot write " + w("q.mp4") + ": ffmpeg stopped taking frames (ffmpeg exited "
             "with status 3)", [], [w("q.mp4")]),
            ("an encoder that fails", ["flyover", w("c1"), *SMALL, "--fps", "2", "--quiet", "--out", w("f.mp4")], failer,
             None, 1, "cannot write " + w("f.mp4") + ": ffmpeg could not encode it (ffmpeg exited with status 1)",
             [], [w("f.mp4")]),
            ("a host message of bad JSON", ["host-script", bad_json], None, None, 1,
             "line 1: Load3DView refused its JSON text: invalid JSON", [], []),
        ]
        output_files = [
            ("render over a file", ["render", w("c1"), *SMALL, "--out", w("old.png")], None, None, 1,
             w("old.png") + " exists (give --force to replace it)", [w("old.png")], []),
            ("render through a link", ["render", w("c1"), *SMALL, "--out", w("link.png")], None, None, 1,
             w("link.png") + " exists", [w("link.png"), w("precious")], []),
            ("render onto a folder, forced", ["render", w("c1"), *SMALL, "--out", w("folder.png"), "--force"],
             None, None, 1, "cannot replace " + w("folder.png") + ": it is a folder", [w("folder.png")], []),
            ("render onto a pipe, forced", ["render", w("c1"), *SMALL, "--out", w("pipe.png"), "--force"], None,
             None, 1, "cannot replace " + w("pipe.png") + ": it is not a regular file", [w("pipe.png")], []),
            ("render --all-holes into a link", ["render", w("c1"), *SMALL, "--all-holes", "--out",
                                                w("linked-holes")], None, None, 1, "it is a link",
             [w("linked-holes"), w("elsewhere")], []),
            ("flyover over a video", ["flyover", w("c1"), *SMALL, "--fps", "2", "--quiet", "--out", w("old.mp4")], writer,
             None, 1, w("old.mp4") + " exists (give --force", [w("old.mp4")], []),
            ("profile over a chart", ["profile", w("c1"), "--out", w("old.svg")], None, None, 1,
             w("old.svg") + " exists (give --force", [w("old.svg")], []),
            ("inspect --svg through a link", ["inspect", w("c1"), "--hole", "1", "--svg", w("link.svg")], None,
             None, 1, w("link.svg") + " exists", [w("link.svg"), w("precious")], []),
            ("a snapshot over a file", ["host-script", snap_old], None, None, 1,
             "line 3: " + w("old.png") + " exists (give --force", [w("old.png")], []),
            ("a snapshot through a link", ["host-script", snap_link], None, None, 1,
             "line 3: " + w("link.png") + " exists", [w("link.png"), w("precious")], []),
            ("pack of a source with a link", ["pack", w("linky"), "--public-key", w("k.pem"), "--out",
                                              w("packed")], None, None, 1,
             w("linky", "green.dbf") + " is a link", [w("linky")], [w("packed"), w("packed.wrapped.json")]),
        ]
        assert run(["keygen", "--private-out", w("k.xml"), "--public-out", w("k.pem")], work)[0] == 0

        for title, table in (("failed writes", failed_writes), ("output files", output_files)):
            print("== " + title)
            for what, args, env, file_limit, status, text, kept, absent in table:
                before = {p: content(p) for p in kept}
                got, out, err = run(args, work, env=env, file_limit=file_limit)
                problems = []
                if got != status:
                    problems.append(f"status {got}, not {status}")
                if text not in err:
                    problems.append(f"no '{text}' in: {err[-400:]}")
                if status != 0 and err.count("\n") != 1:
                    problems.append(f"not one line on stderr: {err}")
                problems += [f"{p} changed" for p in kept if content(p) != before[p]]
                problems += [f"{p} was written" for p in absent if os.path.lexists(p)]
                problems += [f"{p} was left behind" for p in fresh_files(work)]
                check(not problems, what + ("" if not problems else ": " + "; ".join(problems)))

        print("== accepted")
        # A full standard output is a failed write too.
        with open("/dev/full", "w") as full:
            got, _, err = run(["inspect", w("c1")], work, stdout=full)
        check(got == 1 and "cannot write to the standard output" in err,
              f"inspect onto a full standard output: status {got}, {err.strip()}")
        # --force replaces a file and a link itself, never what the link leads to.
        for out in ("old.png", "link.png"):
            got, _, err = run(["render", w("c1"), *SMALL, "--out", w(out), "--force"], work)
            data = content(w(out))
            check(got == 0 and isinstance(data, bytes) and data.startswith(b"\x89PNG")
                  and content(w("precious")) == b"not yours\n", f"render --force over {out} ({err.strip()})")
        got, _, err = run(["host-script", snap_old, "--force"], work)
        check(got == 0 and content(w("old.png")).startswith(b"\x89PNG"), f"host-script --force ({err.strip()})")
        got, _, err = run(["profile", w("c1"), "--out", w("link.svg"), "--force"], work)
        check(got == 0 and content(w("link.svg")).startswith(b"<svg") and content(w("precious")) == b"not yours\n",
              f"profile --force over a link ({err.strip()})")
        got, _, err = run(["inspect", w("c1"), "--hole", "1", "--svg", w("old.svg"), "--force"], work)
        check(got == 0 and content(w("old.svg")).startswith(b"<svg"), f"inspect --svg --force ({err.strip()})")
        got, _, err = run(["flyover", w("c1"), *SMALL, "--fps", "2", "--out", w("old.mp4"), "--force", "--quiet"],
                          work, env=writer)
        frames = content(w("old.mp4"))
        check(got == 0 and isinstance(frames, bytes) and len(frames) % (64 * 64 * 4) == 0 and len(frames) > 0,
              f"flyover --force puts the encoder's file in place ({err.strip()})")
        check(not fresh_files(work), f"nothing left behind: {fresh_files(work)}")

        print("== interrupted")
        # An encoder that takes no frames: the fly-over waits on the pipe until it is ended.
        stuck = fake_ffmpeg(w("ffmpeg-stuck"), 'echo partial > "$out"; exec sleep 60')
        for number in (signal.SIGINT, signal.SIGTERM):
            child = subprocess.Popen([GOLFVIEW, "flyover", w("c1"), *SMALL, "--out", w("cut.mp4"), "--quiet"],
                                     cwd=work, env=stuck, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
            deadline = time.time() + 60
            while not fresh_files(work) and time.time() < deadline and child.poll() is None:
                time.sleep(0.05)
            started = bool(fresh_files(work))
            time.sleep(0.3)
            os.killpg(child.pid, number)
            child.wait(timeout=60)
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            check(started and child.returncode == -number and not os.path.lexists(w("cut.mp4"))
                  and not fresh_files(work),
                  f"{signal.Signals(number).name} mid-way: status {child.returncode}, left {fresh_files(work)}")

        print(f"{len(failed_writes) + len(output_files)} cases, {failures} failed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
