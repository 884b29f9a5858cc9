#!/usr/bin/env bash
# Lists the suite's functions that no program calls.
#
#   scripts/uncalled-functions.sh [BUILD_DIR]
#
# Builds the tree into BUILD_DIR (default build-reach) without optimisation,
# with one section per function and the linker's garbage collection, so each
# linked program keeps exactly the functions reachable from its entry, its
# static constructors and the tables they fill. A function defined in one of
# the libqvl_*.a archives then counts as called by the programs whose
# executables still define it. Prints two lists of demangled names:
#   uncalled:   no linked executable keeps the function (programs, tests,
#               benchmarks, examples);
#   test-only:  only test, benchmark or example executables keep it, not
#               modeler, kalto3 or setup; each line names those users.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-reach}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
    "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections" \
    "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections" \
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
fi
cmake --build "$build" -j"${JOBS:-6}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Strong global functions of the suite's archives (inline functions and
# template instances are weak and belong to whoever uses them).
find "$build" -name 'libqvl_*.a' -print0 | xargs -0 nm -P -g 2>/dev/null |
  awk '$2 == "T" { print $1 }' | sort -u >"$work/defined"

# The functions each linked executable kept.
: >"$work/kept"
while IFS= read -r -d '' exe; do
  name=$(basename "$exe")
  nm -P "$exe" 2>/dev/null | awk -v exe="$name" '$2 == "T" || $2 == "t" { print $1, exe }'
done < <(find "$build" -type f -perm -u+x \
  -not -path '*/CMakeFiles/*' -not -name '*.so' -not -name '*.sh' -print0) |
  sort -u >"$work/kept"

awk '$2 == "modeler" || $2 == "kalto3" || $2 == "setup" { print $1 }' "$work/kept" | sort -u >"$work/product"
cut -d' ' -f1 "$work/kept" | sort -u >"$work/any"

echo "# uncalled"
comm -23 "$work/defined" "$work/any" | c++filt | sort
echo "# test-only"
comm -23 "$work/defined" "$work/product" | comm -12 - "$work/any" >"$work/testonly"
awk 'NR == FNR { want[$1] = 1; next }
     want[$1] { users[$1] = users[$1] (users[$1] == "" ? "" : " ") $2 }
     END { for (s in users) print s "\t" users[s] }' "$work/testonly" "$work/kept" |
  c++filt | sort
