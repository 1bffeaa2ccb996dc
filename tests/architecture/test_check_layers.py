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
    # (what, files, expected status, text the output must hold: a failure's lines end with the count,
    # so no other include of the case was refused)
    ("downward includes pass",
     {"src/holeview/A.cpp": '#include "position/B.h"\n#include "platform/render/C.h"\n#include "A.h"\n',
      "src/demo/D.cpp": '#include "host/V.h"\n#include "platform/desktop/W.h"\n',
      "src/platform/render/R.cpp": '#include "platform/ui/U.h"\n#include "platform/engine/E.h"\n'
                                   '#include "platform/io/F.h"\n#include "../engine/M.h"\n',
      "src/platform/engine/E.h": '#include "platform/location/L.h"\n#include "platform/base/Log.h"\n',
      "tools/main.cpp": '#include "demo/X.h"\n#include "golfview/golfview.h"\n'}, 0, "every include"),
    ("an upward include fails with its file and line",
     {"src/position/P.cpp": '#include "position/P.h"\n#include "holeview/CourseTerrainLoader.h"\n'}, 1,
     "src/position/P.cpp:2: position/ may not include holeview/CourseTerrainLoader.h\n1 include(s)"),
    ("a sideways include fails", {"src/camera/C.cpp": '#include "terrain/T.h"\n'}, 1, "src/camera/C.cpp:1"),
    ("platform includes nothing of src", {"src/platform/engine/E.h": '  #  include "geo/G.h"\n'}, 1,
     "src/platform/engine/E.h:1"),
    ("the platform's base includes no other facility",
     {"src/platform/base/Log.cpp": '#include "platform/base/Log.h"\n'
                                   '#include "platform/engine/Engine.h"\n'}, 1,
     "src/platform/base/Log.cpp:2: platform/base/ may not include platform/engine/Engine.h\n1 include(s)"),
    ("a facility includes none beside it",
     {"src/platform/physics/P.cpp": '#include "platform/engine/E.h"\n#include "platform/tween/T.h"\n'}, 1,
     "src/platform/physics/P.cpp:2: platform/physics/ may not include platform/tween/T.h\n1 include(s)"),
    ("a relative include is read from the includer's folder",
     {"src/platform/io/F.cpp": '#include "../base/B.h"\n#include "../engine/E.h"\n'}, 1,
     "src/platform/io/F.cpp:2: platform/io/ may not include ../engine/E.h\n1 include(s)"),
    ("the golf layers leave the desktop window to the tools",
     {"src/host/H.cpp": '#include "platform/render/R.h"\n#include "platform/desktop/W.h"\n'}, 1,
     "src/host/H.cpp:2: host/ may not include platform/desktop/W.h\n1 include(s)"),
    ("java reaches only the API and the host",
     {"java/jni/J.cpp": '#include "host/Viewer.h"\n#include "holeview/H.h"\n'}, 1,
     "java/jni/J.cpp:2: java/ may not include holeview/H.h\n1 include(s)"),
    ("a folder without a row fails", {"src/newthing/N.cpp": '#include "platform/base/Log.h"\n'}, 1,
     "no row"),
    ("a platform folder without a row fails",
     {"src/platform/newthing/N.cpp": '#include "platform/base/Log.h"\n'}, 1, "'platform/newthing' has no row"),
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
