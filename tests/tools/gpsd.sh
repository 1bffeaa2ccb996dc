#!/usr/bin/env bash
# A walk down hole 1 through a real gpsd: gpsfake replays an NMEA log to a daemon on a free
# loopback port, the host script follows the fixes, and the labels count down as the player walks.
set -euo pipefail
golfview="$1"
python="$2"
log="$3"
work="$(mktemp -d)"
fake=""
cleanup() {
  [ -n "$fake" ] && kill -- -"$fake" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$golfview" make-course "$work/course" --holes 2 --elevation-points 1500 --seed 1 > /dev/null
port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat > "$work/walk.hostscript" <<SCRIPT
Load3DView {"FilesPath": "$work/course", "HoleNumber": 1, "GPSEnabled": true, "DistanceUnit": 2, "LayupPlanningEnabled": true}
wait-hole
labels
wait-fix
labels
snapshot $work/walk1.png
wait-fix
labels
wait-fix
labels
snapshot $work/walk3.png
rightclick 640 300
SCRIPT
# The daemon first, in a session of its own so the daemon it starts goes with it. It replays the
# log from its start whether or not a client listens (-n: gpsd reads the device at once rather
# than on the first watch): the log stands on the tee long enough for a slow viewer (under a
# sanitizer, drawing every frame) to connect before the walk begins.
# gpsfake names gpsd's control socket after its own pid under TMPDIR and leaves it behind; a stale
# one with a reused pid makes it hand the device to a socket nobody listens on, and so does a
# daemon caught between creating the socket and listening on it. Each try gets its own folder,
# and a try whose daemon never shows the device is started again.
start_gpsfake() {
  mkdir -p "$work/gpsfake$1"
  TMPDIR="$work/gpsfake$1" setsid gpsfake -1 -n -P "$port" -c 0.5 "$log" > "$work/gpsfake.log" 2>&1 &
  fake=$!
}
# gpsfake can outlive its TERM when its daemon is already gone: after a grace, KILL the group.
stop_gpsfake() {
  kill -- -"$fake" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$fake" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- -"$fake" 2>/dev/null || true
  wait "$fake" 2>/dev/null || true
  fake=""
}
device_up() {
  "$python" - "$port" <<'PY'
import json, socket, sys, time
end = time.monotonic() + 15
while time.monotonic() < end:
    try:
        with socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1) as s:
            s.settimeout(5)
            replies = s.makefile("rb")
            replies.readline()
            s.sendall(b"?DEVICES;\n")
            if json.loads(replies.readline()).get("devices"):
                sys.exit(0)
    except (OSError, ValueError):
        pass
    time.sleep(0.05)
sys.exit(1)
PY
}
for try in 1 2 3; do
  start_gpsfake "$try"
  device_up && break
  stop_gpsfake
  [ "$try" = 3 ] && fail "gpsd did not come up with the log's device in three tries: $(cat "$work/gpsfake.log")"
done
"$golfview" host-script "$work/walk.hostscript" --location "gpsd:$port" > "$work/walk.out" 2>&1 ||
  fail "host script failed: $(cat "$work/walk.out")
gpsfake: $(cat "$work/gpsfake.log")"

"$python" - "$work/walk.out" <<'PY' || fail "the walk was not followed: $(cat "$work/walk.out")
gpsfake: $(cat "$work/gpsfake.log")"
import re, sys
text = open(sys.argv[1]).read()
fixes = [tuple(map(float, m)) for m in re.findall(r": fix ([-\d.]+) ([-\d.]+)", text)]
labels = re.findall(r": labels front=(\d+)m back=(\d+)m bunkers=\S+ player=([-\d.]+),([-\d.]+)", text)
assert len(fixes) == 3, fixes
assert all(b[0] > a[0] for a, b in zip(fixes, fixes[1:])), "fixes do not walk north"
assert abs(fixes[0][0] - 47.300628) < 3e-6, f"the walk did not start on the tee: {fixes}"
assert all(abs(lon - 8.500994) < 2e-6 for _, lon in fixes), fixes
# Before the first fix the player stands on the tee; after it on the logged track.
assert len(labels) == 4, labels
front = [int(l[0]) for l in labels]
assert all(b < a for a, b in zip(front, front[1:])), f"labels do not count down: {front}"
zs = [float(l[3]) for l in labels[1:]]
assert all(b > a for a, b in zip(zs, zs[1:])), f"marker does not move along the track: {zs}"
assert all(abs(float(l[2]) - 88.1) < 0.5 for l in labels[1:]), labels
assert "orbelLayupPlanned" in text
PY
[ -s "$work/walk1.png" ] && [ -s "$work/walk3.png" ] || fail "snapshots missing"
if cmp -s "$work/walk1.png" "$work/walk3.png"; then fail "the view did not change as the player walked"; fi
[ -n "${GOLFVIEW_KEEP_WALK:-}" ] && cp "$work"/walk*.png "$GOLFVIEW_KEEP_WALK"/

# The daemon gone: one line, and the view measures from the tee.
stop_gpsfake
printf 'Load3DView {"FilesPath": "%s", "HoleNumber": 1, "GPSEnabled": true}\nwait-hole\nlabels\n' "$work/course" > "$work/nogpsd.hostscript"
"$golfview" host-script "$work/nogpsd.hostscript" --location "gpsd:$port" > "$work/nogpsd.out"
[ "$(grep -c "gpsd: cannot connect to 127.0.0.1:$port" "$work/nogpsd.out")" = 1 ] ||
  fail "no single line for a missing daemon: $(cat "$work/nogpsd.out")"
grep -q "orbelHoleLoaded" "$work/nogpsd.out" || fail "the hole did not load without a daemon"
for bad in gpsd:0 gpsd:65536 gpsd:x gpsd: ; do
  if "$golfview" host-script "$work/nogpsd.hostscript" --location "$bad" 2> "$work/err"; then fail "$bad accepted"; fi
  grep -q "unknown location source" "$work/err" || fail "no reason for $bad"
done
echo "gpsd: ok"
