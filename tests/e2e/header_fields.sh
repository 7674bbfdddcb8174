#!/usr/bin/env bash
# set on streams that ffmpeg and mjpegtools made, as an elementary stream, a DVD program stream
# and a transport stream: the aspect ratio, display size, colour, bit rate and VBV buffer read
# back by ffprobe, mediainfo, dvdauthor and a small parser of the headers written here; every
# changed byte inside a video sequence header or extension; undo gives the original; refusals
# leave the file and no journal.
# Usage: header_fields.sh TOLVA_CLI
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
for tool in ffprobe mediainfo dvdauthor mplex mpeg2enc jq; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
cd "$work" || exit 1

# The checker: reads the headers without Tolva's code, through the video's payload in a program
# or transport stream (or the whole of an elementary stream).
#   fields FILE ID: each distinct sequence as "aspect=A rate=UNITS vbv=UNITS display=WxH
#     colour=P,T,M" (bit rate and VBV with their extensions; display and colour when present)
#   changes ORIG EDITED ID: changed bytes inside a sequence header, sequence extension or
#     sequence display extension of the video, and elsewhere: "inside=N outside=N"
cat >check.py <<'EOF'
import sys

def payload(b, wanted):
    """The video's bytes and the file position of each."""
    if b[:4] == b'\0\0\1\xb3':
        return b, range(len(b))
    spans = []
    if b[:4] == b'\0\0\1\xba':
        i = 0
        while i + 4 <= len(b):
            sid = b[i + 3]
            if sid == 0xBA:
                i += 14 + (b[i + 13] & 7) if b[i + 4] >> 6 == 1 else 12
                continue
            if sid == 0xB9:
                break
            end = i + 6 + (b[i + 4] << 8 | b[i + 5])
            if sid == wanted:
                p = i + 6
                if b[p] >> 6 == 2:
                    p += 3 + b[p + 2]
                else:
                    while b[p] == 0xFF:
                        p += 1
                    if b[p] >> 6 == 1:
                        p += 2
                    p += {2: 5, 3: 10}.get(b[p] >> 4, 1)
                spans.append((p, end))
            i = end
    else:
        for o in range(0, len(b) - 187, 188):
            if (b[o + 1] & 0x1F) << 8 | b[o + 2] != wanted or not b[o + 3] & 0x10:
                continue
            p = o + 4
            if b[o + 3] & 0x20:
                p += 1 + b[p]
            if b[o + 1] & 0x40:
                p += 9 + b[p + 8]
            spans.append((p, o + 188))
    where = [k for s, e in spans for k in range(s, e)]
    return bytes(b[k] for k in where), where

def bits(b, at, first, width):
    v = int.from_bytes(b[at:at + 8].ljust(8, b'\0'), 'big')
    return v >> (64 - first - width) & ((1 << width) - 1)

def structures(es):
    """(start, end, kind, values) of each sequence header and sequence (display) extension."""
    out, k = [], es.find(b'\0\0\1')
    while k >= 0:
        nxt = es.find(b'\0\0\1', k + 4)
        end = nxt if nxt >= 0 else len(es)
        c, p = es[k + 3], k + 4
        if c == 0xB3:
            out.append((k, end, 'header', dict(aspect=bits(es, p, 24, 4), rate=bits(es, p, 32, 18),
                                               vbv=bits(es, p, 51, 10))))
        elif c == 0xB5 and es[p] >> 4 == 1:
            out.append((k, end, 'extension', dict(rate=bits(es, p, 19, 12), vbv=bits(es, p, 32, 8))))
        elif c == 0xB5 and es[p] >> 4 == 2:
            d = dict()
            at = 8
            if es[p] & 1:
                d['colour'] = '%d,%d,%d' % tuple(bits(es, p, 8 + 8 * i, 8) for i in range(3))
                at = 32
            d['display'] = '%dx%d' % (bits(es, p, at, 14), bits(es, p, at + 15, 14))
            out.append((k, end, 'display', d))
        k = nxt
    return out

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == 'fields':
    es, _ = payload(open(args[0], 'rb').read(), int(args[1], 16))
    seen, current = [], None
    for _, _, kind, v in structures(es) + [(0, 0, 'header', None)]:
        if kind == 'header':
            if current:
                line = 'aspect=%d rate=%d vbv=%d' % (current['aspect'], current['rate'], current['vbv'])
                line += ''.join(' %s=%s' % (n, current[n]) for n in ('display', 'colour') if n in current)
                if line not in seen:
                    seen.append(line)
            current = v and dict(v)
        elif kind == 'extension':
            current['rate'] |= v['rate'] << 18
            current['vbv'] |= v['vbv'] << 10
        else:
            current.update(v)
    print('\n'.join(seen))
