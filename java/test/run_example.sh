#!/usr/bin/env bash
# The example as a host runs it, on the bridge that is installed (not the test host's): the
# packed course's hole 2 written as a PNG of 1280 x 720.
# Usage: run_example.sh JAVA LIBRARY_DIR CLASS_PATH COURSES OUT.png
set -euo pipefail
java=$1 libdir=$2 classpath=$3 courses=$4 out=$5
rm -f "$out"
"$java" -Xcheck:jni -Djava.library.path="$libdir" -cp "$classpath" \
  com.corvasta.golfview.examples.OffscreenSnapshot "$courses/packed" 2 "$out" \
  "$courses/wrapped.json" "$courses/viewer-key.xml" 2>&1 | tee "$out.log"
grep -q "(1280 x 720): hole 2" "$out.log"
[ -s "$out" ] || { echo "no picture written" >&2; exit 1; }
