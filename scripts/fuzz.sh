#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs it
# from the checked-in seeds for the given number of seconds (default 60). Findings land in build/fuzz/.
# Usage: scripts/fuzz.sh [SECONDS] [JOBS]
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
scripts/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target session_fuzzer
corpus=build/fuzz/corpus
mkdir -p "$corpus"
cd build/fuzz
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")  # forked workers; with one job the run stays in this process
# -timeout catches a call that never returns; -rss_limit_mb a runaway allocation.
./fuzz/session_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  "${parallel[@]}" -print_final_stats=1 corpus ../../fuzz/corpus
