#!/usr/bin/env bash
# Media transfer speed, against the system's own tools in the same run:
#   1. Copying 2 GiB in 500 files (25 albums of 20 tracks of 4 MiB with their playlists) through
#      the transfer command, click to totals box (which waits for the target's flush), against
#      cp -r of the same folders followed by sync, into the same kind of target: a fresh ext4
#      file system in a loop-mounted image when this runs as root, else a folder beside the
#      tree. Best of RUNS runs each; fails below 90 % of cp's throughput.
#   2. The size estimate over 1,000, 10,000 and 30,000 playlists of 30 lines each (existing
#      tracks, warm cache), click to totals box, with the time per line; fails when 10,000
#      playlists take 3 s or more.
#   3. A transfer of one playlist of 1,000,000 lines cancelled while it is planned, at several
#      moments: the time from the OK of the cancel question until the window has closed; fails
#      at 100 ms or more.
#
#   bench/transfer.sh [BUILD_DIR]        (default: build; bench_transfer must be built there)
#   QUOMM3U_TRANSFER_WORK=/tmp/...       where the trees live (default /tmp/quomm3u-transfer-bench)
#   RUNS=3                               runs of each side of (1)
set -euo pipefail

build=${1:-build}
work=${QUOMM3U_TRANSFER_WORK:-/tmp/quomm3u-transfer-bench}
runs=${RUNS:-3}
bench="$build/bin/bench_transfer"
[[ -x $bench ]] || { echo "missing $bench: build the target bench_transfer" >&2; exit 2; }
mkdir -p "$work"

if [[ ! -d $work/copy ]]; then
  echo "making $work/copy (2 GiB) ..."
  python3 - "$work/copy.partial" <<'PY'
import os, sys
root = sys.argv[1]
block = os.urandom(4 << 20)
for a in range(5):
    for b in range(5):
        folder = os.path.join(root, "Artist %d" % a, "Album %d" % b)
        os.makedirs(folder, exist_ok=True)
        names = []
        for t in range(20):
            name = "%02d Track.mp3" % (t + 1)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(bytes([a, b, t]) + block[3:])
            names.append(name)
        with open(os.path.join(folder, "list.m3u"), "w", newline="") as f:
            f.write("#EXTM3U\r\n" + "".join(n + "\r\n" for n in names))
PY
  mv -- "$work/copy.partial" "$work/copy"
fi

if [[ ! -d $work/estimate ]]; then
  echo "making $work/estimate (30,000 playlists, 900,000 tracks) ..."
  python3 - "$work/estimate.partial" <<'PY'
import os, sys
root = sys.argv[1]
for a in range(300):
    for b in range(100):
        folder = os.path.join(root, "Artist %03d" % a, "Album %02d" % b)
        os.makedirs(folder)
        names = []
        for t in range(30):
            name = "%02d Track.mp3" % (t + 1)
            with open(os.path.join(folder, name), "wb") as f:
                f.truncate(4 << 20)  # sparse: a size without the bytes
            names.append(name)
        with open(os.path.join(folder, "list.m3u"), "w", newline="") as f:
            f.write("".join(n + "\r\n" for n in names))
PY
  mv -- "$work/estimate.partial" "$work/estimate"
fi

if [[ ! -f $work/big/Album/list.m3u ]]; then
  echo "making $work/big (a playlist of 1,000,000 lines) ..."
  python3 - "$work/big.partial" <<'PY'
import os, sys
folder = os.path.join(sys.argv[1], "Album")
os.makedirs(folder)
for t in range(1000):
    open(os.path.join(folder, "%04d Track.mp3" % t), "wb").close()
with open(os.path.join(folder, "list.m3u"), "w", newline="") as f:
    for i in range(500000):
        f.write("#EXTINF:180,Track %d\r\n%04d Track.mp3\r\n" % (i, i % 1000))
PY
  mv -- "$work/big.partial" "$work/big"
fi

target=$work/target
mounted=0
if [[ $(id -u) -eq 0 ]] && command -v mkfs.ext4 >/dev/null; then
  mkdir -p "$target"
  truncate -s 6G "$work/target.img"
  mkfs.ext4 -q -F "$work/target.img"
  if mount -o loop "$work/target.img" "$target" 2>/dev/null; then mounted=1; fi
