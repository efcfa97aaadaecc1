#!/usr/bin/env bash
# Builds the Debian package into build/package/ and checks the menu entry, the metainfo and the session
# file type.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake --preset release >/dev/null
cmake --build --preset release --target kestrune
desktop-file-validate data/org.kestrune.Kestrune.desktop
appstreamcli validate --no-net build/release/data/org.kestrune.Kestrune.metainfo.xml
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir "$mime/packages"
cp data/org.kestrune.Kestrune.xml "$mime/packages/"
update-mime-database "$mime" 2>/dev/null  # a database of the type alone: it must build
test -f "$mime/application/x-kestrune-session.xml"
(cd build/release && cpack -G DEB -B ../package >/dev/null)
ls build/package/*.deb
