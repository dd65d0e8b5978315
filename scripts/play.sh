#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game on its sample data.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
if [ -x build/game/corvane ]; then
  exec build/game/corvane "$@"
fi
echo "The game is not there yet: the media library is built (build/), the game program is not."
