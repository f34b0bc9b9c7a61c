#!/usr/bin/env bash
# Album-art speed and memory against djpeg: bench_album_art makes a 6000 × 4000 JPEG and, in the
# same run, times djpeg decoding it at full size to /dev/null and the album-art panel of the main
# window (on a 1920 × 1080 screen) showing it; it also reports how much the process grew for the
# showing and how many pictures switching between tracks of the album read. Fails when showing
# takes more than 0.8 × djpeg, the process grows by more than 16 MB, or a switch reads a picture.
#
#   bench/album_art.sh [BUILD_DIR]     (default: build; bench_album_art must be built there)
#   QUOMM3U_ART_SCREEN=2560x1440       another screen size
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench_album_art"
[[ -x $bench ]] || { echo "missing $bench: build the target bench_album_art" >&2; exit 2; }
command -v djpeg >/dev/null || { echo "djpeg is missing: scripts/setup installs it" >&2; exit 2; }

csv=$("$bench" --benchmark_format=csv 2>/dev/null)
field() {  # benchmark column: the value of column $2 (1-based) of the row of benchmark $1
  awk -F, -v name="\"$1\"" -v col="$2" '$1 ~ "^"name {print $col; exit}' <<<"$csv"
}
column() {  # the index of the header column named $1
  awk -F, -v name="$1" 'NR == 1 || /^name,/ { for (i = 1; i <= NF; i++) if ($i == name) { print i; exit } }' <<<"$(grep '^name,' <<<"$csv")"
}
ms() {  # real time of benchmark $1 in ms
  local t unit
  t=$(field "$1" "$(column real_time)")
  unit=$(field "$1" "$(column time_unit)")
  case $unit in
    us) awk -v t="$t" 'BEGIN { printf "%.3f", t / 1000 }' ;;
    ns) awk -v t="$t" 'BEGIN { printf "%.3f", t / 1e6 }' ;;
    *) awk -v t="$t" 'BEGIN { printf "%.3f", t }' ;;
  esac
}

djpeg=$(ms BM_Djpeg/min_time:2.000/real_time)
show=$(ms BM_ShowAlbumArt/min_time:2.000/real_time)
peak=$(field BM_ShowMemory/iterations:1 "$(column peak_growth_mb)")
kept=$(field BM_ShowMemory/iterations:1 "$(column kept_growth_mb)")
kw=$(field BM_ShowMemory/iterations:1 "$(column kept_width)")
kh=$(field BM_ShowMemory/iterations:1 "$(column kept_height)")
bw=$(field BM_ShowAlbumArt/min_time:2.000/real_time "$(column bound_width)")
bh=$(field BM_ShowAlbumArt/min_time:2.000/real_time "$(column bound_height)")
reads=$(field BM_SwitchTracks/real_time "$(column reads_after_first)")
ratio=$(awk -v s="$show" -v d="$djpeg" 'BEGIN { printf "%.2f", s / d }')

echo "djpeg full size: ${djpeg} ms | album art shown: ${show} ms | ratio ${ratio} (limit 0.8)"
echo "  largest picture the panel can show: ${bw%.*} x ${bh%.*}; kept: ${kw%.*} x ${kh%.*}"
echo "  process growth: peak ${peak} MB, kept ${kept} MB (limit 16)"
echo "  pictures read when switching tracks of the album: ${reads%.*} (limit 0)"

fail=0
check() {  # name value limit
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v > l) }'; then echo "FAIL: $1 $2 > $3"; fail=1; fi
}
check "ratio" "$ratio" 0.8
check "peak growth MB" "$peak" 16
check "reads when switching" "$reads" 0
[[ $fail == 0 ]] && echo OK
exit "$fail"
