#!/usr/bin/env bash
# Builds the program (release) and starts it.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target kestrune
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built build/release/ui/kestrune, but there is no display to open its window on (DISPLAY is not set)." >&2
  exit 1
fi
exec build/release/ui/kestrune
