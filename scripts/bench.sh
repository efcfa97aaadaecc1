#!/usr/bin/env bash
# Builds the bench configuration (the release build with the benchmarks) and runs them all: the solver's
# operations, the solving help's cost and accuracy, the window's latencies against the toolkit's floor, and
# start-up to first paint with peak memory, and the largest sessions opened and typed in.
# Usage: scripts/bench.sh [KEYSTROKES] [RUNS]   (defaults 2000 keystrokes per period, 40 start-ups each)
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
keystrokes=${1:-2000}
runs=${2:-40}
scripts/deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target core_bench period_bench period_accuracy crib_bench crib_accuracy board_accuracy \
  search_accuracy redraw_bench paste_bench bench_window_bench crib_view_bench large_session_bench startup >/dev/null
bench=build/bench/bench
export QT_QPA_PLATFORM=offscreen

echo "== Solver operations (Google Benchmark; 800 letters unless named)"
"$bench/core_bench" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|---|Benchmark)'

echo
echo "== Period ranking cost (Google Benchmark; 800 letters, candidate periods from..to; target under 200 us for 1..40)"
"$bench/period_bench" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|---|Benchmark)'

echo
echo "== Period ranking accuracy (English from bench/texts/test.txt, random squares; target: odd and even periods"
echo "   5..11 first in at least 95 % of 150-letter and 99 % of 200-letter texts)"
"$bench/period_accuracy"

echo
echo "== Crib placement cost (Google Benchmark; 800 letters, crib of the named length, periods 2..20, every offset;"
echo "   target under 5 ms for a 20-letter crib)"
"$bench/crib_bench" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|---|Benchmark)'

echo
echo "== Crib placement accuracy (English from bench/texts/test.txt, random squares, empty square; target: the"
echo "   true placement first in at least 90 % of 12-letter cribs)"
"$bench/crib_accuracy"

echo
echo "== Square search (English from bench/texts/test.txt, random squares; CPU time of one thread, two threads"
echo "   as the search view runs them; 20 texts a row here, more with search_accuracy PART TRIALS; targets: solved"
echo "   in 99 % of 150-letter texts within 10 s, every 200-letter within 2 s and 300-letter within 1 s, 95 % of"
echo "   80-letter texts with 8 cells fixed within 2 s, the period settled in 97 % / 99.5 % at 150 / 200 letters"
echo "   within 30 s, no decisive false positive)"
"$bench/search_accuracy" all 20

echo
echo "== Keystroke to redraw, undo and redo, recovery copy; offscreen"
"$bench/redraw_bench" "$keystrokes" 2>/dev/null

echo
echo "== Main-square keystroke with the bench open against closed, offscreen"
"$bench/bench_window_bench" "$((keystrokes / 2))" 2>/dev/null

echo
echo "== Crib field keystroke to refreshed placement list, offscreen"
"$bench/crib_view_bench" "$((keystrokes / 2))" 2>/dev/null

echo
echo "== The largest sessions: open to the bench painted, and typing in notes of a million characters, offscreen"
"$bench/large_session_bench" "$((keystrokes / 5))" 2>/dev/null

# Median start-up of each window from hyperfine's CSV (command,mean,stddev,median,...), and the median
# of real/floor over paired runs, one right after the other, which cancels most of a shared machine's drift.
startup_table() {
  local label=$1 csv
  csv=$(mktemp)
  hyperfine -N --warmup 5 --runs "$runs" --export-csv "$csv" \
    "$bench/startup real" "$bench/startup floor" "$bench/startup bare" >/dev/null 2>&1
  local paired
  paired=$(for _ in $(seq "$runs"); do
    local t0=$EPOCHREALTIME; "$bench/startup" real >/dev/null 2>&1; local t1=$EPOCHREALTIME
    "$bench/startup" floor >/dev/null 2>&1; local t2=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "%.4f\n", (b - a) / (c - b) }'
  done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -F, -v label="$label" -v paired="$paired" 'NR > 1 { split($1, w, " "); median[w[2]] = $4 * 1000 }
    END { printf "  %-10s real %6.1f ms   floor %6.1f ms   bare %6.1f ms   paired real/floor %.2f (target <= 1.10)   real/bare %.2f\n",
          label, median["real"], median["floor"], median["bare"], paired, median["real"] / median["bare"] }' "$csv"
  rm -f "$csv"
}

echo
echo "== Start-up to first paint (median of $runs runs each)"
startup_table offscreen
# A private X server for the same runs under a real window system.
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb startup_table Xvfb

echo
echo "== Peak resident memory, offscreen (median of 5 runs)"
declare -A rss
for window in real floor bare; do
  rss[$window]=$(for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$bench/startup" "$window" 2>&1 >/dev/null | tail -n 1; done |
    sort -n | sed -n 3p)
done
awk -v r="${rss[real]}" -v f="${rss[floor]}" -v b="${rss[bare]}" 'BEGIN {
  printf "  real %d KiB   floor %d KiB   bare %d KiB   real/floor %.2f (target <= 1.10)   real/bare %.2f\n", r, f, b, r / f, r / b }'
