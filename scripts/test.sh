#!/usr/bin/env bash
# Installs what is missing, checks the style, builds with warnings as errors, and runs every test: native, the
# backup reader's fuzz target, page, browser and the real window.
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

# Built on every run so that it cannot rot; a short run with a fixed seed, bounded by count and time.
backup_reader_fuzz() {
  bash tests/fuzz/build.sh build-fuzz && rm -rf build-fuzz/found && mkdir build-fuzz/found &&
    build-fuzz/backup_reader_fuzz -seed=1 -runs=3000 -max_total_time=60 -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      build-fuzz/found build-fuzz/corpus 2>build-fuzz/run.log || { tail -n 40 build-fuzz/run.log >&2; return 1; }
}

phase "style checks" bash scripts/check-style.sh
phase "build" env TZ_WARNINGS_AS_ERRORS=ON bash scripts/build.sh
phase "backup reader fuzz target" backup_reader_fuzz
phase "native tests" ctest --test-dir build --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
phase "page type checks" page_types
phase "page tests" npx vitest run
phase "browser journeys" node tests/e2e/run.mjs
phase "window smoke test" env SMOKE_TABLE=app_settings bash tests/window/smoke.sh build/tavori-zirer
phase "window tests" bash tests/window/window-tests.sh build/tavori-window-tests
phase "window journeys" bash tests/window/journeys.sh build/tavori-zirer
echo "all tests passed in $SECONDS s"
