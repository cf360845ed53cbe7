#!/usr/bin/env bash
# Starts the real program in a virtual X display with empty user folders, waits until the page has
# created its database through the host (with the table SMOKE_TABLE, when set) and until the display
# shows the page's text, then closes the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:?usage: smoke.sh <path to tavori-zirer>}")

# The checks run inside the virtual display, so that they can read what it shows.
if [ -z "${TZ_SMOKE_IN_DISPLAY:-}" ]; then
  root=$(mktemp -d /tmp/tavori-window-XXXXXX)
  trap 'rm -rf "$root"' EXIT
  # xvfb-run keeps its authority file in TMPDIR.
  status=0
  TZ_SMOKE_IN_DISPLAY="$root" TMPDIR="$root" timeout 900 xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$0" "$program" || status=$?
  exit "$status"
fi

root=$TZ_SMOKE_IN_DISPLAY
log="$root/program.log"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
mkdir -p "$HOME"
database="$XDG_CONFIG_HOME/app.tavori.zirer/tavori-learn.db"

"$program" >"$log" 2>&1 &
program_pid=$!
trap 'kill -TERM "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true' EXIT

tables() { sqlite3 "file:$database?mode=ro" "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='${1}'" 2>/dev/null || echo 0; }

# A quiet machine needs a few seconds; the limit leaves room for one many times slower.
created=
for _ in $(seq 1 600); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "the program ended before creating its database:"; cat "$log"; exit 1
  fi
  if [ -f "$database" ] && { [ -z "${SMOKE_TABLE:-}" ] || [ "$(tables "$SMOKE_TABLE")" = "1" ]; }; then
    created=1
    break
  fi
  sleep 0.5
done
if [ -z "$created" ]; then echo "the page did not create its database within 300 s:"; cat "$log"; exit 1; fi
echo "window smoke test: the page created $database with its schema"
source "$here/../../scripts/node-env.sh"
node "$here/painted.mjs" 300 || { cat "$log"; exit 1; }