elif cmd == 'changes':
    x, y = open(args[0], 'rb').read(), open(args[1], 'rb').read()
    if len(x) != len(y):
        sys.exit(print('size %d became %d' % (len(x), len(y))))
    es, where = payload(x, int(args[2], 16))
    inside = set(where[k] for s, e, _, _ in structures(es) for k in range(s, e))
    changed = [k for k in range(len(x)) if x[k] != y[k]]
    n = sum(k in inside for k in changed)
    print('inside=%d outside=%d' % (n, len(changed) - n))
elif cmd == 'uncoloured':
    # An elementary stream whose sequence display extensions lose their colour description.
    es, out, k = open(args[0], 'rb').read(), b'', 0
    while True:
        j = es.find(b'\0\0\1\xb5', k)
        if j < 0:
            break
        p = j + 4
        if es[p] >> 4 == 2 and es[p] & 1:
            size = bits(es, p, 32, 29)
            out += es[k:p] + ((es[p] & 0xFE) << 32 | size << 3).to_bytes(5, 'big')
            k = p + 8
        else:
            out, k = out + es[k:p], p
    open(args[1], 'wb').write(out + es[k:])
EOF
checker() { python3 check.py "$@"; }

probe() { ffprobe -v error "$@" -of csv=p=0 | tr -d '\r' | sed 's/,*$//' | grep -v '^$'; }
# ffprobe's values of the first video stream, "a|b|c"
stream() { probe -select_streams v:0 -show_entries "stream=$2" "$1" | head -n1 | tr ',' '|'; }
mediainfo_video() { mediainfo --Inform="Video;$2" "$1" | tr -d '\r'; }
# mediainfo's parse of the first sequence: detail FILE FIELD... gives "value|value"
detail() {
  local file=$1 field
  shift
  for field in "$@"; do
    mediainfo --Details=1 "$file" | tr -d '\r' | awk -v f="$field:" '$2 == f {print $3; exit}'
  done | paste -sd '|'
}
# within_1_percent RATIO: yes when ffprobe's W:H is 4:3 within 1 %
within_1_percent() { awk -F: '{d = $1 / $2 * 3 / 4 - 1; print (d < 0 ? -d : d) <= 0.01 ? "yes" : "no"}' <<<"$1"; }
# packets FILE SELECTOR: the stream's packets, timestamps and payload hash, one a line
packets() {
  probe -select_streams "$2" -show_data_hash md5 -show_entries packet=pts,dts,data_hash "$1"
}
# dvd_warnings VOB: what dvdauthor says about the file when it builds a DVD of it
dvd_warnings() {
  rm -rf dvd
  { VIDEO_FORMAT=NTSC dvdauthor -o dvd -t "$1" && VIDEO_FORMAT=NTSC dvdauthor -o dvd -T; } 2>&1 |
    grep -E '^(WARN|ERR)' | sort -u | tr '\n' ' '
}
unknown_aspect() { dvd_warnings "$1" | grep -q 'unknown mpeg2 aspect ratio' && echo yes || echo no; }

# Building first: 2 s of 720x480 29.97 (square pixels unless told), with a tone where muxed.
av() {
  local size=$1 out=$2
  shift 2
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=$size:rate=30000/1001:duration=2" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -c:v mpeg2video -g 12 -bf 2 \
    -b:v 2M "$@" "$out"
}
encode 720x480 30000/1001 2 square.m2v
av 720x480 square.vob -c:a ac3 -f dvd
av 720x480 square.ts -c:a mp2 -f mpegts
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=sample_rate=48000:duration=2" -c:a mp2 -f mp2 tone.mp2
encode 720x480 30000/1001 2 wide.m2v -aspect 16:9
cat square.m2v wide.m2v >mixed.m2v
av 720x480 fast.vob -maxrate 15M -bufsize 2000k -c:a ac3 -f dvd
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=720x480:rate=30000/1001:duration=2" \
  -f lavfi -i "testsrc2=size=720x480:rate=30000/1001:duration=2" -f lavfi -i "sine=duration=2" \
  -map 0:v -map 1:v -map 2:a -c:v mpeg2video -b:v 1M -c:a mp2 -packetsize 2048 -f vob two_videos.vob
