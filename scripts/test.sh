#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first in the optimised build,
# then in a build with AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz
# driver for a short time in the fuzz build (scripts/fuzz.sh).
#   QZ_SANITIZE=0     only the optimised build
#   QZ_SANITIZE=1     only the sanitizer build
#   QZ_SANITIZE=fuzz  only the fuzz build's short run
#   QZ_FUZZ_SECONDS   seconds per fuzz driver (15 by default)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local sanitize=$1 dir=$2
  QZ_SANITIZE=$sanitize scripts/build.sh
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_fuzz() {
  scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}"
}

case "${QZ_SANITIZE:-both}" in
  0) run_suite 0 build ;;
  1) run_suite 1 build-sanitize ;;
  fuzz) run_fuzz ;;
  *) run_suite 0 build
     run_suite 1 build-sanitize
     run_fuzz ;;
esac
