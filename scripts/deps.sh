#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet. Where there is no
# apt-get (Fedora, macOS), it lists what to install and leaves that to the user.
# Usage: scripts/deps.sh build|test|flaky|bench|fuzz|package|shot  (one or more groups)
# Written for bash 3.2 too (macOS's own): no associative arrays, no empty arrays under set -u.
# SPDX-License-Identifier: MIT
set -euo pipefail

# The layout is made for Debian's default sans-serif (DejaVu Sans); with only the Liberation fonts present,
# fontconfig can resolve the default sans-serif to Liberation Mono and every label turns monospaced.
fonts="fonts-dejavu-core fonts-liberation"
# The keyword search reads its word list from the installed wamerican package.
words="wamerican"
# The window draws its charts with Qt Charts, whose CMake files need Qt OpenGL's; on Debian 12 those come
# in libqt6opengl6-dev, which qt6-charts-dev does not pull in.
qt="qt6-base-dev qt6-charts-dev libqt6opengl6-dev"
packages_of() {
  case $1 in
    build) echo "cmake ninja-build g++ $qt $fonts $words" ;;
    # libclang-rt-14-dev supplies the header through which the fuzz seeds are replayed as a test.
    test) echo "cmake ninja-build g++ $qt $fonts $words libgtest-dev libclang-rt-14-dev" ;;
    # The tests repeated beside a CPU hog (scripts/check-flaky.sh).
    flaky) echo "cmake ninja-build g++ $qt $fonts $words libgtest-dev libclang-rt-14-dev stress-ng" ;;
    # The session file reader, fuzzed too, needs QtCore.
    fuzz) echo "cmake ninja-build clang libclang-rt-14-dev qt6-base-dev" ;;
    bench) echo "cmake ninja-build g++ $qt $fonts $words libbenchmark-dev hyperfine time xvfb xauth" ;;
    shot) echo "xvfb xauth openbox" ;;
    package) echo "cmake ninja-build g++ $qt $fonts $words dpkg-dev file desktop-file-utils appstream shared-mime-info" ;;
    *) return 1 ;;
  esac
}

wanted=""
for group in "$@"; do
  list=$(packages_of "$group") || { echo "deps.sh: unknown group '$group'" >&2; exit 2; }
  for package in $list; do
    case " $wanted " in *" $package "*) ;; *) wanted="$wanted $package" ;; esac
  done
done

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  echo "deps.sh: no apt-get here, so nothing is installed. This system needs the equivalents of these" >&2
  echo "Debian packages (README.md, \"Install\", names them for Fedora and macOS):$wanted" >&2
  exit 0
fi

missing=""
for package in $wanted; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086  # one word per package
$sudo apt-get install -y -qq --no-install-recommends $missing
