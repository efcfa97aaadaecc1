#!/usr/bin/env bash
# Takes pictures of the real window under Xvfb after working the example through it, and of the bench
# mid-solve on a longer ciphertext.
# Usage: scripts/screenshot.sh [OUTPUT.png] [SCALE] [BENCH.png]
#   (defaults docs/screenshot.png, scale 1, and docs/bench.png beside the first picture; at another scale
#   the bench's picture is named bench-<SCALE>x.png)
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/screenshot.png}")
scale=${2:-1}
suffix=$([ "$scale" = 1 ] && echo "" || echo "-${scale}x")
bench=$(realpath -m "${3:-$(dirname "$output")/bench$suffix.png}")
scripts/deps.sh build shot
cmake --preset release >/dev/null
cmake --build --preset release --target screenshot
mkdir -p "$(dirname "$output")" "$(dirname "$bench")"
screen=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1280 * s, 800 * s }')  # room for the windows at their scale
QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" build/release/tools/screenshot "$output" "$bench"
echo "Saved $output and $bench"
