#!/usr/bin/env bash
# Configures and builds the project into build/ (or build-sanitize/ with QZ_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${QZ_SANITIZE:-0}" = "1" ]; then
  dir=build-sanitize
  cmake -S . -B "$dir" -DQZ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQZ_BUILD_BENCH=OFF >/dev/null
else
  dir=build
  cmake -S . -B "$dir" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
