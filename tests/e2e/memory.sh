#!/usr/bin/env bash
# Peak memory of pulldown, info and undo on a film of 2^22 pictures (GOPs of 16 pictures of 27
# bytes: a 115 MB file, made in seconds by doubling), as /usr/bin/time -v reports it: at most
# 128 bytes a picture and 64 MiB besides. The undo reads a journal of some 5 million changes.
# Usage: memory.sh TOLVA_CLI
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1

pictures=$((1 << 22))
limit_kib=$(((128 * pictures + (64 << 20)) / 1024))

# A picture header with its temporal_reference and type (I first, then P), its picture coding
# extension (frame, progressive) and a slice of filler.
picture() {
  local t=$1 type=$(($1 == 0 ? 1 : 2))
  printf "\\x00\\x00\\x01\\x00\\x$(printf %02x $((t >> 2)))\\x$(printf %02x $(((t & 3) << 6 | type << 3 | 7)))\\xff\\xf8"
  printf '\x00\x00\x01\xb5\x8f\xff\xf3\x40\x80\x00\x00\x01\x01\x55\x55\x55\x55\x55\x55'
}
{
  printf '\x00\x00\x01\xb8\x00\x08\x00\x40'
  for t in $(seq 0 15); do picture "$t"; done
} >gops
for _ in $(seq 18); do cat gops gops >twice && mv twice gops; done
# 23.976 fps, MPEG-2 progressive.
{ printf '\x00\x00\x01\xb3\x16\x00\xf0\x21\x04\xe2\x20\x00\x00\x00\x01\xb5\x14\x8a\x00\x01\x00\x00'; cat gops; } >film.m2v
rm gops
cp film.m2v original.m2v

# peak_kib WHAT COMMAND...: runs tolva-cli, prints its peak resident memory in KiB.
peak_kib() {
  /usr/bin/time -v "$TOLVA_CLI" "$@" 2>time.log >/dev/null
  sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.log
}
check_peak() {
  local what=$1 kib
  shift
  kib=$(peak_kib "$@")
  echo "$what: peak $((kib / 1024)) MiB for $pictures pictures (limit $((limit_kib / 1024)) MiB)"
  expect_eq "$what within 128 bytes a picture and 64 MiB" yes "$([ "$kib" -le "$limit_kib" ] && echo yes || echo no)"
}

# Memory refused: the error tells the pictures and the memory they need; nothing is written.
for command in "info" "pulldown --quiet --to 29.97"; do
  # shellcheck disable=SC2086
  message=$( (ulimit -v 300000 && "$TOLVA_CLI" $command film.m2v 2>&1 >/dev/null) )
  expect_eq "$command with too little memory: refused" 1 $?
  echo "$command with too little memory: $message"
  pictures_told=$(sed -n 's/.*ピクチャはおよそ \([0-9]*\) 個.*/\1/p' <<<"$message")
  expect_eq "$command: the pictures told, within 1 %" yes \
    "$([ "${pictures_told:-0}" -gt $((pictures * 99 / 100)) ] && [ "$pictures_told" -lt $((pictures * 101 / 100)) ] && echo yes || echo no)"
  expect_eq "$command: the memory told" yes "$(grep -q "$(((128 * pictures_told + (64 << 20)) >> 20)) MiB" <<<"$message" && echo yes || echo no)"
done
expect_eq "nothing written" "" "$(cmp original.m2v film.m2v)"
expect_eq "no journal" no "$([ -e film.m2v.tolva-undo ] && echo yes || echo no)"

check_peak info info film.m2v
check_peak pulldown pulldown --quiet --to 29.97 film.m2v
expect_eq "pulldown: its record" 1 "$(grep -c '^record ' film.m2v.tolva-undo)"
echo "journal: $(stat -c %s film.m2v.tolva-undo) bytes, $(grep -c '^change ' film.m2v.tolva-undo) changes"
check_peak "info with the journal" info film.m2v
check_peak undo undo --quiet film.m2v
expect_eq "undo: the original" "" "$(cmp original.m2v film.m2v)"

finish
