#!/usr/bin/env bash
# tolva-cli.exe under Wine does what the Linux build does, byte for byte: every real-encoder
# fixture converted to every rate gives the same video, the same restore file, the same output
# and the same exit status, and a restore gives the original back. Also with a file name in
# Japanese, and for a missing file and a wrong command line. Pulldown, time codes and undo give
# the same videos and the same undo journals, on elementary streams and on the video inside
# program and transport streams.
# Usage: windows_parity.sh TOLVA_CLI_EXE LINUX_TOLVA_CLI FIXTURE_DIR
set -uo pipefail
WINDOWS_CLI=$1
LINUX_CLI=$2
FIXTURES=$3
source "$(dirname "$0")/lib.sh"
command -v wine >/dev/null || { echo "wine is missing (Debian package wine)" >&2; exit 1; }
export WINEDEBUG=-all
# Wine turns the arguments into UTF-16 by the locale's character set: make it UTF-8.
export LC_ALL=C.UTF-8

rates=(23.976 24 25 29.97 30 50 59.94)
mkdir -p "$work/linux" "$work/windows"

# run SIDE ARGS...: runs the build of that side in its own folder; prints "status", then the
# output, then the errors, so that one comparison covers all three.
run() {
  local side=$1
  shift
  local out err status
  # Wine's server and the services it starts keep the standard error of the run that started
  # them and may write to it later (a page fault of Wine's driver host, ntoskrnl.exe, was seen
  # there under load): each run's errors go to a new file, not to one those processes still hold.
  if [ "$side" = linux ]; then
    rm -f "$work/err"
    out=$(cd "$work/linux" && "$LINUX_CLI" "$@" 2>"$work/err")
    status=$?
  else
    # Wine's server quits a few seconds after its last client; a program started at that very
    # moment never runs, and either only Wine speaks ("wine client error: ... Connection reset
    # by peer") or nothing does, with a failing status (tolva-cli never fails without saying
    # why). Such a start is made again; any other outcome counts as it is.
    local attempt
    for attempt in 1 2 3; do
      rm -f "$work/err"
      out=$(cd "$work/windows" && wine "$WINDOWS_CLI" "$@" 2>"$work/err")
      status=$?
      if [ -z "$out" ] && grep -q '^wine client error' "$work/err"; then continue; fi
      if [ -z "$out" ] && [ ! -s "$work/err" ] && [ "$status" -ne 0 ]; then continue; fi
      break
    done
  fi
  err=$(cat "$work/err")
  printf 'status %s\n%s\n--\n%s\n' "$status" "$out" "$err"
}

# both WHAT ARGS...: the same command on both sides gives the same status, output and errors.
both() {
  local what=$1
  shift
  expect_eq "$what" "$(run linux "$@")" "$(run windows "$@")"
}

# same_files WHAT NAME...: each named file is byte-identical on both sides (or missing on both).
same_files() {
  local what=$1 name
  shift
  for name in "$@"; do
    checks=$((checks + 1))
    if [ -e "$work/linux/$name" ] || [ -e "$work/windows/$name" ]; then
      cmp -s "$work/linux/$name" "$work/windows/$name" || fail "$what: $name differs"
    fi
  done
}

