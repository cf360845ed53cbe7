#!/usr/bin/env bash
# Checks the style: ESLint and Prettier for the page, clang-format for the host, its tests and benchmarks.
# scripts/format.sh rewrites the files the formatters would change.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
source scripts/style-files.sh

"$style_tools/eslint" --config tools/style/eslint.config.mjs --max-warnings 0 ui
page_files | xargs "$style_tools/prettier" --check --log-level warn
native_files | xargs clang-format --dry-run --Werror
echo "style checks passed"
