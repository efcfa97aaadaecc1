#!/usr/bin/env bash
# Installs the package built by scripts/package.sh and starts the installed program offscreen for a few
# seconds: it must still be running when it is stopped.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
package=$(ls build/package/kestrune_*.deb)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$package" >/dev/null
test -f /usr/share/applications/org.kestrune.Kestrune.desktop
test -f /usr/share/icons/hicolor/scalable/apps/org.kestrune.Kestrune.svg
test -f /usr/share/doc/kestrune/copyright
status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/kestrune || status=$?
if [ "$status" -ne 124 ]; then
  echo "the installed kestrune ended early (status $status)" >&2
  exit 1
fi
echo "installed $package; kestrune came up and kept running"
