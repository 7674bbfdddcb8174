#!/usr/bin/env bash
# Pulldown, time codes and undo through tolva-cli, checked with decoders and tools we did not
# write: ffprobe (repeat_pict, field order, rate), mediainfo (2:3 pulldown), libmpeg2's mpeg2dec
# (every picture decoded; GOP time codes), mplex and dvdauthor (a DVD is built). The streams are
# made here by ffmpeg and by mjpegtools' mpeg2enc.
# Usage: pulldown.sh TOLVA_CLI FIXTURE_DIR
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
FIXTURES=$(realpath "$2")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1

# ffmpeg: 23.976 progressive, GOPs of 12 with B pictures (display order differs from coded).
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=24000/1001:duration=3" \
  -c:v mpeg2video -g 12 -bf 2 -b:v 1M -aspect 4:3 -f mpeg2video ffmpeg_film.m2v
# mpeg2enc without -p: 23.976 progressive frames, declared as such.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=24000/1001:duration=2" \
  -pix_fmt yuv420p -f yuv4mpegpipe - | mpeg2enc -v 0 -f 3 -b 1500 -a 2 -o mpeg2enc_film.m2v

# fields FILE: the fields each frame lasts as ffprobe decodes them (2 + repeat_pict), one a line.
fields() { ffprobe -v error -show_entries frame=repeat_pict -of csv=p=0 "$1" | grep -v '^$' | awk -F, '{print 2 + $1}'; }
# duration_ms FILE NUM DEN: the shown fields at NUM/DEN frames a second, in milliseconds.
duration_ms() { fields "$1" | awk -v n="$2" -v d="$3" '{f += $1} END {printf "%d", f / 2 * d / n * 1000}'; }
pictures_decoded() { mpeg2dec -v -o null "$1" 2>&1 | grep -c ' PICTURE '; }

for film in ffmpeg_film.m2v mpeg2enc_film.m2v; do
  cp "$film" original.m2v
  pictures=$(pictures_decoded "$film")
  before_ms=$(duration_ms "$film" 24000 1001)
  "$TOLVA_CLI" pulldown --quiet --to 29.97 "$film"
  expect_eq "$film: pulldown succeeds" 0 $?
  expect_eq "$film: the journal beside it" yes "$([ -s "$film.tolva-undo" ] && echo yes || echo no)"
  # 3:2: repeat_first_field on every other picture in display order, the first one a 3.
  pattern=$(fields "$film" | head -n 8 | tr '\n' ' ')
  expect_eq "$film: 3:2 cadence (ffprobe)" "3 2 3 2 3 2 3 2 " "$pattern"
  expect_eq "$film: field order alternates (ffprobe)" "1 0 0 1 1 0 0 1 " \
    "$(ffprobe -v error -show_entries frame=top_field_first -of csv=p=0 "$film" | grep -v '^$' | head -n 8 | tr -d ',' | tr '\n' ' ')"
  # ffprobe gives soft-telecined streams their field rate, as for mpeg2enc's own pulldown.
  expect_eq "$film: rate as ffprobe reads soft pulldown" "$(probe_rate "$FIXTURES/mpeg2_352x480_film_pulldown.m2v")" "$(probe_rate "$film")"
  after_ms=$(duration_ms "$film" 30000 1001)
  expect_eq "$film: same duration within a field (${before_ms} ms, ${after_ms} ms)" yes \
    "$(awk -v a="$before_ms" -v b="$after_ms" 'BEGIN {d = a - b; if (d < 0) d = -d; print (d <= 17 ? "yes" : "no")}')"
  expect_eq "$film: mediainfo sees 2:3 pulldown" "2:3 Pulldown" \
    "$(mediainfo --Inform='Video;%ScanOrder/String%' "$film")"
  expect_eq "$film: mediainfo's rate" "23.976" "$(mediainfo --Inform='Video;%FrameRate%' "$film")"
  expect_eq "$film: libmpeg2 decodes every picture" "$pictures" "$(pictures_decoded "$film")"
  # A DVD from it: mplex for DVD, then dvdauthor, which warns of a rate a DVD cannot hold.
  mplex -v 0 -f 8 -o dvd.mpg "$film" >/dev/null 2>&1
  VIDEO_FORMAT=NTSC dvdauthor -o dvd -t dvd.mpg >dvdauthor.log 2>&1
  expect_eq "$film: dvdauthor builds the DVD" 0 $?
  expect_eq "$film: no frame-rate warning from dvdauthor" "" "$(grep -i 'frame rate' dvdauthor.log)"
  rm -rf dvd dvd.mpg
  "$TOLVA_CLI" undo --quiet "$film"
  expect_eq "$film: undo gives the original bytes" "" "$(cmp original.m2v "$film")"
  expect_eq "$film: no journal once undone" no "$([ -e "$film.tolva-undo" ] && echo yes || echo no)"
done

