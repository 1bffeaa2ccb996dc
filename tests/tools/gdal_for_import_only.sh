#!/usr/bin/env bash
# GDAL's libraries are mapped by `golfview import` alone: the program does not link them, its
# importer module does, and only the import command loads that module.
set -euo pipefail
cli="$1"
module="$(dirname "$cli")/golfview-import.so"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

needed() { readelf -d "$1" | grep NEEDED || true; }
needed "$cli" | grep -q libgdal && { echo "golfview links GDAL" >&2; exit 1; }
needed "$module" | grep -q libgdal || { echo "the importer module does not link GDAL" >&2; exit 1; }

# The libraries each command maps, as the dynamic loader tells them.
loaded() { LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" >/dev/null 2>&1 || true; cat "$work"/ld.*; rm -f "$work"/ld.*; }
"$cli" make-course "$work/course" --holes 1 >/dev/null
for command in "--version" "inspect $work/course" "make-course $work/other --holes 1"; do
  # shellcheck disable=SC2086
  if loaded "$cli" $command | grep -q 'file=.*libgdal'; then
    echo "golfview $command maps GDAL" >&2
    exit 1
  fi
done
echo '{"type": "FeatureCollection", "features": []}' > "$work/empty.geojson"
loaded "$cli" import "$work/empty.geojson" --list | grep -q 'file=.*libgdal' ||
  { echo "golfview import did not load GDAL through its module" >&2; exit 1; }
echo "GDAL for import only"
