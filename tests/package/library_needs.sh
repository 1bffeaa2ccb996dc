#!/usr/bin/env bash
# The shared library needs, at run time, the C and C++ runtime, EGL and OpenGL ES, OpenSSL's
# libcrypto, FreeType (a host's fonts) and the data libraries, and nothing of a desktop (no X11,
# GLFW or gpsd), as a phone build must. With MACHINE, it is also built for that processor
# (readelf's name: AArch64).
# Usage: library_needs.sh LIBGOLFVIEW [MACHINE]; READELF names the readelf of a cross build.
set -euo pipefail
readelf=${READELF:-readelf}
allowed='^(libc|libm|libstdc\+\+|libgcc_s|ld-linux-[a-z0-9_-]+|libcrypto|libEGL|libGLESv2|libfmt|libsimdjson|libpugixml|libshp|libstb|libfreetype)\.so'
status=0
if [ -n "${2:-}" ]; then
  machine=$("$readelf" -h "$1" | sed -n 's/^ *Machine: *//p')
  if [ "$machine" = "$2" ]; then echo "built for $machine"; else echo "built for $machine, not $2" >&2; status=1; fi
fi
needed=$("$readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no NEEDED entries read from $1" >&2; exit 1; }
for lib in $needed; do
  if [[ $lib =~ $allowed ]]; then echo "needs $lib"; else echo "needs $lib: not allowed" >&2; status=1; fi
done
exit $status
