#!/usr/bin/env bash
# Installs what is missing, checks the style, builds, and runs every test: native, page, browser and the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# After install-deps.sh, which may have installed the project's own Node.
source scripts/node-env.sh

echo "== style checks"
bash scripts/check-style.sh

bash scripts/build.sh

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
