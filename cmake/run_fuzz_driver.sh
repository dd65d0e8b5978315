#!/usr/bin/env bash
# Runs one libFuzzer driver of the fuzz build for a bounded time from its seed folders: the
# `fuzz` tests of CTest. Inputs that reach new code are kept in WORK/corpus and feed the
# next run; an input that fails is written to WORK/crashes/ and fails the test.
# Usage: run_fuzz_driver.sh DRIVER SECONDS WORK DICT|- SEED_FOLDERS...
#
# The runs' limits on memory and time are those of cmake/fuzz_limits.sh.
set -euo pipefail
. "$(dirname "$0")/fuzz_limits.sh"
driver=$1
seconds=$2
work=$3
dict=$4
shift 4

mkdir -p "$work/corpus" "$work/crashes"
options=(-max_total_time="$seconds" "${qz_fuzz_limits[@]}" -artifact_prefix="$work/crashes/" -print_final_stats=1)
if [ "$dict" != "-" ]; then
  options+=(-dict="$dict")
fi
seeds=()
for folder in "$@"; do
  if [ -d "$folder" ]; then
    seeds+=("$folder")
  else
    echo "run_fuzz_driver: no seed folder $folder" >&2
    exit 2
  fi
done

# The drivers write scratch files into the working directory.
cd "$work"
exec "$driver" "${options[@]}" "$work/corpus" "${seeds[@]}"
