#!/usr/bin/env bash
# golfview render end to end: a plain and an encrypted course give the same picture of the
# size asked for, and bad input fails with one clear line.
set -euo pipefail
golfview="$1"
python="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$golfview" make-course "$work/plain" --holes 2 --elevation-points 1500 --seed 4 > /dev/null
"$golfview" keygen --private-out "$work/key.xml" --public-out "$work/key.pem"
"$golfview" pack "$work/plain" --public-key "$work/key.pem" --out "$work/enc" > "$work/wrapped.json"

"$golfview" render "$work/plain" --hole 2 --width 320 --height 180 --out "$work/plain.png"
"$golfview" render "$work/enc" --hole 2 --width 320 --height 180 --private-key "$work/key.xml" \
  --wrapped "$work/wrapped.json" --out "$work/enc.png"
"$python" - "$work/plain.png" <<'PY' || fail "not a 320 x 180 PNG"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
assert struct.unpack(">II", data[16:24]) == (320, 180)
PY
cmp -s "$work/plain.png" "$work/enc.png" || fail "the encrypted course renders differently"

# A different hole is a different picture.
"$golfview" render "$work/plain" --hole 1 --width 320 --height 180 --out "$work/other.png"
if cmp -s "$work/plain.png" "$work/other.png"; then fail "holes 1 and 2 look the same"; fi

if "$golfview" render "$work/plain" --prefs '{"DistanceUnit": ' --out "$work/x.png" 2> "$work/err"; then
  fail "bad --prefs accepted"
fi
grep -q -- "--prefs" "$work/err" || fail "no reason for bad --prefs: $(cat "$work/err")"
if "$golfview" render "$work/none" --out "$work/x.png" 2> "$work/err"; then fail "a missing course rendered"; fi
grep -q "not a course folder" "$work/err" || fail "no reason for a missing course"
[ ! -e "$work/x.png" ] || fail "a failed render wrote a picture"
# inspect --labels: the distance texts after the same host path, in the unit asked for.
"$golfview" inspect "$work/plain" --hole 2 --labels --prefs '{"DistanceUnit": 2}' --json > "$work/labels.json"
"$python" - "$work/labels.json" <<'PY' || fail "labels: $(cat "$work/labels.json")"
import json, sys
labels = json.load(open(sys.argv[1]))["labels"]
assert labels["greenFront"].endswith("m") and labels["greenBack"].endswith("m"), labels
assert int(labels["greenFront"][:-1]) < int(labels["greenBack"][:-1]), labels
assert labels["greenFrontHidden"] is False and labels["target"].endswith("m"), labels
assert all(b.endswith("m") for b in labels["bunkers"]), labels
assert len(labels["greenFrontPoint"]) == 3 and len(labels["greenCenter"]) == 3, labels
PY

# A host script's snapshots: the hole once loaded, then moving on during a fly-over.
cat > "$work/fly.hostscript" <<SCRIPT
Load3DView {"FilesPath": "$work/plain", "HoleNumber": 1}
wait-hole
snapshot $work/shot0.png
fly
frames 20
snapshot $work/shot1.png
SCRIPT
"$golfview" host-script "$work/fly.hostscript" > "$work/fly.out"
grep -q "orbelHoleLoaded" "$work/fly.out" || fail "wait-hole did not wait for the hole: $(cat "$work/fly.out")"
grep -q "snapshot $work/shot1.png" "$work/fly.out" || fail "no snapshot reported"
[ -s "$work/shot0.png" ] && [ -s "$work/shot1.png" ] || fail "snapshots missing"
if cmp -s "$work/shot0.png" "$work/shot1.png"; then fail "the fly-over did not move the view"; fi
echo "snapshot" > "$work/bad.hostscript"
if "$golfview" host-script "$work/bad.hostscript" 2> "$work/err"; then fail "snapshot without a file accepted"; fi
grep -q "snapshot needs a file name" "$work/err" || fail "no reason for a bare snapshot"
# Fix sources: an NMEA log that cannot be read is said once and the view goes on from the tee.
printf 'Load3DView {"FilesPath": "%s", "HoleNumber": 1, "GPSEnabled": true}\nwait-hole\n' "$work/plain" > "$work/gps.hostscript"
"$golfview" host-script "$work/gps.hostscript" --location "nmea:$work/none.nmea" > "$work/gps.out"
[ "$(grep -c "NMEA replay: cannot read" "$work/gps.out")" = 1 ] || fail "no single line for a missing log: $(cat "$work/gps.out")"
grep -q "orbelHoleLoaded" "$work/gps.out" || fail "the hole did not load without a fix source"
if "$golfview" host-script "$work/gps.hostscript" --location carrier-pigeon 2> "$work/err"; then fail "unknown source accepted"; fi
grep -q "unknown location source" "$work/err" || fail "no reason for an unknown source"
# Every hole and the contact sheet of them all.
"$golfview" render "$work/plain" --all-holes --width 320 --height 180 --out "$work/all" > "$work/all.out"
[ "$(wc -l < "$work/all.out")" = 3 ] || fail "render --all-holes did not list three pictures: $(cat "$work/all.out")"
"$python" - "$work/all" <<'PY' || fail "the contact sheet is wrong"
import struct, sys, zlib
def size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])
folder = sys.argv[1]
assert size(f"{folder}/hole-01.png") == (320, 180)
assert size(f"{folder}/hole-02.png") == (320, 180)
# Six to a row, each shrunk to a quarter, 6 px apart.
assert size(f"{folder}/overview.png") == (6 * 80 + 7 * 6, 45 + 2 * 6), size(f"{folder}/overview.png")
PY
if cmp -s "$work/all/hole-01.png" "$work/all/hole-02.png"; then fail "two holes, one picture"; fi

# The fly-over: numbered frames into a folder, and an H.264 MP4 when ffmpeg is there.
"$golfview" flyover "$work/plain" --hole 1 --width 160 --height 90 --fps 2 --out "$work/fly" > "$work/fly.out"
frames=$(ls "$work/fly" | grep -c '^frame-[0-9]*\.png$')
[ "$frames" -gt 20 ] || fail "only $frames fly-over frames"
grep -q "$work/fly: $frames frames at 2 fps" "$work/fly.out" || fail "fly-over report: $(cat "$work/fly.out")"
if cmp -s "$work/fly/frame-00001.png" "$work/fly/frame-00015.png"; then fail "the fly-over did not move"; fi
if command -v ffmpeg > /dev/null && command -v ffprobe > /dev/null; then
  "$golfview" flyover "$work/plain" --hole 1 --width 160 --height 90 --fps 2 --out "$work/fly.mp4" > /dev/null
  probe=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,nb_frames -of csv=p=0 "$work/fly.mp4")
  [ "$probe" = "h264,160,90,$frames" ] || fail "the video is not what was drawn: $probe (frames: $frames)"
fi
echo "render: ok"