# Without the pulldown, dvdauthor refuses 23.976 as a DVD rate: the reason for the operation.
mplex -v 0 -f 8 -o dvd.mpg ffmpeg_film.m2v >/dev/null 2>&1
VIDEO_FORMAT=NTSC dvdauthor -o dvd -t dvd.mpg >dvdauthor.log 2>&1
expect_eq "23.976 as it was: dvdauthor warns" 1 "$(grep -c 'not a valid DVD frame rate' dvdauthor.log)"
rm -rf dvd dvd.mpg

# The pulldown fixture (mpeg2enc -p) with its pulldown removed: 23.976 and no repeats, and the
# same duration.
cp "$FIXTURES/mpeg2_352x480_film_pulldown.m2v" telecined.m2v
before_ms=$(duration_ms telecined.m2v 30000 1001)
"$TOLVA_CLI" pulldown --quiet --remove telecined.m2v
expect_eq "remove: succeeds" 0 $?
expect_eq "remove: 24000/1001 (ffprobe)" "24000/1001" "$(probe_rate telecined.m2v)"
expect_eq "remove: no repeated field (ffprobe)" "2" "$(fields telecined.m2v | sort -u | tr -d '\n')"
expect_eq "remove: the same duration" "$before_ms" "$(duration_ms telecined.m2v 24000 1001)"
expect_eq "remove: mediainfo's scan order" "" "$(mediainfo --Inform='Video;%ScanOrder/String%' telecined.m2v)"
"$TOLVA_CLI" undo --quiet telecined.m2v
expect_eq "remove: undo gives the original" "" "$(cmp "$FIXTURES/mpeg2_352x480_film_pulldown.m2v" telecined.m2v)"

# 29.97 with drop-frame time codes across a minute, converted to 25 fps, then its time codes
# rewritten: every GOP's label is the display frame of its first picture at 25 fps, computed
# here from libmpeg2's own reading of the pictures.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=176x120:rate=30000/1001:duration=65" \
  -c:v mpeg2video -g 15 -bf 2 -b:v 300k -timecode '00:00:00;00' -f mpeg2video df.m2v
gop_labels() {  # each GOP's time code as mpeg2dec reads it, "HH:MM:SS:FF"
  mpeg2dec -v -o null "$1" 2>&1 | awk '$2 == "GOP" {sub(/.*GOP( [A-Z]+)*/, ""); gsub(/ /, ""); print}' |
    awk -F: '{printf "%02d:%02d:%02d:%02d\n", $1, $2, $3, $4}'
}
# The frame each GOP starts at: pictures before it in the stream (GOPs are closed in display order).
gop_starts() {
  mpeg2dec -v -o null "$1" 2>&1 | awk '$2 == "GOP" {print n + 0} $2 == "PICTURE" {n++}'
}
label_at() {  # FRAME FPS: the non-drop label of that frame
  awk -v f="$1" -v r="$2" 'BEGIN {printf "%02d:%02d:%02d:%02d\n", int(f / r / 3600), int(f / r / 60) % 60, int(f / r) % 60, f % r}'
}
drop_label_at() {  # FRAME: the drop-frame label at 29.97
  awk -v f="$1" 'BEGIN {d = int(f / 17982); m = f % 17982; f += 18 * d + (m >= 2 ? 2 * int((m - 2) / 1798) : 0);
    printf "%02d:%02d:%02d:%02d\n", int(f / 108000), int(f / 1800) % 60, int(f / 30) % 60, f % 30}'
}
expected=$(for s in $(gop_starts df.m2v); do drop_label_at "$s"; done)
expect_eq "ffmpeg's drop-frame labels are the ones computed here" "$expected" "$(gop_labels df.m2v)"
expect_eq "info: continuous drop-frame time codes" "true" \
  "$("$TOLVA_CLI" info --json df.m2v | jq -r '.time_codes_continuous')"
"$TOLVA_CLI" convert --quiet --rate 25 df.m2v
expect_eq "after convert: info tells the time codes are off" "time_codes" \
  "$("$TOLVA_CLI" info --json df.m2v | jq -r '.warnings[].code' | grep time_codes)"