encode 720x480 30000/1001 2 colour.m2v -color_primaries bt709 -color_trc bt709 -colorspace bt709
checker uncoloured colour.m2v uncoloured.m2v
# The first half of the sequences with a display extension (and colour), the second without.
cat colour.m2v square.m2v >half_display.m2v
cat colour.m2v uncoloured.m2v >half_colour.m2v
encode 720x480 30000/1001 2 fast.m2v -maxrate 15M -bufsize 2000k
encode 352x240 30000/1001 2 mpeg1_240.m1v -c:v mpeg1video
encode 352x288 25 2 mpeg1_288.m1v -c:v mpeg1video
mjpeg 720x480 30000/1001 2 mjpeg.m2v
mjpeg 352x288 25 2 mjpeg1.m1v -f 1 -a 1

# The measures themselves: what the unedited streams say.
measures() {
  expect_eq "measure: ffmpeg's default is square pixels (ffprobe)" "1:1|3:2" "$(stream square.m2v sample_aspect_ratio,display_aspect_ratio)"
  expect_eq "measure: dvdauthor objects to square pixels" yes "$(unknown_aspect square.vob)"
  expect_eq "measure: the parser reads ffmpeg's fields" "aspect=1 rate=262143 vbv=17" "$(checker fields square.m2v e0)"
  expect_eq "measure: the parser reads them in the program stream" "aspect=1 rate=262143 vbv=35" "$(checker fields square.vob e0)"
  expect_eq "measure: the parser reads them in the transport stream" "aspect=1 rate=262143 vbv=35" "$(checker fields square.ts 100)"
  expect_eq "measure: ffmpeg's colour (parser)" "aspect=1 rate=262143 vbv=17 display=720x480 colour=1,1,1" "$(checker fields colour.m2v e0)"
  expect_eq "measure: ffmpeg's colour (ffprobe)" "bt709|bt709|bt709" "$(stream colour.m2v color_primaries,color_transfer,color_space)"
  expect_eq "measure: ffmpeg's declared rate and buffer (parser)" "aspect=1 rate=37500 vbv=123" "$(checker fields fast.m2v e0)"
  expect_eq "measure: ffmpeg's maximum bit rate (mediainfo)" 15000000 "$(mediainfo_video fast.m2v '%BitRate_Maximum%')"
  cp square.vob edited.vob
  printf '\x55' | dd of=edited.vob bs=1 seek=$(($(stat -c %s square.vob) / 2)) conv=notrunc status=none
  expect_eq "measure: a changed byte in the middle is outside" "inside=0 outside=1" "$(checker changes square.vob edited.vob e0)"
}

# set_and_check FILE ID WHAT EXPECTED_FIELDS OPTIONS...: set on a copy, the parser's fields, every
# change inside the headers, audio and timestamps kept; the copy is left edited as edited.FILE.
set_and_check() {
  local file=$1 id=$2 what=$3 wanted=$4 copy=edited.$1
  shift 4
  cp "$file" "$copy"
  tolva set --quiet "$@" "$copy"
  expect_eq "$what: set ends well" 0 $?
  expect_eq "$what: the fields (parser)" "$wanted" "$(checker fields "$copy" "$id")"
  expect_eq "$what: every change inside a sequence header or extension" yes \
    "$(checker changes "$file" "$copy" "$id" | grep -q '^inside=[1-9][0-9]* outside=0$' && echo yes || echo no)"
  case $file in
    *.vob | *.ts)
      expect_eq "$what: audio packets unchanged (ffprobe md5)" 0 \
        "$(diff <(packets "$file" a) <(packets "$copy" a) | grep -c '^>')"
      expect_eq "$what: video timestamps unchanged (ffprobe)" 0 \
        "$(diff <(probe -select_streams v -show_entries packet=pts,dts "$file") \
          <(probe -select_streams v -show_entries packet=pts,dts "$copy") | grep -c '^>')"
      ;;
  esac
}

