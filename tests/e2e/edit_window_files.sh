#!/usr/bin/env bash
# The edit window on several files, driven as a user drives it, on a real X server (Xvfb) with a
# window manager (openbox), by mouse clicks and keys (xdotool): three files made by real encoders
# and muxers (a film as an elementary stream, a film in a transport stream, interlaced video in a
# VOB) added through the file dialog, the aspect ratio set to 16:9 on all three from the header
# page, pulldown applied to the two films (refused for the interlaced one), each checked with
# ffprobe, then Undo all on the three and each compared byte for byte with its original.
# Usage: edit_window_files.sh TOLVA FIXTURES
set -euo pipefail
tolva=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i testsrc=size=352x240:rate=24000/1001 -t 2 -c:v mpeg2video -g 12 \
  -aspect 4:3 -f mpeg2video "$work/film.m2v"
ffmpeg -v error -f lavfi -i testsrc=size=352x240:rate=24000/1001 -f lavfi -i sine=d=2 -t 2 \
  -c:v mpeg2video -g 12 -aspect 4:3 -c:a mp2 -f mpegts "$work/film.ts"
ffmpeg -v error -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i sine=d=2 -t 2 \
  -c:v mpeg2video -flags +ilme+ildct -top 1 -g 15 -aspect 4:3 -c:a mp2 -f vob "$work/video.vob"
mkdir "$work/original"
cp "$work"/film.m2v "$work"/film.ts "$work"/video.vob "$work/original/"

export TOLVA=$tolva WORK=$work TOLVA_LANG=ja QT_QPA_PLATFORM=xcb
xvfb-run -a -s '-screen 0 1280x1024x24' bash -euo pipefail -c '
  fail() { echo "FAIL: $*" >&2; exit 1; }
  # Waits up to 15 s for a condition.
  until_true() { for _ in $(seq 150); do eval "$1" && return 0; sleep 0.1; done; fail "$2"; }
  boxes() { xdotool search --onlyvisible --name "^Tolva$" 2>/dev/null | wc -l; }
  # Closes the one message box by Enter, once it is there.
  close_box() {
    until_true "[ \$(boxes) -ge 2 ]" "$1"
    sleep 0.3
    xdotool key Return
    until_true "[ \$(boxes) -eq 1 ]" "the message box stayed"
  }
  openbox >/dev/null 2>&1 &
  sleep 1
  "$TOLVA" &
  main=$(timeout 15 xdotool search --sync --onlyvisible --name "^Tolva$" | head -n1)
  xdotool windowactivate --sync "$main"

  # The menu bar: "バージョン情報", then the edit window'"'"'s item; clicked where the second item
  # lies, whatever the width the font gives the first.
  edit=""
  for x in 120 140 160 180 200; do
    xdotool mousemove --window "$main" "$x" 10 click 1
    sleep 0.5
    edit=$(xdotool search --onlyvisible --name "^プルダウン/タイムコード/ヘッダー$" | head -n1 || true)
    [ -n "$edit" ] && break
    xdotool key Escape  # the About window, when the click fell on its item
  done
  [ -n "$edit" ] || fail "the menu item opened no edit window"
  xdotool windowactivate --sync "$edit"
  # Beside the main window, not over it: on this screen neither side has room for the whole
  # window, so it covers the least of the main window it can, never all of it.
  eval "$(xdotool getwindowgeometry --shell "$main" | sed "s/^/MAIN_/")"
  eval "$(xdotool getwindowgeometry --shell "$edit" | sed "s/^/EDIT_/")"
  if [ "$EDIT_X" -le "$MAIN_X" ] && [ $((EDIT_X + EDIT_WIDTH)) -ge $((MAIN_X + MAIN_WIDTH)) ]; then
    fail "the edit window covers the main window across its width"
  fi

  # Add... (client pixels as designed): the file dialog, its folder typed first, then the three
  # names at once.
  xdotool mousemove --window "$edit" 58 182 click 1
  dialog=$(timeout 15 xdotool search --sync --onlyvisible --name "^追加$" | head -n1)
  xdotool windowactivate --sync "$dialog"
  sleep 0.5
  xdotool type --delay 5 "$WORK/"
  xdotool key Return
  sleep 0.5
  xdotool type --delay 5 "\"film.m2v\" \"film.ts\" \"video.vob\""
  xdotool key Return
  until_true "! xdotool search --onlyvisible --name \"^追加$\" >/dev/null" "the dialog stayed"
  sleep 2  # the three files read for the list

  # The header page: its tab clicked, then its aspect ratio picked from the list (今のまま, 4:3,
  # 16:9). Enter runs on the three selected files; one summary box.
  xdotool mousemove --window "$edit" 222 397 click 1
  sleep 0.3
  xdotool mousemove --window "$edit" 220 473 click 1
  sleep 0.5
  xdotool key Down Down Return
  sleep 0.3
  xdotool key Return
  close_box "the header fields were not set"
  # The focus stays in this window after its operation, not in the main window.
  until_true "[ \"\$(xdotool getactivewindow getwindowname)\" = プルダウン/タイムコード/ヘッダー ]" \
    "the edit window lost the focus to $(xdotool getactivewindow getwindowname)"
  for f in film.m2v film.ts video.vob; do
    ffprobe -v error -select_streams v -show_entries stream=display_aspect_ratio \
      -of default=nw=1:nk=1 "$WORK/$f" | sed -n 1p > "$WORK/$f.aspect"
    cp "$WORK/$f" "$WORK/$f.after_set"
  done

  # The pulldown page: apply pulldown (to 29.97, the default) on the three by Enter.
  xdotool mousemove --window "$edit" 50 397 click 1
  sleep 0.3
  xdotool key Return
  close_box "pulldown was not applied"
  for f in film.m2v film.ts video.vob; do
    ffprobe -v error -select_streams v -show_entries frame=repeat_pict -of csv=p=0 \
      "$WORK/$f" | grep -c "^1" > "$WORK/$f.repeats" || true
  done
  cmp -s "$WORK/video.vob" "$WORK/video.vob.after_set" || fail "the interlaced video changed"

  # Undo all, clicked at its place: every operation of the three taken back.
  xdotool mousemove --window "$edit" 501 579 click 1
  close_box "Undo all did nothing"
  xdotool windowclose "$main" || true
  sleep 0.5
  kill %2 2>/dev/null || true
'
status=0
for f in film.m2v film.ts video.vob; do
  aspect=$(cat "$work/$f.aspect")
  repeats=$(cat "$work/$f.repeats")
  echo "$f: ffprobe display aspect $aspect after set; $repeats pictures repeat a field after pulldown"
  [ "$aspect" = "16:9" ] || { echo "FAIL: $f aspect $aspect" >&2; status=1; }
  cmp "$work/$f" "$work/original/$f" || status=1
  [ ! -e "$work/$f.tolva-undo" ] || { echo "FAIL: the journal of $f stayed" >&2; status=1; }
done
# Soft 3:2 on 48 film pictures: half repeat a field; the interlaced video is refused.
[ "$(cat "$work/film.m2v.repeats")" = 24 ] || { echo "FAIL: film.m2v repeats" >&2; status=1; }
[ "$(cat "$work/film.ts.repeats")" = 24 ] || { echo "FAIL: film.ts repeats" >&2; status=1; }
[ "$(cat "$work/video.vob.repeats")" = 0 ] || { echo "FAIL: video.vob repeats" >&2; status=1; }
[ "$status" = 0 ] && echo "undone: the three identical to their originals"
exit "$status"
