#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first in the optimised build,
# then in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
#   QZ_SANITIZE=0  only the optimised build
#   QZ_SANITIZE=1  only the sanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local sanitize=$1 dir=$2
  QZ_SANITIZE=$sanitize scripts/build.sh
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

case "${QZ_SANITIZE:-both}" in
  0) run_suite 0 build ;;
  1) run_suite 1 build-sanitize ;;
  *) run_suite 0 build
     run_suite 1 build-sanitize ;;
esac
