#!/usr/bin/env bash
# Installs what is missing, checks the style, builds, and runs every test: native, page, browser and the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# After install-deps.sh, which may have installed the project's own Node.
source scripts/node-env.sh

# Runs one phase and says how long it took, failed or not, so a slow run shows where its time went.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  echo "== $name took $((SECONDS - start)) s"
  return "$status"
}

page_types() {
  npx tsc --noEmit -p tsconfig.json
  npx tsc --noEmit -p tsconfig.tests.json
}

phase "style checks" bash scripts/check-style.sh
phase "build" bash scripts/build.sh
phase "native tests" ctest --test-dir build --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
phase "page type checks" page_types
phase "page tests" npx vitest run
phase "browser journeys" node tests/e2e/run.mjs
phase "window smoke test" env SMOKE_TABLE=app_settings bash tests/window/smoke.sh build/tavori-zirer
phase "window tests" bash tests/window/window-tests.sh build/tavori-window-tests
echo "all tests passed in $SECONDS s"
