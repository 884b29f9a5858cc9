#!/bin/bash
# make_seeds.sh BUILD [FONTS [OUT]]: writes the seeds of the fuzz targets into
# this folder (or OUT), one folder per target. BUILD is the fuzz build (its
# make_seeds program writes what the suite's writers make; a normal build
# has it too); FONTS the folder of the vector fonts a normal build makes
# (build/renderer/fonts). Copies the suite's own plan, help index and DXF
# test files, cuts the fonts down to a few glyphs and writes scene chunks of
# the earlier versions. The seeds are the same bytes at every run: the
# fuzz_seeds test writes them into a scratch folder and compares.
# MAKE_SEEDS=program: use that seed writer, without building it.
set -eu
build=${1:?Aufruf: make_seeds.sh BUILD [FONTS [OUT]]}
fonts=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
out=${3:-$here}
root=$(cd "$here/../../.." && pwd)

if [ -z "${MAKE_SEEDS:-}" ]; then
    cmake --build "$build" --target make_seeds
    MAKE_SEEDS=$build/tests/fuzz/make_seeds
fi
mkdir -p "$out"
"$MAKE_SEEDS" "$out"
# qvl3.cfg is written into the target's folder as the home.
mkdir -p "$out/fuzz_plan" "$out/fuzz_help_index" "$out/fuzz_expr" "$out/fuzz_dxf"
cp "$root/setup/inst.txt" "$out/fuzz_plan/inst.txt"
cp "$root/tests/objects/fixtures/cube.dxf" "$root/tests/objects/fixtures/triangle.dxf" "$out/fuzz_dxf/"
cp "$root/modeler/home/hilfe/help_ind.txt" "$out/fuzz_help_index/help_ind.txt"
python3 "$here/seed_extras.py" "$out" ${fonts:+"$fonts"}
