#!/usr/bin/env bash
# The main job: build the suite. Rendering the sample scene joins here as soon
# as the renderer can render.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
echo "Quarvel 3.0 built in build/. The renderer cannot render a picture yet; nothing was rendered."
