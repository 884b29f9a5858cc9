#!/usr/bin/env bash
# The main job: build kalto3, the scene writer and the files of the ready
# home in build/renderer/ (target home_data), write the sample scene
# and render it with scripts/render.sh, which drives kalto3 through its
# command files exactly as the modeler does. The picture ends up in
# out/sample.tif.
#
# The build is the one scripts/test.sh uses (same folder, same flags,
# warnings as errors), so running the tests afterwards builds only the rest.
#
# Environment: QVL3_MAIN_JOB_TIMEOUT (seconds to wait for the render,
# default 600); QVL3_BUILD_DIR (default build); QVL3_JOBS (parallel build
# jobs, default all processors); QVL3_HEADLESS is set to 1 unless given.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${QVL3_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL3_WERROR=ON
cmake --build "$build" -j "${QVL3_JOBS:-$(nproc)}" --target kalto3 sample_scene home_data
build=$(cd "$build" && pwd)

sample_scene="$build/examples/sample_scene"
work=$(mktemp -d /tmp/qvl3-main-job.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$sample_scene" "$work/sample.q3"

mkdir -p out
QVL3_BUILD_DIR="$build" QVL3_RENDER_TIMEOUT="${QVL3_MAIN_JOB_TIMEOUT:-600}" \
  bash scripts/render.sh "$work/sample.q3" out/sample.tif 640 480
echo "The sample scene is rendered: $root/out/sample.tif"
