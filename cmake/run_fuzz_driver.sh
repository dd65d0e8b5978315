#!/usr/bin/env bash
# Runs one libFuzzer driver of the fuzz build for a bounded time from its seed folders: the
# `fuzz` tests of CTest. Inputs that reach new code are kept in WORK/corpus and feed the
# next run; an input that fails is written to WORK/crashes/ and fails the test.
# Usage: run_fuzz_driver.sh DRIVER SECONDS WORK DICT|- SEED_FOLDERS...
#
# A single allocation above 1 GB counts as a failure (a picture at the loaders' pixel bound
# needs 256 MB, and its checked conversion as much again), and so does an input that takes
# longer than 30 s.
set -euo pipefail
driver=$1
seconds=$2
work=$3
dict=$4
shift 4

mkdir -p "$work/corpus" "$work/crashes"
options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=1024
         -artifact_prefix="$work/crashes/" -print_final_stats=1)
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
