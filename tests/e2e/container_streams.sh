#!/usr/bin/env bash
# Pulldown, undo and convert on video inside program streams (.vob, .mpg, MPEG-1 system) and
# transport streams (.ts, .m2ts), muxed here by ffmpeg and mjpegtools' mplex and checked with
# ffprobe, libmpeg2's mpeg2dec, dvdauthor and a small byte classifier: counts, the field grid of
# the timestamps, untouched audio and clocks, a second video stream, refusals.
# Usage: container_streams.sh TOLVA_CLI [FIXTURE_DIR]
set -uo pipefail
TOLVA_CLI=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
cd "$work" || exit 1


# The checker: reads the containers without Tolva's code.
#   changes ORIG EDITED ID: the changed bytes that lie outside the video's payload and its PES
#     PTS/DTS, as "clock=N other=N" (clock: SCR, PCR, the 4-byte .m2ts arrival time)
#   grid TICKS: mpeg2dec -v lines on stdin; pictures whose PTS is not the first PTS plus the
#     fields shown before it times TICKS, and PTS not rising in display order
#   multiples TICKS: one PTS a line on stdin; those off a multiple of TICKS from the first, repeats
#   inside ID FILE: a byte in the middle of a PES packet of the stream, halfway into the file
#   scramble FILE PID: sets the scrambling bits of the PID's middle packet
#   crashed ORIG JOURNAL OUT: what a crash can leave: ORIG with every other change of the journal's
#     newest record written, and beside it the journal without its applied mark
#   late_tables IN OUT: IN with its first PAT and PMT moved behind 20 packets of its streams,
#     the tables between dropped
cat >check.py <<'EOF'
import bisect, sys

def ps_units(b, sid_wanted):
    i = 0
    while i + 4 <= len(b):
        if b[i:i + 3] != b'\0\0\1':
            sys.exit('no start code at %d' % i)
        sid = b[i + 3]
        if sid == 0xBA:
            if b[i + 4] >> 6 == 1:
                yield i + 4, i + 10, 'clock'
                i += 14 + (b[i + 13] & 7)
            else:
                yield i + 4, i + 9, 'clock'
                i += 12
            continue
        if sid == 0xB9:
            i += 4
            continue
        end = i + 6 + (b[i + 4] << 8 | b[i + 5])
        if sid == sid_wanted:
            p = i + 6
            if b[p] >> 6 == 2:
                if b[p + 1] & 0x80:
                    yield p + 3, p + 8, 'ts'
                if b[p + 1] & 0xC0 == 0xC0:
                    yield p + 8, p + 13, 'ts'
                p += 3 + b[p + 2]
            else:
                while b[p] == 0xFF:
                    p += 1
                if b[p] >> 6 == 1:
                    p += 2
                n = {2: 5, 3: 10}.get(b[p] >> 4, 0)
                if n:
                    yield p, p + n, 'ts'
                p += n or 1
            yield p, end, 'payload'
        i = end

def ts_units(b, pid_wanted):
    size = 188 if b[0] == 0x47 and b[188] == 0x47 else 192
    for s in range(0, len(b) - size + 1, size):
        o = s + size - 188
        if o > s:
            yield s, o, 'clock'
        pid = (b[o + 1] & 0x1F) << 8 | b[o + 2]
        p = o + 4
        if b[o + 3] & 0x20:
            if b[p] and b[p + 1] & 0x10:
                yield p + 2, p + 8, 'clock'
            p += 1 + b[p]
        if b[o + 3] & 0x10 and pid == pid_wanted:
            if b[o + 1] & 0x40:
                if b[p + 7] & 0x80:
                    yield p + 9, p + 14, 'ts'
                if b[p + 7] & 0xC0 == 0xC0:
                    yield p + 14, p + 19, 'ts'
                p += 9 + b[p + 8]
            yield p, o + 188, 'payload'

