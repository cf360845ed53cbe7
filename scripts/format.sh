#!/usr/bin/env bash
# Rewrites the page with Prettier and the host, its tests and benchmarks with clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
source scripts/style-files.sh

page_files | xargs "$style_tools/prettier" --write --log-level warn
native_files | xargs clang-format -i
