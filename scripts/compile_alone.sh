#!/usr/bin/env bash
# Checks that every source of the library, the game and the tools compiles on its own: the
# sources below media/, game/ and tools/ that the build compiles, but for those of their
# tests/ folders (the benchmarks in bench/ and the sources generated in the build tree are
# not parsed).
# The builds compile most folders a few files at a time as one unit, so a file that leans
# on what an earlier file of its unit included (a header it forgot, or a macro of a system
# header that breaks one of the project's names) still builds there, and fails only alone:
# in a build without units, in an editor's language server, in clang-tidy. Each source is
# parsed alone (-fsyntax-only) with the flags of its target, taken from the build tree's
# compile_commands.json as CMake writes it (one field a line).
#   scripts/compile_alone.sh [BUILD_DIR]   (build/ by default; configured, not built)
# Status 0 when every source parses, 1 when one does not, 2 when nothing could be checked.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/build_settings.sh

dir=${1:-build}
commands=$dir/compile_commands.json
if [ ! -f "$commands" ]; then
  echo "compile_alone.sh: $commands is missing: configure $dir first" >&2
  exit 2
fi
root=$PWD

# Each entry of compile_commands.json as one line: directory, file and command, separated
# by tabs, with JSON's escapes undone. CMake writes one field per line.
entries=$(awk '
  function unescape(s) { gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
  /^  "directory": / { d = $0; sub(/^  "directory": "/, "", d); sub(/",?$/, "", d) }
  /^  "command": /   { c = $0; sub(/^  "command": "/, "", c); sub(/",?$/, "", c); c = unescape(c) }
  /^  "file": /      { f = $0; sub(/^  "file": "/, "", f); sub(/",?$/, "", f); print d "\t" f "\t" c }
' "$commands")

# One job a source: "directory<TAB>source<TAB>command". A unit stands for the sources it
# includes; tests and generated sources (below the build tree) are left out, and a source
# that two targets compile (the raster kernels at each instruction level) is parsed once.
jobs=$(mktemp)
failures=$(mktemp)
trap 'rm -f "$jobs" "$failures" "$failures".*' EXIT
while IFS=$'\t' read -r directory file command; do
  # The compile of the unit, turned into a parse of one source: the output and input go.
  base=${command% -o *}
  case $file in
    */*.unity/*) sources=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$file") ;;
    *) sources=${file#"$root"/} ;;
  esac
  for source in $sources; do
    case $source in
      */tests/*) ;;
      media/*|game/*|tools/*) printf '%s\t%s\t%s\n' "$directory" "$source" "$base" >> "$jobs" ;;
    esac
  done
done <<< "$entries"
sort -t $'\t' -k 2,2 -u -o "$jobs" "$jobs"

# The compiler cache, when installed, keeps the parses too: a later run parses again only
# the sources whose text or headers changed.
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher=ccache; fi

parse_one() {
  local directory=$1 source=$2 base=$3 root=$4 failures=$5 launcher=$6
  local output
  if ! output=$(cd "$directory" && eval "$launcher $base -fsyntax-only $root/$source" 2>&1); then
    printf '== %s\n%s\n' "$source" "$output" > "$(mktemp "$failures.XXXXXX")"
  fi
}
export -f parse_one

count=$(wc -l < "$jobs")
# No source at all is no pass: the build tree was configured without the project's
# sources, or its compile_commands.json is empty or laid out otherwise than CMake writes it.
if [ "$count" -eq 0 ]; then
  echo "compile_alone.sh: no source of media/, game/ or tools/ found in $commands" \
    "(empty, or not laid out as CMake writes it): nothing was checked" >&2
  exit 2
fi
started=$SECONDS
tr '\t' '\0' < "$jobs" | sed 's/$/\x00/' | tr -d '\n' |
  xargs -0 -r -n 3 -P "$qz_jobs" bash -c 'parse_one "$4" "$5" "$6" "$1" "$2" "$3"' _ "$root" "$failures" "$launcher"
failed=$(cat "$failures".* 2>/dev/null | grep -c '^== ' || true)
if [ "$failed" -gt 0 ]; then
  cat "$failures".*
  echo "compile_alone.sh: $failed of $count sources do not compile on their own" >&2
  exit 1
fi
echo "compile_alone.sh: all $count sources compile on their own ($((SECONDS - started)) s)"