def units(b, wanted):
    return list((ps_units if b[:4] == b'\0\0\1\xba' else ts_units)(b, wanted))

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == 'changes':
    x, y = open(args[0], 'rb').read(), open(args[1], 'rb').read()
    if len(x) != len(y):
        sys.exit(print('size %d became %d' % (len(x), len(y))))
    u = units(x, int(args[2], 16))
    starts = [s for s, _, _ in u]
    count, first = {'clock': 0, 'other': 0}, None
    for k in (k for k in range(len(x)) if x[k] != y[k]):
        j = bisect.bisect_right(starts, k) - 1
        c = u[j][2] if j >= 0 and k < u[j][1] else 'other'
        if c in count:
            count[c] += 1
            first = k if first is None else first
    print('clock=%d other=%d' % (count['clock'], count['other']) + (' from %d' % first if first else ''))
elif cmd == 'grid':
    tick, gop, pictures = float(args[0]), 0, []
    for w in map(str.split, sys.stdin):
        if w[1:2] == ['GOP']:
            gop += 1
        if w[1:2] == ['PICTURE']:
            pts = int(w[w.index('pts') + 1], 16) if 'pts' in w else None
            pictures.append((gop, int(w[w.index('time_ref') + 1]), int(w[w.index('fields') + 1]), pts))
    fields, base, last, off, order = 0, None, -1, [], 0
    for gop, ref, n, pts in sorted(pictures):
        if pts is not None:
            base = pts - fields * tick if base is None else base
            if abs(pts - base - fields * tick) > 1.01:
                off.append(pts)
            order += pts <= last
            last = pts
        fields += n
    print('off=%d order=%d' % (len(off), order) + (' first off %d' % off[0] if off else '') if base else 'no PTS')
elif cmd == 'multiples':
    pts = [int(v) for v in sys.stdin.read().split() if v != 'N/A']
    off = [p for p in pts if abs((p - pts[0]) / float(args[0]) - round((p - pts[0]) / float(args[0]))) * float(args[0]) > 1.01]
    print('off=%d repeats=%d' % (len(off), len(pts) - len(set(pts))) if pts else 'no PTS')
