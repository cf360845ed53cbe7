#!/usr/bin/env bash
# Configures and builds everything (the page included) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
