#!/usr/bin/env bash
# tolva-cli info over streams that real encoders made, checked against what ffprobe reads from the
# same files (not against Tolva's own code): picture size, MPEG version, the number of pictures
# and of pictures with repeat_first_field and top_field_first, the container, and the warnings
# that follow from them. Then convert: the warnings on standard error before converting, and
# --strict leaving a file that has any untouched.
# Usage: stream_info.sh TOLVA_CLI FIXTURE_DIR
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
FIXTURES=$2
source "$(dirname "$0")/lib.sh"
for tool in ffprobe jq; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

container_warning="変換はタイムスタンプを変えないため、プレーヤーの再生速度は変わりません"
pulldown_warning=" 枚のピクチャでrepeat_first_field(プルダウン)が使われています"

# fixture | the container it is in
fixtures=(
  "mpeg1_352x240_2997.m1v elementary"
  "mpeg1_352x288_25_mjpegtools.m1v elementary"
  "mpeg2_720x480_2997_16x9.m2v elementary"
  "mpeg2_352x480_film_pulldown.m2v elementary"
  "mpeg2_720x576_25.mpg program"
  "dvd_720x480_2997.mpg program"
  "mpeg2_1280x720_5994.ts transport"
)

# Whether the GOP time codes of an elementary stream count on from the first at NOMINAL frames a
# second, as libmpeg2 reads the labels and the fields each picture shows ("yes" or "no"; the
# fixtures are shorter than a minute, where drop-frame labels begin to skip).
time_codes_continuous() {
  mpeg2dec -v -o null "$1" 2>&1 | awk -v r="$2" '
    $2 == "GOP" {sub(/.*GOP( [A-Z]+)*/, ""); gsub(/ /, ""); split($0, t, ":")
      label = ((t[1] * 60 + t[2]) * 60 + t[3]) * r + t[4]
      if (n++ == 0) first = label; else if (label != first + int(fields / 2)) broken = 1}
    $2 == "PICTURE" {for (i = 1; i < NF; i++) if ($i == "fields") fields += $(i + 1)}
    END {print broken ? "no" : "yes"}'
}

probe_stream() {
  ffprobe -v error -select_streams v:0 -show_entries "stream=$2" -of csv=p=0 "$1" | tr -d ',' | head -n1
}
# How many video frames ffprobe decodes whose field $2 passes the jq test $3.
probe_frames() {
  ffprobe -v error -select_streams v:0 -show_frames -show_entries "frame=$2" -of json "$1" |
    jq "[.frames[] | select($3)] | length"
}

for entry in "${fixtures[@]}"; do
  read -r name container <<<"$entry"
  file="$FIXTURES/$name"
  info=$("$TOLVA_CLI" info --json "$file")
  expect_eq "$name: exit" 0 $?
  field() { jq -c "$1" <<<"$info"; }

  codec=$(probe_stream "$file" codec_name)
  expect_eq "$name: mpeg" "${codec:4:1}" "$(field .mpeg)"
  expect_eq "$name: width" "$(probe_stream "$file" width)" "$(field .first_header.width)"
  expect_eq "$name: height" "$(probe_stream "$file" height)" "$(field .first_header.height)"
  expect_eq "$name: container" "\"$container\"" "$(field .container)"
  expect_eq "$name: pictures" "$(probe_frames "$file" pict_type true)" "$(field .pictures)"
  rff=$(probe_frames "$file" repeat_pict '.repeat_pict > 0')
  expect_eq "$name: repeat_first_field" "$rff" "$(field .repeat_first_field)"
  if [ "$codec" = mpeg2video ]; then
    expect_eq "$name: top_field_first" "$(probe_frames "$file" top_field_first '.top_field_first == 1')" \
      "$(field .top_field_first)"
  fi
  expect_eq "$name: every header identical" "$(field .sequence_headers)" "$(field .identical_headers)"

  warnings=$(field '.warnings | map(.message) | join("\n")')
  has() { grep -q "$1" <<<"$warnings" && echo yes || echo no; }
  expect_eq "$name: container warning" "$([ "$container" = elementary ] && echo no || echo yes)" \
    "$(has "$container_warning")"
  expect_eq "$name: pulldown warning" "$([ "$rff" -gt 0 ] && echo yes || echo no)" \
    "$(has "$rff$pulldown_warning")"
  broken=0
  if [ "$container" = elementary ]; then
    rate=$(probe_stream "$file" r_frame_rate | awk -F/ '{r = $1 / $2; print (r > 31 ? 30 : int(r + 0.999))}')
    # The pulldown fixture reports its field rate; its labels count at its declared 29.97.
    [ "$rff" -gt 0 ] && rate=30
    continuous=$(time_codes_continuous "$file" "$rate")
    expect_eq "$name: time codes continuous (libmpeg2)" "$([ "$continuous" = yes ] && echo true || echo false)" \
      "$(field .time_codes_continuous)"
    [ "$continuous" = no ] && broken=1
  fi
  expect_eq "$name: warnings" "$(field '.warnings | length')" \
    $(($([ "$container" = elementary ] && echo 0 || echo 1) + $([ "$rff" -gt 0 ] && echo 1 || echo 0) + broken))

  # convert --strict leaves a file with warnings alone; convert tells them, then converts.
  cp "$file" "$work/$name"
  stem="${name%.*}"
  "$TOLVA_CLI" convert --strict --quiet --rate 50 "$work/$name" 2>"$work/err"
  status=$?
  if [ "$(field '.warnings | length')" -gt 0 ]; then
    expect_eq "$name: --strict refuses" 1 "$status"
    expect_eq "$name: --strict leaves it" "" "$(cmp "$file" "$work/$name")"
    expect_eq "$name: --strict, no restore file" no "$([ -e "$work/$stem(fps).ini" ] && echo yes || echo no)"
    "$TOLVA_CLI" convert --quiet --rate 50 "$work/$name" 2>"$work/err"
    expect_eq "$name: converts" 0 $?
    expect_eq "$name: warnings on standard error" "$(field '.warnings | length')" \
      "$(grep -c '^警告: ' "$work/err")"
  else
    expect_eq "$name: --strict converts" 0 "$status"
    expect_eq "$name: nothing on standard error" "" "$(cat "$work/err")"
  fi
  rm -f "$work"/*
done

# check --json: one object a line.
expect_eq "check --json" '{"file":"a.m2v","rate":"29.97fps"}' \
  "$(cd "$FIXTURES" && cp mpeg2_720x480_2997_16x9.m2v "$work/a.m2v" && cd "$work" && "$TOLVA_CLI" check --json a.m2v)"

finish
