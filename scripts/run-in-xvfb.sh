#!/usr/bin/env bash
# Runs a command against a private Xvfb server. The server picks a free display number
# itself (-displayfd), so several of these can start at the same moment. It does not
# reset when its last client disconnects (-noreset): a program that connects, lets go
# and connects again (as the library does between its desktop query and its window)
# would otherwise meet a server in the middle of its reset.
# Usage: scripts/run-in-xvfb.sh command [arguments...]
set -euo pipefail

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$fifo_dir"' EXIT

display=""
if ! read -r -t 30 display <"$fifo_dir/display" || [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
