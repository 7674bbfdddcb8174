#!/usr/bin/env bash
# Kills tolva-cli with SIGKILL in the middle of pulldown (about 190,000 bytes to write) and in
# the middle of its undo, at several points, and checks that the file is then never left as a
# mix that cannot be mended: undo gives the original back byte for byte, and the same command
# run again gives the finished change. The same on the video in a program stream (muxed by
# mplex, PTS on some packets) and in a transport stream (by ffmpeg), whose PTS and DTS move too.
# And set of the aspect ratio, bit rate and VBV buffer (about 54,000 bytes in 8,000 sequence
# headers and extensions), in the elementary and the program stream.
# Usage: journal_kills.sh TOLVA_CLI
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1

# 240 pictures of 23.976 fps film, 32x32, copied 400 times: 96,000 pictures and 8,000 GOPs.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=32x32:rate=24000/1001:duration=10" \
  -c:v mpeg2video -g 12 -bf 2 -q:v 31 -f mpeg2video piece.m2v
cp piece.m2v all.m2v
for _ in $(seq 8); do cat all.m2v all.m2v >twice.m2v && mv twice.m2v all.m2v; done  # 256 copies
cat all.m2v all.m2v >original.m2v
rm all.m2v piece.m2v

# kill_during DELAY COMMAND...: runs tolva-cli, kills it DELAY seconds after the journal has
# grown (the record is on the disk just before the first byte of the video changes).
kill_during() {
  local delay=$1 size
  shift
  size=$(stat -c %s "$journal" 2>/dev/null || echo 0)
  "$TOLVA_CLI" "$@" &
  local pid=$!
  for _ in $(seq 5000); do
    [ "$(stat -c %s "$journal" 2>/dev/null || echo 0)" != "$size" ] && break
    sleep 0.001
  done
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# kills ORIGINAL VIDEO OPERATION...: the operation on a copy of ORIGINAL named VIDEO killed, then
# undone or run again; its undo killed, then run again.
kills() {
  local original=$1 changed interrupted differing what
  video=$2
  local operation=("${@:3}")
  local name=${operation[0]}
  journal=$video.tolva-undo
  cp "$original" "$video"
  rm -f "$journal"
  "$TOLVA_CLI" "${operation[@]}" --quiet "$video" || fail "$video: $name without a kill"
  cp "$video" finished
  cp "$journal" finished.journal
  changed=$(grep -c '^change ' finished.journal)
  echo "$video: bytes a $name changes: $changed"

  # A loaded machine (sanitizers, tests in parallel) can let every kill of a round fall before
  # or after the writes: up to three rounds, until one falls inside.
  interrupted=0
  for round in 1 2 3; do
    for delay in 0 0.01 0.02 0.05 0.1 0.2; do
      for then in undo again; do
        what="$video: $name killed $delay s in, then $then"
        cp "$original" "$video"
        rm -f "$journal"
        kill_during "$delay" "${operation[@]}" --quiet "$video"
        differing=$(cmp -l "$original" "$video" | wc -l)
        if [ "$differing" -gt 0 ] && [ "$differing" -lt "$changed" ]; then interrupted=$((interrupted + 1)); fi
        if [ "$then" = undo ]; then
          "$TOLVA_CLI" undo --quiet "$video" 2>/dev/null
          expect_eq "$what ($differing bytes had changed): the original" "" "$(cmp "$original" "$video")"
        else
          # Finished before the kill, a pulldown is refused this time (its fields repeat already)
          # and a set finds nothing to change.
          "$TOLVA_CLI" "${operation[@]}" --quiet "$video" 2>/dev/null
          expect_eq "$what ($differing bytes had changed): finished" "" "$(cmp finished "$video")"
        fi
      done
    done
    [ "$interrupted" -gt 0 ] && break
    echo "round $round: no kill fell inside the writes; again"
  done
  checks=$((checks + 1))
  [ "$interrupted" -gt 0 ] || fail "$video: no kill fell inside the writes of the $name"
  echo "$video: kills inside the $name's writes: $interrupted"

  interrupted=0
  for delay in 0 0.01 0.05 0.1; do
    what="$video: undo killed $delay s in, then undo again"
    cp finished "$video"
    cp finished.journal "$journal"
    kill_during "$delay" undo --quiet "$video"
    differing=$(cmp -l "$original" "$video" | wc -l)
    if [ "$differing" -gt 0 ] && [ "$differing" -lt "$changed" ]; then interrupted=$((interrupted + 1)); fi
    "$TOLVA_CLI" undo --quiet "$video" 2>/dev/null
    expect_eq "$what: the original" "" "$(cmp "$original" "$video")"
    expect_eq "$what: no journal left" no "$([ -e "$journal" ] && echo yes || echo no)"
  done
  echo "$video: kills inside the undo's writes: $interrupted"
}

set_fields=(set --aspect 16:9 --bit-rate 9800k --vbv-buffer-size 224)
kills original.m2v film.m2v pulldown --to 29.97
kills original.m2v fields.m2v "${set_fields[@]}"
# The same film muxed: 123,000 pictures in each.
mplex -v 0 -f 3 -V -r 3000 -o original.mpg original.m2v
ffmpeg -v error -fflags +genpts -framerate 24000/1001 -f mpegvideo -i original.m2v -c copy \
  -f mpegts original.ts
kills original.mpg film.mpg pulldown --to 29.97
kills original.mpg fields.mpg "${set_fields[@]}"
kills original.ts film.ts pulldown --to 29.97

finish
