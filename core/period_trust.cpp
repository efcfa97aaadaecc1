// The measured trust in the strongest period: a table from `period_accuracy` (400 texts a length and
// period, periods 5 to 11, English prose from bench/texts/test.txt, random squares, seed 1).
// SPDX-License-Identifier: MIT
#include "core/period_trust.h"

#include <cmath>
#include <iterator>

namespace bifid {

namespace {

struct Measured {
  std::int32_t Letters;
  int ClearRight;       // lead at least ClearLead: strongest is the true period, percent
  int CloseRight;       // lead under it: strongest is the true period, percent
  int CloseFirstThree;  // lead under it: the true period among the first three, percent
};

constexpr Measured Table[] = {
    {50, 64, 28, 52},  {60, 77, 33, 60},  {70, 84, 36, 63},  {80, 88, 42, 71},    {100, 96, 50, 77},
    {125, 97, 57, 85}, {150, 99, 67, 91}, {200, 99, 73, 93}, {300, 100, 92, 100},
};

}  // namespace

FirstPlaceTrust TrustOfFirstPlace(std::int32_t letters, double lead) {
  FirstPlaceTrust trust;
  trust.TooShort = letters < TooShortBelow;
  trust.Clear = lead >= ClearLead;  // false for NaN too
  const Measured* row = nullptr;
  for (const Measured& measured : Table) {
    if (measured.Letters <= letters) row = &measured;
  }
  if (row == nullptr) return trust;
  trust.MeasuredLetters = row->Letters;
  trust.PercentRight = trust.Clear ? row->ClearRight : row->CloseRight;
  trust.PercentInFirstThree = trust.Clear ? 0 : row->CloseFirstThree;
  return trust;
}

}  // namespace bifid
