#!/usr/bin/env bash
# Pulldown, time codes and restore on the streams people have, made here by ffmpeg and
# mjpegtools' mpeg2enc (joined by cat where a file holds two kinds) and checked with ffprobe and
# libmpeg2's mpeg2dec: 24 fps film, film joined to interlaced video, two rates in one file, a
# restore after a pulldown, non-drop time codes at 29.97, operations with nothing to do, frame
# repeats at 50 and 59.94, and a file that begins with an open GOP.
# Usage: pulldown_streams.sh TOLVA_CLI FIXTURE_DIR
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1

# frames FILE ENTRIES: ffprobe's frames in display order, one a line, the entries joined by ","
frames() { ffprobe -v error -show_entries "frame=$2" -of csv=p=0 "$1" | grep -v '^$' | tr -d '\r' | sed 's/,$//'; }
decoded() { mpeg2dec -v -o null "$1" 2>&1 | grep -c ' PICTURE '; }

# 24 fps film through pulldown to 25 and back is 24 fps again, byte for byte.
encode 352x240 24 2 film24.m2v
cp film24.m2v a.m2v
expect_eq "24 fps: info's rate" "24fps" "$(tolva info --json a.m2v | jq -r '.plays_at.rate')"
tolva pulldown --quiet --to 25 a.m2v
expect_eq "24 fps at 25: plays at 24" "24fps" "$(tolva info --json a.m2v | jq -r '.plays_at.rate')"
expect_eq "24 fps at 25: one repeat in twelve (ffprobe)" "$((48 / 12))" \
  "$(frames a.m2v repeat_pict | grep -c '^1$')"
tolva pulldown --quiet --remove a.m2v
expect_eq "24 fps back: ffprobe's rate" "24/1" "$(probe_rate a.m2v)"
expect_eq "24 fps back: the original bytes" yes "$(untouched film24.m2v a.m2v)"

# Film with soft pulldown joined to bottom-field-first video: removing the pulldown leaves the
# video's field order as it was.
mjpeg 352x480 24000/1001 1 tele.m2v -p
encode 352x480 30000/1001 1 bff.m2v -flags +ilme+ildct -top 0 -aspect 4:3
cat tele.m2v bff.m2v >hybrid.m2v
video_order() { frames "$1" interlaced_frame,top_field_first | grep '^1,' | sort | uniq -c | awk '{print $1 ":" $2}'; }
before=$(video_order hybrid.m2v)
expect_eq "hybrid: the video part is bottom field first (ffprobe)" "30:1,0" "$before"
pictures=$(decoded hybrid.m2v)
tolva pulldown --quiet --remove --to 23.976 hybrid.m2v
expect_eq "hybrid: removed" 0 $?
expect_eq "hybrid: the video's field order kept (ffprobe)" "$before" "$(video_order hybrid.m2v)"
expect_eq "hybrid: no interlaced picture made top field first (libmpeg2)" 0 \
  "$(mpeg2dec -v -o null hybrid.m2v 2>&1 | grep ' PICTURE ' | grep -v PROG | grep -c TFF)"
expect_eq "hybrid: no repeated field left (ffprobe)" "0" "$(frames hybrid.m2v repeat_pict | sort -u | tr -d '\n')"
expect_eq "hybrid: libmpeg2 decodes every picture" "$pictures" "$(decoded hybrid.m2v)"

# Two rates in one file: every operation refuses and names where the rate changes.
encode 352x240 24000/1001 1 film.m2v
encode 352x240 25 1 pal.m2v
cat film.m2v pal.m2v >mixed.m2v
cp mixed.m2v m.m2v
join=$(stat -c %s film.m2v)
for operation in "pulldown --to 29.97" "pulldown --remove --to 23.976" "timecodes"; do
  # shellcheck disable=SC2086
  message=$(tolva $operation m.m2v 2>&1 >/dev/null)
  expect_eq "two rates: $operation refused" 1 $?
  expect_eq "two rates: $operation names the join" yes \
    "$(grep -q "位置 $join で 23.976fps から 25fps" <<<"$message" && echo yes || echo no)"
done
expect_eq "two rates: untouched" yes "$(untouched mixed.m2v m.m2v)"
expect_eq "two rates: no journal" no "$(journal m.m2v)"
expect_eq "two rates: info tells the change" "$join 1 3" \
  "$(tolva info --json m.m2v | jq -r '.rate_changes[] | "\(.offset) \(.from_code) \(.to_code)"')"
expect_eq "two rates: no one rate to play at" "null" "$(tolva info --json m.m2v | jq -r '.plays_at')"

# A restore after a pulldown made since the conversion is refused and says what to undo first.
cp film.m2v r.m2v
tolva convert --quiet --rate 29.97 r.m2v
tolva restore --quiet r.m2v
tolva pulldown --quiet --to 29.97 r.m2v
cp r.m2v pulled.m2v
message=$(tolva restore r.m2v 2>&1 >/dev/null)
expect_eq "restore under pulldown: refused" 1 $?
expect_eq "restore under pulldown: names the operation" yes \
  "$(grep -q 'pulldown --to 29.97' <<<"$message" && echo yes || echo no)"
expect_eq "restore under pulldown: untouched" yes "$(untouched pulled.m2v r.m2v)"
expect_eq "restore under pulldown: still soft telecine (ffprobe)" "$(probe_rate pulled.m2v)" "$(probe_rate r.m2v)"
tolva undo --quiet r.m2v
expect_eq "restore under pulldown: undo still works" yes "$(untouched film.m2v r.m2v)"
tolva restore --quiet r.m2v
expect_eq "restore under pulldown: then the restore" "24000/1001" "$(probe_rate r.m2v)"