# refused "FILE OPTIONS"...: set refused on a copy of each, which keeps its bytes and gets no journal.
refused() {
  local row file options
  for row in "$@"; do
    read -r file options <<<"$row"
    cp "$file" "refused.$file"
    rm -f "refused.$file.tolva-undo"
    # shellcheck disable=SC2086
    tolva set $options "refused.$file" >/dev/null 2>&1
    expect_eq "$file $options: refused" 1 $?
    expect_eq "$file $options: untouched" yes "$(untouched "$file" "refused.$file")"
    expect_eq "$file $options: no journal" no "$(journal "refused.$file")"
  done
}

undone() {
  tolva undo --quiet "edited.$1"
  expect_eq "$1: undo gives the original" yes "$(untouched "$1" "edited.$1")"
  expect_eq "$1: no journal after undo" no "$(journal "edited.$1")"
}

# aspect_now CODE FILE ID: the parser's fields of FILE with the aspect code CODE
aspect_now() { checker fields "$2" "$3" | sed "s/aspect=[0-9]*/aspect=$1/"; }

# Square pixels to 4:3 in each container, as dvdauthor, ffprobe and mediainfo read it.
four_three() {
  local row file id
  mplex -v 0 -f 8 -o mplexed.vob square.m2v tone.mp2
  for row in "square.m2v e0" "square.vob e0" "square.ts 100" "mplexed.vob e0"; do
    read -r file id <<<"$row"
    set_and_check "$file" "$id" "$file --aspect 4:3" "$(aspect_now 2 "$file" "$id")" --aspect 4:3
    expect_eq "$file: 4:3 (ffprobe)" "8:9|4:3" "$(stream "edited.$file" sample_aspect_ratio,display_aspect_ratio)"
    expect_eq "$file: 4:3 (mediainfo)" 4:3 "$(mediainfo_video "edited.$file" '%DisplayAspectRatio/String%')"
    if [ "${file##*.}" = vob ]; then
      expect_eq "$file: dvdauthor objected before" yes "$(unknown_aspect "$file")"
      expect_eq "$file: dvdauthor no longer objects to the aspect" no "$(unknown_aspect "edited.$file")"
    fi
    undone "$file"
  done
}

# 16:9 to 4:3 and back; MPEG-1's pixel aspect code chosen from the frame size.
aspects() {
  set_and_check wide.m2v e0 "wide.m2v --aspect 4:3" "$(aspect_now 2 wide.m2v e0)" --aspect 4:3
  expect_eq "wide.m2v: 4:3 (ffprobe)" 4:3 "$(stream edited.wide.m2v display_aspect_ratio)"
  tolva set --quiet --aspect 16:9 edited.wide.m2v
  expect_eq "wide.m2v: back to 16:9 gives the original bytes" yes "$(untouched wide.m2v edited.wide.m2v)"
  expect_eq "wide.m2v: both sets in the journal" "set --aspect 16:9 / set --aspect 4:3" \
    "$(tolva info --json edited.wide.m2v | jq -r '.undo_journal | join(" / ")')"
  tolva undo --all --quiet edited.wide.m2v
  expect_eq "wide.m2v: undo --all gives the original" yes "$(untouched wide.m2v edited.wide.m2v)"
  set_and_check square.m2v e0 "square.m2v --aspect 16:9" "$(aspect_now 3 square.m2v e0)" --aspect 16:9
  expect_eq "square.m2v: 16:9 (ffprobe)" "32:27|16:9" "$(stream edited.square.m2v sample_aspect_ratio,display_aspect_ratio)"
  expect_eq "square.m2v: 16:9 (mediainfo)" 16:9 "$(mediainfo_video edited.square.m2v '%DisplayAspectRatio/String%')"
  undone square.m2v

  # file | the code that makes 4:3 | ffprobe's sample and display aspect ratios
  local row file code ratios out
  # file | the code that makes 4:3 | ffprobe's sample aspect ratio: the pixel's width over height
  for row in "mpeg1_240.m1v 12 200:219" "mpeg1_288.m1v 8 178:163" "mjpeg1.m1v 8 178:163"; do
    read -r file code ratios <<<"$row"
    set_and_check "$file" e0 "$file --aspect 4:3" "$(aspect_now "$code" "$file" e0)" --aspect 4:3
    expect_eq "$file: the pixel aspect (ffprobe)" "$ratios" "$(stream "edited.$file" sample_aspect_ratio)"
    expect_eq "$file: 4:3 within 1 % (ffprobe)" yes "$(within_1_percent "$(stream "edited.$file" display_aspect_ratio)")"
    expect_eq "$file: 4:3 (mediainfo)" 4:3 "$(mediainfo_video "edited.$file" '%DisplayAspectRatio/String%')"
    undone "$file"
  done
  # MPEG-1 at 352x240: 16:9 is 2.2 % off with code 6 (0.8437), 2.21:1 1.5 % off with code 2.
  for row in "16:9 6" "2.21:1 2"; do
    read -r ratio code <<<"$row"
    cp mpeg1_240.m1v refused.m1v
    out=$(tolva set --aspect "$ratio" refused.m1v 2>&1)
    expect_eq "mpeg1_240.m1v --aspect $ratio: refused" 1 $?
    expect_eq "mpeg1_240.m1v --aspect $ratio: names the nearest code" yes \
      "$(grep -q "コード $code の" <<<"$out" && echo yes || echo no)"
    expect_eq "mpeg1_240.m1v --aspect $ratio: untouched" yes "$(untouched mpeg1_240.m1v refused.m1v)"
    expect_eq "mpeg1_240.m1v --aspect $ratio: no journal" no "$(journal refused.m1v)"
  done
}

