#!/usr/bin/env bash
# Installs what is missing, checks the style, builds with warnings as errors, and runs every test: native, the
# backup reader's fuzz target, page, browser and the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# After install-deps.sh, which may have installed the project's own Node.
source scripts/node-env.sh

echo "== style checks"
bash scripts/check-style.sh

TZ_WARNINGS_AS_ERRORS=ON bash scripts/build.sh

# Built on every run so that it cannot rot; a short run with a fixed seed, bounded by count and time.
echo "== backup reader fuzz target"
bash tests/fuzz/build.sh build-fuzz
rm -rf build-fuzz/found && mkdir build-fuzz/found
build-fuzz/backup_reader_fuzz -seed=1 -runs=3000 -max_total_time=60 -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  build-fuzz/found build-fuzz/corpus 2>build-fuzz/run.log || { tail -n 40 build-fuzz/run.log >&2; exit 1; }

echo "== native tests"
ctest --test-dir build --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"

echo "== page tests"
npx tsc --noEmit -p tsconfig.json
npx tsc --noEmit -p tsconfig.tests.json
npx vitest run

echo "== browser journeys"
node tests/e2e/run.mjs

echo "== window smoke test"
SMOKE_TABLE=app_settings bash tests/window/smoke.sh build/tavori-zirer
bash tests/window/window-tests.sh build/tavori-window-tests
echo "all tests passed"
