#!/usr/bin/env bash
# Pulldown through the edit window, driven as a user drives it, on a real X server (Xvfb) with a
# window manager (openbox), by mouse clicks and keys (xdotool): a film made by a real encoder
# opened on the command line, the window opened from the menu bar, 3:2 pulldown applied by
# Enter, the result decoded by ffprobe, then undone by a click on Undo last, and compared byte
# for byte.
# Usage: edit_window_pulldown.sh TOLVA FIXTURES
set -euo pipefail
tolva=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i testsrc=size=352x240:rate=24000/1001 -t 2 -c:v mpeg2video -g 12 \
  -f mpeg2video "$work/film.m2v"
cp "$work/film.m2v" "$work/original.m2v"

export TOLVA=$tolva WORK=$work TOLVA_LANG=ja QT_QPA_PLATFORM=xcb
xvfb-run -a -s '-screen 0 1024x768x24' bash -euo pipefail -c '
  fail() { echo "FAIL: $*" >&2; exit 1; }
  # Waits up to 15 s for a condition.
  until_true() { for _ in $(seq 150); do eval "$1" && return 0; sleep 0.1; done; fail "$2"; }
  boxes() { xdotool search --onlyvisible --name "^Tolva$" 2>/dev/null | wc -l; }
  openbox >/dev/null 2>&1 &
  sleep 1
  "$TOLVA" "$WORK/film.m2v" &
  main=$(timeout 15 xdotool search --sync --onlyvisible --name "^Tolva$" | head -n1)
  xdotool windowactivate --sync "$main"

  # The menu bar: "バージョン情報", then the pulldown item; clicked where the second item lies,
  # whatever the width the font gives the first.
  pulldown=""
  for x in 120 140 160 180 200; do
    xdotool mousemove --window "$main" "$x" 10 click 1
    sleep 0.5
    pulldown=$(xdotool search --onlyvisible --name "^プルダウン/タイムコード$" | head -n1 || true)
    [ -n "$pulldown" ] && break
    xdotool key Escape  # the About window, when the click fell on its item
  done
  [ -n "$pulldown" ] || fail "the menu item opened no edit window"
  xdotool windowactivate --sync "$pulldown"
  sleep 1  # the file read for the summary

  # Enter runs: pulldown to 29.97, the default; the box "終わりました" then closed by Enter.
  xdotool key Return
  until_true "! cmp -s \"$WORK/film.m2v\" \"$WORK/original.m2v\" && [ \$(boxes) -ge 2 ]" \
    "Enter applied no pulldown"
  xdotool key Return
  until_true "[ \$(boxes) -eq 1 ]" "the message box stayed"
  ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of default=nw=1:nk=1 \
    "$WORK/film.m2v" | head -n1 > "$WORK/rate"
  ffprobe -v error -show_entries frame=repeat_pict -of csv=p=0 "$WORK/film.m2v" |
    grep -c "^1" > "$WORK/repeats" || true

  # Undo last, clicked at its place in the window (client pixels as designed).
  xdotool mousemove --window "$pulldown" 166 390 click 1
  until_true "cmp -s \"$WORK/film.m2v\" \"$WORK/original.m2v\" && [ \$(boxes) -ge 2 ]" \
    "Undo last did not bring the original back"
  xdotool key Return
  until_true "[ \$(boxes) -eq 1 ]" "the message box stayed"
  xdotool windowclose "$main" || true
  sleep 0.5
  kill %2 2>/dev/null || true
'
rate=$(cat "$work/rate")
repeats=$(cat "$work/repeats")
echo "after pulldown: ffprobe rate $rate, $repeats of 48 pictures repeat a field"
# Soft 3:2 pulldown on 23.976 pictures: half the pictures repeat a field; ffprobe reports the
# field rate of the stream, 2 x 29.97.
[ "$rate" = "60000/1001" ] || { echo "FAIL: ffprobe rate $rate" >&2; exit 1; }
[ "$repeats" = 24 ] || { echo "FAIL: $repeats pictures repeat a field, not 24" >&2; exit 1; }
cmp "$work/film.m2v" "$work/original.m2v"
[ ! -e "$work/film.m2v.tolva-undo" ] || { echo "FAIL: the journal stayed" >&2; exit 1; }
echo "undone: identical to the original"
