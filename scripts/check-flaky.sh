#!/usr/bin/env bash
# Runs every window test program, and the core's tests (the threaded and the randomised among them), over
# and over, and prints how many runs of each passed. Runs alternate between a busy machine (CPU hogs beside
# the tests) and a quieter one (the hogs paused): a test that waits on a fixed delay fails when the machine
# is busy, one that expects to see a worker thread's result still pending fails when the worker is quick.
# Usage: scripts/check-flaky.sh [-p PRESET] [-n RUNS] [-s SLOW_RUNS] [-l HOGS] [REGEX]
#   -p  the build whose tests run: dev (default) or asan
#   -n  runs of each program (default 20), half of them busy
#   -s  runs of each program whose first run took over 10 seconds, such as the soak (default 4)
#   -l  CPU hogs (stress-ng --cpu) for the busy runs; default one per core, 0 for none (every run quiet)
#   REGEX, when given, picks the programs by name; "core" names the core's tests
# Exits non-zero when any run failed; the output of each failed run is kept in build/PRESET/flaky/.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."

preset=dev
runs=20
slowRuns=4
hogs=$(getconf _NPROCESSORS_ONLN)
while getopts p:n:s:l: option; do
  case $option in
    p) preset=$OPTARG ;;
    n) runs=$OPTARG ;;
    s) slowRuns=$OPTARG ;;
    l) hogs=$OPTARG ;;
    *) sed -n 6,11p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
only=${1:-}
case $preset in dev | asan) ;; *) echo "check-flaky.sh: preset must be dev or asan" >&2; exit 2 ;; esac

scripts/deps.sh flaky
echo "== $preset: configure and build"
cmake --preset "$preset" -DKESTRUNE_WERROR=ON >/dev/null
cmake --build --preset "$preset" >/dev/null

logs=build/$preset/flaky
rm -rf "$logs"
mkdir -p "$logs"

# Each window test is a program of its own under ctest; the core's tests are registered one by one, named
# Suite.Case, and run here together as one program.
programs=$(ctest --preset "$preset" -N | sed -n 's/^ *Test *#[0-9]*: \([a-z_]*_test\)$/\1/p')
programs="core $programs"
if [ -n "$only" ]; then
  programs=$(for program in $programs; do echo "$program"; done | grep -E -- "$only" || true)
  [ -n "$programs" ] || { echo "check-flaky.sh: no program matches '$only'" >&2; exit 2; }
fi

hogs_group=""
if [ "$hogs" -gt 0 ]; then
  command -v stress-ng >/dev/null || { echo "check-flaky.sh: stress-ng is missing (or run with -l 0)" >&2; exit 2; }
  # In a process group of their own, so that the hogs can be paused, woken and ended together, and nothing
  # else with them.
  setsid stress-ng --cpu "$hogs" --quiet &
  hogs_group=$!
  trap 'kill -CONT -- "-$hogs_group" 2>/dev/null; kill -TERM -- "-$hogs_group" 2>/dev/null; wait 2>/dev/null || true' EXIT
fi
# Busy runs have the hogs working, quiet runs have them stopped.
set_busy() {
  [ -n "$hogs_group" ] || return 0
  if [ "$1" = yes ]; then kill -CONT -- "-$hogs_group"; else kill -STOP -- "-$hogs_group"; fi
}
echo "== $preset: each program repeated, every other run beside $hogs CPU hog(s); load now $(cut -d' ' -f1-3 /proc/loadavg)"

# One run of a program through ctest, so that the preset's environment (offscreen platform, sanitizer
# options) and time-outs apply as in any other run.
run_once() {
  if [ "$1" = core ]; then
    ctest --preset "$preset" -R '\.' >"$2" 2>&1
  else
    ctest --preset "$preset" -R "^$1\$" >"$2" 2>&1
  fi
}

failed=0
summary=""
for program in $programs; do
  passedBusy=0 ranBusy=0 passedQuiet=0 ranQuiet=0
  wanted=$runs
  started=$SECONDS
  while [ $((ranBusy + ranQuiet)) -lt "$wanted" ]; do
    ran=$((ranBusy + ranQuiet + 1))
    if [ -n "$hogs_group" ] && [ $((ran % 2)) -eq 1 ]; then busy=yes; else busy=no; fi
    set_busy "$busy"
    log=$logs/$program.$ran.$([ "$busy" = yes ] && echo busy || echo quiet).log
    begun=$SECONDS
    if run_once "$program" "$log"; then
      outcome=1
      rm -f "$log"
    else
      outcome=0
      failed=1
    fi
    if [ "$busy" = yes ]; then
      ranBusy=$((ranBusy + 1)) passedBusy=$((passedBusy + outcome))
    else
      ranQuiet=$((ranQuiet + 1)) passedQuiet=$((passedQuiet + outcome))
    fi
    # A slow program gets fewer runs, so that the soak does not take the afternoon.
    if [ "$ran" -eq 1 ] && [ $((SECONDS - begun)) -gt 10 ] && [ "$slowRuns" -lt "$wanted" ]; then
      wanted=$slowRuns
    fi
  done
  passed=$((passedBusy + passedQuiet)) ran=$((ranBusy + ranQuiet))
  line=$(printf '%-24s %3d of %3d runs passed (busy %2d of %2d, quiet %2d of %2d)  %5d s' "$program" "$passed" "$ran" \
    "$passedBusy" "$ranBusy" "$passedQuiet" "$ranQuiet" $((SECONDS - started)))
  [ "$passed" -eq "$ran" ] || line="$line  FAILED: $logs/$program.*.log"
  echo "$line"
  summary="$summary$line"$'\n'
done
set_busy no

echo
echo "== Summary ($preset, $hogs CPU hog(s) in busy runs, load at the end $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%s' "$summary"
exit "$failed"
