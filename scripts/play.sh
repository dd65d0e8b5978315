#!/usr/bin/env bash
# Installs what is missing, builds, and plays the game on its sample data: the program
# reads its data from the folder it runs in, build/game.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
cd build/game
exec ./corvane
