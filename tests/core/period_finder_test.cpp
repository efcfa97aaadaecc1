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
#include <utility>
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

// Hand-built texts whose only repeats are the ones a case places: every other place holds a letter of its
// own, the alphabet's in order, skipping the letters placed.
std::string Built(std::int32_t letters, const std::vector<std::pair<std::int32_t, char>>& placed) {
  std::string text(static_cast<std::size_t>(letters), '?');
  std::string fillers;
  for (char c = 'A'; c <= 'Z'; ++c) fillers += c;
  for (const auto& [at, letter] : placed) {
    text[static_cast<std::size_t>(at)] = letter;
    fillers.erase(std::remove(fillers.begin(), fillers.end(), letter), fillers.end());
  }
  std::size_t next = 0;
  for (char& c : text) {
    if (c == '?') c = fillers.at(next++);
  }
  return text;
}

double ScoreOf(std::string_view text, std::int32_t period) {
  return RankPeriods(text, period, period).front().Score;
}

struct RepeatCase {
  const char* Name;
  std::int32_t Period;
  std::int32_t First, Second;  // the places of X and Y inside a group
  double Weight;               // what a repeat there counts, against one of a whole plaintext pair
  std::int32_t Unpaired;       // another period whose groups do not pair these places in both groups
};

class RankPeriodsRepeat : public testing::TestWithParam<RepeatCase> {};

// Three groups and one letter more. X and Y at the case's places in the first two groups, against the same
// letters with the second Y moved to the same place of the third group: the same letters, the same rows and
// columns for the period, and no repeat. The period's score rises by the weight of the pair's kind times what
// a repeat of a whole plaintext pair (letters k and k + m of an even group, k and k + m + 1 of an odd one)
// adds; a period that does not pair these places moves only by the shift of its rows and columns, well under
// that.
//   In an odd group of n = 2m + 1: letters k and k + m + 1 (k < m) and k and k + m (0 < k < m) count whole,
//   0 and m and m and 2m count half, and no other pair of places counts.
TEST_P(RankPeriodsRepeat, RaisesItsPeriodByWhatItsKindCounts) {
  const RepeatCase& c = GetParam();
  const std::int32_t p = c.Period;
  const std::int32_t letters = 3 * p + 1;
  const auto repeatAt = [&](std::int32_t first, std::int32_t second) {
    return Built(letters, {{first, 'X'}, {second, 'Y'}, {p + first, 'X'}, {p + second, 'Y'}});
  };
  const auto noRepeatAt = [&](std::int32_t first, std::int32_t second) {
    return Built(letters, {{first, 'X'}, {second, 'Y'}, {p + first, 'X'}, {2 * p + second, 'Y'}});
  };
  // A repeat of a whole plaintext pair: letters 0 and m of an even group, 0 and m + 1 of an odd one.
  const std::int32_t whole = p / 2 + p % 2;
  const double unit = ScoreOf(repeatAt(0, whole), p) - ScoreOf(noRepeatAt(0, whole), p);
  ASSERT_GT(unit, 1.0);

  const std::string repeated = repeatAt(c.First, c.Second);
  const std::string unrepeated = noRepeatAt(c.First, c.Second);
  EXPECT_NEAR(ScoreOf(repeated, p) - ScoreOf(unrepeated, p), c.Weight * unit, 1e-9 * unit);
  EXPECT_LT(std::abs(ScoreOf(repeated, c.Unpaired) - ScoreOf(unrepeated, c.Unpaired)), unit / 4)
      << "period " << c.Unpaired;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RankPeriodsRepeat,
    testing::ValuesIn(std::vector<RepeatCase>{
        {"EvenFirstPair", 4, 0, 2, 1.0, 5},       {"EvenLastPair", 4, 1, 3, 1.0, 3},
        {"EvenBothRows", 4, 0, 1, 0.0, 5},        {"EvenAcross", 4, 0, 3, 0.0, 5},
        {"EvenOfSix", 6, 2, 5, 1.0, 5},           {"EvenOfSixAcross", 6, 0, 4, 0.0, 7},
        {"OddFiveWholeFirst", 5, 0, 3, 1.0, 4},   {"OddFiveWholeLast", 5, 1, 4, 1.0, 4},
        {"OddFiveMiddleWhole", 5, 1, 3, 1.0, 6},  {"OddFiveFirstHalf", 5, 0, 2, 0.5, 6},
        {"OddFiveLastHalf", 5, 2, 4, 0.5, 6},     {"OddFiveBothRows", 5, 0, 1, 0.0, 4},
        {"OddFiveBothColumns", 5, 3, 4, 0.0, 6},  {"OddFiveAcross", 5, 0, 4, 0.0, 6},
        {"OddFiveRowAndMiddle", 5, 1, 2, 0.0, 6}, {"OddSevenWhole", 7, 2, 6, 1.0, 6},
        {"OddSevenMiddleWhole", 7, 1, 4, 1.0, 8}, {"OddSevenSecondMiddleWhole", 7, 2, 5, 1.0, 6},
        {"OddSevenFirstHalf", 7, 0, 3, 0.5, 8},   {"OddSevenLastHalf", 7, 3, 6, 0.5, 8},
        {"OddSevenAcross", 7, 0, 5, 0.0, 8},      {"OddSevenShifted", 7, 1, 6, 0.0, 8},
    }),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.Name); });

struct MiddleCase {
  const char* Name;
  std::int32_t Period;
  std::int32_t Place;  // inside the first group: the letter swapped with the text's last, lone letter
  bool Counts;         // whether that place carries a row or a column
};

class RankPeriodsMiddle : public testing::TestWithParam<MiddleCase> {};

// The middle letter of an odd group carries neither a row nor a column of its own, and a lone last letter
// is no group: swapping the two leaves the period's score exactly as it was. A letter of the first or
// last half carries one: swapped with the lone letter (which also stands in a row), it changes the score.
TEST_P(RankPeriodsMiddle, OnlyRowsAndColumnsAreCompared) {
  const MiddleCase& c = GetParam();
  const std::int32_t p = c.Period;
  const std::int32_t last = 2 * p;  // two groups and a lone letter
  // T stands in a row of the second group and as the lone letter; M in the first group.
  const std::string before = Built(last + 1, {{p, 'T'}, {c.Place, 'M'}, {last, 'T'}});
  const std::string after = Built(last + 1, {{p, 'T'}, {c.Place, 'T'}, {last, 'M'}});
  if (c.Counts) {
    EXPECT_GT(std::abs(ScoreOf(after, p) - ScoreOf(before, p)), 0.01);
  } else {
    EXPECT_EQ(ScoreOf(after, p), ScoreOf(before, p));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, RankPeriodsMiddle,
                         testing::ValuesIn(std::vector<MiddleCase>{
                             {"FiveMiddle", 5, 2, false},
                             {"FiveRow", 5, 1, true},
                             {"FiveColumn", 5, 3, true},
                             {"SevenMiddle", 7, 3, false},
                             {"SevenRow", 7, 2, true},
                             {"SevenColumn", 7, 4, true},
                             {"NineMiddle", 9, 4, false},
                         }),
                         [](const testing::TestParamInfo<MiddleCase>& info) {
                           return std::string(info.param.Name);
                         });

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
