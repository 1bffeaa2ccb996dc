#!/usr/bin/env python3
"""The layer check against small trees: it passes a downward include and names every upward one."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "src", "holeview"), exist_ok=True)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


CASES = [
    # (what, files, expected status, text the output must hold)
    ("downward includes pass",
     {"src/holeview/A.cpp": '#include "position/B.h"\n#include "platform/C.h"\n#include "A.h"\n',
      "tools/main.cpp": '#include "demo/X.h"\n#include "golfview/golfview.h"\n'}, 0, "every include"),
    ("an upward include fails with its file and line",
     {"src/position/P.cpp": '#include "position/P.h"\n#include "holeview/CourseTerrainLoader.h"\n'}, 1,
     "src/position/P.cpp:2"),
    ("a sideways include fails", {"src/camera/C.cpp": '#include "terrain/T.h"\n'}, 1, "src/camera/C.cpp:1"),
    ("platform includes nothing of src", {"src/platform/E.h": '  #  include "geo/G.h"\n'}, 1, "src/platform/E.h:1"),
    ("java reaches only the API and the host",
     {"java/jni/J.cpp": '#include "host/Viewer.h"\n#include "holeview/H.h"\n'}, 1, "java/jni/J.cpp:2"),
    ("a folder without a row fails", {"src/newthing/N.cpp": '#include "platform/base/Log.h"\n'}, 1,
     "no row"),
    ("system includes are not layers", {"src/geo/G.cpp": '#include <holeview/x.h>\n'}, 0, "every include"),
]


def main():
    failures = 0
    for what, files, status, text in CASES:
        got, out = run(files)
        if got != status or text not in out:
            failures += 1
            print(f"FAIL {what}: status {got}, output:\n{out}")
        else:
            print(f"ok   {what}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