elif cmd == 'inside':
    b = open(args[1], 'rb').read()
    u = [(s, e) for s, e, c in units(b, int(args[0], 16)) if c == 'payload' and s > len(b) // 2]
    print((u[0][0] + u[0][1]) // 2)
elif cmd == 'scramble':
    b = bytearray(open(args[0], 'rb').read())
    mine = [o for o in range(0, len(b), 188) if (b[o + 1] & 0x1F) << 8 | b[o + 2] == int(args[1], 16)]
    b[mine[len(mine) // 2] + 3] |= 0xC0
    open(args[0], 'wb').write(b)
elif cmd == 'crashed':
    lines = open(args[1]).read().splitlines()
    lines = lines[:-1] if lines[-1] == 'applied' else lines
    b = bytearray(open(args[0], 'rb').read())
    for w in [l.split() for l in lines if l.startswith('change ')][::2]:
        b[int(w[1])] = int(w[3], 16)
    open(args[2], 'wb').write(b)
    open(args[2] + '.tolva-undo', 'w').write('\n'.join(lines) + '\n')
elif cmd == 'late_tables':
    b = open(args[0], 'rb').read()
    packets = [b[o:o + 188] for o in range(0, len(b), 188)]
    table = lambda p: ((p[1] & 0x1F) << 8 | p[2]) in (0, 0x1000)
    head = [p for p in packets[:40] if not table(p)]
    tables = [p for p in packets[:40] if table(p)][:2]
    open(args[1], 'wb').write(b''.join(head[:20] + tables + head[20:] + packets[40:]))
EOF
checker() { python3 check.py "$@"; }

# Measures, each by a tool we did not write.
# probe ARGS...: ffprobe's values in CSV, without the empty lines and trailing commas of side data
probe() { ffprobe -v error "$@" -of csv=p=0 | tr -d '\r' | sed 's/,*$//' | grep -v '^$'; }
# demux FILE: mpeg2dec's demuxer option for the file's first video stream (or its ID)
demux() {
  case $1 in
    *.ts | *.m2ts) echo "-t $(probe -select_streams v:0 -show_entries stream=id "$1" | head -n1)" ;;
    *) echo "-s${2:-0xe0}" ;;
  esac
}
# shellcheck disable=SC2046
libmpeg2() { mpeg2dec $(demux "$1" "${2:-}") -v -o null "$1" 2>&1; }
decoded() { libmpeg2 "$@" | awk '$2 == "PICTURE"' | wc -l; }
on_grid() { libmpeg2 "$1" "${3:-}" | checker grid "$2"; }
repeats() { probe -select_streams "${2:-v:0}" -show_entries frame=repeat_pict "$1"; }
# packets FILE SELECTOR: the stream's packets, timestamps and payload hash, one a line
packets() {
  probe -select_streams "$2" -show_data_hash md5 -show_entries packet=pts,dts,data_hash "$1"
}
# dts_after_pts FILE: video packets decoded after they are shown
dts_after_pts() {
  probe -select_streams v:0 -show_entries packet=pts,dts "$1" |
    awk -F, '$1 != "N/A" && $2 != "N/A" && $2 + 0 > $1 + 0' | wc -l
}
pts_multiples() {
  probe -select_streams v:0 -show_entries packet=pts "$1" | checker multiples "$2"
}
elementary() { ffmpeg -v error -y -i "$1" -map 0:v:0 -c copy -f mpeg2video "$2"; }
# dvd_warnings VOB: what dvdauthor says about the file when it builds a DVD of it
dvd_warnings() {
  rm -rf dvd
  { VIDEO_FORMAT=NTSC dvdauthor -o dvd -t "$1" && VIDEO_FORMAT=NTSC dvdauthor -o dvd -T; } 2>&1 |
    grep -E '^(WARN|ERR)' | sort -u | tr '\n' ' '
}

# Building first: short clips with a 2 s tone, 23.976 film unless named otherwise.
av() {
  local rate=$1 out=$2
  shift 2
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=$rate:duration=2" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -aspect 4:3 \
    -c:v mpeg2video -g 12 -bf 2 -b:v 800k -c:a mp2 -b:a 128k "$@" "$out"
}
av 24000/1001 film.vob -packetsize 512 -f vob
av 24000/1001 film_dvd.vob -c:a ac3 -f dvd
av 24000/1001 film.ts -f mpegts
av 24000/1001 film.m2ts -f mpegts -mpegts_m2ts_mode 1
av 25 system.mpg -c:v mpeg1video -f mpeg
av 30000/1001 video2997.ts -f mpegts
# PTS from 2^33 - 109,592: they wrap to 0 about 1.2 s in.
av 24000/1001 wrap.vob -output_ts_offset 95442.5 -f vob
checker late_tables film.ts late_pmt.ts
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=sample_rate=48000:duration=2" -c:a mp2 -f mp2 tone.mp2
ffmpeg -hide_banner -loglevel error -f lavfi -i "sine=duration=2" -c:a mp2 -f mpegts audio.ts
mjpeg 352x240 24000/1001 2 film.m2v
mplex -v 0 -f 3 -o film_mplex.mpg film.m2v tone.mp2
# mpeg2enc's -p writes no repeated field here, so the soft pulldown comes from Tolva on the
# elementary stream (tested on its own elsewhere) and mplex muxes it for a DVD.
cp film.m2v telecine.m2v
tolva pulldown --quiet --to 29.97 telecine.m2v && rm -f telecine.m2v.tolva-undo
mplex -v 0 -f 8 -o telecine_dvd.vob telecine.m2v tone.mp2
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=352x240:rate=24000/1001:duration=2" \
  -f lavfi -i "testsrc2=size=352x240:rate=24000/1001:duration=2" -f lavfi -i "sine=duration=2" \
  -map 0:v -map 1:v -map 2:a -c:v mpeg2video -b:v 800k -c:a mp2 -packetsize 512 -f vob two_videos.vob

# The measures themselves: the grid tells 29.97 from 23.976, mplex's soft pulldown is on the
# field grid, dvdauthor objects to film, the classifier sees a changed SCR.
measures() {
  expect_eq "measure: 29.97 video is on the 29.97 grid" "off=0 order=0" "$(on_grid video2997.ts 1501.5)"
  expect_eq "measure: ffprobe's 29.97 PTS are multiples of a field" "off=0 repeats=0" "$(pts_multiples video2997.ts 1501.5)"
  expect_eq "measure: film is off the 29.97 grid" "off=47 order=0" "$(on_grid film.ts 1501.5 | cut -d' ' -f1,2)"
  expect_eq "measure: ffprobe's film PTS are not" "off=24 repeats=0" "$(pts_multiples film.ts 1501.5)"
  expect_eq "measure: mplex's soft pulldown is on the 29.97 grid" "off=0 order=0" "$(on_grid telecine_dvd.vob 1501.5)"
  expect_eq "measure: soft pulldown in the DVD fixture (ffprobe)" 24 "$(repeats telecine_dvd.vob | grep -c '^1$')"
  expect_eq "measure: dvdauthor warns about film" yes \
    "$(dvd_warnings film_dvd.vob | grep -q 'line up on a multiple of a field' && echo yes || echo no)"
  cp film.vob scr.vob
  printf '\x7f' | dd of=scr.vob bs=1 seek=$((512 + 8)) conv=notrunc status=none
  expect_eq "measure: a changed SCR byte is seen" "clock=1 other=0 from 520" "$(checker changes film.vob scr.vob e0)"
}

# FILE CONTAINER VIDEO_ID AUDIO_ID
listing=(
  "film.vob program 0xe0 0xc0"
  "film_dvd.vob program 0xe0 0xbd"
  "film.ts transport 0x100 0x101"
  "film.m2ts transport 0x1011 0x1100"
  "system.mpg program 0xe0 0xc0"
  "film_mplex.mpg program 0xe0 0xc0"
  "telecine_dvd.vob program 0xe0 0xc0"
)

# info counts what ffprobe and libmpeg2 count and names the streams.
counts() {
  local file container video audio json ids
  for row in "${listing[@]}"; do
    read -r file container video audio <<<"$row"
    json=$(tolva info --json "$file")
    expect_eq "$file: info ends well" 0 $?
    elementary "$file" "$file.m2v"
    expect_eq "$file: pictures as ffprobe counts" \
      "$(probe -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "$file" | head -n1)" \
      "$(jq -r .pictures <<<"$json")"
    expect_eq "$file: pictures as libmpeg2 counts" "$(decoded "$file")" "$(jq -r .pictures <<<"$json")"
    expect_eq "$file: GOPs as libmpeg2 counts" "$(libmpeg2 "$file" | awk '$2 == "GOP"' | wc -l)" "$(jq -r .gops <<<"$json")"
    expect_eq "$file: GOP headers in the video ffmpeg copies out" \
      "$(LC_ALL=C grep -obUaP '\x00\x00\x01\xb8' "$file.m2v" | wc -l)" "$(jq -r .gops <<<"$json")"
    expect_eq "$file: container" "$container" "$(jq -r .container <<<"$json")"
    expect_eq "$file: the video and the audio among the streams, the video the one edited" "true false" \
      "$(edited "$json" "$video" "$audio")"
  done
}

# changed_as_told ORIG EDITED ID OPERATION...: the rest of the file untouched, the video as the
# operation makes it of the elementary stream alone, audio packets the same.
changed_as_told() {
  local orig=$1 edited=$2 id=$3
  shift 3
  expect_eq "$edited: only the video's payload and timestamps changed" "clock=0 other=0" \
    "$(checker changes "$orig" "$edited" "$id")"
  elementary "$orig" "$edited.wanted.m2v"
  tolva "$@" --quiet "$edited.wanted.m2v"
  elementary "$edited" "$edited.m2v"
  expect_eq "$edited: the video as on the elementary stream" yes "$(untouched "$edited.wanted.m2v" "$edited.m2v")"
  expect_eq "$edited: audio packets unchanged (ffprobe md5)" 0 \
    "$(diff <(packets "$orig" a) <(packets "$edited" a) | grep -c '^>')"
  expect_eq "$edited: libmpeg2 decodes every picture" "$(decoded "$orig")" "$(decoded "$edited")"
}

# edited JSON ID...: info's "edited" of each stream, ids compared as numbers
edited() {
  local json=$1 id value wanted
  shift
  for wanted in "$@"; do
    jq -r '.streams[]? | "\(.id) \(.edited)"' <<<"$json" |
      while read -r id value; do [ $((id)) -eq $((wanted)) ] && echo "$value"; done
  done | tr '\n' ' ' | sed 's/ $//'
}

# Film in each container to 29.97 and back.
pulldown_film() {
  local file container video audio copy
  for row in "${listing[@]:0:4}" "${listing[5]}"; do
    read -r file container video audio <<<"$row"
    copy=pd_$file
    cp "$file" "$copy"
    tolva pulldown --quiet --to 29.97 "$copy"
    expect_eq "$copy: pulldown ends well" 0 $?
    expect_eq "$copy: 3:2 repeats (ffprobe)" "1 0 1 0 / 24" \
      "$(repeats "$copy" | head -n 4 | tr '\n' ' ')/ $(repeats "$copy" | grep -c '^1$')"
    expect_eq "$copy: PTS on the 29.97 field grid (libmpeg2)" "off=0 order=0" "$(on_grid "$copy" 1501.5)"
    expect_eq "$copy: PTS multiples of a field (ffprobe)" "off=0 repeats=0" "$(pts_multiples "$copy" 1501.5)"
    expect_eq "$copy: no DTS after its PTS" 0 "$(dts_after_pts "$copy")"
    changed_as_told "$file" "$copy" "${video#0x}" pulldown --to 29.97
    expect_eq "$copy: info marks the video edited, the audio not" "true false" \
      "$(edited "$(tolva info --json "$copy")" "$video" "$audio")"
    if [ "$file" = film_dvd.vob ]; then
      expect_eq "$copy: dvdauthor builds a DVD without a warning" "" "$(dvd_warnings "$copy")"
    fi
    tolva undo --quiet "$copy"
    expect_eq "$copy: undo gives the original" yes "$(untouched "$file" "$copy")"
  done
}

# mplex's DVD of soft-pulldown film: removing it gives 23.976 with PTS on the frame grid.
remove_from_dvd() {
  cp telecine_dvd.vob rm.vob
  tolva pulldown --quiet --remove rm.vob
  expect_eq "rm.vob: removal ends well" 0 $?
  expect_eq "rm.vob: ffprobe's rate" "24000/1001" "$(probe_rate rm.vob)"
  expect_eq "rm.vob: no repeated field (ffprobe)" "0" "$(repeats rm.vob | sort -u | tr -d '\n')"
  expect_eq "rm.vob: PTS on the 23.976 frame grid (libmpeg2)" "off=0 order=0" "$(on_grid rm.vob 1876.875)"
  expect_eq "rm.vob: no DTS after its PTS" 0 "$(dts_after_pts rm.vob)"
  changed_as_told telecine_dvd.vob rm.vob e0 pulldown --remove
  tolva undo --quiet rm.vob
  expect_eq "rm.vob: undo gives the original" yes "$(untouched telecine_dvd.vob rm.vob)"
}

# --stream picks the second video; the first keeps every byte of its packets.
second_video() {
  cp two_videos.vob two.vob
  tolva pulldown --quiet --to 29.97 --stream 0xe1 two.vob
  expect_eq "two.vob: pulldown of 0xe1 ends well" 0 $?
  expect_eq "two.vob: the second video has 3:2 repeats (ffprobe)" 24 "$(repeats two.vob v:1 | grep -c '^1$')"
  expect_eq "two.vob: the second video on the 29.97 grid (libmpeg2)" "off=0 order=0" "$(on_grid two.vob 1501.5 0xe1)"
  expect_eq "two.vob: the first video's packets unchanged (ffprobe md5)" 0 \
    "$(diff <(packets two_videos.vob v:0) <(packets two.vob v:0) | grep -c '^>')"
  expect_eq "two.vob: nothing outside the second video changed" "clock=0 other=0" \
    "$(checker changes two_videos.vob two.vob e1)"
  checker crashed two_videos.vob two.vob.tolva-undo crashed.vob
  tolva undo --all --quiet two.vob
  expect_eq "two.vob: undo --all gives the original" yes "$(untouched two_videos.vob two.vob)"

  # Cut short, the pulldown of 0xe1 is checked against that stream and rolled back by undo, or
  # finished by a pulldown of the first video before it runs.
  cp crashed.vob.tolva-undo crashed.journal
  tolva undo --quiet crashed.vob
  expect_eq "crashed.vob: undo gives the original" yes "$(untouched two_videos.vob crashed.vob)"
  checker crashed two_videos.vob crashed.journal crashed.vob
  tolva pulldown --quiet --to 29.97 crashed.vob
  expect_eq "crashed.vob: pulldown of 0xe0 ends well" 0 $?
  expect_eq "crashed.vob: the second video finished first (the journal newest first)" \
    "pulldown --to 29.97 / pulldown --to 29.97 --stream 0xe1" \
    "$(tolva info --json crashed.vob | jq -r '.undo_journal | join(" / ")')"
  expect_eq "crashed.vob: both videos on the 29.97 grid (libmpeg2)" "off=0 order=0/off=0 order=0" \
    "$(on_grid crashed.vob 1501.5 0xe0)/$(on_grid crashed.vob 1501.5 0xe1)"
  tolva undo --all --quiet crashed.vob
  expect_eq "crashed.vob: undo --all gives the original" yes "$(untouched two_videos.vob crashed.vob)"
}

# Time codes in a .m2ts: the GOPs renumbered, the timestamps kept.
timecodes_m2ts() {
  cp film.m2ts tc.m2ts
  tolva timecodes --quiet --start 01:00:00:00 tc.m2ts
  expect_eq "tc.m2ts: timecodes ends well" 0 $?
  expect_eq "tc.m2ts: the first GOP's time code (libmpeg2)" "1:0:0:0" \
    "$(libmpeg2 tc.m2ts | awk '$2 == "GOP"' | head -n1 | sed 's/.*GOP *\(CLOSED\)\{0,1\}//' | tr -d ' ')"
  expect_eq "tc.m2ts: video timestamps kept (ffprobe)" 0 \
    "$(diff <(probe -select_streams v -show_entries packet=pts,dts film.m2ts) \
      <(probe -select_streams v -show_entries packet=pts,dts tc.m2ts) | grep -c '^>')"
  changed_as_told film.m2ts tc.m2ts 1011 timecodes --start 01:00:00:00
  tolva undo --quiet tc.m2ts
  expect_eq "tc.m2ts: undo gives the original" yes "$(untouched film.m2ts tc.m2ts)"
}

# A wrap of the PTS at 2^33 is no jump: the PTS move across it onto the field grid.
wrap() {
  cp wrap.vob w.vob
  tolva pulldown --quiet --to 29.97 w.vob
  expect_eq "w.vob: pulldown across the wrap ends well" 0 $?
  expect_eq "w.vob: the PTS wrap (ffprobe)" yes \
    "$(probe -select_streams v:0 -show_entries packet=pts w.vob | awk '$1 < 0 {n = 1} $1 > 0 && n {p = 1} END {print p ? "yes" : "no"}')"
  expect_eq "w.vob: PTS multiples of a field across the wrap (ffprobe)" "off=0 repeats=0" "$(pts_multiples w.vob 1501.5)"
  expect_eq "w.vob: 3:2 repeats (ffprobe)" 24 "$(repeats w.vob | grep -c '^1$')"
  expect_eq "w.vob: no DTS after its PTS" 0 "$(dts_after_pts w.vob)"
  changed_as_told wrap.vob w.vob e0 pulldown --to 29.97
  tolva undo --quiet w.vob
  expect_eq "w.vob: undo gives the original" yes "$(untouched wrap.vob w.vob)"
}

# A PMT that comes after the first video packets: those are the video's start all the same.
late_tables() {
  local json
  json=$(tolva info --json late_pmt.ts)
  expect_eq "late_pmt.ts: pictures as libmpeg2 counts" "$(decoded late_pmt.ts)" "$(jq -r .pictures <<<"$json")"
  expect_eq "late_pmt.ts: GOPs as libmpeg2 counts" "$(libmpeg2 late_pmt.ts | awk '$2 == "GOP"' | wc -l)" "$(jq -r .gops <<<"$json")"
  cp late_pmt.ts lp.ts
  tolva pulldown --quiet --to 29.97 lp.ts
  expect_eq "lp.ts: pulldown ends well" 0 $?
  expect_eq "lp.ts: PTS on the 29.97 field grid from the first picture (libmpeg2)" "off=0 order=0" "$(on_grid lp.ts 1501.5)"
  expect_eq "lp.ts: every picture has its 3:2 repeats (ffprobe)" 24 "$(repeats lp.ts | grep -c '^1$')"
  changed_as_told late_pmt.ts lp.ts 100 pulldown --to 29.97
  tolva undo --quiet lp.ts
  expect_eq "lp.ts: undo gives the original" yes "$(untouched late_pmt.ts lp.ts)"
}

# Files Tolva cannot edit are refused with nothing written.
refusals() {
  cp film.ts scrambled.ts
  checker scramble scrambled.ts 100
  head -c "$(checker inside e0 film.vob)" film.vob >truncated.vob
  for file in scrambled.ts truncated.vob audio.ts; do
    cp "$file" "r_$file"
    tolva pulldown --to 29.97 "r_$file" >/dev/null 2>&1
    expect_eq "$file: refused" 1 $?
    expect_eq "$file: untouched" yes "$(untouched "$file" "r_$file")"
    expect_eq "$file: no journal" no "$(journal "r_$file")"
  done
}

# convert on a program stream declares the rate; restore gives every byte back.
convert_ps() {
  cp film.vob c.vob
  tolva convert --quiet --rate 25 c.vob
  expect_eq "c.vob: convert ends well" 0 $?
  expect_eq "c.vob: every sequence header says 25 (libmpeg2)" 25 \
    "$(libmpeg2 c.vob | awk '$2 ~ /^SEQUENCE/ {for (i = 3; i < NF; i++) if ($i == "fps") print $(i + 1)}' | sort -u | tr '\n' ' ' | sed 's/ $//')"
  expect_eq "c.vob: only the video's payload changed" "clock=0 other=0" "$(checker changes film.vob c.vob e0)"
  # Its timestamps still run at 23.976: pulldown from the 25 declared would speed the video up
  # against the audio.
  cp c.vob converted.vob
  tolva pulldown --to 29.97 c.vob >/dev/null 2>&1
  expect_eq "c.vob: pulldown of 25 under timestamps of 23.976 refused" 1 $?
  expect_eq "c.vob: untouched by the refused pulldown" yes "$(untouched converted.vob c.vob)"
  tolva restore --quiet c.vob
  expect_eq "c.vob: restore ends well" 0 $?
  expect_eq "c.vob: restore gives the original" yes "$(untouched film.vob c.vob)"
}

measures
counts
pulldown_film
remove_from_dvd
second_video
timecodes_m2ts
wrap
late_tables
refusals
convert_ps
finish
