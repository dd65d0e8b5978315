#!/usr/bin/env bash
# The ThreadSanitizer run: configures build-tsan/ (-DQZ_TSAN=ON, -O1 -g1), builds the
# library and the test programs labelled tsan (those that run threads) and nothing else,
# and runs those tests. A race fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/build_settings.sh

scripts/setup.sh
dir=build-tsan
qz_configure "$dir" -DQZ_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DQZ_BUILD_BENCH=OFF
# Each labelled test is named after its program.
mapfile -t programs < <(ctest --test-dir "$dir" -N -L tsan 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p')
if [ ${#programs[@]} -eq 0 ]; then
  echo "tsan.sh: no test carries the label tsan" >&2
  exit 1
fi
cmake --build "$dir" -j "$qz_jobs" --target "${programs[@]}"
ctest --test-dir "$dir" -L tsan -j "$qz_jobs" --output-on-failure
