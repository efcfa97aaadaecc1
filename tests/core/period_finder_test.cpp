// Tests for period ranking: the range and order contract, skipped bytes, and enciphered texts whose period
// must come first.
#include "core/period_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/core/encipher.h"

namespace bifid {
namespace {

constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// Written for these tests: about 900 letters of plain English prose.
constexpr std::string_view Passage =
    "The lighthouse keeper kept a careful log of every ship that passed the point, and in the long winter "
    "evenings he would read the old volumes aloud to his daughter. She learned the names of schooners and "
    "steamers before she learned her letters, and she could tell from the rhythm of an engine whether a boat "
    "was heavily laden or running light. When the lamp was automated and the family moved inland, she missed "
    "the sound of the sea more than anything else. She took a post in a library and spent her free hours "
    "drawing charts of harbours she had never visited, marking the depth of each channel with a neat row of "
    "figures. Years later a museum asked to borrow her drawings for an exhibition about the coast, and "
    "visitors stood in front of them for a long time, tracing the lines with their fingers as if they could "
    "feel the water moving under a hull. She never went back to the point, but every spring she sent a "
    "letter to the new keeper of the light, asking whether the gulls had returned to the rocks below the "
    "tower, and whether the old bell still hung in the yard.";

// The order every ranking keeps: scores descending, equal scores by ascending period; finite scores,
// no negative sample counts.
void ExpectRankingOrder(const std::vector<PeriodEvidence>& ranking) {
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    EXPECT_TRUE(std::isfinite(ranking[i].Score)) << "period " << ranking[i].Period;
    EXPECT_GE(ranking[i].Samples, 0) << "period " << ranking[i].Period;
    if (i == 0) continue;
    const PeriodEvidence& before = ranking[i - 1];
    const PeriodEvidence& after = ranking[i];
    EXPECT_TRUE(before.Score > after.Score || (before.Score == after.Score && before.Period < after.Period))
        << "periods " << before.Period << " and " << after.Period;
  }
}

std::vector<std::int32_t> SortedPeriods(const std::vector<PeriodEvidence>& ranking) {
  std::vector<std::int32_t> periods;
  for (const PeriodEvidence& entry : ranking) periods.push_back(entry.Period);
  std::sort(periods.begin(), periods.end());
  return periods;
}

std::vector<std::int32_t> Span(std::int32_t from, std::int32_t to) {
  std::vector<std::int32_t> periods;
  for (std::int32_t p = from; p <= to; ++p) periods.push_back(p);
  return periods;
}

struct RangeCase {
  const char* Name;
  std::string_view Text;
  std::int32_t MinPeriod;
  std::int32_t MaxPeriod;
  std::vector<std::int32_t> Periods;  // the periods the ranking must hold, each once
};

class RankPeriodsRange : public testing::TestWithParam<RangeCase> {};

TEST_P(RankPeriodsRange, CoversExactlyTheCappedRangeInOrder) {
  const RangeCase& c = GetParam();
  const std::vector<PeriodEvidence> ranking = RankPeriods(c.Text, c.MinPeriod, c.MaxPeriod);
  EXPECT_EQ(SortedPeriods(ranking), c.Periods);
  ExpectRankingOrder(ranking);
}

// Ten letters unless named.
constexpr std::string_view Ten = "QWERTYUIOP";

INSTANTIATE_TEST_SUITE_P(
    Ranges, RankPeriodsRange,
    testing::ValuesIn(std::vector<RangeCase>{
        {"Inside", Ten, 2, 5, Span(2, 5)},
        {"ZeroMinimumStartsAtOne", Ten, 0, 3, Span(1, 3)},
        {"NegativeMinimumStartsAtOne", Ten, -5, 2, Span(1, 2)},
        {"SmallestMinimumStartsAtOne", Ten, Smallest, 2, Span(1, 2)},
        {"PeriodOneAlone", Ten, 1, 1, {1}},
        {"UpToTheLength", Ten, 8, 10, Span(8, 10)},
        {"BeyondTheLengthIsCapped", Ten, 8, 15, Span(8, 10)},
        {"LargestMaximumIsCapped", Ten, 9, Largest, Span(9, 10)},
        {"WholeIntegerRange", Ten, Smallest, Largest, Span(1, 10)},
        {"SinglePeriodAtTheLength", Ten, 10, 10, {10}},
        {"MinimumBeyondTheLength", Ten, 11, 20, {}},
        {"Reversed", Ten, 5, 2, {}},
        {"ZeroMaximum", Ten, -3, 0, {}},
        {"NegativeMaximum", Ten, Smallest, -1, {}},
        {"EmptyText", "", 1, 10, {}},
        {"EmptyTextLargestRange", "", Smallest, Largest, {}},
        {"NoCapitalLetters", "abc 123, xyz!", 1, 5, {}},
        {"OneLetter", "Q", 1, Largest, {1}},
        {"LongTextLargestMaximum", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", 50, Largest,
         Span(50, 52)},
    }),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.Name); });