# Display size and colour where a sequence display extension holds them; refused where none does.
display() {
  set_and_check colour.m2v e0 "colour.m2v display and colour" \
    "aspect=1 rate=262143 vbv=17 display=704x480 colour=6,6,6" \
    --display-size 704x480 --colour smpte170m,smpte170m,smpte170m
  expect_eq "colour.m2v: colour (ffprobe)" "smpte170m|smpte170m|smpte170m" \
    "$(stream edited.colour.m2v color_primaries,color_transfer,color_space)"
  expect_eq "colour.m2v: colour and display size (mediainfo)" "6|6|6|704|480" \
    "$(detail edited.colour.m2v colour_primaries transfer_characteristics matrix_coefficients \
      display_horizontal_size display_vertical_size)"
  undone colour.m2v

  set_and_check mjpeg.m2v e0 "mjpeg.m2v display size" "$(checker fields mjpeg.m2v e0 | sed s/720x480/352x480/)" \
    --display-size 352x480
  expect_eq "mjpeg.m2v: display size (mediainfo)" "352|480" \
    "$(detail edited.mjpeg.m2v display_horizontal_size display_vertical_size)"
  undone mjpeg.m2v

  # A sequence display extension without a colour description takes a display size, not colour.
  expect_eq "measure: uncoloured.m2v has no colour (parser)" "aspect=1 rate=262143 vbv=17 display=720x480" \
    "$(checker fields uncoloured.m2v e0)"
  expect_eq "measure: uncoloured.m2v has no colour (ffprobe)" "unknown|unknown|unknown" \
    "$(stream uncoloured.m2v color_primaries,color_transfer,color_space)"
  set_and_check uncoloured.m2v e0 "uncoloured.m2v display size" \
    "aspect=1 rate=262143 vbv=17 display=704x480" --display-size 704x480
  undone uncoloured.m2v

  refused "square.m2v --display-size 704x480" "square.m2v --colour bt709,bt709,bt709" \
    "square.ts --display-size 704x480" "uncoloured.m2v --colour bt709,bt709,bt709" \
    "uncoloured.m2v --display-size 704x480 --colour bt709,bt709,bt709" \
    "half_display.m2v --display-size 704x480" "half_display.m2v --colour smpte170m,smpte170m,smpte170m" \
    "half_colour.m2v --colour smpte170m,smpte170m,smpte170m" \
    "colour.m2v --display-size 16384x480" "colour.m2v --display-size 0x480"
}

