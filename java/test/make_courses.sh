#!/usr/bin/env bash
# The Java hosts' courses: a plain course of two holes, the same under a folder named beyond the
# BMP (U+1F3CC, written here as its UTF-8 bytes), and the course packed for a key pair.
# Usage: make_courses.sh GOLFVIEW OUT
set -euo pipefail
golfview=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
"$golfview" make-course "$out/plain" --holes 2 --elevation-points 600 --seed 4 > /dev/null
cp -r "$out/plain" "$out/$(printf '\xf0\x9f\x8f\x8c')-course"
"$golfview" keygen --private-out "$out/viewer-key.xml" --public-out "$out/viewer-key.pem" > /dev/null
"$golfview" pack "$out/plain" --public-key "$out/viewer-key.pem" --out "$out/packed" \
  > "$out/wrapped.json"
