#!/usr/bin/env bash
# Search speed against grep: makes 10,000 playlists of 30 lines each (once), about 100 lines of
# which hold the word "zephyr", warms the cache, then times
#   1. grep -r -F -i -c zephyr          against the search page finding zephyr (click to outcome);
#   2. grep -r -F -i .mp3 writing every hit against the search page finding .mp3 in every line
#      (300,000 results), with the longest pause of the user-interface thread and the growth
#      of the process.
# Each side is the best of RUNS runs. Fails when the search takes more than 2 × grep (1), more
# than 10 × grep (2), pauses the window longer than 100 ms or grows by more than 150 MB.
#
#   bench/search.sh [BUILD_DIR]      (default: build; bench_search must be built there)
#   QUOMM3U_SEARCH_TREE=/tmp/...     where the playlists live (default /tmp/quomm3u-search-tree)
#   RUNS=3                           runs of each side
set -euo pipefail

build=${1:-build}
tree=${QUOMM3U_SEARCH_TREE:-/tmp/quomm3u-search-tree}
runs=${RUNS:-3}
bench="$build/bin/bench_search"
[[ -x $bench ]] || { echo "missing $bench: build the target bench_search" >&2; exit 2; }

if [[ ! -d $tree ]]; then
  echo "making $tree ..."
  python3 - "$tree.partial" <<'EOF'
import os, random, sys
root = sys.argv[1]
rng = random.Random(14)
hits = set(rng.sample(range(300000), 100))
n = 0
for a in range(100):
    for b in range(100):
        folder = os.path.join(root, "Artist %02d" % a, "Album %02d" % b)
        os.makedirs(folder, exist_ok=True)
        lines = []
        for t in range(30):
            word = " zephyr" if n in hits else ""
            lines.append("..\\Music\\Artist %02d\\%02d Track %d%s.mp3" % (a, t + 1, n, word))
            n += 1
        with open(os.path.join(folder, "album.m3u"), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
EOF
  mv -- "$tree.partial" "$tree"
fi
echo "playlists: $(find "$tree" -name '*.m3u' | wc -l) in $tree"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
grep -r -F -i -c zephyr "$tree" >/dev/null
best() {  # best wall time in seconds of RUNS runs of "$@"
  local b="" s e t
  for _ in $(seq "$runs"); do
    s=$(date +%s%N)
    "$@" >"$out" || true
    e=$(date +%s%N)
    t=$(awk -v n=$((e - s)) 'BEGIN { printf "%.4f", n / 1e9 }')
    if [[ -z $b ]] || awk -v a="$t" -v b="$b" 'BEGIN { exit !(a < b) }'; then b=$t; fi
  done
  echo "$b"
}
grep_count=$(best grep -r -F -i -c zephyr "$tree")
grep_all=$(best grep -r -F -i .mp3 "$tree")
echo "grep lines written: $(wc -l <"$out")"

# One figure per run: seconds, hits, longest pause (ms), memory growth (MB); the best time wins.
measure() {
  local text=$1 b="" line
  for _ in $(seq "$runs"); do
    line=$(QUOMM3U_SEARCH_TREE="$tree" QUOMM3U_SEARCH_TEXT="$text" "$bench" \
      --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_SearchToOutcome/ {
        t = $3 + 0; unit = $5
        if (unit == "ms") t /= 1000; else if (unit == "us") t /= 1e6
        printf "%.4f %d %d %.1f", t, $11, $12, $13 }')
    if [[ -z $b ]] || awk -v a="${line%% *}" -v b="${b%% *}" 'BEGIN { exit !(a < b) }'; then
      b=$line
    fi
  done
  echo "$b"
}
read -r s1 hits1 pause1 mem1 <<<"$(measure zephyr)"
read -r s2 hits2 pause2 mem2 <<<"$(measure .mp3)"

fail=0
check() {  # name value limit
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v > l) }'; then echo "FAIL: $1 $2 > $3"; fail=1; fi
}
r1=$(awk -v s="$s1" -v g="$grep_count" 'BEGIN { printf "%.2f", s / g }')
r2=$(awk -v s="$s2" -v g="$grep_all" 'BEGIN { printf "%.2f", s / g }')
echo "grep -c zephyr:  ${grep_count} s | search: ${s1} s, ${hits1} hits | ratio ${r1} (limit 2)"
echo "grep .mp3 -> file: ${grep_all} s | search: ${s2} s, ${hits2} hits | ratio ${r2} (limit 10)"
echo "  longest pause of the window: ${pause2} ms (limit 100), process growth: ${mem2} MB (limit 150)"
check "ratio (few hits)" "$r1" 2
check "ratio (every line)" "$r2" 10
check "pause ms" "$pause2" 100
check "growth MB" "$mem2" 150
[[ $fail == 0 ]] && echo OK
exit "$fail"
