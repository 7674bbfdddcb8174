#!/usr/bin/env bash
# What the undo journal must not be trusted with, through tolva-cli on a film made by ffmpeg and
# checked with ffprobe: a damaged record anywhere stops every operation and loses no history;
# a journal swapped onto another video of the same length is refused, naming both; a record cut
# short that points into picture data is refused, an honest one finished and told; a video that
# another process appends to under an operation is refused with nothing of it left written.
# Usage: journal_trust.sh TOLVA_CLI
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1

ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=24000/1001:duration=3" \
  -c:v mpeg2video -g 12 -bf 2 -b:v 1M -f mpeg2video film.m2v
cp film.m2v original.m2v
size=$(stat -c %s film.m2v)
same() { [ -z "$(cmp "$1" "$2" 2>&1)" ] && echo yes || echo no; }
# FNV-1a of the text on standard input, as the journal's end line gives it.
checksum() {
  local h=$((0xcbf29ce484222325)) c
  while IFS= read -r -d '' -n1 c || [ -n "$c" ]; do
    h=$(((h ^ $(printf %d "'$c")) * 0x100000001b3))
  done
  printf '%016x' "$h"
}
# decode_errors FILE: what ffmpeg reports while it decodes every picture.
decode_errors() { ffmpeg -v error -i "$1" -f null - 2>&1 | wc -l; }

# 1. Damage in the first record, then in the newest's checksum: every command refuses, the
#    journal and the video stay, and once the damage is mended undo --all reaches the original.
"$TOLVA_CLI" pulldown --quiet --to 29.97 film.m2v
"$TOLVA_CLI" timecodes --quiet --start 01:00:00:00 film.m2v
cp film.m2v done.m2v
cp film.m2v.tolva-undo whole.journal
first_change=$(grep -n -m1 '^change ' whole.journal | cut -d: -f1)
sed "${first_change}s/^change \([0-9]*\)[0-9] /change \1x /; ${first_change}s/x/$(( ($(sed -n "${first_change}p" whole.journal | awk '{print substr($2, length($2))}') + 1) % 10 ))/" whole.journal >first.journal
last_end=$(grep -n '^end ' whole.journal | tail -n1 | cut -d: -f1)
sed "${last_end}s/ \(.\)/ $(sed -n "${last_end}p" whole.journal | awk '{print substr($3, 1, 1) == "0" ? "1" : "0"}')/2" whole.journal >newest.journal
expect_eq "the damaged journals differ from the whole one" "no no" \
  "$(same first.journal whole.journal) $(same newest.journal whole.journal)"
for damaged in first newest; do
  for command in "undo" "undo --all" "timecodes --start 02:00:00:00" "pulldown --to 29.97"; do
    cp "$damaged.journal" film.m2v.tolva-undo
    # shellcheck disable=SC2086
    message=$("$TOLVA_CLI" $command film.m2v 2>&1 >/dev/null)
    expect_eq "$damaged record damaged, $command: refused" 1 $?
    expect_eq "$damaged record damaged, $command: says so" yes \
      "$(grep -q 'film.m2v.tolva-undo は [0-9]* 番目の記録.*壊れて' <<<"$message" && echo yes || echo no)"
    expect_eq "$damaged record damaged, $command: video and journal kept" "yes yes" \
      "$(same done.m2v film.m2v) $(same "$damaged.journal" film.m2v.tolva-undo)"
  done
done
cp whole.journal film.m2v.tolva-undo
"$TOLVA_CLI" undo --quiet --all film.m2v
expect_eq "mended, undo --all: the original" yes "$(same original.m2v film.m2v)"

# 2. Two videos of one length that differ in a byte of picture data, their journals swapped.
cp original.m2v a.m2v
cp original.m2v b.m2v
printf '\x5a' | dd of=b.m2v bs=1 seek=$((size - 100)) conv=notrunc status=none
cp b.m2v b_original.m2v
for v in a b; do "$TOLVA_CLI" timecodes --quiet --start 02:00:00:00 $v.m2v; cp $v.m2v $v.done; done
mv a.m2v.tolva-undo swap && mv b.m2v.tolva-undo a.m2v.tolva-undo && mv swap b.m2v.tolva-undo
for v in a b; do
  message=$("$TOLVA_CLI" undo $v.m2v 2>&1 >/dev/null)
  expect_eq "$v with the other's journal: refused" 1 $?
  expect_eq "$v with the other's journal: both files named" yes \
    "$(grep -q "$v.m2v.tolva-undo .* $v.m2v " <<<"$message" && echo yes || echo no)"
  expect_eq "$v with the other's journal: untouched" yes "$(same $v.done $v.m2v)"
