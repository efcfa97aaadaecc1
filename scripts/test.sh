#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer), both with warnings as errors.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
for preset in dev asan; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DKESTRUNE_WERROR=ON >/dev/null  # a new warning fails the run
  cmake --build --preset "$preset"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$(getconf _NPROCESSORS_ONLN)"
done
