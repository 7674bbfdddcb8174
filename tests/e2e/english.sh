#!/usr/bin/env bash
# tolva-cli for a user whose locale is English: every text it shows is English (file names
# aside), and no Japanese character appears anywhere in its output.
# Usage: english.sh TOLVA_CLI FIXTURE_DIR
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
FIXTURES=$2
source "$(dirname "$0")/lib.sh"
unset TOLVA_LANG LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8

all_output=""
# run ARGS...: runs tolva-cli in the work folder; its standard output and error, then its status.
run() {
  local output
  output=$(cd "$work" && "$TOLVA_CLI" "$@" 2>&1)
  local status=$?
  all_output+="$output"$'\n'
  printf '%s\n[%s]' "$output" "$status"
}

cp "$FIXTURES/mpeg2_720x480_2997_16x9.m2v" "$work/movie.m2v"
cp "$FIXTURES/mpeg2_720x576_25.mpg" "$work/clip.mpg"

expect_eq "convert" "Reading the frame rate
Converting 29.97fps to 25fps
Converted 29.97fps to 25fps
Done.
[0]" "$(run convert --rate 25 movie.m2v)"
expect_eq "check" "Reading the frame rate
movie.m2v: 25fps
[0]" "$(run check movie.m2v)"
expect_eq "already at the rate" "Reading the frame rate
This video is 25fps already.
[0]" "$(run convert --rate 25 movie.m2v)"
expect_eq "again, with the restore file there" "Reading the frame rate
Converting 25fps to 30fps
The restore file exists already
Converted 25fps to 30fps
Done.
[0]" "$(run convert --rate 30 movie.m2v)"
expect_eq "restore" "Restoring
Restored
[0]" "$(run restore movie.m2v)"
expect_eq "an error" "Cannot open the file missing.m2v.
[1]" "$(run check missing.m2v)"
expect_eq "no restore file" "There is no restore file (clip(fps).ini)
[1]" "$(run restore clip.mpg)"
expect_eq "a wrong command line" "tolva-cli: unknown rate '60'; choose one of: 23.976 24 25 29.97 30 50 59.94
Try 'tolva-cli --help'.
[2]" "$(run convert --rate 60 movie.m2v)"
expect_eq "--strict" "warning: This file is a program stream. The video's timestamps advance at 25fps; the header declares 25fps. A conversion does not change the timestamps, so players keep their playback speed
Not converted: the file has warnings (--strict)
[1]" "$(run convert --strict --quiet --rate 24 clip.mpg)"
info=$(run info clip.mpg)
expect_eq "info" "rate:                 25fps (code 3)" "$(grep '^rate:' <<<"$info")"
expect_eq "info's warning" "warning:              This file is a program stream. The video's timestamps advance at 25fps; the header declares 25fps. A conversion does not change the timestamps, so players keep their playback speed" \
  "$(grep '^warning:' <<<"$info" | head -n1)"
expect_eq "help" "Usage:" "$(run --help | head -n1)"

# Nothing Japanese, anywhere.
japanese=$(LC_ALL=C.UTF-8 grep -P '[\x{3000}-\x{9FFF}\x{FF00}-\x{FFEF}]' <<<"$all_output")
expect_eq "no Japanese character" "" "$japanese"

finish
