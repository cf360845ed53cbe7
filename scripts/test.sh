#!/usr/bin/env bash
# Installs what is missing, checks the style, builds with warnings as errors, and runs every test: native (also
# under the sanitizers), the backup reader's fuzz target, page, browser and the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# After install-deps.sh, which may have installed the project's own Node.
source scripts/node-env.sh

# Runs one phase and says how long it took, failed or not, so a slow run shows where its time went.
# A phase runs where errexit does not apply, so the helpers below chain their steps with &&.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  echo "== $name took $((SECONDS - start)) s"
  return "$status"
}

page_types() {
  npx tsc --noEmit -p tsconfig.json && npx tsc --noEmit -p tsconfig.tests.json
}

# The sanitizer builds: clang, without the page and the window. build-asan also holds the fuzz target.
sanitized_builds() {
  bash scripts/build-sanitized.sh build-asan address,undefined -DTZ_BUILD_FUZZ=ON &&
    bash scripts/build-sanitized.sh build-tsan thread "-DTZ_TEST_FILES=$threaded_test_files"
}

# Built on every run so that it cannot rot; a run of a fixed seed, bounded by its count alone so
# that a busy machine covers the same inputs, only later.
backup_reader_fuzz() {
  local out=build-asan/fuzz
  rm -rf "$out" && mkdir -p "$out/found" "$out/corpus" && python3 tests/fuzz/make_seeds.py "$out/corpus" &&
    build-asan/backup_reader_fuzz -seed=1 -runs=100000 -max_len=65536 -rss_limit_mb=2048 -timeout=60 \
      "$out/found" "$out/corpus" 2>"$out/run.log" || { tail -n 40 "$out/run.log" >&2; return 1; }
}

# Every sanitizer report fails its test. libfiu's preloaded wrappers cannot stand in front of the
# sanitizers' own, so the fault injection tests run in the plain build only.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
unpreloadable_tests='^FaultInjection'
# The tests of the pipelines that run on several threads: worker pools, queues, the SQL readers. The loopback
# host's tests stay out: its HTTP server's threads live in a system library the sanitizer cannot see into,
# so it reports races on memory that library hands between them.
threaded_suites='WorkQueue|Executor|SqlServiceTest|FastBackupDecodingTest|BackupReadDecodingTest|ZipWriter|ArchiveWriter|ExportCommand|ExportSnapshot|PreviewCommandTest|RestoreCommandTest'
threaded_tests="^($threaded_suites)\\."
# The files that hold those suites: the thread sanitizer's build compiles no other test.
threaded_test_files=$(grep -lE "^TEST(_F|_P)?\(($threaded_suites)," -r tests | sort | paste -sd';')

phase "style checks" bash scripts/check-style.sh
phase "build" env TZ_WARNINGS_AS_ERRORS=ON bash scripts/build.sh
phase "native tests" ctest --test-dir build --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
phase "sanitizer builds" sanitized_builds
phase "backup reader fuzz target" backup_reader_fuzz
phase "native tests, address and undefined behaviour sanitizers" \
  ctest --test-dir build-asan --output-on-failure -E "$unpreloadable_tests" -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
phase "threaded native tests, thread sanitizer" \
  ctest --test-dir build-tsan --output-on-failure -R "$threaded_tests" -E "$unpreloadable_tests" -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
phase "page type checks" page_types
phase "page tests" npx vitest run
phase "browser journeys" node tests/e2e/run.mjs
phase "window smoke test" env SMOKE_TABLE=app_settings bash tests/window/smoke.sh build/tavori-zirer
phase "window tests" bash tests/window/window-tests.sh build/tavori-window-tests
phase "window journeys" bash tests/window/journeys.sh build/tavori-zirer
echo "all tests passed in $SECONDS s"
