#!/bin/bash
# make_seeds.sh BUILD [FONTS]: writes the seeds of the fuzz targets into this
# folder, one folder per target. BUILD is the fuzz build (its make_seeds
# program writes what the suite's writers make); FONTS the folder of the
# vector fonts a normal build makes (build/renderer/fonts). Copies the
# suite's own plan, help index and DXF test files, cuts the fonts down to a few glyphs and
# writes scene chunks of the earlier versions.
set -eu
build=${1:?Aufruf: make_seeds.sh BUILD [FONTS]}
fonts=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)

cmake --build "$build" --target make_seeds
"$build/tests/fuzz/make_seeds" "$here"
# qvl3.cfg is written into the target's folder as the home.
mkdir -p "$here/fuzz_plan" "$here/fuzz_help_index" "$here/fuzz_expr" "$here/fuzz_dxf"
cp "$root/setup/inst.txt" "$here/fuzz_plan/inst.txt"
cp "$root/tests/objects/fixtures/cube.dxf" "$root/tests/objects/fixtures/triangle.dxf" "$here/fuzz_dxf/"
cp "$root/modeler/home/hilfe/help_ind.txt" "$here/fuzz_help_index/help_ind.txt"
python3 "$here/seed_extras.py" "$here" ${fonts:+"$fonts"}
