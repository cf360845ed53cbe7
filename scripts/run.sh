#!/usr/bin/env bash
# Installs what is missing, builds, and starts TAVORI Zirer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# After install-deps.sh, which may have installed the project's own Node.
source scripts/node-env.sh
bash scripts/build.sh
exec build/tavori-zirer
