#!/usr/bin/env bash
# Builds the page into the folder given as $1 (called by CMake).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
if [ ! -d node_modules ]; then npm ci --no-audit --no-fund; fi
npx vite build --outDir "$1" --emptyOutDir --logLevel warn