done
mv a.m2v.tolva-undo swap && mv b.m2v.tolva-undo a.m2v.tolva-undo && mv swap b.m2v.tolva-undo
"$TOLVA_CLI" undo --quiet a.m2v && "$TOLVA_CLI" undo --quiet b.m2v
expect_eq "journals back in place: both undone" "yes yes" \
  "$(same original.m2v a.m2v) $(same b_original.m2v b.m2v)"

# 3. A record without "applied" whose changes lie in picture data (positions 1000 to 1063),
#    with a whole checksum: refused, nothing written, ffmpeg decodes it as before.
body=$(printf 'record pulldown --to 29.97\nsize %d\n' "$size"
  for p in $(seq 1000 1063); do
    printf 'change %d %s %s\n' "$p" "$(byte_at original.m2v "$p")" "$(printf %02x $((0x$(byte_at original.m2v "$p") ^ 0xff)))"
  done)
printf 'tolva-undo 2\n%s\nend 64 %s\n' "$body" "$(printf '%s\n' "$body" | checksum)" >film.m2v.tolva-undo
cp film.m2v.tolva-undo pending.journal
errors_before=$(decode_errors film.m2v)
message=$("$TOLVA_CLI" pulldown --to 29.97 film.m2v 2>&1)
expect_eq "a record into picture data: refused" 1 $?
expect_eq "a record into picture data: the position told" yes "$(grep -q 'に 1000 \|位置 1000 ' <<<"$message" && echo yes || echo no)"
expect_eq "a record into picture data: video and journal kept" "yes yes" \
  "$(same original.m2v film.m2v) $(same pending.journal film.m2v.tolva-undo)"
expect_eq "a record into picture data: ffmpeg decodes as before" "$errors_before" "$(decode_errors film.m2v)"
rm film.m2v.tolva-undo
# The honest case: a pulldown whose record lost its "applied" (a crash before the flush).
"$TOLVA_CLI" pulldown --quiet --to 29.97 film.m2v
cp film.m2v pulled.m2v
sed -i '$d' film.m2v.tolva-undo
cp original.m2v film.m2v
output=$("$TOLVA_CLI" timecodes --start 01:00:00:00 film.m2v)
expect_eq "a crash's record: finished" 0 $?
told=$(grep -n -m1 '中断されていた操作「pulldown --to 29.97」を最後まで行います' <<<"$output" | cut -d: -f1)
own=$(grep -n -m1 '書き込み中' <<<"$output" | cut -d: -f1)
expect_eq "a crash's record: told by name, before the command writes its own" yes \
  "$([ -n "$told" ] && [ "$told" -lt "${own:-0}" ] && echo yes || echo no)"
"$TOLVA_CLI" undo --quiet film.m2v
expect_eq "a crash's record: then undone to the pulldown" yes "$(same pulled.m2v film.m2v)"
"$TOLVA_CLI" undo --quiet film.m2v
expect_eq "and to the original" yes "$(same original.m2v film.m2v)"

# 4. Another process appends to the video all through a pulldown: refused, nothing of it left
#    in the video's first bytes, no record in a journal.
for _ in $(seq 6); do cat original.m2v; done >big_original.m2v
cp big_original.m2v big.m2v
big_size=$(stat -c %s big.m2v)
(while [ ! -e stop ]; do printf x >>big.m2v; done) &
appender=$!
message=$("$TOLVA_CLI" pulldown --to 29.97 big.m2v 2>&1 >/dev/null)
status=$?
touch stop
wait "$appender"
expect_eq "appended to under pulldown: refused" 1 "$status"
expect_eq "appended to under pulldown: told" yes "$(grep -q 'ほかから変えられました' <<<"$message" && echo yes || echo no)"
expect_eq "appended to under pulldown: its bytes as before" "" "$(cmp -n "$big_size" big_original.m2v big.m2v)"
expect_eq "appended to under pulldown: no journal" no "$([ -e big.m2v.tolva-undo ] && echo yes || echo no)"

finish