place() {
  rm -rf "$work/linux"/* "$work/windows"/*
  cp "$1" "$work/linux/$2"
  cp "$1" "$work/windows/$2"
}

# undo_all ORIGINAL NAME: undo --all the same on both sides, the journal gone on both, and the
# original back.
undo_all() {
  both "$2: undo --all" undo --all "$2"
  same_files "$2: undone" "$2" "$2.tolva-undo"
  cmp -s "$1" "$work/windows/$2" || fail "$2: undo did not give the original"
  checks=$((checks + 1))
}

for original in "$FIXTURES"/*.m1v "$FIXTURES"/*.m2v "$FIXTURES"/*.mpg "$FIXTURES"/*.ts; do
  name=$(basename "$original")
  stem="${name%.*}"
  place "$original" "$name"
  both "$name: check" check "$name"
  both "$name: info" info "$name"
  both "$name: info --json" info --json "$name"
  for rate in "${rates[@]}"; do
    what="$name -> $rate"
    place "$original" "$name"
    both "$what: convert" convert --rate "$rate" "$name"
    same_files "$what" "$name" "$stem(fps).ini"
    both "$what: check after" check --quiet "$name"
    both "$what: restore" restore "$name"
    same_files "$what: restored" "$name"
    cmp -s "$original" "$work/windows/$name" || fail "$what: the restore did not give the original"
    checks=$((checks + 1))
  done
done

# Pulldown, time codes, set and undo: the same video and the same undo journal on both sides,
# for each elementary stream that takes them and each that refuses them.
for original in "$FIXTURES"/*.m2v "$FIXTURES"/*.m1v "$FIXTURES"/*.mpg; do
  name=$(basename "$original")
  place "$original" "$name"
  both "$name: pulldown --to 29.97" pulldown --to 29.97 --from 23.976 "$name"
  both "$name: pulldown --remove" pulldown --remove "$name"
  both "$name: timecodes" timecodes --start 01:00:00:00 "$name"
  both "$name: set" set --aspect 4:3 --bit-rate 9800001 --vbv-buffer-size 112 "$name"
  same_files "$name: pulldown, time codes and set" "$name" "$name.tolva-undo"
  both "$name: info --json with the journal" info --json "$name"
  both "$name: undo" undo "$name"
  undo_all "$original" "$name"
done

# Streams that pulldown and time codes must handle with care, made here: 24 fps film, film
# joined to interlaced video, two rates in one file, 50p, a file that begins with an open GOP;
# and a restore refused under a later pulldown, and nothing to undo.
streams="$work/streams"
mkdir -p "$streams"
encode 352x240 24 1 "$streams/film24.m2v"
mjpeg 352x480 24000/1001 1 "$streams/tele.m2v" -p
encode 352x480 30000/1001 1 "$streams/bff.m2v" -flags +ilme+ildct -top 0 -aspect 4:3
cat "$streams/tele.m2v" "$streams/bff.m2v" >"$streams/hybrid.m2v"
encode 352x240 24000/1001 1 "$streams/film.m2v"
encode 352x240 25 1 "$streams/pal.m2v"
cat "$streams/film.m2v" "$streams/pal.m2v" >"$streams/mixed.m2v"
encode 320x176 50 1 "$streams/p50.m2v"
encode 352x240 24000/1001 2 "$streams/long.m2v"
second=$(LC_ALL=C grep -obUaP '\x00\x00\x01\xb3' "$streams/long.m2v" | sed -n 2p | cut -d: -f1)
tail -c +$((second + 1)) "$streams/long.m2v" >"$streams/open.m2v"
for case in "film24.m2v:pulldown --to 25" "film24.m2v:pulldown --to 59.94" \
  "hybrid.m2v:pulldown --remove --to 23.976" "mixed.m2v:pulldown --to 29.97" \
  "mixed.m2v:timecodes" "p50.m2v:pulldown --to 59.94" "open.m2v:pulldown --to 29.97"; do
  name=${case%%:*}
  place "$streams/$name" "$name"
  # shellcheck disable=SC2086
  both "$name: ${case#*:}" ${case#*:} "$name"
  both "$name: info --json after ${case#*:}" info --json "$name"
  same_files "$name: ${case#*:}" "$name" "$name.tolva-undo"
  both "$name: pulldown --remove after ${case#*:}" pulldown --remove "$name"
  same_files "$name: pulldown --remove after ${case#*:}" "$name" "$name.tolva-undo"
  undo_all "$streams/$name" "$name"
done

# Video in program and transport streams, under names in Japanese with blanks: a .vob of small
# packets that split the headers, a .ts, an .m2ts, and a .vob with two videos, the second edited.
# The same listing, and the same file and journal after each edit on both sides.
av() {
  local out=$1
  shift
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=24000/1001:duration=2" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -aspect 4:3 \
    -c:v mpeg2video -g 12 -bf 2 -b:v 800k -c:a mp2 -b:a 128k "$@" "$out"
}
av "$streams/film.vob" -packetsize 512 -f vob
av "$streams/film.ts" -f mpegts
av "$streams/film.m2ts" -f mpegts -mpegts_m2ts_mode 1
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=24000/1001:duration=2" \
  -f lavfi -i "testsrc2=size=352x240:rate=24000/1001:duration=2" -f lavfi -i "sine=duration=2" \
  -map 0:v -map 1:v -map 2:a -c:v mpeg2video -b:v 800k -c:a mp2 -packetsize 512 -f vob \
  "$streams/two.vob"
expect_eq "film.vob: headers split across packets" true \
  "$("$LINUX_CLI" info --json "$streams/film.vob" | jq '.split_structures > 0')"
for case in "film.vob:映画 第2話.vob" "film.ts:放送 第3話.ts" "film.m2ts:録画 第4話.m2ts"; do
  original=$streams/${case%%:*}
  name=${case#*:}
  place "$original" "$name"
  both "$name: info --json" info --json "$name"
  for edit in "pulldown --to 29.97" "pulldown --remove" "timecodes --start 01:00:00:00" \
    "set --aspect 16:9 --bit-rate 9.8M --vbv-buffer-size 224"; do
    # shellcheck disable=SC2086
    both "$name: $edit" $edit "$name"
    same_files "$name: $edit" "$name" "$name.tolva-undo"
  done
  both "$name: info --json with the journal" info --json "$name"
  expect_eq "$name: edited" no "$(untouched "$original" "$work/linux/$name")"
  undo_all "$original" "$name"
done
name="二本の映像 A.vob"
place "$streams/two.vob" "$name"
both "$name: info --json" info --json "$name"
both "$name: pulldown --stream 0xe1" pulldown --to 29.97 --stream 0xe1 "$name"
same_files "$name: pulldown --stream 0xe1" "$name" "$name.tolva-undo"
both "$name: info --json --stream 0xe1" info --json --stream 0xe1 "$name"
expect_eq "$name: edited" no "$(untouched "$streams/two.vob" "$work/linux/$name")"
undo_all "$streams/two.vob" "$name"

place "$streams/film.m2v" film.m2v
both "restore under pulldown: convert" convert --rate 29.97 film.m2v
both "restore under pulldown: restore" restore film.m2v
both "restore under pulldown: pulldown" pulldown --to 29.97 film.m2v
both "restore under pulldown: refused" restore film.m2v
same_files "restore under pulldown: untouched" film.m2v film.m2v.tolva-undo
both "restore under pulldown: undo" undo film.m2v
both "nothing to undo" undo film.m2v
expect_eq "nothing to undo: told on standard error by tolva-cli.exe" \
  "$(printf 'status 1\n\n--\n取り消す操作はありません')" "$(run windows undo film.m2v)"

# A name in Japanese with a blank, several files at once, one of them missing.
m2v=$(ls "$FIXTURES"/*.m2v | head -n1)
place "$m2v" "映画 第1話.m2v"
both "Japanese name" convert --rate 25 "映画 第1話.m2v" missing.m2v "映画 第1話.m2v"
same_files "Japanese name" "映画 第1話.m2v" "映画 第1話(fps).ini"
both "Japanese name: restore" restore "映画 第1話.m2v"
cmp -s "$m2v" "$work/windows/映画 第1話.m2v" || fail "Japanese name: not restored"

# On a console (Wine makes one of a terminal) the texts go out through WriteConsoleW, in any
# code page, and the progress line is drawn.
big="$work/windows/big.m2v"
head -c $((25 * 1024 * 1024)) /dev/zero >"$big"
cat "$m2v" >>"$big"
console=$(script -qec "wine '$WINDOWS_CLI' convert --rate 24 '$big'" /dev/null | tr -d '\r')
expect_eq "console: status text" yes "$(grep -q 'フレームレート情報取得中' <<<"$console" && echo yes)"
expect_eq "console: done" yes "$(grep -q '29.97fpsを24fpsに変換しました' <<<"$console" && echo yes)"
expect_eq "console: progress line" yes "$(grep -q 'big.m2v 100%' <<<"$console" && echo yes)"

# In English, the same again.
place "$m2v" "movie.m2v"
TOLVA_LANG=en both "English: convert" convert --rate 24 movie.m2v missing.m2v
TOLVA_LANG=en both "English: info" info movie.m2v
TOLVA_LANG=en both "English: restore" restore movie.m2v
TOLVA_LANG=en both "English: help" --help

# Wrong command lines, and the texts that are not about a file.
both "unknown rate" convert --rate 60 "映画 第1話.m2v"
both "no command" --quiet
both "version" --version
both "help" --help

finish
