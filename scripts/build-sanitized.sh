#!/usr/bin/env bash
# Builds the libraries, the test host and the native tests with clang and the named sanitizers into a
# folder of their own, without the page (a placeholder is embedded), the window and the benchmarks.
#   scripts/build-sanitized.sh build-asan address,undefined [more cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
folder=$1 sanitizers=$2
shift 2
cmake -S . -B "$folder" "${compiler_cache[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTZ_SANITIZE="$sanitizers" -DTZ_BUILD_PAGE=OFF -DTZ_BUILD_WINDOW=OFF -DTZ_BUILD_BENCH=OFF "$@"
cmake --build "$folder" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
