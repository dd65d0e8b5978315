#!/usr/bin/env bash
# Makes a small corpus of archives with qzarc (every version, compressed or not, with and
# without keys, and single compressed blocks) and runs the archive fuzz driver over it and
# over damaged copies of it. Usage: run_corpus.sh QZARC FUZZ_DRIVER WORKDIR [MUTATIONS]
set -euo pipefail
qzarc=$1
fuzz=$2
work=$3
mutations=${4:-40}
rm -rf "$work"
mkdir -p "$work/tree/Img/Sub" "$work/tree/data" "$work/corpus"
cd "$work"

for i in $(seq 1 200); do printf 'row %d,value %d\r\n' $((i % 13)) $((i % 7)); done > tree/data/rows.csv
printf 'png' > tree/Img/a.png
printf '' > tree/Img/Sub/empty.bin
head -c 700 /dev/urandom > tree/Img/Sub/noise.bin
printf '表の名前' > "tree/Img/表.txt"

"$qzarc" pack -v 1 tree corpus/v1.QZA
"$qzarc" pack -v 2 tree corpus/v2.QZA
"$qzarc" pack -v 2 -c tree corpus/v2c.QZA
"$qzarc" pack -v 4 -c tree corpus/v4c.QZA
"$qzarc" pack -c -k fuzzkey tree corpus/keyed.QZA
"$qzarc" pack -c -K tree corpus/second.QZA
"$qzarc" compress tree/data/rows.csv corpus/rows.block
"$qzarc" compress tree/Img/Sub/noise.bin corpus/noise.block
printf 'QZ not an archive' > corpus/plain.txt

"$fuzz" --mutations "$mutations" corpus/*
