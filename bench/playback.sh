#!/usr/bin/env bash
# Playback costs of the real program, measured on a private sound server (scripts/with-test-audio)
# with the window shown on a virtual X display (Xvfb; offscreen when there is none):
#
# - CPU: the whole process's CPU time over 20 s while it plays an MP3 (through libvbmp3.so) and
#   a FLAC (through GStreamer) of 4 minutes, the length of a usual album track, as a percentage
#   of one core, next to gst-launch-1.0 playing the same file to the same sink in the same run,
#   with the ratio, the median of three such runs; and the program's resident memory (the most
#   of the runs). Fails above 3 % or above 1.5 times gst-launch-1.0. The same for a track of 30 s
#   is shown too, not judged: on it the position knob moves a pixel at every tick of the
#   position timer, so every tick repaints, which is the most the window can cost.
#   CPU time is counted by `perf stat` (task-clock, exact) when perf is installed and can watch
#   a process here, else from /proc in clock ticks (coarse: a tick is 0.05 % over 20 s).
# - Gap: the silence between the end of one track and the sound of the next, read off the sink's
#   monitor, for MP3 -> MP3, FLAC -> FLAC and MP3 -> FLAC (a change of backend). Fails above
#   150 ms.
# - Resume and click: through the program's transport, position bar and backends
#   (bench_playback_gaps, without the window), the time from a resume after a pause to the first
#   sound and the longest silence after a click on the position bar, for MP3 and FLAC (fails
#   above 50 ms), and the time from a play after pause and stop to the first sound (shown only).
# - Place and start volume: through the same transport, a track of 3 s played 20 times per backend
#   at Volume=1000 while two CPU hogs keep both cores busy (as on a loaded CI machine): the
#   loudest sample of the first 100 ms against the rest of the track (fails above 1.5: the start
#   was louder than the volume) and how much of the track was heard with a pause of 0.5 s in its
#   middle against the better of two plays without the pause (fails when a run lost or repeated
#   more than 50 ms).
#
#   bench/playback.sh [BUILD_DIR]     (default: build; quomm3u and libvbmp3.so must be built there)
#   SECONDS_MEASURED=20               length of each CPU measurement
#   CPU_RUNS=3                        CPU measurements per file (the median is judged)
#   PARTS="cpu gaps resume places"    the measurements to make
#   PLACE_RUNS=20 HOGS=2              runs per backend and CPU hogs of the place measurement
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
program="$build/bin/quomm3u"
gaps="$build/bin/bench_playback_gaps"
[[ -x $program && -x $gaps && -f $build/bin/libvbmp3.so ]] || {
  echo "missing $program, $gaps or libvbmp3.so: build the targets quomm3u, bench_playback_gaps" \
    "and vbmp3" >&2
  exit 2
}
if [[ -z ${QUOMM3U_BENCH_AUDIO:-} ]]; then
  # Never play into the user's own sound server.
  QUOMM3U_BENCH_AUDIO=1 exec "$here/scripts/with-test-audio" "$0" "$build"
fi

