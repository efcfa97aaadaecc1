#!/usr/bin/env bash
# Takes pictures of the real window under Xvfb with a window manager (openbox) after working the example
# through it, and of the bench mid-solve on a longer ciphertext.
# Usage: scripts/screenshot.sh [OUTPUT.png] [SCALE] [BENCH.png] [light|dark] [SCREEN]
#   (defaults docs/screenshot.png, scale 1, docs/bench.png beside the first picture, the light palette and a
#   screen of 1366x768 at scale 1, 1920x1080 at scale 2; at another scale the bench's picture is named
#   bench-<SCALE>x.png, and in the dark palette bench-dark.png)
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/screenshot.png}")
scale=${2:-1}
palette=${4:-light}
suffix=$([ "$scale" = 1 ] && echo "" || echo "-${scale}x")
[ "$palette" = dark ] && suffix="$suffix-dark"
bench=$(realpath -m "${3:-$(dirname "$output")/bench$suffix.png}")
screen=${5:-$([ "$scale" = 1 ] && echo 1366x768 || echo 1920x1080)}
dark=$([ "$palette" = dark ] && echo --dark || echo "")
scripts/deps.sh build shot
cmake --preset release >/dev/null
cmake --build --preset release --target screenshot
mkdir -p "$(dirname "$output")" "$(dirname "$bench")"
export QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb
# The window manager frames and places the windows as a desktop does.
xvfb-run -a -s "-screen 0 ${screen}x24" sh -c \
  "openbox & sleep 1; build/release/tools/screenshot $dark '$output' '$bench'; status=\$?; kill %1; exit \$status"
echo "Saved $output and $bench"
