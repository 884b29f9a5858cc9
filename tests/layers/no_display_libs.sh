#!/usr/bin/env bash
# no_display_libs.sh PROGRAM [PATTERN]: fails when the program links a
# library whose name matches PATTERN (default libSDL2, libfreetype or
# libjpeg: the programs without windows must not bring the display libraries
# along).
set -euo pipefail
prog=${1:?usage: no_display_libs.sh PROGRAM [PATTERN]}
pattern=${2:-lib(SDL2|freetype|jpeg)}
if ! command -v ldd >/dev/null; then
  echo "ldd not installed: check skipped"
  exit 0
fi
[ -f "$prog" ] || { echo "$prog: not built"; exit 1; }
# A statically linked program makes ldd fail: it lists nothing then.
libs=$(ldd "$prog" 2>&1 || true)
bad=$(grep -Ei "$pattern" <<<"$libs" || true)
if [ -n "$bad" ]; then
  echo "$prog links libraries it must not:"
  echo "$bad"
  exit 1
fi
echo "$prog: none of $pattern"
