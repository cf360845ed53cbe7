#!/usr/bin/env bash
# Runs the journeys in the real window (tests/window/*.test.mjs, or the files named after the program)
# in a virtual X display, each start of the program driven by WebKitGTK's own WebDriver.
set -euo pipefail
program=$(realpath "${1:?usage: journeys.sh <path to tavori-zirer> [journey files]}")
shift
cd "$(dirname "$0")/../.."
source scripts/node-env.sh
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tests/window/*.test.mjs)
root=$(mktemp -d /tmp/tavori-window-journeys-XXXXXX)
trap 'rm -rf "$root"' EXIT
# xvfb-run keeps its authority file in TMPDIR; the journeys keep their folders there too.
TAVORI_PROGRAM="$program" TMPDIR="$root" timeout 900 xvfb-run -a -s "-screen 0 1600x1000x24" \
  node --test --test-concurrency=1 "${files[@]}"
