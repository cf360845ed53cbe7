#!/bin/sh
# Builds the backup reader fuzz target (libFuzzer, AddressSanitizer, UBSan; clang 14) through CMake, from the
# libraries it reaches, and writes a seed corpus.
#   tests/fuzz/build.sh [build folder]      (default: build-asan)
# Then run, for example:
#   build-asan/backup_reader_fuzz -max_len=65536 -rss_limit_mb=2048 -timeout=10 build-asan/fuzz/corpus
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-"$root/build-asan"}
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTZ_SANITIZE=address,undefined -DTZ_BUILD_FUZZ=ON -DTZ_BUILD_PAGE=OFF -DTZ_BUILD_WINDOW=OFF -DTZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target backup_reader_fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
mkdir -p "$out/fuzz/corpus"
python3 "$root/tests/fuzz/make_seeds.py" "$out/fuzz/corpus"
echo "built $out/backup_reader_fuzz"
