#!/usr/bin/env bash
# The standalone viewer in a real window on a virtual X server: it opens a course, a scripted
# click on the next-hole control shows hole 2, and the window's own pixels show the change.
set -euo pipefail
golfview="$1"
python="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$golfview" make-course "$work/parkland" --holes 3 --elevation-points 1000 --seed 2 --point-layer > /dev/null
cat > "$work/next.script" <<SCRIPT
wait-built
frames 20
screenshot $work/hole1.png
click NextHole
wait-built
frames 20
screenshot $work/hole2.png
resize 640 480
frames 5
screenshot $work/resized.png
quit
SCRIPT
"$golfview" view "$work/parkland" --width 960 --height 540 --script "$work/next.script" > "$work/out" 2>&1 ||
  fail "the viewer failed: $(cat "$work/out")"
grep -q "hole 1 built" "$work/out" || fail "hole 1 was not built: $(cat "$work/out")"
grep -q "click NextHole" "$work/out" || fail "no click: $(cat "$work/out")"
grep -q "hole 2 built" "$work/out" || fail "the click did not show hole 2: $(cat "$work/out")"
grep -q "size 640x480" "$work/out" || fail "the window did not take its new size: $(cat "$work/out")"

"$python" - "$work/hole1.png" "$work/hole2.png" "$work/resized.png" <<'PY' || fail "the window's pixels are wrong"
import sys
from PIL import Image, ImageChops
one, two = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
assert one.size == two.size == (960, 540), (one.size, two.size)
# Sky at the top, ground below it.
r, g, b = one.getpixel((480, 5))
assert b > r and b > 120, ("no sky", (r, g, b))
r, g, b = one.getpixel((480, 400))
assert g > r and g > b, ("no ground", (r, g, b))
# Another hole: a good part of the picture changed.
diff = ImageChops.difference(one, two).convert("L").point(lambda v: 255 if v > 24 else 0)
changed = sum(diff.histogram()[255:]) / (960 * 540)
assert changed > 0.05, f"only {changed:.1%} of the window changed"
# Resized: the view is drawn at the window's new size, sky still on top.
resized = Image.open(sys.argv[3]).convert("RGB")
assert resized.size == (640, 480), resized.size
r, g, b = resized.getpixel((320, 5))
assert b > r and b > 120, ("no sky after the resize", (r, g, b))
PY
[ -n "${GOLFVIEW_KEEP_VIEW:-}" ] && cp "$work"/hole*.png "$GOLFVIEW_KEEP_VIEW"/
echo "view: ok"
