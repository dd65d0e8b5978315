#!/usr/bin/env bash
# Usage: level_symbols.sh LEVEL OBJECT...
# Fails when an object built for LEVEL defines an outside-visible symbol (code or data,
# weak ones included) whose name is not in LEVEL's namespace: the linker keeps one copy
# of such a symbol for the whole program, and it could be this level's code running on
# a processor without the level's instructions.
set -euo pipefail
level=$1
shift
# DW.ref.* names are the unwinder's references to the C++ personality routine, alike in
# every object.
bad=$(nm -C --defined-only "$@" | awk -v level="$level" '
  NF >= 3 && $2 ~ /^[TWVRDBu]$/ {
    name = $0
    sub(/^[0-9a-f]+ [A-Za-z] /, "", name)
    if (index(name, level "::") == 0 && name !~ /^DW\.ref\./) print name
  }')
if [ -n "$bad" ]; then
  echo "symbols outside the namespace $level:"
  echo "$bad"
  exit 1
fi
echo "every outside-visible symbol of $# objects is in $level"
