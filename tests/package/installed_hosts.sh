#!/usr/bin/env bash
# A C host and a Java host built against the installed package, run without LD_LIBRARY_PATH on
# a virtual X server: each opens a window, hears why a missing course failed, loads a course,
# reads the hole's information and draws. Usage:
#   installed_hosts.sh BUILD_DIR SOURCE_DIR WORK GOLFVIEW JAVA TEST_JAR CALLBACK_JAR VERSION
set -euo pipefail
build=$1 source=$2 work=$3 golfview=$4 java=$5 test_jar=$6 callback_jar=$7 version=$8
rm -rf "$work" && mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" > /dev/null
for doc in LICENSE THIRD-PARTY DejaVu-LICENSE CHANGELOG.md; do
  [ -s "$work/prefix/share/doc/golfview/$doc" ] || { echo "share/doc/golfview lacks $doc" >&2; exit 1; }
done
for file in share/man/man1/golfview.1 share/bash-completion/completions/golfview; do
  [ -s "$work/prefix/$file" ] || { echo "the package lacks $file" >&2; exit 1; }
done
grep -q "^## $version" "$work/prefix/share/doc/golfview/CHANGELOG.md" ||
  { echo "the installed CHANGELOG.md has no entry for $version" >&2; exit 1; }
"$golfview" make-course "$work/course" --holes 2 --elevation-points 600 --seed 4 > /dev/null
unset LD_LIBRARY_PATH

# C: pkg-config of the installed package, its own X11 window.
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
# shellcheck disable=SC2046
cc "$source/tests/native/host.c" $(pkg-config --cflags --libs golfview) -lX11 \
   -Wl,-rpath,"$work/prefix/lib" -o "$work/c-host"
xvfb-run -a -s "-screen 0 1024x768x24" "$work/c-host" "$work/course"

# Java: the installed jar and JNI library, found through -Djava.library.path alone; beside the
# jar its sources and its reference.
jars="$work/prefix/share/java"
for entry in "golfview-$version.jar com/corvasta/golfview/GolfView.class" \
             "golfview-$version-sources.jar com/corvasta/golfview/GolfView.java" \
             "golfview-$version-javadoc.jar com/corvasta/golfview/GolfView.Builder.html"; do
  read -r jar member <<< "$entry"
  "$(dirname "$java")/jar" tf "$jars/$jar" | grep -qx "$member" ||
    { echo "$jar lacks $member" >&2; exit 1; }
done
[ -n "$(readelf -d "$work/prefix/lib/libgolfview_jni.so" | grep -E 'RUNPATH.*\$ORIGIN')" ] ||
  { echo "the JNI library does not look beside itself for libgolfview" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1024x768x24" "$java" -Xcheck:jni -Djava.library.path="$work/prefix/lib" \
  -cp "$jars/golfview-$version.jar:$test_jar:$callback_jar" \
  com.corvasta.golfview.test.WindowHost "$work/course" 2>&1 | tee "$work/java.log"
if grep -q "WARNING in native method" "$work/java.log"; then
  echo "JNI warnings" >&2
  exit 1
fi
grep -q "all checks passed" "$work/java.log"
