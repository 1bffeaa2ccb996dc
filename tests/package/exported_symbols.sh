#!/usr/bin/env bash
# Fails on any dynamic symbol a library defines beyond its pattern: the C API's gv_* for
# libgolfview, the JNI entry points for the bridge. Usage: exported_symbols.sh LIB REGEX [LIB REGEX]...
set -euo pipefail
status=0
while [ $# -ge 2 ]; do
  lib=$1 pattern=$2
  shift 2
  mapfile -t defined < <(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
  others=()
  for name in "${defined[@]}"; do
    [[ $name =~ $pattern ]] || others+=("$name")
  done
  echo "$(basename "$lib"): ${#defined[@]} exported, ${#others[@]} beyond ${pattern}"
  if [ ${#defined[@]} -eq 0 ]; then
    echo "  exports nothing" >&2
    status=1
  fi
  for name in "${others[@]}"; do
    echo "  unexpected: $name" >&2
    status=1
  done
done
exit $status
