#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first in the optimised build,
# then in a build with AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded
# tests in a build with ThreadSanitizer (scripts/tsan.sh), then every fuzz driver for a short
# time in the fuzz build (scripts/fuzz.sh). Each stage's time is printed at the end.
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
  stage "tests $dir" ctest --test-dir "$dir" -j "$qz_jobs" --output-on-failure
}

case "${QZ_SANITIZE:-all}" in
  0) run_suite 0 build ;;
  1) run_suite 1 build-sanitize ;;
  tsan) stage "threaded tests build-tsan" scripts/tsan.sh ;;
  fuzz) stage "fuzz build-fuzz" scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}" ;;
  *) run_suite 0 build
     run_suite 1 build-sanitize
     stage "threaded tests build-tsan" scripts/tsan.sh
     stage "fuzz build-fuzz" scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}" ;;
esac

printf '%s\n' "${times[@]}"
echo "all stages: $SECONDS s on $qz_jobs processors"
