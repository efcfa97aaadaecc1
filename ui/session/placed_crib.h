// A crib kept at a place in the ciphertext: what the board of placed cribs is made of.
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace kestrune {

// Kept with the period it was placed under, so that a crib placed before the period changed is still there
// (and counts again) when that period comes back.
struct PlacedCribEntry {
  QString Crib;             // the crib's letters as placed, upper case
  std::int32_t Period = 0;  // the period it was placed under, 1 or more
  std::int32_t Offset = 0;  // letters of the ciphertext before it
  bool operator==(const PlacedCribEntry&) const = default;
};

using PlacedCribList = QList<PlacedCribEntry>;

}  // namespace kestrune
