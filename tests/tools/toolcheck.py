"""What the command-line tool's tests share: running the tool, gathering failed checks, and
distances on the globe."""
import math
import subprocess
import sys

EARTH_RADIUS = 6378137.0
METRES_PER_YARD = 0.9144

failures = []


class ToolFailed(AssertionError):
    """A run of the tool that had to succeed failed: a case that meets it fails as a whole."""


def check(ok, what):
    """Records a failed check and goes on, so that one run reports every fault it finds."""
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)
    return ok


def finish():
    """Ends the test: failed when any check failed."""
    if failures:
        raise SystemExit(f"{len(failures)} checks failed")


def run(tool, *args, ok=True, timeout=300, cwd=None):
    """The tool's run; with `ok`, a failed run raises ToolFailed with its error."""
    done = subprocess.run([tool, *map(str, args)], capture_output=True, text=True,
                          timeout=timeout, cwd=cwd)
    if ok and done.returncode != 0:
        raise ToolFailed(f"golfview {' '.join(map(str, args))} failed: {done.stderr.strip()}")
    return done


def haversine_metres(a, b):
    """Great-circle distance between two (longitude, latitude) points in degrees."""
    lat1, lat2 = math.radians(a[1]), math.radians(b[1])
    dlat, dlon = lat2 - lat1, math.radians(b[0] - a[0])
    h = math.sin(dlat / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin(dlon / 2) ** 2
    return 2 * EARTH_RADIUS * math.atan2(math.sqrt(h), math.sqrt(1 - h))