# Non-drop time codes at 29.97 stay non-drop; 59.94p without pulldown has none to remove.
encode 352x240 30000/1001 2 ndf.m2v -timecode 01:00:00:00
cp ndf.m2v n.m2v
tolva timecodes --quiet n.m2v
expect_eq "non-drop: nothing to change" yes "$(untouched ndf.m2v n.m2v)"
expect_eq "non-drop: no drop-frame label (libmpeg2)" 0 "$(mpeg2dec -v -o null n.m2v 2>&1 | grep -c 'GOP.*DROP')"
encode 320x176 60000/1001 1 p5994.m2v
for operation in "pulldown --remove" "pulldown --to 59.94"; do
  cp p5994.m2v q.m2v
  # shellcheck disable=SC2086
  tolva $operation q.m2v >out 2>&1
  expect_eq "59.94p: $operation ends well" 0 $?
  expect_eq "59.94p: $operation writes nothing" yes "$(untouched p5994.m2v q.m2v)"
  expect_eq "59.94p: $operation leaves no journal" no "$(journal q.m2v)"
done

# Nothing to do: pulldown to a progressive file's own rate, removal from film without repeats.
encode 352x240 30000/1001 1 p2997.m2v
cp p2997.m2v q.m2v
message=$(tolva pulldown --to 29.97 q.m2v)
expect_eq "29.97p to 29.97: ends well" 0 $?
expect_eq "29.97p to 29.97: says so" yes "$(grep -q '繰り返すフィールドはありません' <<<"$message" && echo yes || echo no)"
expect_eq "29.97p to 29.97: untouched" yes "$(untouched p2997.m2v q.m2v)"
mjpeg 352x240 24000/1001 1 norepeat.m2v -F 1
cp norepeat.m2v q.m2v
tolva pulldown --quiet --remove q.m2v
expect_eq "film without repeats: nothing removed" yes "$(untouched norepeat.m2v q.m2v)"
expect_eq "film without repeats: no journal" no "$(journal q.m2v)"

# At 50 and 59.94 a progressive sequence repeats frames, not fields.
encode 320x176 50 1 p50.m2v
cp p50.m2v s.m2v
tolva pulldown --quiet --to 59.94 s.m2v
expect_eq "50p to 59.94: ffprobe's rate" "60000/1001" "$(probe_rate s.m2v)"
expect_eq "50p to 59.94: one frame in five doubled (ffprobe)" "2 0 0 0 0 2 0 0 0 0 " \
  "$(frames s.m2v repeat_pict | head -n 10 | tr '\n' ' ')"
expect_eq "50p to 59.94: progressive (libmpeg2)" 0 "$(mpeg2dec -v -o null s.m2v 2>&1 | grep ' PICTURE ' | grep -vc PROG)"
expect_eq "50p to 59.94: info names the cadence" "even true" \
  "$(tolva info --json s.m2v | jq -r '"\(.cadence) \(.cadence_in_frames)"')"
expect_eq "50p to 59.94: plays at 50" "50fps" "$(tolva info --json s.m2v | jq -r '.plays_at.rate')"
encode 320x176 24000/1001 1 f.m2v
cp f.m2v t.m2v
tolva pulldown --quiet --to 59.94 t.m2v
expect_eq "23.976 to 59.94: accepted" 0 $?
expect_eq "23.976 to 59.94: ffprobe's rate" "60000/1001" "$(probe_rate t.m2v)"
expect_eq "23.976 to 59.94: 3 and 2 frames (ffprobe)" "4 2 4 2 4 2 " "$(frames t.m2v repeat_pict | head -n 6 | tr '\n' ' ')"
# libmpeg2 tells the pictures in coded order: I P B B, shown as I B B P.
expect_eq "23.976 to 59.94: libmpeg2's fields" "6 4 4 6 " \
  "$(mpeg2dec -v -o null t.m2v 2>&1 | awk '$2 == "PICTURE" {for (i = 3; i < NF; i++) if ($i == "fields") print $(i + 1)}' | head -n 4 | tr '\n' ' ')"
expect_eq "23.976 to 59.94: mediainfo's rate and scan" "59.940 Progressive" \
  "$(mediainfo --Inform='Video;%FrameRate% %ScanType%' t.m2v)"
expect_eq "23.976 to 59.94: info names the cadence" "3:2 true" \
  "$(tolva info --json t.m2v | jq -r '"\(.cadence) \(.cadence_in_frames)"')"
tolva pulldown --quiet --remove t.m2v
expect_eq "23.976 to 59.94 and back: the original" yes "$(untouched f.m2v t.m2v)"

# A file that begins with an open GOP: its first pictures shown start the cadence, top field
# first as asked.
encode 352x240 24000/1001 3 long.m2v
second=$(LC_ALL=C grep -obUaP '\x00\x00\x01\xb3' long.m2v | sed -n 2p | cut -d: -f1)
tail -c +$((second + 1)) long.m2v >open.m2v
expect_eq "open GOP: the file starts with one (libmpeg2)" 0 \
  "$(mpeg2dec -v -o null open.m2v 2>&1 | awk '$2 == "GOP"' | head -n1 | grep -c CLOSED)"
tolva pulldown --quiet --to 29.97 open.m2v
expect_eq "open GOP: the first pictures shown, 3:2 from top first (ffprobe)" "1,1 0,0 0,1 1,0 " \
  "$(frames open.m2v top_field_first,repeat_pict | head -n 4 | tr '\n' ' ')"

# Nothing to undo is a refusal: on standard error.
cp film.m2v u.m2v
out=$(tolva undo u.m2v 2>err)
expect_eq "nothing to undo: exit status" 1 $?
expect_eq "nothing to undo: nothing on standard output" "" "$out"
expect_eq "nothing to undo: said on standard error" "取り消す操作はありません" "$(cat err)"

finish
