#!/usr/bin/env bash
# Packs a tree with qzarc in every format, lists and extracts it, and compares the result
# with the original; then checks that bad requests fail. Usage: qzarc_test.sh QZARC WORKDIR
set -euo pipefail
qzarc=$1
work=$2
rm -rf "$work"
mkdir -p "$work/src/Img/Sub" "$work/src/data" "$work/src/空"
cd "$work"

printf 'line one\r\nline two\r\n' > src/data/config.csv
: > src/data/empty.bin
head -c 200000 /dev/urandom > src/Img/noise.bin
for i in $(seq 1 3000); do printf 'unit %d,hp %d,mp 12\r\n' "$i" $((i % 97)); done > src/data/units.csv
printf 'png' > src/Img/Sub/a.png
printf '表' > "src/Img/表.txt"

fail() { echo "FAIL: $*" >&2; exit 1; }

run_case() {
  local name=$1; shift
  local key_args=("$@")
  "$qzarc" pack "${key_args[@]}" src "$name.QZA" || fail "pack $name"
  local list_keys=()
  for ((i = 0; i < ${#key_args[@]}; i++)); do
    if [ "${key_args[i]}" = "-k" ]; then list_keys=(-k "${key_args[i + 1]}"); fi
  done
  "$qzarc" list "${list_keys[@]}" "$name.QZA" > "$name.list" || fail "list $name"
  grep -q 'data/units.csv' "$name.list" || fail "list $name misses a file"
  grep -q 'Img/表.txt' "$name.list" || fail "list $name misses a double-byte name"
  grep -q '空/' "$name.list" || fail "list $name misses an empty directory"
  "$qzarc" extract "${list_keys[@]}" "$name.QZA" "out-$name" || fail "extract $name"
  diff -r src "out-$name" || fail "extracted tree of $name differs"
}

run_case v1 -v 1
run_case v2 -v 2
run_case v2c -v 2 -c
run_case v4c -v 4 -c
run_case keyed -c -k 'secret key'
run_case second -c -K

# Compression stores the repetitive file in fewer bytes and leaves the noise plain.
grep -E '^ +[0-9]+ +[0-9]+ +data/units.csv$' v4c.list > /dev/null || fail "units.csv is not compressed"
grep -E '^ +200000 +- +Img/noise.bin$' v4c.list > /dev/null || fail "noise.bin should stay plain"
cmp -s v2.QZA v4c.QZA && fail "compressed and plain archives are the same"

# Requests that must fail.
! "$qzarc" pack -v 1 -c src bad.QZA 2> /dev/null || fail "version 1 with compression"
! "$qzarc" pack -v 3 src bad.QZA 2> /dev/null || fail "version 3"
! "$qzarc" list keyed.QZA > /dev/null 2>&1 || fail "a keyed archive listed without its key"
! "$qzarc" list -k wrong keyed.QZA > /dev/null 2>&1 || fail "a keyed archive listed under another key"
"$qzarc" list second.QZA > /dev/null || fail "the second fixed key needs no key string"
! "$qzarc" list src/data/config.csv > /dev/null 2>&1 || fail "a plain file listed as an archive"
mkdir -p clash && printf a > clash/x.png && printf b > clash/X.PNG
! "$qzarc" pack clash bad.QZA 2> /dev/null || fail "names equal but for case"
! "$qzarc" pack missing-dir bad.QZA 2> /dev/null || fail "a missing source directory"

# Embedding writes a source with the symbol and the size.
"$qzarc" embed -c src/data/units.csv units.cpp kUnits || fail "embed"
grep -q 'const unsigned char kUnits\[\]' units.cpp || fail "embedded array missing"
grep -q 'const std::size_t kUnitsSize' units.cpp || fail "embedded size missing"
! "$qzarc" embed src/data/units.csv bad.cpp '1bad' 2> /dev/null || fail "a symbol that is no identifier"
echo "qzarc: all cases passed"
