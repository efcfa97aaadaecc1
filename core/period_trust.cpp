// The measured trust in the strongest period: tables from `period_accuracy` (400 texts a length and
// period, periods 5 to 11, English prose from bench/texts/test.txt, random squares, seed 1; 2,800 texts of
// random letters a length).
// SPDX-License-Identifier: MIT
#include "core/period_trust.h"

#include <cmath>
#include <iterator>
#include <limits>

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

// The 95th percentile of the strongest score of random letters, by length.
struct NoiseCeiling {
  std::int32_t Letters;
  double Score;
};

constexpr NoiseCeiling Noise[] = {
    {20, 5.93},  {30, 4.87},  {40, 4.21},  {50, 3.95},  {60, 3.68},  {70, 3.40},  {80, 3.32},  {100, 3.24},
    {125, 3.21}, {150, 3.09}, {200, 2.91}, {300, 2.87}, {400, 2.72}, {600, 2.53}, {800, 2.44},
};

}  // namespace

double NoPeriodCeiling(std::int32_t letters) {
  double ceiling = std::numeric_limits<double>::infinity();
  for (const NoiseCeiling& measured : Noise) {
    if (measured.Letters <= letters) ceiling = measured.Score;
  }
  return ceiling;
}

bool PeriodStandsOut(std::int32_t letters, double strongest) { return strongest > NoPeriodCeiling(letters); }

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
