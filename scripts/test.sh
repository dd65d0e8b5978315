#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: in the optimised build, in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests in a build with
# ThreadSanitizer (scripts/tsan.sh), and every fuzz driver for a short time in the fuzz
# build (scripts/fuzz.sh); the optimised build's sources are each checked to compile on
# their own (scripts/compile_alone.sh). Each stage's time is printed at the end.
# The sanitizer build and its tests run beside the optimised build, its tests, the
# ThreadSanitizer run and the fuzz build, sharing the processors: a build's last links and
# a test run's waits (Xvfb, programs that sleep between frames) leave processors idle that
# the other side then uses. The sanitizer side's output is printed when it ends. The fuzz
# drivers, whose runs last a set time, run last, alone.
#   QZ_SANITIZE=0     only the optimised build
#   QZ_SANITIZE=1     only the sanitizer build
#   QZ_SANITIZE=tsan  only the ThreadSanitizer run
#   QZ_SANITIZE=fuzz  only the fuzz build's short run
#   QZ_FUZZ_SECONDS   seconds per fuzz driver (15 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/build_settings.sh

scripts/setup.sh

times=()
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  times+=("$(printf '%-28s %4d s' "$name" $((SECONDS - start)))")
}

run_suite() {
  local sanitize=$1 dir=$2
  stage "build $dir" env QZ_SANITIZE="$sanitize" scripts/build.sh
  if [ "$sanitize" = 0 ]; then stage "sources alone $dir" scripts/compile_alone.sh "$dir"; fi
  stage "tests $dir" ctest --test-dir "$dir" -j "$qz_jobs" --output-on-failure
}

# The sanitizer side runs in a process group of its own, ended with the script.
chain_pid=""
chain_log=""
end_chain() {
  if [ -n "$chain_pid" ] && kill -0 "$chain_pid" 2>/dev/null; then
    kill -TERM -- "-$chain_pid" 2>/dev/null || kill -TERM "$chain_pid" 2>/dev/null || true
  fi
  if [ -n "$chain_log" ]; then rm -f "$chain_log" "$chain_log.times"; fi
}

# finish_chain [wait]: when the sanitizer side has ended (or, with `wait`, once it ends),
# prints its output and ends the run if it failed.
finish_chain() {
  [ -n "$chain_pid" ] || return 0
  if [ "${1:-}" != wait ] && kill -0 "$chain_pid" 2>/dev/null; then
    return 0
  fi
  local status=0
  wait "$chain_pid" || status=$?
  chain_pid=""
  echo "== the sanitizer build and its tests:"
  cat "$chain_log"
  if [ "$status" -ne 0 ]; then
    echo "the sanitizer build or its tests failed (status $status)" >&2
    exit "$status"
  fi
  mapfile -t -O "${#times[@]}" times < "$chain_log.times"
}

case "${QZ_SANITIZE:-all}" in
  0) run_suite 0 build ;;
  1) run_suite 1 build-sanitize ;;
  tsan) stage "threaded tests build-tsan" scripts/tsan.sh ;;
  fuzz) stage "fuzz build-fuzz" scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}" ;;
  *) trap end_chain EXIT
     trap 'exit 143' TERM
     trap 'exit 130' INT
     chain_log=$(mktemp)
     echo "== the sanitizer build and its tests go on beside this run; their output follows when"
     echo "   they end"
     set -m
     (
       run_suite 1 build-sanitize
       printf '%s\n' "${times[@]}" > "$chain_log.times"
     ) < /dev/null > "$chain_log" 2>&1 &
     chain_pid=$!
     set +m
     # A failure on the sanitizer side ends the run at the next step here.
     stage "build build" env QZ_SANITIZE=0 scripts/build.sh
     finish_chain
     stage "sources alone build" scripts/compile_alone.sh build
     finish_chain
     stage "tests build" ctest --test-dir build -j "$qz_jobs" --output-on-failure
     finish_chain
     stage "threaded tests build-tsan" scripts/tsan.sh
     finish_chain
     stage "fuzz build build-fuzz" scripts/fuzz.sh build "${QZ_FUZZ_SECONDS:-15}"
     finish_chain wait
     stage "fuzz runs build-fuzz" scripts/fuzz.sh run "${QZ_FUZZ_SECONDS:-15}" ;;
esac

printf '%s\n' "${times[@]}"
echo "all stages: $SECONDS s on $qz_jobs processors"
