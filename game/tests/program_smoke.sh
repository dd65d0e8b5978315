#!/usr/bin/env bash
# Starts the game program on its sample data, lets it run its intro for a few seconds and
# ends it with SIGTERM, the way a desktop session ends it: headless (the offscreen
# driver) and on a display (a private Xvfb server), each with SDL's dummy sound and with
# a sound driver that cannot open (the library's null device takes over). Every run must
# end with status 0, write no "log" (no game error), show no message box (headless, a box
# is written to stderr; on a display it would wait for a click, which the time limit
# catches), print nothing of the library's debugger output and end promptly after the
# signal. On the display also where GL cannot be had at all, as over ssh -X (indirect
# GLX, which the server refuses) and with a GL driver that cannot load: the program must
# play on the software path, as its debugger output says when asked for (QZ_DEBUG_OUTPUT=1
# in those runs).
#
# "Promptly" is measured against the speed of the build on this machine at this moment,
# not against the wall clock: a sanitizer build draws many times slower, and its leak
# check at exit can take seconds on a loaded machine. Each run times its own start
# from the launch to the moment the library opens its window (the start lock appears in
# the run's runtime folder); that start does the same kinds of work as the end (loading
# and unloading the drivers, the window, allocations under the sanitizers) and slows down
# with the machine as the end does. The run then goes on for QZ_SMOKE_SECONDS past its
# window; after the signal the program has QZ_SMOKE_END_FACTOR times its start time to
# end, and at least 10 s. A program that waits for something at its end (a thread, a
# pump, a device) stays past that limit on a quiet and on a busy machine alike.
# Usage: program_smoke.sh <corvane> <folder with Img, data, scn, sound> <run-in-xvfb.sh>
set -uo pipefail

program=$(realpath "$1")
data=$(realpath "$2")
xvfb=$(realpath "$3")
run_seconds=${QZ_SMOKE_SECONDS:-4}
end_factor=${QZ_SMOKE_END_FACTOR:-10}
end_floor_us=10000000
# A start that has not opened its window in this time is stuck, however busy the machine.
window_limit_us=120000000
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs check that the debugger output stays silent by default.
unset QZ_DEBUG_OUTPUT

now_us() { echo "${EPOCHREALTIME/./}"; }
seconds() { printf '%d.%d' $(($1 / 1000000)) $(($1 / 100000 % 10)); }

# One run in a fresh folder beside the data; the audio driver and display come from the
# environment of the caller.
run_once() {
  local name=$1
  local dir="$work/$name"
  local before=$failures
  mkdir -p "$dir" "$dir/runtime"
  chmod 700 "$dir/runtime"
  for entry in Img data scn sound; do
    ln -s "$data/$entry" "$dir/$entry"
  done
  # The program's start lock lives in the runtime folder: a private one per run, so that
  # another run of the game on the same machine (another build's tests) does not refuse
  # this one, and so that its appearance marks this run's window.
  local launched
  launched=$(now_us)
  (cd "$dir" && XDG_RUNTIME_DIR="$dir/runtime" exec "$program") >"$dir/stdout" 2>"$dir/stderr" &
  local pid=$!

  local locks=("$dir/runtime"/*.lock)
  while [ ! -e "${locks[0]}" ] && kill -0 "$pid" 2>/dev/null &&
      [ $(($(now_us) - launched)) -lt "$window_limit_us" ]; do
    sleep 0.05
    locks=("$dir/runtime"/*.lock)
  done
  local start_us=$(($(now_us) - launched))
  if kill -0 "$pid" 2>/dev/null && [ ! -e "${locks[0]}" ]; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    echo "$name: no window $(seconds "$start_us") s after the launch"
    failures=$((failures + 1))
    return
  fi

  sleep "$run_seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "$name: the program ended by itself with status $?"
    failures=$((failures + 1))
    sed 's/^/  stderr: /' "$dir/stderr"
    return
  fi

  local limit_us=$((end_factor * start_us))
  if [ "$limit_us" -lt "$end_floor_us" ]; then limit_us=$end_floor_us; fi
  local signalled
  signalled=$(now_us)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null && [ $(($(now_us) - signalled)) -lt "$limit_us" ]; do
    sleep 0.05
  done
  local end_us=$(($(now_us) - signalled))
  local figures="window after $(seconds "$start_us") s, limit $(seconds "$limit_us") s"
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    echo "$name: still running $(seconds "$end_us") s after SIGTERM ($figures)"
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
  if [ "$failures" -eq "$before" ]; then
    echo "$name: ok (ended $(seconds "$end_us") s after SIGTERM; $figures)"
  fi
}

export -f run_once now_us seconds
export program data work run_seconds end_factor end_floor_us window_limit_us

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
