#!/usr/bin/env bash
# Album-art speed and memory against djpeg: bench_album_art makes a 6000 × 4000 JPEG and, in the
# same run, times djpeg decoding it at full size to /dev/null and the album-art panel of the main
# window (on a 1920 × 1080 screen, the window at its design size) showing it, the two taking
# turns, each the best of 20; it also reports how much the process grew for the showing and how
# many pictures switching between tracks of the album read. Fails when showing takes more than
# 0.8 × djpeg, the process grows by more than 16 MB, or a switch reads a picture.
#
#   bench/album_art.sh [BUILD_DIR]     (default: build; bench_album_art must be built there)
#   QUOMM3U_ART_SCREEN=2560x1440       another screen size
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench_album_art"
[[ -x $bench ]] || { echo "missing $bench: build the target bench_album_art" >&2; exit 2; }
command -v djpeg >/dev/null || { echo "djpeg is missing: scripts/setup installs it" >&2; exit 2; }

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_format=json >"$json" 2>/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
show, memory, switch = runs["BM_ShowAgainstDjpeg"], runs["BM_ShowMemory"], runs["BM_SwitchTracks"]
for run in (show, memory, switch):
    if run.get("error_occurred"):
        sys.exit("FAIL: %s: %s" % (run["name"], run.get("error_message")))
ratio = show["show_ms"] / show["djpeg_ms"]
print("djpeg full size: %.1f ms | album art shown: %.1f ms (decoding %.1f ms) | ratio %.2f (limit 0.8)"
      % (show["djpeg_ms"], show["show_ms"], show["decode_ms"], ratio))
print("  panel box %dx%d, largest %dx%d; picture kept %dx%d"
      % (show["box_width"], show["box_height"], show["bound_width"], show["bound_height"],
         memory["kept_width"], memory["kept_height"]))
print("  process growth: peak %.1f MB, kept %.1f MB (limit 16)"
      % (memory["peak_growth_mb"], memory["kept_growth_mb"]))
print("  pictures read when switching tracks of the album: %d (limit 0)" % switch["reads_after_first"])
failed = []
if ratio > 0.8: failed.append("ratio %.2f > 0.8" % ratio)
if memory["peak_growth_mb"] > 16: failed.append("growth %.1f MB > 16" % memory["peak_growth_mb"])
if switch["reads_after_first"] > 0: failed.append("%d reads when switching" % switch["reads_after_first"])
for f in failed: print("FAIL:", f)
if failed: sys.exit(1)
print("OK")
PY
