#!/usr/bin/env bash
# Builds the suite, warnings as errors, and runs every test. The build
# folder and flags are those of scripts/main-job.sh, so after the main job
# only what it did not need is built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QVL3_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL3_WERROR=ON
cmake --build "$build" -j "${QVL3_JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure -j "${QVL3_JOBS:-$(nproc)}"
