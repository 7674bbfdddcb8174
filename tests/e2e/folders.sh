#!/usr/bin/env bash
# Folders through tolva-cli on ffmpeg's streams: a film and an interlaced program stream side by
# side, and a film in a subfolder. pulldown takes the folder's videos only, with --recursive the
# subfolder's too; the film's new rate is read back by ffprobe, the interlaced stream is refused
# with its reason in the summary and the exit status; undo --all over the tree gives every
# original byte back.
# Usage: folders.sh TOLVA_CLI FIXTURE_DIR
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
FIXTURES=$(realpath "$2")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1

mkdir -p dir/sub originals
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=176x144:rate=24000/1001 -t 1 \
  -c:v mpeg2video -f mpeg2video dir/film.m2v
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=176x144:rate=30000/1001 -t 1 \
  -c:v mpeg2video -flags +ilme+ildct -top 1 -f vob dir/interlaced.vob
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=176x144:rate=24000/1001 -t 2 \
  -c:v mpeg2video -f mpeg2video dir/sub/film2.m2v
echo "not a video" >dir/notes.txt
cp dir/film.m2v dir/interlaced.vob dir/sub/film2.m2v originals/

# The frame_rate_code a sequence header at the file's start declares.
rate_code() { echo $((0x$(byte_at "$1" 7) & 15)); }

expect_eq "film: ffprobe's rate before" "24000/1001" "$(probe_rate dir/film.m2v)"
tolva pulldown --to 29.97 dir >out.txt 2>err.txt
expect_eq "one refused among the folder's files: exit 1" 1 $?
# ffprobe gives a soft-telecined stream its field rate, as for mpeg2enc's own pulldown; the
# header declares 30000/1001 (code 4).
expect_eq "film: ffprobe's rate of soft pulldown" \
  "$(probe_rate "$FIXTURES/mpeg2_352x480_film_pulldown.m2v")" "$(probe_rate dir/film.m2v)"
expect_eq "film: 60000/1001 fields a second" "60000/1001" "$(probe_rate dir/film.m2v)"
expect_eq "film: declares 30000/1001" 4 "$(rate_code dir/film.m2v)"
expect_eq "film: ffprobe sees every other picture repeat a field" 12 \
  "$(ffprobe -v error -show_entries frame=repeat_pict -of csv=p=0 dir/film.m2v | grep -c '^1,')"
expect_eq "interlaced: untouched" yes "$(untouched originals/interlaced.vob dir/interlaced.vob)"
expect_eq "interlaced: no journal" no "$(journal dir/interlaced.vob)"
expect_eq "subfolder: untouched without --recursive" yes \
  "$(untouched originals/film2.m2v dir/sub/film2.m2v)"
expect_eq "summary: counts" "2 ファイル: 変更 1、変更なし 0、拒否 1、失敗 0" \
  "$(grep 'ファイル:' out.txt)"
expect_eq "summary: the interlaced stream and its reason" 1 \
  "$(grep -c '^拒否 interlaced.vob: progressive_frame が 0 のピクチャ' out.txt)"
expect_eq "the refusal on standard error too" 1 "$(grep -c '^dir/interlaced.vob: progressive_frame' err.txt)"

tolva pulldown --to 29.97 --recursive dir >out.txt 2>err.txt
expect_eq "recursive: exit 1" 1 $?
expect_eq "recursive: the subfolder's film declares 30000/1001" 4 "$(rate_code dir/sub/film2.m2v)"
expect_eq "recursive: ffprobe's rate of the subfolder's film" "60000/1001" \
  "$(probe_rate dir/sub/film2.m2v)"
expect_eq "recursive: summary" "3 ファイル: 変更 1、変更なし 0、拒否 2、失敗 0" \
  "$(grep 'ファイル:' out.txt)"

tolva undo --all -R dir >out.txt 2>err.txt
expect_eq "undo of the tree: exit 1, nothing to undo in the interlaced stream" 1 $?
expect_eq "undo: summary" "3 ファイル: 変更 2、変更なし 0、拒否 1、失敗 0" "$(grep 'ファイル:' out.txt)"
for file in film.m2v interlaced.vob; do
  expect_eq "undo: $file as it was" "" "$(cmp "originals/$file" "dir/$file")"
done
expect_eq "undo: sub/film2.m2v as it was" "" "$(cmp originals/film2.m2v dir/sub/film2.m2v)"
expect_eq "undo: no journal left" "" "$(find dir -name '*.tolva-undo')"
expect_eq "undo: ffprobe's rate again" "24000/1001" "$(probe_rate dir/film.m2v)"

# --json: one object a file, and nothing else on standard output.
tolva pulldown --json --to 29.97 -R dir >out.txt 2>/dev/null
expect_eq "json: one line a file" 3 "$(wc -l <out.txt)"
expect_eq "json: the outcomes" "done refused done" \
  "$(sed -n 's/.*"outcome":"\([a-z]*\)".*/\1/p' out.txt | tr '\n' ' ' | sed 's/ $//')"
tolva undo --quiet --all -R dir 2>/dev/null
expect_eq "json run undone" "" "$(cmp originals/film.m2v dir/film.m2v)"

# Two videos of one name but the extension share a restore file's name: the second is refused
# before anything is written, rather than converted with no way back; restore gives the first
# its original bytes.
mkdir same
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=176x144:rate=24000/1001 -t 1 \
  -c:v mpeg2video -f mpeg2video same/movie.m2v
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=176x144:rate=24000/1001 -t 1 \
  -c:v mpeg2video -f mpegts same/movie.ts
cp same/movie.m2v originals/movie.m2v
cp same/movie.ts originals/movie.ts
tolva convert --rate 25 same >out.txt 2>err.txt
expect_eq "one name, two videos: exit 1" 1 $?
expect_eq "the first converted: ffprobe" "25/1" "$(probe_rate same/movie.m2v)"
expect_eq "the second untouched" yes "$(untouched originals/movie.ts same/movie.ts)"
expect_eq "the second's refusal names the restore file" 1 \
  "$(grep -c 'movie(fps).ini はこの映像の位置を記録していません' err.txt)"
tolva restore same >out.txt 2>err.txt
expect_eq "restore: the first as it was" "" "$(cmp originals/movie.m2v same/movie.m2v)"
expect_eq "restore: the second still untouched" yes "$(untouched originals/movie.ts same/movie.ts)"

finish
