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
#
# With -wm a small window manager (evilwm) runs on the server before the command starts,
# so that windows are framed, reparented and overlap as on a desktop; the command finds
# QZ_XVFB_WM=1 once the manager has taken the screen (without evilwm installed it runs
# without one, and QZ_XVFB_WM is not set).
# Usage: scripts/run-in-xvfb.sh [-fbdir] [-wm] command [arguments...]
set -euo pipefail

work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
mkfifo "$work_dir/display"

screen_args=()
with_wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    -fbdir)
      mkdir "$work_dir/fb"
      screen_args=(-fbdir "$work_dir/fb")
      export QZ_XVFB_SCREEN="$work_dir/fb/Xvfb_screen0"
      shift ;;
    -wm) with_wm=1; shift ;;
    *) break ;;
  esac
done

# Libraries preloaded for the command (the sanitizer build's tests keep the GL drivers
# loaded so) are the command's alone: the server and its helpers start without them.
command_preload=${LD_PRELOAD:-}
unset LD_PRELOAD

Xvfb -displayfd 3 -screen 0 1280x1024x24 "${screen_args[@]}" -nolisten tcp -noreset 3>"$work_dir/display" \
  >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work_dir"' EXIT

display=""
if ! read -r -t 30 display <"$work_dir/display" || [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi

manager=""
if [ "$with_wm" = 1 ] && command -v evilwm >/dev/null 2>&1; then
  # Its title font is one every server has built in.
  DISPLAY=":$display" evilwm -fn fixed >/dev/null 2>&1 &
  manager=$!
  trap 'kill "$manager" 2>/dev/null; kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work_dir"' EXIT
  # The manager has taken the screen once it names its check window on the root; a loaded
  # machine may take a while to get there.
  for _ in $(seq 1 200); do
    if DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      export QZ_XVFB_WM=1
      break
    fi
    sleep 0.05
  done
  if [ -z "${QZ_XVFB_WM:-}" ]; then
    echo "the window manager did not take the screen" >&2
    exit 1
  fi
fi

status=0
if [ -n "$command_preload" ]; then
  export LD_PRELOAD="$command_preload"
fi
DISPLAY=":$display" "$@" || status=$?
exit "$status"
