# Helpers of the end-to-end tests. Sourced; TOLVA_CLI names the binary.

failures=0
checks=0

# A folder of the test's own, removed when it ends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  checks=$((checks + 1))
  if [ "$2" != "$3" ]; then
    fail "$1: expected [$2], got [$3]"
  fi
}

# Tolva's CLI, named by TOLVA_CLI.
tolva() { "$TOLVA_CLI" "$@"; }

# yes when the two files hold the same bytes.
untouched() { cmp -s "$1" "$2" && echo yes || echo no; }

# yes when an undo journal lies beside the file.
journal() { [ -e "$1.tolva-undo" ] && echo yes || echo no; }

# The byte at a 0-based position, as two hex digits.
byte_at() { od -An -tx1 -j "$2" -N1 "$1" | tr -d ' \n'; }

# The four bytes before byte 7 of a header whose byte 7 is at the position.
start_code_before() { od -An -tx1 -j "$(($2 - 7))" -N4 "$1" | tr -d ' \n'; }

# The frame rate ffprobe reads from the first video stream.
probe_rate() {
  ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 "$1" |
    head -n1 | tr -d ',\r'
}

# encode SIZE RATE SECONDS OUT [FFMPEG OPTIONS...]: MPEG-2 video by ffmpeg, GOPs of 12 with B
# pictures.
encode() {
  local size=$1 rate=$2 seconds=$3 out=$4
  shift 4
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=$size:rate=$rate:duration=$seconds" \
    -c:v mpeg2video -g 12 -bf 2 -b:v 1M "$@" -f mpeg2video "$out"
}

# mjpeg SIZE RATE SECONDS OUT [MPEG2ENC OPTIONS...]: MPEG-2 video by mjpegtools' mpeg2enc.
mjpeg() {
  local size=$1 rate=$2 seconds=$3 out=$4
  shift 4
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=$size:rate=$rate:duration=$seconds" \
    -pix_fmt yuv420p -f yuv4mpegpipe - | mpeg2enc -v 0 -f 3 -b 1500 -a 2 "$@" -o "$out" 2>/dev/null
}

finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
