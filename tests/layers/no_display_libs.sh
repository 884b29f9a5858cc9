#!/usr/bin/env bash
# Fails when the program given links libSDL2, libfreetype or libjpeg: the
# programs without windows must not bring the display libraries along.
set -euo pipefail
prog=${1:?usage: no_display_libs.sh PROGRAM}
if ! command -v ldd >/dev/null; then
  echo "ldd not installed: check skipped"
  exit 0
fi
[ -f "$prog" ] || { echo "$prog: not built"; exit 1; }
# A statically linked program makes ldd fail: it lists nothing then.
libs=$(ldd "$prog" 2>&1 || true)
bad=$(grep -Ei 'lib(SDL2|freetype|jpeg)' <<<"$libs" || true)
if [ -n "$bad" ]; then
  echo "$prog links display libraries:"
  echo "$bad"
  exit 1
fi
echo "$prog: no display libraries"