measured=${SECONDS_MEASURED:-20}
cpu_runs=${CPU_RUNS:-3}
parts=${PARTS:-cpu gaps resume places}
# want PART: whether PART is among the measurements asked for.
want() { [[ " $parts " == *" $1 "* ]]; }
cpu_limit=3
cpu_ratio_limit=1.5
gap_limit_ms=150
resume_limit_ms=50
work=$(mktemp -d /tmp/quomm3u-bench-playback.XXXXXX)
xvfb_pid=
hogs=()
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  ((${#hogs[@]})) && kill "${hogs[@]}" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT

platform=offscreen
if [[ -z ${DISPLAY:-} ]] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && break
    sleep 0.1
  done
fi
[[ -n ${DISPLAY:-} ]] && platform=xcb
echo "window on: $platform${DISPLAY:+ ($DISPLAY)}"

# tone FILE SECONDS FREQUENCY ENCODER...: a stereo sine at 44.1 kHz, loud and without fades.
tone() {
  local file=$1 seconds=$2 freq=$3
  shift 3
  gst-launch-1.0 -q audiotestsrc wave=sine volume=0.5 freq="$freq" num-buffers=$((seconds * 10)) \
    samplesperbuffer=4410 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! "$@" ! \
    filesink location="$file"
}

mkdir -p "$work/music" "$work/data/quomm3u"
long=240
short=$((measured + 10))
tone "$work/music/long.mp3" "$long" 440 lamemp3enc target=bitrate bitrate=192
tone "$work/music/long.flac" "$long" 440 flacenc
tone "$work/music/short.mp3" "$short" 440 lamemp3enc target=bitrate bitrate=192
tone "$work/music/short.flac" "$short" 440 flacenc
tone "$work/music/a.mp3" 2 440 lamemp3enc target=bitrate bitrate=192
tone "$work/music/b.mp3" 2 880 lamemp3enc target=bitrate bitrate=192
tone "$work/music/a.flac" 2 440 flacenc
tone "$work/music/b.flac" 2 880 flacenc
tone "$work/music/place.mp3" 3 440 lamemp3enc target=bitrate bitrate=192
tone "$work/music/place.flac" 3 440 flacenc

ticks=$(getconf CLK_TCK)
# cpu_ticks PID: user plus system time of the process so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# run_program ALBUM_TRACKS...: starts the program on a fresh ini file that restores an album of
# the given tracks and plays it at once without repeating; sets $pid.
run_program() {
  local album="$work/music/album.m3u"
  printf '%s\n' "$@" >"$album"
  # The ini file is UTF-16LE with CR LF, as the program writes it.
  printf '%s\r\n' "OutputDeviceName=Default DirectSound Device" "Volume=10000" "RepeatMode=0" \
    "PlayWhenExecute=True" "FileList0=$album" "ActiveFileName=$album" \
    "ActiveMusicName=$work/music/$1" "PlayPosition=0" |
    iconv -f UTF-8 -t UTF-16LE >"$work/data/quomm3u/quomm3u.ini"
  XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=$platform "$program" >"$work/program.log" 2>&1 &
  pid=$!
}

stop_program() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

use_perf=0
if command -v perf >/dev/null && perf stat -x, -e task-clock -- true >/dev/null 2>&1; then
  use_perf=1
fi
# measure_cpu PID: percentage of one core over $measured seconds, after 3 s of settling.
measure_cpu() {
  sleep 3
  if ((use_perf)); then
    local ms
    ms=$(perf stat -x, -e task-clock -p "$1" -- sleep "$measured" 2>&1 >/dev/null |
      awk -F, '/task-clock/ { print $1 }')
    awk -v ms="${ms:-0}" -v s="$measured" 'BEGIN { printf "%.2f", ms / 10 / s }'
    return
  fi
  local before after
  before=$(cpu_ticks "$1")
  sleep "$measured"
  after=$(cpu_ticks "$1")
  awk -v t=$((after - before)) -v hz="$ticks" -v s="$measured" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# median VALUES...: the middle one of the numbers given (the lower middle of an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# rss_mb PID: the process's resident memory now, in MB.
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null; }

failed=0
if want cpu; then
  echo
  echo "CPU while playing (% of one core over ${measured} s, counted by" \
    "$( ((use_perf)) && echo perf || echo /proc); the median of $cpu_runs runs; load before:" \
    "$(cut -d' ' -f1-3 /proc/loadavg))"
  printf '  %-19s %10s %14s %8s %10s\n' file quomm3u gst-launch ratio memory
  for file in long.mp3 long.flac short.mp3 short.flac; do
    all_ours=() all_peers=() all_ratios=() all_rss=()
    for _ in $(seq "$cpu_runs"); do
      # Each run measures the program and gst-launch-1.0 one after the other, so that the two of
      # a run meet the same load on a shared machine; the ratio is taken per run.
      run_program "$file"
      ours=$(measure_cpu "$pid")
      all_rss+=("$(rss_mb "$pid")")
      stop_program "$pid"
      gst-launch-1.0 -q playbin uri="file://$work/music/$file" \
        audio-sink="pulsesink" video-sink=fakesink >/dev/null 2>&1 &
      peer_pid=$!
      peer=$(measure_cpu "$peer_pid")
      stop_program "$peer_pid"
      all_ours+=("$ours")
      all_peers+=("$peer")
      all_ratios+=("$(awk -v a="$ours" -v b="$peer" \
        'BEGIN { printf "%.2f", (b > 0 ? a / b : 99) }')")
    done
    ours=$(median "${all_ours[@]}")
    peer=$(median "${all_peers[@]}")
    ratio=$(median "${all_ratios[@]}")
    rss=$(printf '%s\n' "${all_rss[@]}" | sort -g | tail -1)
    label=$file
    [[ $file == short.* ]] && label="$file (shown)"
    printf '  %-19s %9s%% %13s%% %8s %7s MB\n' "$label" "$ours" "$peer" "$ratio" "$rss"
    ((cpu_runs > 1)) && printf '  %-19s %10s %14s %8s\n' "  (runs)" "${all_ours[*]}" \
      "${all_peers[*]}" "${all_ratios[*]}"
    [[ $file == short.* ]] && continue
    awk -v a="$ours" -v l="$cpu_limit" 'BEGIN { exit !(a > l) }' && {
      echo "  FAIL: above $cpu_limit %"
      failed=1
    }
    awk -v r="$ratio" -v l="$cpu_ratio_limit" 'BEGIN { exit !(r > l) }' && {
      echo "  FAIL: above $cpu_ratio_limit times gst-launch-1.0"
      failed=1
    }
  done
fi

# Reads 16-bit mono samples at 44.1 kHz from stdin and prints, in milliseconds, the longest
# silence between the first and the last sound and the time from the first to the last sound
# (1 ms windows; a window is silent when its peak stays under a tenth of the tone's).
gap_of_recording() {
  python3 -c '
import sys, array
data = array.array("h"); data.frombytes(sys.stdin.buffer.read())
window = 44
peaks = [max(abs(s) for s in data[i:i + window]) for i in range(0, len(data) - window, window)]
loud = [p > 1600 for p in peaks]
if True not in loud: print("nosound 0"); sys.exit()
first = loud.index(True); last = len(loud) - 1 - loud[::-1].index(True)
longest = run = 0
for l in loud[first:last + 1]:
    run = 0 if l else run + 1
    longest = max(longest, run)
ms = lambda windows: windows * window * 1000 // 44100
print(ms(longest), ms(last - first + 1))
'
}

if want gaps; then
  echo
  echo "Silence between two tracks of 2 s (ms, on the sink monitor)"
  for pair in "a.mp3 b.mp3" "a.flac b.flac" "a.mp3 b.flac"; do
    read -r first second <<<"$pair"
    parec -d "$(pactl get-default-sink).monitor" --raw --format=s16le --rate=44100 --channels=1 \
      --latency-msec=10 >"$work/monitor.raw" &
    rec_pid=$!
    sleep 0.5
    run_program "$first" "$second"
    # Both tracks, the start-up and a margin.
    sleep 8
    stop_program "$pid"
    kill "$rec_pid" 2>/dev/null || true
    wait "$rec_pid" 2>/dev/null || true
    read -r gap heard < <(gap_of_recording <"$work/monitor.raw")
    printf '  %-16s %6s   (sound over %s ms)\n' "$first -> $second" "$gap" "$heard"
    if [[ $gap == nosound ]] || ((heard < 3500)); then
      echo "  FAIL: the two tracks were not both heard"
      failed=1
    elif ((gap > gap_limit_ms)); then
      echo "  FAIL: more than $gap_limit_ms ms"
      failed=1
    fi
  done
fi
if want resume; then
  echo
  echo "Resume after a pause of 0.5 s and clicks on the position bar (ms of silence)"
  if ! QT_QPA_PLATFORM=offscreen "$gaps" "$build/bin" "$work/music/long.mp3" \
    "$work/music/long.flac" >"$work/gaps.txt"; then
    echo "  FAIL: bench_playback_gaps did not play"
    failed=1
  fi
  sed 's/^/  /' "$work/gaps.txt"
  # The resume and the clicks stay under the limit; the play after a stop (which may close the
  # output) and the check of the pause itself are shown only.
  awk -v l="$resume_limit_ms" 'NR > 1 && ($2 < 0 || $2 > l || $3 > l || $4 > l) { bad = 1 }
    END { exit !bad }' "$work/gaps.txt" && {
    echo "  FAIL: a resume or a click left more than $resume_limit_ms ms of silence"
    failed=1
  }
fi

want places || exit $failed
place_runs=${PLACE_RUNS:-20}
hog_count=${HOGS:-2}
echo
echo "Start volume and the place kept by a pause, $place_runs runs per file, $hog_count CPU hogs" \
  "(load before: $(cut -d' ' -f1-3 /proc/loadavg))"
for _ in $(seq "$hog_count"); do
  (while :; do :; done) &
  hogs+=($!)
done
if ! QT_QPA_PLATFORM=offscreen "$gaps" "$build/bin" --places "$place_runs" \
  "$work/music/place.mp3" "$work/music/place.flac" >"$work/places.txt"; then
  echo "  FAIL: bench_playback_gaps did not play"
  failed=1
fi
((${#hogs[@]})) && kill "${hogs[@]}" 2>/dev/null
hogs=()
grep -Ev '^place\.[a-z0-9]+ +[0-9]' "$work/places.txt" | sed 's/^/  /'
awk '($2 ~ /^[0-9]+$/ || $2 == "ref") && $3 ~ /^[0-9]+$/ && $3 > 1.5 * $4 { loud++ }
  $2 ~ /^[0-9]+$/ && $5 ~ /^-?[0-9]+$/ { runs++; if ($5 < -50 || $5 > 50) off++ }
  / nothing heard/ { silent++ }
  END { printf "  runs: %d; louder start: %d; place off by more than 50 ms: %d; nothing heard: %d\n",
          runs, loud, off, silent; exit !(loud || off || silent || !runs) }' "$work/places.txt" && {
  echo "  FAIL: a track started louder than its volume or a resume did not keep its place"
  failed=1
}
exit $failed
