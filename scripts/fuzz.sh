#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs it
# from its checked-in seeds for the given number of seconds (default 60). Findings land in build/fuzz/.
# Targets: session_fuzzer (the solver driven by a session of calls; seeds in fuzz/corpus/) and
# session_file_fuzzer (the session file reader; seeds in fuzz/session_corpus/).
# Usage: scripts/fuzz.sh [SECONDS] [JOBS] [TARGET]
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
target=${3:-session_fuzzer}
case "$target" in
  session_fuzzer) seeds=fuzz/corpus; corpus=build/fuzz/corpus ;;
  session_file_fuzzer) seeds=fuzz/session_corpus; corpus=build/fuzz/corpus-session-file ;;
  *) echo "fuzz.sh: unknown target '$target'" >&2; exit 2 ;;
esac
scripts/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target"
mkdir -p "$corpus"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")  # forked workers; with one job the run stays in this process
# -timeout catches a call that never returns; -rss_limit_mb a runaway allocation.
(cd build/fuzz && "./fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  "${parallel[@]}" -print_final_stats=1 "../../$corpus" "../../$seeds")
