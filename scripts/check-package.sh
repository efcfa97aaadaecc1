#!/usr/bin/env bash
# Installs the package built by scripts/package.sh, checks that the session file type is registered, and
# starts the installed program offscreen for a few seconds: it must still be running when it is stopped.
# Then it prints a session from the command line, with no display.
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
test -f /usr/share/mime/packages/org.kestrune.Kestrune.xml
# The package managers' triggers build the MIME database and the desktop entries' type cache.
test -f /usr/share/mime/application/x-kestrune-session.xml
grep -qx 'application/x-kestrune-session:\*\.kestrune' /usr/share/mime/globs
grep -q 'application/x-kestrune-session=.*org.kestrune.Kestrune.desktop' /usr/share/applications/mimeinfo.cache
status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/kestrune || status=$?
if [ "$status" -ne 124 ]; then
  echo "the installed kestrune ended early (status $status)" >&2
  exit 1
fi
session=$(mktemp --suffix=.kestrune)
trap 'rm -f "$session"' EXIT
printf '{"format": "kestrune-session", "version": 1, "period": 5, "square": "ABCDEFGHIKLMNOPQRSTUVWXYZ",
 "pasted": "VIGDQ ORDIP RHCRL OC", "cribs": [], "notes": ""}' >"$session"
test "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/kestrune --print "$session" | tail -n 1)" = waitforthesignals
echo "installed $package; kestrune came up and kept running, and printed a session"
