#!/usr/bin/env bash
# Runs every window test program, and the core's tests (the threaded and the randomised among them), over
# and over while CPU hogs keep the machine busy, and prints how many runs of each passed. A test that waits
# on a fixed delay or races the window's worker threads fails here now and then, before it fails a release.
# Usage: scripts/check-flaky.sh [-p PRESET] [-n RUNS] [-s SLOW_RUNS] [-l HOGS] [REGEX]
#   -p  the build whose tests run: dev (default) or asan
#   -n  runs of each program (default 20)
#   -s  runs of each program whose first run took over 10 seconds, such as the soak (default 5)
#   -l  CPU hogs (stress-ng --cpu) started beside the tests; default one per core, 0 for none
#   REGEX, when given, picks the programs by name; "core" names the core's tests
# Exits non-zero when any run failed; the output of each failed run is kept in build/PRESET/flaky/.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."

preset=dev
runs=20
slowRuns=5
hogs=$(getconf _NPROCESSORS_ONLN)
while getopts p:n:s:l: option; do
  case $option in
    p) preset=$OPTARG ;;
    n) runs=$OPTARG ;;
    s) slowRuns=$OPTARG ;;
    l) hogs=$OPTARG ;;
    *) sed -n 5,10p "$0" >&2; exit 2 ;;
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

hog=""
if [ "$hogs" -gt 0 ]; then
  command -v stress-ng >/dev/null || { echo "check-flaky.sh: stress-ng is missing (or run with -l 0)" >&2; exit 2; }
  stress-ng --cpu "$hogs" --quiet &
  hog=$!
  # stress-ng stops its workers when it is told to stop itself.
  trap 'kill "$hog" 2>/dev/null; wait "$hog" 2>/dev/null || true' EXIT
fi
echo "== $preset: each program repeated beside $hogs CPU hog(s); load now $(cut -d' ' -f1-3 /proc/loadavg)"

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
  passed=0
  ran=0
  wanted=$runs
  started=$SECONDS
  while [ "$ran" -lt "$wanted" ]; do
    ran=$((ran + 1))
    log=$logs/$program.$ran.log
    begun=$SECONDS
    if run_once "$program" "$log"; then
      passed=$((passed + 1))
      rm -f "$log"
    else
      failed=1
    fi
    # A slow program gets fewer runs, so that the soak does not take the afternoon.
    if [ "$ran" -eq 1 ] && [ $((SECONDS - begun)) -gt 10 ] && [ "$slowRuns" -lt "$wanted" ]; then
      wanted=$slowRuns
    fi
  done
  line=$(printf '%-26s %3d of %3d runs passed  (%d s)' "$program" "$passed" "$ran" $((SECONDS - started)))
  [ "$passed" -eq "$ran" ] || line="$line  FAILED: $logs/$program.*.log"
  echo "$line"
  summary="$summary$line"$'\n'
done

echo
echo "== Summary ($preset, $hogs CPU hog(s), load at the end $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%s' "$summary"
exit "$failed"
