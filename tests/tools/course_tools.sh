#!/usr/bin/env bash
# The course tools end to end: make a course, make a key pair, pack the course encrypted, and
# check that inspect reads the packed course exactly as the plain one.
set -euo pipefail
golfview="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$golfview" make-course "$work/plain" --holes 9 --elevation-points 800 --seed 11
"$golfview" make-course "$work/again" --holes 9 --elevation-points 800 --seed 11
diff -r "$work/plain" "$work/again" > /dev/null || fail "make-course is not deterministic"

"$golfview" keygen --private-out "$work/key.xml" --public-out "$work/key.pem"
[ "$(stat -c %a "$work/key.xml")" = 600 ] || fail "the private key file is readable by others"
grep -q '<Modulus>' "$work/key.xml" || fail "the private key is not in XML form"
openssl pkey -pubin -in "$work/key.pem" -noout || fail "openssl cannot read the public key"

for bits in 128 192 256; do
  "$golfview" pack "$work/plain" --public-key "$work/key.pem" --out "$work/enc$bits" --aes "$bits" > "$work/wrapped$bits.json"
  cmp -s "$work/plain/elevation_data.json" "$work/enc$bits/elevation_data.json" || fail "elevation file not copied"
  if cmp -s "$work/plain/green.shp" "$work/enc$bits/green.shp"; then fail "green.shp was not encrypted"; fi
  "$golfview" inspect "$work/plain" --elevation --records --json > "$work/plain.json"
  "$golfview" inspect "$work/enc$bits" --private-key "$work/key.xml" --wrapped "$work/wrapped$bits.json" \
    --elevation --records --json > "$work/enc.json"
  cmp -s "$work/plain.json" "$work/enc.json" || fail "the packed course ($bits) reads differently"
done
grep -q '"loaded": true' "$work/plain.json" || fail "the plain course did not load"

# A wrong key: every file fails, one line each, and inspect says so with a non-zero status.
"$golfview" keygen --private-out "$work/other.xml" --public-out "$work/other.pem"
if "$golfview" inspect "$work/enc256" --private-key "$work/other.xml" --wrapped "$work/wrapped256.json" \
     --json > "$work/wrong.json" 2> "$work/wrong.err"; then
  fail "inspect with a wrong key succeeded"
fi
grep -q '"loaded": false' "$work/wrong.json" || fail "a wrong key still loaded"
[ "$(wc -l < "$work/wrong.err")" = 1 ] || fail "inspect did not fail with one line"
if grep -q "$(sed -n 's/.*<D>\(.\{20\}\).*/\1/p' "$work/key.xml")" "$work/wrong.json" "$work/wrong.err"; then
  fail "key material in the output"
fi

# The analysed hole, and its picture.
"$golfview" inspect "$work/plain" --hole 3 --svg "$work/h3.svg" --json > "$work/h3.json"
for key in number teeCenterPoint greenCenterPoints fairwayPathPoints bunkerFrontPoints treePoints \
           greenBounds teeBounds fairWayBounds bunkerBounds; do
  grep -q "\"$key\"" "$work/h3.json" || fail "inspect --hole lacks $key"
done
grep -q '<svg' "$work/h3.svg" || fail "no SVG picture"
if "$golfview" inspect "$work/plain" --hole 12 --json > /dev/null 2>&1; then fail "inspect of a hole the course lacks"; fi

# Bad arguments fail with one line.
if "$golfview" pack "$work/none" --public-key "$work/key.pem" --out "$work/x" 2> "$work/err"; then fail "pack of a missing folder"; fi
[ "$(wc -l < "$work/err")" = 1 ] || fail "pack did not fail with one line"
if "$golfview" make-course "$work/y" --holes 19 2> /dev/null; then fail "make-course accepted 19 holes"; fi
echo "course tools ok"
