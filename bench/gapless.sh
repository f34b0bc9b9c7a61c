#!/usr/bin/env bash
# Continuity between the tracks of an album, as a listener hears it: a 440 Hz sine of 6 s, cut at
# exactly 3.000 s into two files, is played as one album (RepeatMode=0) by the real program on a
# private sound server (scripts/with-test-audio), and the sink's monitor is recorded. Pairs:
# FLAC -> FLAC (GStreamer), MP3 -> MP3 (libvbmp3.so; LAME with its gapless header) and
# MP3 -> FLAC (a change of backend). Printed per run:
#
# - gap: milliseconds below half the tone's level between the first and the last sound (1 ms
#   windows; the tone itself never dips there, so every such millisecond is a hole at the
#   junction or a drop-out);
# - step: the largest difference of two neighbouring samples in that stretch against the sine's
#   own largest (about 1.0 for a clean junction; a click shows far above it even without a gap),
#   and where it lies, in ms from the first sound (the junction is near 3000);
# - move: when the program announced the second track (its MPRIS metadata on the session bus,
#   sent as the music list's highlight moves) against when the junction was heard, in ms. The
#   bus and the recording are tied at the end of the album (the program announces the first
#   track again when the last sound has played), so a late end makes the figure early.
#
# The MP3 component plays at 70 % of the level GStreamer plays at (the volume scale of the two
# backends), so a change of backend shows a small step of its own.
#
#   bench/gapless.sh [BUILD_DIR]     (default: build; quomm3u and libvbmp3.so must be built there)
#   RUNS=10                          runs per pair
#   PAIRS="flac-flac mp3-mp3 mp3-flac"
# Fails when a same-format pair within an album and at one rate leaves any millisecond below
# half level or a step above 1.5.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
program="$build/bin/quomm3u"
[[ -x $program && -f $build/bin/libvbmp3.so ]] || {
  echo "missing $program or libvbmp3.so: build the targets quomm3u and vbmp3" >&2
  exit 2
}
command -v lame >/dev/null || {
  echo "missing lame (scripts/setup installs it)" >&2
  exit 2
}
if [[ -z ${QUOMM3U_BENCH_AUDIO:-} ]]; then
  # Never play into the user's own sound server.
  QUOMM3U_BENCH_AUDIO=1 exec "$here/scripts/with-test-audio" "$0" "$build"
fi