# The declared rate and buffer down to DVD's, with their extensions, read by mediainfo's parse of
# the fields; rounding and refusals.
rates() {
  local out
  set_and_check fast.m2v e0 "fast.m2v 9800k and 224 KiB" "aspect=1 rate=24500 vbv=112" \
    --bit-rate 9800k --vbv-buffer-size 224
  expect_eq "fast.m2v: maximum bit rate (mediainfo)" 9800000 "$(mediainfo_video edited.fast.m2v '%BitRate_Maximum%')"
  expect_eq "fast.m2v: the fields (mediainfo)" "24500|0|112|0" "$(detail edited.fast.m2v bit_rate_value \
    bit_rate_extension vbv_buffer_size_value vbv_buffer_size_extension)"
  undone fast.m2v
  # Over 2^18 units of 400 bit/s and 2^10 of 2 KiB: the sequence extension holds the high bits.
  set_and_check fast.m2v e0 "fast.m2v 120M and 4096 KiB" "aspect=1 rate=300000 vbv=2048" \
    --bit-rate 120M --vbv-buffer-size 4096
  expect_eq "fast.m2v 120M and 4096 KiB: the fields (mediainfo)" "37856|1|0|2" \
    "$(detail edited.fast.m2v bit_rate_value bit_rate_extension vbv_buffer_size_value vbv_buffer_size_extension)"
  undone fast.m2v
  cp fast.m2v edited.fast.m2v
  out=$(tolva set --bit-rate 9800001 edited.fast.m2v 2>&1)
  expect_eq "9800001: set ends well" 0 $?
  expect_eq "9800001: rounded up to 9800400" "aspect=1 rate=24501 vbv=123" "$(checker fields edited.fast.m2v e0)"
  expect_eq "9800001: the status says it was rounded up" yes \
    "$(grep -q '9800400 bit/s (400 bit/s の倍数に切り上げ)' <<<"$out" && echo yes || echo no)"
  undone fast.m2v
  # MPEG-1: 18 bits of rate and 10 of VBV, no extension; variable is 0x3FFFF.
  set_and_check mpeg1_240.m1v e0 "mpeg1_240.m1v 1150k and 40 KiB" "aspect=1 rate=2875 vbv=20" \
    --bit-rate 1150k --vbv-buffer-size 40
  tolva set --quiet --bit-rate variable edited.mpeg1_240.m1v
  expect_eq "mpeg1_240.m1v: variable again" "aspect=1 rate=262143 vbv=20" "$(checker fields edited.mpeg1_240.m1v e0)"
  tolva undo --all --quiet edited.mpeg1_240.m1v
  expect_eq "mpeg1_240.m1v: undo --all gives the original" yes "$(untouched mpeg1_240.m1v edited.mpeg1_240.m1v)"
  # mpeg2enc's VCD stream declares constrained parameters: 1,856,000 bit/s and 40 KiB at most.
  expect_eq "measure: mjpeg1.m1v declares constrained parameters (mediainfo)" Yes \
    "$(detail mjpeg1.m1v constrained_parameters_flag)"
  set_and_check mjpeg1.m1v e0 "mjpeg1.m1v at the constrained bounds" "$(checker fields mjpeg1.m1v e0 | sed 's/rate=[0-9]* vbv=[0-9]*/rate=4640 vbv=20/')" \
    --bit-rate 1856k --vbv-buffer-size 40
  undone mjpeg1.m1v
  refused "mjpeg1.m1v --bit-rate 1856001" "mjpeg1.m1v --vbv-buffer-size 42" "mjpeg1.m1v --bit-rate variable"
  refused "fast.m2v --vbv-buffer-size 225" "fast.m2v --vbv-buffer-size 0" "fast.m2v --bit-rate variable" \
    "fast.m2v --bit-rate 0" "mpeg1_240.m1v --bit-rate 104857601" "mpeg1_240.m1v --vbv-buffer-size 2048"
}

