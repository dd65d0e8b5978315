#!/usr/bin/env bash
# Usage: level_symbols.sh LEVEL OBJECT...
# Fails when an object built for LEVEL defines an outside-visible symbol (code or data,
# weak ones included) whose name is not in LEVEL's namespace: the linker keeps one copy
# of such a symbol for the whole program, and it could be this level's code running on
# a processor without the level's instructions. The address sanitizer's companions of a
# global (__odr_asan.NAME) are judged by the name they carry; DW.ref.* names are the
# unwinder's references to the C++ personality routine, alike in every object.
set -euo pipefail
level=$1
shift
bad=$(nm --defined-only "$@" | awk 'NF >= 3 && $2 ~ /^[TWVRDBu]$/ { print $3 }' | grep -v '^DW\.ref\.' |
      sed 's/^__odr_asan\.//' | c++filt | grep -v -F "$level::" || true)
if [ -n "$bad" ]; then
  echo "symbols outside the namespace $level:"
  echo "$bad"
  exit 1
fi
echo "every outside-visible symbol of $# objects is in $level"
