#!/usr/bin/env bash
# Checks the style: ESLint and Prettier for the page, clang-format for the host, its tests and benchmarks,
# and that every include of the host goes down its layers.
# scripts/format.sh rewrites the files the formatters would change.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
source scripts/style-files.sh

# The cache keeps a run quick when few files changed; it is keyed on the files' content.
"$style_tools/eslint" --config tools/style/eslint.config.mjs --max-warnings 0 \
  --cache --cache-strategy content --cache-location tools/style/node_modules/.cache/eslint/ ui
page_files | xargs "$style_tools/prettier" --check --log-level warn
native_files | xargs clang-format --dry-run --Werror
node tools/style/check-host-layers.mjs
# The layer check's own tests, so that a check that passes everything cannot go unnoticed.
node --test --test-reporter=dot tools/style/check-host-layers.test.mjs
echo "style checks passed"
