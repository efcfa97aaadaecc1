// Tests for the measured trust in the strongest period: where a text becomes too short, which measured
// length a text takes its figures from, and clear against close leads.
// SPDX-License-Identifier: MIT
#include "core/period_trust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace bifid {
namespace {

// Checks the trust figures quoted for a text length and lead, and the ceiling a score must pass
// for a period to stand out. Tables of cases pin chosen lengths and boundaries, each run as its
// own test under the case's name. Sweeps over lengths up to 800 then compare neighbouring lengths,
// so a step in the wrong direction shows up even where no table row names that length.
struct TrustCase {
  std::string name;
  std::int32_t letters;
  double lead;
  bool tooShort;
  bool clear;
  std::int32_t measured;
  int right;
  // 0 in each row whose lead is clear; a close lead carries both percentages.
  int firstThree;
};

class TrustOfFirstPlaceTest : public testing::TestWithParam<TrustCase> {};

// A length between two measured ones takes the figures of the lower: 69 letters quote 60, 199
// quote 150. With 28 letters there is none to quote, so the measured length and both percentages
// are 0.
TEST_P(TrustOfFirstPlaceTest, QuotesTheMeasuredLengthAtOrBelow) {
  const TrustCase& c = GetParam();
  const FirstPlaceTrust trust = TrustOfFirstPlace(c.letters, c.lead);
  EXPECT_EQ(trust.TooShort, c.tooShort);
  EXPECT_EQ(trust.Clear, c.clear);
  EXPECT_EQ(trust.MeasuredLetters, c.measured);
  EXPECT_EQ(trust.PercentRight, c.right);
  EXPECT_EQ(trust.PercentInFirstThree, c.firstThree);
}

// Ordered comparisons with NaN are false, so a NaN lead must end up as a close one, with the same
// figures as the negative lead at 250 letters.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// TooShort and Clear are judged apart: 28 letters with a lead of 5.0 are both. The lead limit
// itself counts as clear, so 150 letters give 99 and 0 at 1.5 but 67 and 91 at 1.49.
INSTANTIATE_TEST_SUITE_P(Lengths, TrustOfFirstPlaceTest,
                         testing::Values(TrustCase{"NoLetters", 0, 0.0, true, false, 0, 0, 0},
                                         TrustCase{"TwentyEightLettersBigLead", 28, 5.0, true, true, 0, 0, 0},
                                         TrustCase{"FiftyLetters", 50, 0.5, true, false, 50, 28, 52},
                                         TrustCase{"JustTooShort", 69, 2.0, true, true, 60, 77, 0},
                                         TrustCase{"FirstLengthTrusted", 70, 0.4, false, false, 70, 36, 63},
                                         TrustCase{"LeadExactlyClear", 150, 1.5, false, true, 150, 99, 0},
                                         TrustCase{"LeadJustUnder", 150, 1.49, false, false, 150, 67, 91},
                                         TrustCase{"BetweenLengthsTakesTheShorter", 199, 0.2, false, false,
                                                   150, 67, 91},
                                         TrustCase{"LongText", 800, 3.0, false, true, 300, 100, 0},
                                         TrustCase{"NegativeLead", 250, -1.0, false, false, 200, 73, 93},
                                         TrustCase{"NaNLead", 250, NaN, false, false, 200, 73, 93}),
                         [](const auto& info) { return info.param.name; });

// The promise grows with the length: never more sure of a shorter text.
TEST(TrustOfFirstPlace, NeverMoreSureOfAShorterText) {
  // One close and one clear lead, as the two kinds quote different percentages.
  for (const double lead : {0.0, ClearLead}) {
    FirstPlaceTrust last = TrustOfFirstPlace(0, lead);
    for (std::int32_t letters = 1; letters <= 800; ++letters) {
      const FirstPlaceTrust trust = TrustOfFirstPlace(letters, lead);
      EXPECT_GE(trust.PercentRight, last.PercentRight) << letters;
      EXPECT_GE(trust.PercentInFirstThree, last.PercentInFirstThree) << letters;
      if (!trust.TooShort) {
        EXPECT_GE(trust.PercentRight, lead >= ClearLead ? 50 : 36) << letters;
      }
      // Without this step each length would be measured against the zeros of length 0, and a dip
      // between neighbours would pass.
      last = trust;
    }
  }
}

struct StandsOutCase {
  std::string name;
  std::int32_t letters;
  double strongest;
  bool standsOut;
};

class PeriodStandsOutTest : public testing::TestWithParam<StandsOutCase> {};

TEST_P(PeriodStandsOutTest, AboveWhatRandomLettersReach) {
  const StandsOutCase& c = GetParam();
  EXPECT_EQ(PeriodStandsOut(c.letters, c.strongest), c.standsOut);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PeriodStandsOutTest,
                         testing::Values(StandsOutCase{"TooShortToTell", NoiseMeasuredFrom - 1, 50.0, false},
                                         StandsOutCase{"NoLetters", 0, 1.0, false},
                                         StandsOutCase{"ShortTextHighScoreStillNoise", 30, 4.5, false},
                                         StandsOutCase{"ShortTextVeryHighScore", 30, 7.0, true},
                                         StandsOutCase{"AtTheCeilingIsNoise", 150, 3.09, false},
                                         StandsOutCase{"JustAboveTheCeiling", 150, 3.10, true},
                                         StandsOutCase{"BetweenLengthsTakesTheShorter", 199, 3.0, false},
                                         StandsOutCase{"LongText", 800, 2.5, true},
                                         StandsOutCase{"NaNScore", 300,
                                                       std::numeric_limits<double>::quiet_NaN(), false}),
                         [](const auto& info) { return info.param.name; });

// The ceiling never rises with the length: a longer text is never held to a higher bar.
TEST(NoPeriodCeiling, NeverRisesWithTheLength) {
  double last = NoPeriodCeiling(0);
  for (std::int32_t letters = 1; letters <= 800; ++letters) {
    EXPECT_LE(NoPeriodCeiling(letters), last) << letters;
    last = NoPeriodCeiling(letters);
  }
  // Equal infinities satisfy EXPECT_LE, so the sweep alone would accept a ceiling that no score
  // can pass. With this check, the ceiling cannot be infinite from here up to 800 letters.
  EXPECT_TRUE(std::isfinite(NoPeriodCeiling(NoiseMeasuredFrom)));
}

}  // namespace
}  // namespace bifid
