// The program's keyboard map, as Help > Keyboard in the bench shows it.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kestrune {

// One key, or a few that do one thing, and where it works.
struct KeyboardEntry {
  QString Keys;  // as a menu shows them: "Ctrl+Shift+Delete", "Alt+Up, Alt+Down"
  QString Does;
  QString Where;  // "both windows", "bench", "key square", ...
};

// The keys that work anywhere in a window (first), then the keys of the bench's panels, each group in the
// order a solve uses them. The README's table of shortcuts lists the first group.
std::vector<KeyboardEntry> WindowKeys();
std::vector<KeyboardEntry> PanelKeys();

// Both groups as one HTML page with a table each, for Help > Keyboard.
QString KeyboardMapHtml();

}  // namespace kestrune
