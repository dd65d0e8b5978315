#!/usr/bin/env bash
# Starts the game program on its sample data, lets it run its intro for a few seconds and
# ends it with SIGTERM, the way a desktop session ends it: headless (the offscreen
# driver) and on a display (a private Xvfb server), each with SDL's dummy sound and with
# a sound driver that cannot open (the library's null device takes over). Every run must
# end with status 0, write no "log" (no game error) and show no message box (headless,
# a box is written to stderr; on a display it would wait for a click, which the time
# limit catches) and print nothing of the library's debugger output. On the display also
# where GL cannot be had at all, as over ssh -X (indirect GLX, which the server refuses)
# and with a GL driver that cannot load: the program must play on the software path, as
# its debugger output says when asked for (QZ_DEBUG_OUTPUT=1 in those runs).
# Usage: program_smoke.sh <corvane> <folder with Img, data, scn, sound> <run-in-xvfb.sh>
set -uo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
xvfb=$(realpath "$3")
run_seconds=${QZ_SMOKE_SECONDS:-4}
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's start lock lives in the runtime folder: a private one, so that another run
# of the game on the same machine (another build's tests) does not refuse this one.
export XDG_RUNTIME_DIR="$work"
# The runs check that the debugger output stays silent by default.
unset QZ_DEBUG_OUTPUT

# One run in a fresh folder beside the data; the audio driver and display come from the
# environment of the caller.
run_once() {
  local name=$1
  local dir="$work/$name"
  local before=$failures
  mkdir -p "$dir"
  for entry in Img data scn sound; do
    ln -s "$data/$entry" "$dir/$entry"
  done
  (cd "$dir" && exec "$program") >"$dir/stdout" 2>"$dir/stderr" &
  local pid=$!
  sleep "$run_seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "$name: the program ended by itself with status $?"
    failures=$((failures + 1))
    sed 's/^/  stderr: /' "$dir/stderr"
    return
  fi
  kill -TERM "$pid"
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    echo "$name: still running 10 s after SIGTERM"
    failures=$((failures + 1))
    return
  fi
  wait "$pid"
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: status $status"
    failures=$((failures + 1))
  fi
  if [ -e "$dir/log" ]; then
    echo "$name: the game wrote a log: $(iconv -f CP932 -t UTF-8 "$dir/log" 2>/dev/null)"
    failures=$((failures + 1))
  fi
  if grep -q '^Message: ' "$dir/stderr"; then
    echo "$name: a message box: $(grep '^Message: ' "$dir/stderr")"
    failures=$((failures + 1))
  fi
  # The library's debugger output says why it could not make its GL device.
  if [ -n "${QZ_SMOKE_EXPECT_SOFTWARE:-}" ] && ! grep -q '^GL device: ' "$dir/stderr"; then
    echo "$name: no word of the software path on standard error"
    failures=$((failures + 1))
  fi
  # The library's debugger output (the free memory at start, "1234.56MB") stays off the
  # terminal unless QZ_DEBUG_OUTPUT asks for it.
  if [ -z "${QZ_DEBUG_OUTPUT:-}" ] && grep -Eq '^[0-9]+\.[0-9]{2}MB$' "$dir/stdout" "$dir/stderr"; then
    echo "$name: the debugger output reached the terminal: $(grep -E 'MB$' "$dir/stdout" "$dir/stderr")"
    failures=$((failures + 1))
  fi
  if [ "$failures" -eq "$before" ]; then echo "$name: ok"; fi
}

export -f run_once
export program data work run_seconds

for audio in dummy qz_no_such_driver; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=$audio run_once "offscreen-$audio"
done

if command -v Xvfb >/dev/null 2>&1; then
  for audio in dummy qz_no_such_driver; do
    # Under the server the failures are counted in the child shell: its status reports them.
    if ! SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=$audio "$xvfb" bash -c \
        'failures=0; run_once "xvfb-$SDL_AUDIODRIVER"; exit $failures'; then
      failures=$((failures + 1))
    fi
  done
  # A GL start that fails does so before the first frame: half the run shows it. The
  # reason is the debugger output's, which these runs ask for.
  for broken in LIBGL_ALWAYS_INDIRECT=1 LIBGL_DRIVERS_PATH=/nonexistent; do
    if ! env "$broken" QZ_SMOKE_EXPECT_SOFTWARE=1 QZ_DEBUG_OUTPUT=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$xvfb" bash -c \
        "failures=0; run_seconds=\$((run_seconds / 2)); run_once 'xvfb-${broken%%=*}'; exit \$failures"; then
      failures=$((failures + 1))
    fi
  done
else
  echo "Xvfb is not installed: the display runs are skipped"
fi

exit "$failures"
