#!/usr/bin/env bash
# Builds the fuzz drivers into build-fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every fuzz driver for a bounded time from its seeds:
# the CTest label `fuzz`.
#   scripts/fuzz.sh [SECONDS] [DRIVER_REGEX]
# SECONDS per driver: 600 when not given (a local campaign); CI runs each for 15 s
# (scripts/test.sh). DRIVER_REGEX picks drivers by test name (e.g. 'png|jpeg').
#   scripts/fuzz.sh build    only builds build-fuzz/
#   scripts/fuzz.sh run [SECONDS] [DRIVER_REGEX]    the same as without `run`
# (scripts/test.sh builds while other work goes on and runs the drivers alone, as each
# run lasts a set time).
# QZ_FUZZ_JOBS drivers run at once (the processor count by default).
# Inputs that reach new code stay in build-fuzz/fuzz/<driver>/corpus and seed the next
# run; an input that fails is written to build-fuzz/fuzz/<driver>/crashes/.
#   scripts/fuzz.sh minimize DRIVER INPUT
# shrinks such an input with the driver of build-fuzz/ (its name, e.g.
# game_shell_novel_fuzz); the smallest failing form is written beside the input as
# minimized-from-*. The leak suppressions and the limits on memory and time of the fuzz
# runs (cmake/fuzz_limits.sh) apply, so that what system libraries keep at exit
# (fontconfig's configuration) is not taken for the failure, and an input that failed by
# its memory or its time fails the same way while it is shrunk.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/build_settings.sh
. cmake/fuzz_limits.sh
export LSAN_OPTIONS=suppressions=$PWD/build-fuzz/lsan.supp:print_suppressions=0

if [ "${1:-}" = minimize ]; then
  driver=$(find build-fuzz -type f -perm -u+x -name "${2:?driver name}" | head -n 1)
  input=$(realpath "${3:?input file}")
  [ -n "$driver" ] || { echo "no driver $2 in build-fuzz: run scripts/fuzz.sh first" >&2; exit 2; }
  # The drivers move into folders of their own: every path given is absolute.
  exec "$(realpath "$driver")" -minimize_crash=1 -runs=10000 "${qz_fuzz_limits[@]}" \
    -artifact_prefix="$(dirname "$input")/" "$input"
fi

step=all
case "${1:-}" in
  build) step=build; shift ;;
  run) shift ;;
esac
seconds=${1:-600}
filter=${2:-}
dir=build-fuzz
# Optimised a little, with line tables only: the reports keep their files and lines. Only
# the drivers, what they link and their seeds are built (the target qz_fuzz_drivers).
qz_configure "$dir" -DQZ_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DQZ_FUZZ_SECONDS="$seconds"
cmake --build "$dir" -j "$qz_jobs" --target qz_fuzz_drivers
[ "$step" = build ] && exit 0
ctest --test-dir "$dir" -L fuzz ${filter:+-R "$filter"} -j "${QZ_FUZZ_JOBS:-$qz_jobs}" --output-on-failure
