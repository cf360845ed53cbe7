#!/usr/bin/env bash
# Runs the window's GoogleTest suite (tavori-window-tests) in a virtual X display with empty user folders.
set -euo pipefail
tests=$(realpath "${1:?usage: window-tests.sh <path to tavori-window-tests>}")
root=$(mktemp -d /tmp/tavori-window-tests-XXXXXX)
trap 'rm -rf "$root"' EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
mkdir -p "$HOME"
# xvfb-run keeps its authority file in TMPDIR. The limit only ends a suite that hangs.
TMPDIR="$root" timeout 1800 xvfb-run -a -s "-screen 0 1280x800x24" "$tests"
