#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet.
# Usage: scripts/deps.sh build|test|bench|fuzz|package|shot  (one or more groups)
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ qt6-base-dev fonts-liberation"
  [test]="cmake ninja-build g++ qt6-base-dev fonts-liberation libgtest-dev"
  [fuzz]="cmake ninja-build clang libclang-rt-14-dev qt6-base-dev"
  [bench]="cmake ninja-build g++ qt6-base-dev fonts-liberation libbenchmark-dev hyperfine time xvfb xauth"
  [shot]="xvfb xauth"
  [package]="cmake ninja-build g++ qt6-base-dev fonts-liberation dpkg-dev file desktop-file-utils appstream shared-mime-info"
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