# info's fields and DVD warnings on a DVD that declares too much, before and after set fixes all.
dvd() {
  local json
  json=$(tolva info --json fast.vob)
  expect_eq "fast.vob: info's fields" "1 1:1 15000000 246" \
    "$(jq -r '.header_fields | "\(.aspect_code) \(.aspect) \(.bit_rate) \(.vbv_buffer_kib)"' <<<"$json")"
  expect_eq "fast.vob: info's warnings" "dvd_aspect dvd_bit_rate dvd_vbv" \
    "$(jq -r '[.field_warnings[].code] | join(" ")' <<<"$json")"
  set_and_check fast.vob e0 "fast.vob DVD fields" "aspect=3 rate=24500 vbv=112" \
    --aspect 16:9 --bit-rate 9800k --vbv-buffer-size 224
  json=$(tolva info --json edited.fast.vob)
  expect_eq "fast.vob: info's fields after" "3 16:9 9800000 224" \
    "$(jq -r '.header_fields | "\(.aspect_code) \(.aspect) \(.bit_rate) \(.vbv_buffer_kib)"' <<<"$json")"
  expect_eq "fast.vob: no warning left" 0 "$(jq '.field_warnings | length' <<<"$json")"
  expect_eq "fast.vob: 16:9 and 9.8 Mbit/s (mediainfo)" "16:9|9800000" \
    "$(mediainfo_video edited.fast.vob '%DisplayAspectRatio/String%|%BitRate_Maximum%')"
  expect_eq "fast.vob: dvdauthor builds a DVD without a warning" "" "$(dvd_warnings edited.fast.vob)"
  undone fast.vob
}

# Sequences that differ: set gives every one the value, and info no longer warns.
every_sequence() {
  expect_eq "mixed.m2v: info warns that the sequences differ" true \
    "$(tolva info --json mixed.m2v | jq -r '[.field_warnings[].code] | index("header_fields_differ") != null')"
  set_and_check mixed.m2v e0 "mixed.m2v --aspect 4:3" "$(checker fields square.m2v e0 | sed s/aspect=1/aspect=2/)" --aspect 4:3
  expect_eq "mixed.m2v: no longer warns" false \
    "$(tolva info --json edited.mixed.m2v | jq -r '[.field_warnings[].code] | index("header_fields_differ") != null')"
  undone mixed.m2v

  # --stream: the second video of a program stream, the first keeping every byte.
  set_and_check two_videos.vob e1 "two_videos.vob --stream 0xe1" "$(aspect_now 2 two_videos.vob e1)" \
    --aspect 4:3 --stream 0xe1
  expect_eq "two_videos.vob: the second video 4:3, the first as it was (ffprobe)" "3:2 4:3" \
    "$(stream edited.two_videos.vob display_aspect_ratio) $(probe -select_streams v:1 -show_entries stream=display_aspect_ratio edited.two_videos.vob)"
  expect_eq "two_videos.vob: the first video's packets unchanged (ffprobe md5)" 0 \
    "$(diff <(packets two_videos.vob v:0) <(packets edited.two_videos.vob v:0) | grep -c '^>')"
  # The next set names no stream: the first video, whichever stream the journal's newest
  # record names; a stream not in the file is refused.
  cp edited.two_videos.vob second_done.vob
  tolva set --quiet --aspect 16:9 edited.two_videos.vob
  expect_eq "two_videos.vob: then set without --stream gives the first video 16:9 (ffprobe)" "16:9 4:3" \
    "$(stream edited.two_videos.vob display_aspect_ratio) $(probe -select_streams v:1 -show_entries stream=display_aspect_ratio edited.two_videos.vob)"
  expect_eq "two_videos.vob: the second video's packets as before (ffprobe md5)" 0 \
    "$(diff <(packets second_done.vob v:1) <(packets edited.two_videos.vob v:1) | grep -c '^>')"
  cp edited.two_videos.vob both_done.vob
  tolva set --aspect 2.21:1 --stream 0xe2 edited.two_videos.vob >/dev/null 2>&1
  expect_eq "two_videos.vob: --stream 0xe2 refused" 1 $?
  expect_eq "two_videos.vob: untouched by the refused set" yes "$(untouched both_done.vob edited.two_videos.vob)"
  tolva undo --all --quiet edited.two_videos.vob
  expect_eq "two_videos.vob: undo --all gives the original" yes "$(untouched two_videos.vob edited.two_videos.vob)"
}

measures
four_three
dvd
every_sequence
aspects
display
rates
finish
