#!/usr/bin/env bash
# Configures and builds everything (the page included) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
source scripts/node-env.sh
# TZ_WARNINGS_AS_ERRORS=ON (the test command sets it) fails the build on any compiler warning.
cmake -S . -B build "${compiler_cache[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR="${TZ_WARNINGS_AS_ERRORS:-OFF}"
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
