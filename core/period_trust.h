// How far the strongest period of a ranking can be trusted, from the text's length and the strongest
// period's lead over the runner-up, as measured on English texts; and whether it stands out at all from
// what random letters show.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace bifid {

// Below this many letters the strongest period is the true one less than half the time (53 % at 70
// letters, 47 % at 65, 37 % at 50, 22 % at 30: periods 5 to 11, candidates 2 to 20, random squares,
// English prose; `period_accuracy` prints the figures).
inline constexpr std::int32_t TooShortBelow = 70;
// A lead of at least this much over the runner-up is a clear lead: at 150 letters the strongest period is
// then the true one 99 % of the time, against two times in three under it.
inline constexpr double ClearLead = 1.5;

struct FirstPlaceTrust {
  bool TooShort = false;             // fewer than TooShortBelow letters: the ranking means little
  bool Clear = false;                // the lead is at least ClearLead
  std::int32_t MeasuredLetters = 0;  // the length measured that the figures come from
  int PercentRight = 0;              // how often the strongest was the true period, among such texts
  int PercentInFirstThree = 0;       // how often the true period was among the first three (lead not clear)
};

// The measured trust in the first place for a text of letters letters whose strongest period leads the
// runner-up by lead. The figures are those of the longest measured length not above letters (50, 60, 70,
// 80, 100, 125, 150, 200, 300), so that they never promise more than was measured. Under TooShortBelow
// letters TooShort is set and the figures are those of the length measured, if any (0 below 50).
// A negative or NaN lead counts as no lead.
FirstPlaceTrust TrustOfFirstPlace(std::int32_t letters, double lead);

// Below this many letters no strongest score is told from random letters: NoPeriodCeiling is infinite.
inline constexpr std::int32_t NoiseMeasuredFrom = 20;

// The strongest score (RankPeriods, candidates 2 to 20) that random letters of this length reach or pass
// one time in twenty: 3.24 at 100 letters, 3.09 at 150, 2.44 at 800 (`period_accuracy` prints the figures;
// about half of English Bifid texts of 100 letters and a sixth of those of 150 stay under it too). Between
// measured lengths, the figure of the longest not above letters, the higher one. Infinity below
// NoiseMeasuredFrom letters.
double NoPeriodCeiling(std::int32_t letters);

// True when strongest, the score of the strongest period of a text of letters letters, is above
// NoPeriodCeiling: stronger than random letters of that length show. False for NaN.
bool PeriodStandsOut(std::int32_t letters, double strongest);

}  // namespace bifid
