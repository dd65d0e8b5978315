#!/usr/bin/env bash
# Runs a command against a private Xvfb server. The server picks a free display number
# itself (-displayfd), so several of these can start at the same moment. It does not
# reset when its last client disconnects (-noreset): a program that connects, lets go
# and connects again (as the library does between its desktop query and its window)
# would otherwise meet a server in the middle of its reset.
#
# With -fbdir the server keeps its screen in a file (an XWD image that it updates as it
# draws, Xvfb's own -fbdir) in a temporary directory; the command finds the file's path
# in QZ_XVFB_SCREEN and can read back what the screen shows (testing/xwd_screen.h).
# Usage: scripts/run-in-xvfb.sh [-fbdir] command [arguments...]
set -euo pipefail

work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
mkfifo "$work_dir/display"

screen_args=()
if [ "${1:-}" = "-fbdir" ]; then
  shift
  mkdir "$work_dir/fb"
  screen_args=(-fbdir "$work_dir/fb")
  export QZ_XVFB_SCREEN="$work_dir/fb/Xvfb_screen0"
fi

Xvfb -displayfd 3 -screen 0 1280x1024x24 "${screen_args[@]}" -nolisten tcp -noreset 3>"$work_dir/display" \
  >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work_dir"' EXIT

display=""
if ! read -r -t 30 display <"$work_dir/display" || [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
