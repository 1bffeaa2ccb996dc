#!/usr/bin/env bash
# Runs a program with the system's fonts hidden: an empty tmpfs over /usr/share/fonts in a mount
# namespace of its own (as root of a user namespace of its own when not root), with
# GOLFVIEW_FONTS_HIDDEN=1 so the program can check they are. Exits 77 (skipped) where the system
# allows no such namespace. Usage: hidden_fonts.sh PROGRAM [ARGUMENTS]...
set -euo pipefail
if ! unshare --map-root-user --mount true 2>/dev/null; then
  echo "hidden_fonts: this system allows no user and mount namespace; skipped" >&2
  exit 77
fi
exec unshare --map-root-user --mount bash -c \
  'mount -t tmpfs -o ro none /usr/share/fonts && GOLFVIEW_FONTS_HIDDEN=1 exec "$@"' _ "$@"
