#!/usr/bin/env bash
# Takes a picture of the real window under Xvfb after working the example through it.
# Usage: scripts/screenshot.sh [OUTPUT.png] [SCALE]   (default docs/screenshot.png, scale 1)
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/screenshot.png}")
scale=${2:-1}
scripts/deps.sh build shot
cmake --preset release >/dev/null
cmake --build --preset release --target screenshot
mkdir -p "$(dirname "$output")"
screen=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1280 * s, 800 * s }')  # room for the window at its scale
QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" build/release/tools/screenshot "$output"
echo "Saved $output"
