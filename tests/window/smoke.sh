#!/usr/bin/env bash
# Starts the real program in a virtual X display with empty user folders, waits until the page has
# created its database through the host (with the table SMOKE_TABLE, when set), then closes the program.
set -euo pipefail
program=$(realpath "${1:?usage: smoke.sh <path to tavori-zirer>}")
root=$(mktemp -d /tmp/tavori-window-XXXXXX)
log="$root/program.log"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
mkdir -p "$HOME"
database="$XDG_CONFIG_HOME/app.tavori.zirer/tavori-learn.db"

# xvfb-run keeps its authority file in TMPDIR and, ended by a signal, leaves it behind.
TMPDIR="$root" setsid xvfb-run -a -s "-screen 0 1280x800x24" "$program" >"$log" 2>&1 &
runner=$!
cleanup() {
  kill -TERM -- "-$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

tables() { sqlite3 "file:$database?mode=ro" "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='${1}'" 2>/dev/null || echo 0; }

# A quiet machine needs a few seconds; the limit leaves room for one many times slower.
for _ in $(seq 1 600); do
  if ! kill -0 "$runner" 2>/dev/null; then
    echo "the program ended before creating its database:"; cat "$log"; exit 1
  fi
  if [ -f "$database" ] && { [ -z "${SMOKE_TABLE:-}" ] || [ "$(tables "$SMOKE_TABLE")" = "1" ]; }; then
    echo "window smoke test: the page created $database with its schema"
    exit 0
  fi
  sleep 0.5
done
echo "the page did not create its database within 300 s:"; cat "$log"; exit 1