runs=${RUNS:-10}
pairs=${PAIRS:-flac-flac mp3-mp3 mp3-flac}
step_limit=1.5
work=$(mktemp -d /tmp/quomm3u-bench-gapless.XXXXXX)
rec_pid=
bus_pid=
pid=
cleanup() {
  [[ -n $rec_pid ]] && kill "$rec_pid" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT

mkdir -p "$work/music" "$work/data/quomm3u"
# The two halves of one sine, as WAV, cut exactly at 3.000 s; the second also at 48 kHz.
python3 - "$work/music" <<'PY'
import math, struct, sys, wave
for name, rate, a, b in (("first", 44100, 0, 3), ("second", 44100, 3, 6), ("second48", 48000, 3, 6)):
    w = wave.open(f"{sys.argv[1]}/{name}.wav", "wb")
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    out = bytearray()
    for i in range(a * rate, b * rate):
        v = int(round(16000 * math.sin(2 * math.pi * 440 * i / rate)))
        out += struct.pack("<hh", v, v)
    w.writeframes(bytes(out)); w.close()
PY
for half in first second second48; do
  gst-launch-1.0 -q filesrc location="$work/music/$half.wav" ! wavparse ! audioconvert ! \
    flacenc ! filesink location="$work/music/$half.flac"
  lame --quiet -b 192 "$work/music/$half.wav" "$work/music/$half.mp3"
done

# run_program FIRST SECOND [albums]: the program on a fresh ini file that restores the album of
# the two tracks (or two albums of one track each) and plays it at once without repeating;
# sets $pid.
run_program() {
  local album="$work/music/album.m3u" lists
  if [[ ${3:-} == albums ]]; then
    printf '%s\n' "$1" >"$album"
    printf '%s\n' "$2" >"$work/music/album2.m3u"
    lists=("FileList0=$album" "FileList1=$work/music/album2.m3u")
  else
    printf '%s\n' "$1" "$2" >"$album"
    lists=("FileList0=$album")
  fi
  # The ini file is UTF-16LE with CR LF, as the program writes it.
  printf '%s\r\n' "OutputDeviceName=Default DirectSound Device" "Volume=10000" "RepeatMode=0" \
    "PlayWhenExecute=True" "${lists[@]}" "ActiveFileName=$album" \
    "ActiveMusicName=$work/music/$1" "PlayPosition=0" |
    iconv -f UTF-8 -t UTF-16LE >"$work/data/quomm3u/quomm3u.ini"
  XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen "$program" >"$work/program.log" 2>&1 &
  pid=$!
}

# Reads 16-bit mono samples at 44.1 kHz from stdin; prints the ms below half level, the largest
# step against the sine's own and where it lies, and the ms from the first to the last sound.
analyse() {
  python3 -c '
import sys, array, math
data = array.array("h"); data.frombytes(sys.stdin.buffer.read())
w = 44
peaks = [max(abs(s) for s in data[i:i + w]) for i in range(0, len(data) - w, w)]
loudest = max(peaks) if peaks else 0
if loudest < 1000: print("nosound - - 0"); sys.exit()
sound = [i for i, p in enumerate(peaks) if p > loudest / 10]
first, last = sound[0], sound[-1]
# Half of the level the tone has over most of its length.
level = sorted(peaks[first:last + 1])[(last - first) // 2]
inner = peaks[first + 20:last - 20]
below = sum(1 for p in inner if p < level / 2)
# The sine at that level moves at most this much from one sample to the next.
own = level * 2 * math.sin(math.pi * 440 / 44100)
lo, hi = (first + 20) * w, (last - 20) * w
step, at = 0, lo
for i in range(lo, hi):
    d = abs(data[i + 1] - data[i])
    if d > step: step, at = d, i
print(below, "%.2f" % (step / own), (at - first * w) * 1000 // 44100, (last - first + 1) * w * 1000 // 44100)
'
}

failed=0
echo "Junction of the cut sine, $runs runs per pair" \
  "(ms below half level / largest step against the sine's own @ ms / move announced, ms)"
for pair in $pairs; do
  kind=${pair%/*}
  [[ $pair == */* ]] && layout=${pair#*/} || layout=album
  first=first.${kind%-*}
  second=${kind#*-}
  case $second in
    *48) second=second48.${second%48} ;;
    *) second=second.$second ;;
  esac
  results=()
  for run in $(seq "$runs"); do
    dbus-monitor --session "type='signal',member='PropertiesChanged',path='/org/mpris/MediaPlayer2'" \
      >"$work/bus.txt" 2>/dev/null &
    bus_pid=$!
    parec -d "$(pactl get-default-sink).monitor" --raw --format=s16le --rate=44100 --channels=1 \
      --latency-msec=10 >"$work/monitor.raw" &
    rec_pid=$!
    sleep 0.5
    run_program "$first" "$second" "$layout"
    # Both tracks, the start-up and a margin.
    sleep 10
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    kill "$rec_pid" "$bus_pid" 2>/dev/null || true
    wait "$rec_pid" "$bus_pid" 2>/dev/null || true
    rec_pid=
    bus_pid=
    read -r below step at heard < <(analyse <"$work/monitor.raw")
    # The first signal that names the second track, against the junction heard. The bus and
    # the recording are tied at the end of the album, announced as the first track is opened
    # again once the last sound has played.
    move=$(awk -v second="$second" -v first="$first" -v heard="$heard" '
      /^signal time=/ { split($2, a, "="); time = a[2] }
      index($0, "file://") && index($0, second) && !moved { moved = time }
      index($0, "file://") && index($0, first) && moved && !ended { ended = time }
      END { if (moved && ended) printf "%+d", (moved - ended) * 1000 + heard - 3000 }' \
      "$work/bus.txt")
    [[ -n ${KEEP_BUS:-} ]] && cp "$work/bus.txt" "$KEEP_BUS"
    results+=("$below/$step@$at/${move:-?}")
    if [[ $below == nosound ]] || ((heard < 5500)); then
      echo "  $pair run $run: FAIL: the two tracks were not both heard (sound over $heard ms)"
      failed=1
    elif [[ ${kind%-*} == "${kind#*-}" && $layout == album ]] &&
      { ((below > 0)) || awk -v s="$step" -v l="$step_limit" 'BEGIN { exit !(s > l) }'; }; then
      echo "  $pair run $run: FAIL: $below ms below half level, step $step at $at ms"
      failed=1
    fi
  done
  printf '  %-10s %s\n' "$pair" "${results[*]}"
done
exit "$failed"
