#!/usr/bin/env bash
# What armed alarm timers cost an idle program: starts the program (offscreen, on the test
# sound server) once with 100 enabled timers in its ini file and once with none, lets each
# settle for SETTLE seconds, then reads the CPU time the whole process used over SECONDS_IDLE
# seconds from /proc. The clock wakes for the timers every few seconds to read the wall clock,
# so both figures should be about the same.
#
#   bench/timers_idle.sh [BUILD_DIR]      (default: build; the program must be built there)
#   SECONDS_IDLE=60 SETTLE=5
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
program="$build/bin/quomm3u"
[[ -x $program ]] || { echo "missing $program" >&2; exit 2; }
idle=${SECONDS_IDLE:-60}
settle=${SETTLE:-5}
ticks=$(getconf CLK_TCK)

# CPU seconds (user + system) of process $1 so far.
cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }

measure() {  # $1: number of timers
  local data
  data=$(mktemp -d /tmp/quomm3u-timers-idle.XXXXXX)
  mkdir -p "$data/quomm3u"
  python3 - "$data/quomm3u/quomm3u.ini" "$1" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
lines = ["OutputDeviceName=Default DirectSound Device", "TimerEnabled=True"]
for i in range(count):
    # Spread over the day, every day, so one of them is always watched.
    lines.append("TimerList%d=SettingName=Idle %d\tTimes=0\tFileName=/nonexistent/%d\t"
                 "Time=%d\tDay=128\tPlayTiming=0\tEnabled=True" % (i, i, i, (i * 14 + 7) % 1440))
with open(path, "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
PY
  XDG_DATA_HOME="$data" QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local before after
  before=$(cpu "$pid")
  sleep "$idle"
  after=$(cpu "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  rm -rf "$data"
  awk -v a="$after" -v b="$before" -v s="$idle" -v n="$1" \
    'BEGIN { printf "%3d timers: %.2f s of CPU in %d s (%.3f %%)\n", n, a - b, s, 100 * (a - b) / s }'
}

export -f measure cpu
export program idle settle ticks
"$here/scripts/with-test-audio" bash -c 'measure 100; measure 0'
