#!/usr/bin/env bash
# Builds the fuzz build into build-fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every fuzz driver for a bounded time from its seeds:
# the CTest label `fuzz`.
#   scripts/fuzz.sh [SECONDS] [DRIVER_REGEX]
# SECONDS per driver: 600 when not given (a local campaign); CI runs each for 15 s
# (scripts/test.sh). DRIVER_REGEX picks drivers by test name (e.g. 'png|jpeg').
# QZ_FUZZ_JOBS drivers run at once (the processor count by default).
# Inputs that reach new code stay in build-fuzz/fuzz/<driver>/corpus and seed the next
# run; an input that fails is written to build-fuzz/fuzz/<driver>/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
filter=${2:-}
jobs=$(nproc 2>/dev/null || echo 2)
dir=build-fuzz
cmake -S . -B "$dir" -DQZ_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -L fuzz ${filter:+-R "$filter"} -j "${QZ_FUZZ_JOBS:-$jobs}" --output-on-failure
