#!/usr/bin/env bash
# Builds the Debian package into build/package/ and checks the menu entry and metainfo.
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake --preset release >/dev/null
cmake --build --preset release --target kestrune
desktop-file-validate data/org.kestrune.Kestrune.desktop
appstreamcli validate --no-net build/release/data/org.kestrune.Kestrune.metainfo.xml
(cd build/release && cpack -G DEB -B ../package >/dev/null)
ls build/package/*.deb