TEST(RankPeriods, EqualScoresKeepTheSmallerPeriodFirst) {
  // Three letters give each period at most one pair of each kind: nothing can repeat, so every score is 0.
  const std::vector<PeriodEvidence> ranking = RankPeriods("QWE", 1, 3);
  ASSERT_EQ(ranking.size(), 3u);
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    EXPECT_EQ(ranking[i].Period, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(ranking[i].Score, 0.0);
  }
}

struct SamplesCase {
  const char* Name;
  std::int32_t Period;
  std::int32_t Samples;
};

class RankPeriodsSamples : public testing::TestWithParam<SamplesCase> {};

// Ten letters: each group of n >= 2 letters gives n / 2 pairs when n is even and n pairs when n is odd (one
// that carries each plaintext letter whole); the short last group counts at its own length, a lone letter
// gives none.
TEST_P(RankPeriodsSamples, CountsThePairsOfEveryGroup) {
  const SamplesCase& c = GetParam();
  const std::vector<PeriodEvidence> ranking = RankPeriods(Ten, c.Period, c.Period);
  ASSERT_EQ(ranking.size(), 1u);
  EXPECT_EQ(ranking[0].Samples, c.Samples);
}

INSTANTIATE_TEST_SUITE_P(Groups, RankPeriodsSamples,
                         testing::ValuesIn(std::vector<SamplesCase>{
                             {"PeriodOne", 1, 0},
                             {"EvenGroupsOnly", 2, 5},
                             {"OddGroupsAndALoneLetter", 3, 9},
                             {"ShortEvenLastGroup", 4, 5},
                             {"ShortOddLastGroup", 7, 7 + 3},
                             {"OneWholeGroup", 10, 5},
                         }),
                         [](const testing::TestParamInfo<SamplesCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(RankPeriods, SkipsEveryByteButCapitalLetters) {
  std::mt19937 random(11);
  const std::string cipher =
      fixtures::Encipher(fixtures::PlainLetters(Passage), fixtures::RandomSquare(random), 7);
  std::string noisy;
  for (std::size_t i = 0; i < cipher.size(); ++i) {
    noisy += cipher[i];
    if (i % 5 == 4) noisy += ' ';
    if (i % 13 == 0) noisy += "a\r\n";
    if (i % 17 == 0) noisy += std::string{'\0', '@', '[', '\xC9', 'z', '5'};
  }
  const std::vector<PeriodEvidence> clean = RankPeriods(cipher, 1, 40);
  const std::vector<PeriodEvidence> mixed = RankPeriods(noisy, 1, 40);
  ASSERT_EQ(mixed.size(), clean.size());
  for (std::size_t i = 0; i < clean.size(); ++i) {
    EXPECT_EQ(mixed[i].Period, clean[i].Period);
    EXPECT_EQ(mixed[i].Score, clean[i].Score);
    EXPECT_EQ(mixed[i].Samples, clean[i].Samples);
  }
}

struct EncipheredCase {
  const char* Name;
  int Period;
  unsigned Seed;  // draws the key square
};

class RankPeriodsEnciphered : public testing::TestWithParam<EncipheredCase> {};

// The whole passage, enciphered with a fixed random square: long enough that the true period leads by a
// wide margin, not by chance, among candidates 2 to 20 (which hold its multiples and divisors).
TEST_P(RankPeriodsEnciphered, TruePeriodComesFirst) {
  const EncipheredCase& c = GetParam();
  std::mt19937 random(c.Seed);
  const std::string cipher =
      fixtures::Encipher(fixtures::PlainLetters(Passage), fixtures::RandomSquare(random), c.Period);
  const std::vector<PeriodEvidence> ranking = RankPeriods(cipher, 2, 20);
  ASSERT_EQ(ranking.size(), 19u);
  EXPECT_EQ(ranking[0].Period, c.Period);
  ExpectRankingOrder(ranking);
}

INSTANTIATE_TEST_SUITE_P(Squares, RankPeriodsEnciphered,
                         testing::ValuesIn(std::vector<EncipheredCase>{
                             {"Period3", 3, 1},
                             {"Period4", 4, 2},
                             {"Period5", 5, 3},
                             {"Period6", 6, 4},
                             {"Period7", 7, 5},
                             {"Period8", 8, 6},
                             {"Period9", 9, 7},
                             {"Period10", 10, 8},
                             {"Period11", 11, 9},
                             {"Period13", 13, 10},
                             {"Period15", 15, 11},
                         }),
                         [](const testing::TestParamInfo<EncipheredCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(Encipher, FollowsTheCoordinateRule) {
  // Alphabet square: A is (0,0), B (0,1), F (1,0), G (1,1). One group "AG": stream 0 1 | 0 1 gives B, B.
  // "FB": rows 1 0, columns 0 1, stream 1 0 0 1 gives F, B. A short last group of one letter is itself.
  EXPECT_EQ(fixtures::Encipher("AG", "ABCDEFGHIKLMNOPQRSTUVWXYZ", 2), "BB");
  EXPECT_EQ(fixtures::Encipher("FBZ", "ABCDEFGHIKLMNOPQRSTUVWXYZ", 2), "FBZ");
}

}  // namespace
}  // namespace bifid