cp df.m2v converted.m2v
"$TOLVA_CLI" timecodes --quiet df.m2v
expect_eq "timecodes succeeds" 0 $?
expected=$(for s in $(gop_starts df.m2v); do label_at "$s" 25; done)
expect_eq "every GOP's label counted at 25 fps (mpeg2dec)" "$expected" "$(gop_labels df.m2v)"
expect_eq "non-drop at 25" 0 "$(mpeg2dec -v -o null df.m2v 2>&1 | grep -c 'GOP.*DROP')"
expect_eq "info: continuous again" "true" "$("$TOLVA_CLI" info --json df.m2v | jq -r '.time_codes_continuous')"
# Every changed byte lies in the time code of a GOP header (bytes 4 to 7 after its start code).
gops=$(LC_ALL=C grep -obUaP '\x00\x00\x01\xb8' df.m2v | cut -d: -f1 | tr '\n' ' ')
outside=$(cmp -l converted.m2v df.m2v | awk -v gops="$gops" 'BEGIN {n = split(gops, g, " ")}
  {p = $1 - 1; inside = 0; for (i = 1; i <= n; i++) if (p >= g[i] + 4 && p <= g[i] + 7) inside = 1; if (!inside) print p}')
expect_eq "only time codes changed" "" "$outside"
"$TOLVA_CLI" undo --quiet df.m2v
expect_eq "undo reverts only the time codes" "" "$(cmp converted.m2v df.m2v)"
expect_eq "--drop-frame on is refused at 25" 1 \
  "$("$TOLVA_CLI" timecodes --quiet --drop-frame on df.m2v 2>/dev/null; echo $?)"
"$TOLVA_CLI" restore --quiet df.m2v
"$TOLVA_CLI" timecodes --quiet --drop-frame off --start 01:00:00:00 df.m2v
expect_eq "--start and --drop-frame off" "01:00:00:00" "$(gop_labels df.m2v | head -n1)"

# Stacked operations: undo takes the newest, undo --all the rest.
cp ffmpeg_film.m2v stacked.m2v
"$TOLVA_CLI" pulldown --quiet --to 29.97 stacked.m2v
"$TOLVA_CLI" timecodes --quiet --start 00:10:00:00 stacked.m2v
cp stacked.m2v two.m2v
expect_eq "two records" 2 "$(grep -c '^record ' stacked.m2v.tolva-undo)"
expect_eq "info lists both, newest first" "timecodes --start 00:10:00:00,pulldown --to 29.97" \
  "$("$TOLVA_CLI" info --json stacked.m2v | jq -r '.undo_journal | join(",")')"
"$TOLVA_CLI" undo --quiet stacked.m2v
expect_eq "undo: the time codes of the pulldown again" "00:00:00:00" "$(gop_labels stacked.m2v | head -n1)"
"$TOLVA_CLI" pulldown --quiet --to 29.97 --bottom-field-first stacked.m2v 2>/dev/null
expect_eq "pulldown over pulldown is refused" 1 $?
"$TOLVA_CLI" undo --quiet --all stacked.m2v
expect_eq "undo --all: the original" "" "$(cmp ffmpeg_film.m2v stacked.m2v)"
"$TOLVA_CLI" undo --quiet stacked.m2v 2>/dev/null
expect_eq "undo with nothing to undo" 1 $?

# Undo writes nothing when a byte no longer holds what the record says.
cp ffmpeg_film.m2v edited.m2v
"$TOLVA_CLI" pulldown --quiet --to 29.97 edited.m2v
position=$(awk '$1 == "change" {print $2; exit}' edited.m2v.tolva-undo)
printf '\x5a' | dd of=edited.m2v bs=1 seek="$position" conv=notrunc status=none
cp edited.m2v edited_before_undo.m2v
message=$("$TOLVA_CLI" undo edited.m2v 2>&1 >/dev/null)
expect_eq "undo refuses an edited file" 1 $?
expect_eq "and names the position" yes "$(grep -q "$position" <<<"$message" && echo yes || echo no)"
expect_eq "and changes nothing" "" "$(cmp edited_before_undo.m2v edited.m2v)"

# What these operations refuse, with nothing changed: MPEG-1, a read-only file, a ratio outside
# 1 to 1.5.
for refused in "mpeg1_352x240_2997.m1v:--to 29.97" "mpeg2_720x480_2997_16x9.m2v:--to 24"; do
  name=${refused%%:*}
  cp "$FIXTURES/$name" "$name"
  # shellcheck disable=SC2086
  "$TOLVA_CLI" pulldown --quiet ${refused#*:} "$name" 2>err
  expect_eq "$name: refused" 1 $?
  expect_eq "$name: untouched" "" "$(cmp "$FIXTURES/$name" "$name")"
  expect_eq "$name: no journal" no "$([ -e "$name.tolva-undo" ] && echo yes || echo no)"
done
cp ffmpeg_film.m2v readonly.m2v
chmod a-w readonly.m2v
"$TOLVA_CLI" pulldown --quiet --to 29.97 readonly.m2v 2>/dev/null
expect_eq "read-only: refused" 1 $?
expect_eq "read-only: untouched" "" "$(cmp ffmpeg_film.m2v readonly.m2v)"

# A picture coding extension cut by the end of the file: refused, untouched.
head -c $(($(stat -c %s ffmpeg_film.m2v) - 0)) ffmpeg_film.m2v >cut.m2v
last_extension=$(LC_ALL=C grep -obUaP '\x00\x00\x01\xb5[\x80-\x8f]' cut.m2v | tail -n1 | cut -d: -f1)
head -c $((last_extension + 6)) ffmpeg_film.m2v >cut.m2v
cp cut.m2v cut_original.m2v
"$TOLVA_CLI" pulldown --quiet --to 29.97 cut.m2v 2>err
expect_eq "cut extension: refused" 1 $?
expect_eq "cut extension: untouched" "" "$(cmp cut_original.m2v cut.m2v)"

finish
