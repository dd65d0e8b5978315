#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# QZ_SANITIZE=1 runs them in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
dir=build
[ "${QZ_SANITIZE:-0}" = "1" ] && dir=build-sanitize
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$dir" -j "$jobs" --output-on-failure
