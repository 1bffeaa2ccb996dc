#!/usr/bin/env bash
# The course viewer on an imported course (no "Point" layer, an elevation_data.json instead, and
# a hole without a fairway), headless. As described, it shows no ground and says why, and says
# why the hole without a fairway is not built; in the golfer's view it shapes the ground from the
# elevation file and builds that hole too.
set -euo pipefail
golfview="$1"
python="$2"
source="$(dirname "$0")/../data/osm/courses.geojson"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# Bruyère: its hole 3 has no fairway.
"$golfview" import "$source" --course way/14330830 --out "$work/bruyere" > /dev/null 2>&1 ||
  fail "the import failed"
[ -f "$work/bruyere/elevation_data.json" ] && [ ! -f "$work/bruyere/Point.shp" ] ||
  fail "the import no longer makes a course without a Point layer"
cat > "$work/holes.script" <<SCRIPT
wait-built
frames 10
screenshot $work/SHOT-1.png
click NextHole
wait-built
frames 10
click NextHole
frames 120
screenshot $work/SHOT-3.png
quit
SCRIPT
for mode in described golfer; do
  flag=()
  [ "$mode" = golfer ] && flag=(--golfer-view)
  sed "s/SHOT/$mode/" "$work/holes.script" > "$work/$mode.script"
  "$golfview" view "$work/bruyere" "${flag[@]}" --headless --script "$work/$mode.script" \
    > "$work/$mode.out" 2>&1 || fail "the $mode viewer failed: $(cat "$work/$mode.out")"
done

described="$work/described.out" golfer="$work/golfer.out"
[ "$(grep -c "has no Point layer" "$described")" = 1 ] ||
  fail "the described viewer does not say once why it shows no ground: $(cat "$described")"
grep -q "log: Hole 3 cannot be built: it has no fairway" "$described" ||
  fail "the described viewer does not say why hole 3 is not built: $(cat "$described")"
grep -q "hole 3 built" "$described" && fail "the described viewer built hole 3"
grep -q "log:" "$golfer" && fail "the golfer's view logged: $(cat "$golfer")"
grep -q "hole 3 built" "$golfer" || fail "the golfer's view did not build hole 3: $(cat "$golfer")"

"$python" - "$work" <<'PY' || fail "the pictures are wrong"
import sys
from PIL import Image
work = sys.argv[1]
def ground(name):
    """The share of the lower two thirds of a picture that is grass rather than sky."""
    image = Image.open(f"{work}/{name}.png").convert("RGB")
    w, h = image.size
    pixels = [image.getpixel((x, y)) for y in range(h // 3, h, 7) for x in range(0, w, 7)]
    return sum(1 for r, g, b in pixels if g > r and g > b) / len(pixels)
assert ground("described-1") < 0.05, ("the described viewer shows ground", ground("described-1"))
for name in ("golfer-1", "golfer-3"):
    assert ground(name) > 0.5, (f"{name} shows little ground", ground(name))
PY
echo "view of an imported course: ok"
