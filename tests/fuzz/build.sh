#!/bin/sh
# Builds the backup reader fuzz target with libFuzzer and AddressSanitizer, and writes a seed corpus.
#   tests/fuzz/build.sh [output-folder]      (default: build-fuzz)
# It takes the configured headers from the program's build folder (build/, or TZ_BUILD_DIR).
# Then run, for example:
#   build-fuzz/backup_reader_fuzz -max_len=65536 -rss_limit_mb=2048 -timeout=10 build-fuzz/corpus
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-"$root/build-fuzz"}
generated=${TZ_BUILD_DIR:-"$root/build"}/generated/include
if [ ! -f "$generated/common/app_version.h" ]; then
  echo "$generated/common/app_version.h is missing: configure the program first (scripts/build.sh)" >&2
  exit 1
fi
mkdir -p "$out/corpus"

clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" -I"$generated" \
  "$root/tests/fuzz/backup_reader_fuzz.cpp" \
  "$root/src/zip/zip_reader.cpp" \
  "$root/src/backup/archive_reader.cpp" \
  "$root/src/backup/backup_decoding.cpp" \
  "$root/src/backup/backup_decoding_fast.cpp" \
  "$root/src/json/data_document_cutter.cpp" \
  "$root/src/backup/backup_validation.cpp" \
  "$root/src/backup/backup_documents.cpp" \
  "$root/src/backup/string_table.cpp" \
  "$root/src/json/json_pretty_writer.cpp" \
  "$root/src/json/utf8_validation.cpp" \
  "$root/src/json/byte_stream.cpp" \
  "$root/src/common/unicode_trim.cpp" \
  "$root/src/common/utf8_decoder.cpp" \
  "$root/src/common/thread_budget.cpp" \
  -lz -lsimdjson -pthread -o "$out/backup_reader_fuzz"

python3 "$root/tests/fuzz/make_seeds.py" "$out/corpus"
echo "built $out/backup_reader_fuzz"
