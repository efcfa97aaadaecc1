#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet.
# Usage: scripts/deps.sh build|test|bench|fuzz|package|shot  (one or more groups)
set -euo pipefail

# The window draws its charts with Qt Charts, whose CMake files need Qt OpenGL's; on Debian 12 those come
# in libqt6opengl6-dev, which qt6-charts-dev does not pull in.
qt="qt6-base-dev qt6-charts-dev libqt6opengl6-dev"
declare -A groups=(
  [build]="cmake ninja-build g++ $qt fonts-liberation"
  [test]="cmake ninja-build g++ $qt fonts-liberation libgtest-dev"
  [fuzz]="cmake ninja-build clang libclang-rt-14-dev"
  [bench]="cmake ninja-build g++ $qt fonts-liberation libbenchmark-dev hyperfine time xvfb xauth"
  [shot]="xvfb xauth"
  [package]="cmake ninja-build g++ $qt fonts-liberation dpkg-dev file desktop-file-utils appstream"
)

wanted=()
for group in "$@"; do
  [[ -v "groups[$group]" ]] || { echo "deps.sh: unknown group '$group'" >&2; exit 2; }
  for package in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$package")
  done
done
[ ${#wanted[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${wanted[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${wanted[@]}"