fi
cleanup() {
  if [[ $mounted == 1 ]]; then umount "$target"; fi
  rm -f "$work/target.img"
}
trap cleanup EXIT
kind="a folder on $(df --output=fstype "$work" | tail -1)"
[[ $mounted == 1 ]] && kind="a loop-mounted ext4 image"
echo "target: $kind"

# The source is read once so that both sides find it in the cache.
cat "$work"/copy/*/*/* >/dev/null
bytes=$(du -sb "$work/copy" | cut -f1)

seconds() { awk -v n=$(( $2 - $1 )) 'BEGIN { printf "%.4f", n / 1e9 }'; }
better() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b == "" || a < b) }'; }
cp_best="" q_best=""
for _ in $(seq "$runs"); do
  rm -rf "${target:?}"/*; sync
  s=$(date +%s%N); cp -r "$work/copy/." "$target/cp"; sync; e=$(date +%s%N)
  t=$(seconds "$s" "$e"); better "$t" "$cp_best" && cp_best=$t
  rm -rf "${target:?}"/*; sync
  t=$(QUOMM3U_TRANSFER_TREE="$work/copy" QUOMM3U_TRANSFER_TARGET="$target/q" \
      "$bench" --benchmark_filter=BM_TransferToTotals 2>&1 >/dev/null |
      awk '/^transfer-seconds/ { print $2 }')
  better "$t" "$q_best" && q_best=$t
done
rm -rf "${target:?}"/*
ratio=$(awk -v c="$cp_best" -v q="$q_best" 'BEGIN { printf "%.3f", c / q }')
mbs() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.1f", b / s / 1048576 }'; }
echo "copy of $((bytes >> 20)) MiB in 500 files + 25 playlists:"
echo "  cp -r + sync: ${cp_best} s ($(mbs "$cp_best") MiB/s) | transfer: ${q_best} s ($(mbs "$q_best") MiB/s)"
echo "  throughput ratio transfer/cp: ${ratio} (limit 0.90)"

fail=0
awk -v r="$ratio" 'BEGIN { exit !(r < 0.90) }' && { echo "FAIL: throughput below 90 % of cp"; fail=1; }

# Warm the cache for the estimate: every playlist and every track's entry.
find "$work/estimate" -name '*.m3u' -exec cat {} + >/dev/null
find "$work/estimate" -type f >/dev/null
echo "size estimate, click to totals box (warm cache):"
for n in 1000 10000 30000; do
  line=$(QUOMM3U_TRANSFER_TREE="$work/estimate" QUOMM3U_TRANSFER_COUNT=$n \
         "$bench" --benchmark_filter=BM_EstimateToTotals 2>&1 >/dev/null | grep '^transfer-seconds')
  s=$(awk '{ print $2 }' <<<"$line")
  per=$(awk -v s="$s" -v n="$n" 'BEGIN { printf "%.2f", s * 1e6 / (n * 30) }')
  echo "  $n playlists ($((n * 30)) lines): ${s} s, ${per} us per line | ${line#transfer-seconds * }"
  if [[ $n == 10000 ]] && awk -v s="$s" 'BEGIN { exit !(s >= 3) }'; then
    echo "FAIL: 10,000 playlists took ${s} s (limit 3 s)"; fail=1
  fi
done
cat "$work/big/Album/list.m3u" >/dev/null
rm -rf "${target:?}"/*
line=$(QUOMM3U_TRANSFER_BIGLIST="$work/big/Album/list.m3u" QUOMM3U_TRANSFER_TARGET="$target/q" \
       "$bench" --benchmark_filter=BM_CancelWhilePlanning 2>&1 >/dev/null | grep '^cancel-ms')
ms=$(awk '{ print $2 }' <<<"$line")
echo "cancel while planning 1,000,000 lines, OK to closed window: longest ${ms} ms (limit 100) |${line#cancel-ms "$ms"}"
if awk -v m="$ms" 'BEGIN { exit !(m >= 100) }'; then
  echo "FAIL: a cancel took ${ms} ms"; fail=1
fi
rm -rf "${target:?}"/*

[[ $fail == 0 ]] && echo OK
exit "$fail"
