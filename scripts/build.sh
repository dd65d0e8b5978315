#!/usr/bin/env bash
# Configures and builds the project into build/ (or build-sanitize/ with QZ_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/build_settings.sh

if [ "${QZ_SANITIZE:-0}" = "1" ]; then
  dir=build-sanitize
  qz_configure "$dir" -DQZ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQZ_BUILD_BENCH=OFF
else
  dir=build
  qz_configure "$dir"
fi
cmake --build "$dir" -j "$qz_jobs"
