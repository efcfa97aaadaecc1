// Tests for crib placement: the true placement always survives with what it fixes, each impossibility
// rule rejects, a filled cell forces a cell, the equations' form, the scores against a plain reading, the
// edge inputs, and the list read together with the cribs placed on the board.
#include "core/crib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/crib_board.h"
#include "core/english.h"
#include "core/key_square.h"
#include "tests/core/encipher.h"
#include "tests/core/test_support.h"

namespace bifid {
namespace {

using fixtures::EmptySquare;
using fixtures::SetCipher;
using fixtures::SetSquare;

constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

SolverState MakeState(std::string_view cipher, std::string_view square) {
  SolverState state;
  SetSquare(state, square);
  SetCipher(state, cipher);
  return state;
}

// Every placement as "period:offset", in the order listed.
std::vector<std::string> Places(const std::vector<CribPlacement>& placements) {
  std::vector<std::string> places;
  for (const auto& p : placements)
    places.push_back(std::to_string(p.Period) + ":" + std::to_string(p.Offset));
  return places;
}

void ExpectListOrder(const std::vector<CribPlacement>& placements) {
  for (std::size_t i = 1; i < placements.size(); ++i) {
    const auto& a = placements[i - 1];
    const auto& b = placements[i];
    const bool ordered =
        a.Score > b.Score ||
        (a.Score == b.Score && (a.Period < b.Period || (a.Period == b.Period && a.Offset < b.Offset)));
    EXPECT_TRUE(ordered) << "placements " << i - 1 << " and " << i;
  }
}

// Checks one equation line against a full square: every member holds one value, the stated one if any.
void ExpectLineHolds(const std::string& line, std::string_view square) {
  std::istringstream words(line);
  std::string word;
  int value = -1;
  bool expectMember = true;
  int members = 0;
  while (words >> word) {
    if (!expectMember) {
      EXPECT_EQ(word, "=") << line;
      expectMember = true;
      continue;
    }
    expectMember = false;
    int v;
    if (word == "row" || word == "col") {
      std::string letter;
      words >> letter;
      ASSERT_EQ(letter.size(), 1u) << line;
      const auto cell = square.find(letter[0]);
      ASSERT_LT(cell, 25u) << line;
      v = static_cast<int>(word == "row" ? cell / 5 : cell % 5);
      ++members;
    } else {
      ASSERT_EQ(word.size(), 1u) << line;
      ASSERT_TRUE(word[0] >= '1' && word[0] <= '5') << line;  // counted from 1, as the grid shows them
      v = word[0] - '1';
    }
    if (value < 0) value = v;
    EXPECT_EQ(v, value) << line;
  }
  EXPECT_GE(members, 1) << line;
}

// Random squares and periods 1..20: a crib cut from the plaintext is always listed at its place, whatever
// part of the true square is filled in, and all it fixes agrees with the true square.
TEST(PlaceCrib, TruePlacementSurvivesAndAgreesWithTheSquare) {
  const unsigned seed = fixtures::TestSeed(20240611);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int trial = 0; trial < 400; ++trial) {
    const std::string square = fixtures::RandomSquare(random);
    const int period = std::uniform_int_distribution(1, 20)(random);
    const int length = std::uniform_int_distribution(1, 160)(random);
    std::string plain;
    for (int i = 0; i < length; ++i) plain += square[random() % 25];
    const int cribLength = std::uniform_int_distribution(1, std::min(length, 14))(random);
    const int offset = std::uniform_int_distribution(0, length - cribLength)(random);
    std::string filled(EmptySquare);
    const double share = std::uniform_real_distribution(0.0, 1.0)(random);
    for (int q = 0; q < 25; ++q) {
      if (std::uniform_real_distribution(0.0, 1.0)(random) < share) filled[q] = square[q];
    }
    const SolverState state = MakeState(fixtures::Encipher(plain, square, period), filled);
    std::string crib = plain.substr(offset, cribLength);
    if (trial % 3 == 0) std::transform(crib.begin(), crib.end(), crib.begin(), [](char c) { return c + 32; });
    const bool wide = trial % 8 == 0;  // every period 1..20: slower, so only now and then

    const auto placements = PlaceCrib(state, crib, wide ? 1 : period, wide ? 20 : period);
    SCOPED_TRACE("trial " + std::to_string(trial) + " square " + square + " filled " + filled + " period " +
                 std::to_string(period) + " crib " + crib + " offset " + std::to_string(offset));
    ExpectListOrder(placements);
    const auto found = std::find_if(placements.begin(), placements.end(), [&](const CribPlacement& p) {
      return (p.Period == period || (p.Period >= length && period >= length)) && p.Offset == offset;
    });
    ASSERT_NE(found, placements.end());
    EXPECT_EQ(found->ForcedCells[25], '\0');
    for (int q = 0; q < 25; ++q) {
      const char forced = found->ForcedCells[q];
      if (forced == EmptyCell) continue;
      EXPECT_EQ(filled[q], EmptyCell) << "cell " << q;
      EXPECT_EQ(forced, square[q]) << "cell " << q;
    }
    for (const auto& line : found->Equations) ExpectLineHolds(line, square);
  }
}

// Small worked cases. With period 1 every plaintext letter is its own ciphertext letter. In one group of
// two, "AB" carries plaintext rows row A, col A and columns row B, col B.
struct RuleCase {
  const char* name;
  const char* cipher;
  const char* square;
  const char* crib;
  std::int32_t period;
  std::vector<std::string> places;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

std::vector<RuleCase> RuleCases() {
  const char* const empty = ".........................";
  // A in cell 0 (row 0, col 0), B in cell 6 (row 1, col 1).
  const char* const ab = "A.....B..................";
  return {
      // Rule 1: under period 1, B would share A's row and column.
      {"OtherLetterInOneCell", "A", empty, "B", 1, {}},
      {"SameLetterInItsCell", "A", empty, "A", 1, {"1:0"}},
      {"SwappedPairInOneCell", "AB", empty, "BA", 1, {}},
      {"PairInPlace", "AB", empty, "ab", 1, {"1:0"}},
      // Rule 1 through the square: C at either offset of "AB" lands in cell (0, 1), where D stands.
      {"FilledCellTaken", "AB", "AD....B..................", "C", 2, {}},
      // Rule 2: at offset 0 col A = row B gives 0 = 1; at offset 1 col A = col B gives 0 = 1.
      {"CoordinateTwoValues", "AB", ab, "A", 2, {}},
      // Rule 3: one group of twelve; the six even positions take their rows from the five A's row
      // coordinates (with A's own row, seven rows in one class) and distinct columns from B..G.
      {"SixLettersInOneRow", "AAAAAABCDEFG", empty, "HIKLMNOPQRST", 12, {}},
      // The same crib where the columns coincide is refused as well (letters sharing row and column).
      {"SixLettersInOneCell", "AAAAAABBBBBB", empty, "HIKLMNOPQRST", 12, {}},
      // Beyond the three rules: in a group of two "GG" carries rows row G, col G and columns row G, col G,
      // so D gets row = column (row G) and I too (col G). Three such groups give six letters whose row
      // equals their column, in six classes no two of which may share a value (the letters would share a
      // cell), yet the diagonal has five cells. No rule sees it; the search for values does.
      {"SixLettersOnTheDiagonal", "GGEEAA", empty, "DICFJH", 2, {}},
      {"FiveLettersOnTheDiagonal", "GGEEAA", empty, "DICFJ", 2, {"2:0", "2:1"}},
  };
}

class PlaceCribRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PlaceCribRules, ListsExactlyThePossiblePlacements) {
  const RuleCase& c = GetParam();
  const SolverState state = MakeState(c.cipher, c.square);
  std::vector<std::string> places = Places(PlaceCrib(state, c.crib, c.period, c.period));
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, c.places);
}

INSTANTIATE_TEST_SUITE_P(Worked, PlaceCribRules, ::testing::ValuesIn(RuleCases()),
                         [](const auto& info) { return info.param.name; });

const CribPlacement& AtOffset(const std::vector<CribPlacement>& placements, std::int32_t offset) {
  const auto found = std::find_if(placements.begin(), placements.end(),
                                  [&](const CribPlacement& p) { return p.Offset == offset; });
  if (found == placements.end()) throw std::out_of_range("no placement at offset " + std::to_string(offset));
  return *found;
}

// C at offset 0 of "AB" (period 2) has the row of A (the first) and the row of B (the second) as its row
// and column: cell 1, which is empty. At offset 1 it has the columns of A and B: the same cell. The lines
// count rows and columns from 1, as the key grid does.
TEST(PlaceCrib, FilledCellsForceACellAndNameTheirValues) {
  const SolverState state = MakeState("AB", "A.....B..................");
  const auto placements = PlaceCrib(state, "C", 2, 2);
  ASSERT_EQ(placements.size(), 2u);
  for (const std::int32_t offset : {0, 1}) {
    const CribPlacement& p = AtOffset(placements, offset);
    EXPECT_EQ(std::string(p.ForcedCells, 25), ".C.......................");
    EXPECT_EQ(p.ForcedCells[25], '\0');
    EXPECT_EQ(p.Equations,
              (std::vector<std::string>{"row A = col A = row C = 1", "row B = col B = col C = 2"}));
  }
}

TEST(PlaceCrib, EquationsJoinUnknownsWithoutValues) {
  const SolverState state = MakeState("AB", EmptySquare);
  const auto placements = PlaceCrib(state, "C", 2, 2);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(AtOffset(placements, 0).Equations, (std::vector<std::string>{"row A = row C", "row B = col C"}));
  EXPECT_EQ(AtOffset(placements, 1).Equations, (std::vector<std::string>{"col A = row C", "col B = col C"}));
  EXPECT_EQ(std::string(placements[0].ForcedCells, 25), EmptySquare);
}

// The score of one placement worked out the plain way from its description in crib.h, for comparison with
// PlaceCrib's own bookkeeping: classes by a small union-find (nodes 2L and 2L + 1 the row and column of
// letter L, 52 + v the value v), every position of the text looked at in turn. The clump weight of a pair
// without a letter is interpolated between whole expected counts, as PlaceCrib's table does, but from
// exact values. cribLetters holds the crib's letters only, upper case.
double PlainScore(const SolverState& state, const std::string& cribLetters, int period, int offset) {
  const int length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  std::vector<int> rowNode(length, -1), colNode(length, -1);
  for (int s = 0; s < length; s += period) {
    const int n = std::min(period, length - s);
    const auto node = [&](int m) {
      const char c = state.CipherText[s + m / 2];
      return IsCipherLetter(c) ? 2 * (c - 'A') + m % 2 : -1;
    };
    for (int u = 0; u < n; ++u) {
      rowNode[s + u] = node(u);
      colNode[s + u] = node(n + u);
    }
  }
  struct Labels {
    std::array<int, 57> Parent;
    Labels() {
      for (int i = 0; i < 57; ++i) Parent[i] = i;
    }
    int Of(int x) { return Parent[x] == x ? x : Parent[x] = Of(Parent[x]); }
    void Join(int a, int b) {
      if (a >= 0 && b >= 0) Parent[Of(a)] = Of(b);
    }
    int LetterAt(int r, int c) {  // the letter whose row and column lie in r and c, else -1
      for (int letter = 0; letter < 26; ++letter) {
        if (Of(2 * letter) == r && Of(2 * letter + 1) == c) return letter;
      }
      return -1;
    }
  };
  Labels base;
  bool seen[26]{};
  for (int q = 0; q < 25; ++q) {
    const char c = state.KeySquare[q];
    if (!IsCipherLetter(c) || seen[c - 'A']) continue;
    seen[c - 'A'] = true;
    base.Join(2 * (c - 'A'), 52 + q / 5);
    base.Join(2 * (c - 'A') + 1, 52 + q % 5);
  }
  Labels placed = base;
  const int cribEnd = offset + static_cast<int>(cribLetters.size());
  for (int j = offset; j < cribEnd; ++j) {
    placed.Join(2 * (cribLetters[j - offset] - 'A'), rowNode[j]);
    placed.Join(2 * (cribLetters[j - offset] - 'A') + 1, colNode[j]);
  }

  const auto isCrib = [&](int j) { return j >= offset && j < cribEnd; };
  const auto valid = [&](int j) { return rowNode[j] >= 0 && colNode[j] >= 0; };
  std::vector<int> known(length, -1);
  std::vector<bool> reading(length);  // a position whose letter the filled cells alone do not give
  int open = 0;
  std::map<std::pair<int, int>, int> count;
  std::vector<std::pair<int, int>> order;  // pairs in the order first met
  std::map<int, int> rowHits, colHits;
  for (int j = 0; j < length; ++j) {
    reading[j] = !isCrib(j) && (!valid(j) || base.LetterAt(base.Of(rowNode[j]), base.Of(colNode[j])) < 0);
    if (isCrib(j)) known[j] = cribLetters[j - offset] - 'A';
    if (isCrib(j) || !valid(j)) continue;
    const std::pair<int, int> pair{placed.Of(rowNode[j]), placed.Of(colNode[j])};
    known[j] = placed.LetterAt(pair.first, pair.second);
    if (!reading[j]) continue;
    ++open;
    ++rowHits[pair.first];
    ++colHits[pair.second];
    if (count[pair]++ == 0) order.push_back(pair);
  }
  if (open == 0) return 0;

  const auto exactClump = [](int k, double t) {
    double sum = 0;
    for (int x = 0; x < 26; ++x) sum += std::exp(k * double{EnglishLetterLog[x]} - EnglishLetterShare[x] * t);
    return std::log(sum / 26);
  };
  const auto clump = [&](int k, double t) {
    if (k > 48 || t >= 800) return exactClump(k, t);
    const int i = static_cast<int>(t);
    return (1 - (t - i)) * exactClump(k, i) + (t - i) * exactClump(k, i + 1);
  };
  const auto weigh = [&](std::pair<int, int> pair, int k, int letter) {
    const double fr = static_cast<double>(rowHits[pair.first]) / open;
    const double fc = static_cast<double>(colHits[pair.second]) / open;
    const double sr = std::min(1.0, fr / 0.2);
    const double sc = std::min(1.0, fc / 0.2);
    const double mu = fr * fc * open;
    const double t = sr * sc * open;
    const double base = k * (std::log(sr / fr) + std::log(sc / fc)) + mu;
    if (letter >= 0) return base + k * double{EnglishLetterLog[letter]} - EnglishLetterShare[letter] * t;
    return base + clump(k, t);
  };
  double score = 0;
  for (const auto& pair : order) score += weigh(pair, count[pair], placed.LetterAt(pair.first, pair.second));
  for (int letter = 0; letter < 26; ++letter) {
    const std::pair<int, int> pair{placed.Of(2 * letter), placed.Of(2 * letter + 1)};
    if (count[pair] == 0 && rowHits[pair.first] > 0 && colHits[pair.second] > 0)
      score += weigh(pair, 0, letter);
  }
  for (int j = 1; j < length; ++j) {
    if (known[j] >= 0 && known[j - 1] >= 0 && (reading[j] || reading[j - 1]))
      score += EnglishDigraphLog[known[j - 1]][known[j]] - EnglishLetterLog[known[j]];
  }
  return score;
}

// Every placement PlaceCrib lists for random cribs on random texts, some of the square filled, scores as the
// plain reading does: its bookkeeping (positions counted once per period, tables reused from one placement
// to the next, readings looked up only around new ones) changes nothing but the cost. The two differ only
// by the table's float rounding.
TEST(PlaceCrib, ScoresMatchAPlainReading) {
  const unsigned seed = fixtures::TestSeed(7031);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::size_t compared = 0;
  for (int trial = 0; trial < 24; ++trial) {
    const std::string square = fixtures::RandomSquare(random);
    const int period = std::uniform_int_distribution(1, 12)(random);
    const int length = std::uniform_int_distribution(8, 200)(random);
    std::string plain;
    // Few letters, often repeated, so that placements read positions and clump.
    const int alphabet = std::uniform_int_distribution(6, 25)(random);
    for (int i = 0; i < length; ++i) plain += square[random() % alphabet];
    // None, a third or two thirds of the square filled: the more, the more positions the filled cells read
    // already, and the more the number left to weigh changes as the crib moves.
    std::string filled(EmptySquare);
    for (int q = 0; q < 25; ++q) {
      if (static_cast<int>(random() % 3) < trial % 3) filled[q] = square[q];
    }
    const SolverState state = MakeState(fixtures::Encipher(plain, square, period), filled);
    const int cribLength = std::uniform_int_distribution(2, std::min(length, 9))(random);
    const std::string crib = plain.substr(random() % (length - cribLength + 1), cribLength);
    const int low = std::max(1, period - 2);
    SCOPED_TRACE("trial " + std::to_string(trial) + " square " + square + " filled " + filled + " crib " +
                 crib);
    for (const CribPlacement& p : PlaceCrib(state, crib, low, low + 4)) {
      const double plainScore = PlainScore(state, crib, p.Period, p.Offset);
      EXPECT_NEAR(p.Score, plainScore, 1e-4 * (1 + std::abs(plainScore))) << p.Period << ":" << p.Offset;
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000u);
}

// Inputs at the edges give sensible lists and return at once.
struct EdgeCase {
  const char* name;
  std::int32_t
      cipherLen;  // letters of "ABCDEFGH..." repeated, or a raw CipherLen when negative/over capacity
  const char* crib;
  std::int32_t minPeriod;
  std::int32_t maxPeriod;
  std::vector<std::int32_t> periods;  // the periods the placements come under, each once, ascending
  std::size_t count;                  // placements listed
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

std::vector<EdgeCase> EdgeCases() {
  return {
      {"EmptyText", 0, "THE", 1, 20, {}, 0},
      {"CribLongerThanText", 2, "THE", 1, 20, {}, 0},
      {"CribWithoutLetters", 10, "12 -- ?", 1, 20, {}, 0},
      {"EmptyCrib", 10, "", 1, 20, {}, 0},
      {"PeriodsZero", 10, "A", 0, 0, {}, 0},
      {"PeriodsNegative", 10, "A", -5, -1, {}, 0},
      {"RangeReversed", 10, "A", 7, 3, {}, 0},
      {"NegativeMinimumStartsAtOne", 4, "A", Smallest, 1, {1}, 1},
      {"HugeMaximumStopsAtTheLength", 6, "A", 1, Largest, {1, 2, 3, 4, 5, 6}, 0},
      {"WholeRangeBeyondTheLength", 6, "A", 100, Largest, {100}, 0},
      {"OnlyTheLargestPeriod", 6, "A", Largest, Largest, {Largest}, 0},
      {"NegativeCipherLen", -3, "A", 1, 20, {}, 0},
      {"CipherLenOverCapacity", 5000, "A", 7, 7, {7}, 0},
  };
}

class PlaceCribEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PlaceCribEdges, GivesTheCappedRange) {
  const EdgeCase& c = GetParam();
  SolverState state;
  SetSquare(state, EmptySquare);
  // A text in which every letter differs from its neighbours, so "A" fits only where the rules allow.
  for (std::int32_t i = 0; i < CipherCapacity; ++i) state.CipherText[i] = "ABCDEFGHIKLMNOPQRSTUVWXYZ"[i % 25];
  state.CipherLen = c.cipherLen;
  const auto placements = PlaceCrib(state, c.crib, c.minPeriod, c.maxPeriod);
  std::vector<std::int32_t> periods;
  for (const auto& p : placements) {
    if (std::find(periods.begin(), periods.end(), p.Period) == periods.end()) periods.push_back(p.Period);
    EXPECT_GE(p.Offset, 0);
    EXPECT_LT(p.Offset, std::clamp(c.cipherLen, 0, CipherCapacity));
  }
  std::sort(periods.begin(), periods.end());
  if (c.count > 0) {
    EXPECT_EQ(placements.size(), c.count);
  }
  if (!c.periods.empty()) {
    // Every period listed lies in the capped range; a one-letter crib fits every period somewhere.
    EXPECT_EQ(periods, c.periods);
  } else {
    EXPECT_TRUE(placements.empty());
  }
  ExpectListOrder(placements);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlaceCribEdges, ::testing::ValuesIn(EdgeCases()),
                         [](const auto& info) { return info.param.name; });

// Crib characters other than letters are skipped, and case does not matter.
TEST(PlaceCrib, SkipsNonLettersAndIgnoresCase) {
  const std::string square = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  const std::string plain = "THEHARBOURWASQUIETATDAWNANDTHEBOATSLAYSTILL";
  const SolverState state = MakeState(fixtures::Encipher(plain, square, 6), EmptySquare);
  const auto plainList = PlaceCrib(state, "HARBOUR", 1, 12);
  const auto mixed = PlaceCrib(state, " h-A r.B o'U r!", 1, 12);
  EXPECT_EQ(Places(plainList), Places(mixed));
  ASSERT_FALSE(plainList.empty());
  EXPECT_EQ(plainList.front().Score, mixed.front().Score);
}

// --- Read with the board ---------------------------------------------------------------------------------

constexpr std::string_view IslandProse =
    "When the ferry stopped running in the autumn the islanders went back to their own slow clocks. The "
    "baker lit her oven an hour later, the school bell rang when the teacher remembered it, and letters "
    "waited in the harbour office until somebody walked down with a basket. Nobody minded the quiet. The "
    "children learned the names of the winter birds and the old men mended nets in the long afternoons.";

// A second crib's list with a first true crib placed on the board: 120 letters of the prose from start,
// enciphered with the square drawn from seed; the first filled cells of the true square given.
struct BoardCase {
  const char* name;
  unsigned seed;
  int period;
  std::size_t start;
  int placedAt, cribAt, length;
  int filled;
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class PlaceCribOnBoard : public ::testing::TestWithParam<BoardCase> {};

// Every placement the list marks as clashing is one the board refuses, and no other: the board itself
// (ReadBoard, placed crib and placement together) is the judge. The clashing ones come last with their
// reason, nothing is left out or added against the list without the board, what each forces is its own,
// and the joint reading puts the true place first, where the order by each placement's score alone, the
// clashing ones struck, does not.
TEST_P(PlaceCribOnBoard, ClashesAreWhatTheBoardRefusesAndTheTruePlaceLeads) {
  const BoardCase& c = GetParam();
  std::mt19937 random(c.seed);
  const std::string square = fixtures::RandomSquare(random);
  const std::string plain = fixtures::PlainLetters(IslandProse).substr(c.start, 120);
  std::string filled(EmptySquare);
  std::copy_n(square.begin(), c.filled, filled.begin());
  SolverState state = MakeState(fixtures::Encipher(plain, square, c.period), filled);
  state.Period = c.period;
  const PlacedCrib placed{
      plain.substr(static_cast<std::size_t>(c.placedAt), static_cast<std::size_t>(c.length)), c.placedAt};
  const std::string crib =
      plain.substr(static_cast<std::size_t>(c.cribAt), static_cast<std::size_t>(c.length));

  const auto joint = PlaceCrib(state, crib, c.period, c.period, {placed});
  const auto alone = PlaceCrib(state, crib, c.period, c.period);
  std::vector<std::string> jointPlaces = Places(joint);
  std::vector<std::string> alonePlaces = Places(alone);
  std::sort(jointPlaces.begin(), jointPlaces.end());
  std::sort(alonePlaces.begin(), alonePlaces.end());
  EXPECT_EQ(jointPlaces, alonePlaces);

  std::size_t clashing = 0;
  for (std::size_t i = 0; i < joint.size(); ++i) {
    const CribPlacement& p = joint[i];
    SCOPED_TRACE("offset " + std::to_string(p.Offset) + ": " + p.Clash);
    EXPECT_EQ(p.Clash.empty(), ReadBoard(state, {placed, {crib, p.Offset}}, 0).Consistent);
    bool overlaps = false;
    for (int t = 0; t < c.length; ++t) {
      const int under = p.Offset + t - c.placedAt;
      overlaps =
          overlaps || (under >= 0 && under < c.length &&
                       placed.Crib[static_cast<std::size_t>(under)] != crib[static_cast<std::size_t>(t)]);
    }
    if (overlaps) {
      EXPECT_EQ(p.Clash, "overlaps " + placed.Crib + " at " + std::to_string(c.placedAt));
    } else if (!p.Clash.empty()) {
      const bool saysWhy = (p.Clash.starts_with("puts ") && p.Clash.ends_with(" in one cell")) ||
                           p.Clash.starts_with("gives ") ||
                           p.Clash.find(" letters in one ") != std::string::npos ||
                           p.Clash == "leaves some letter no cell of its own with the board";
      EXPECT_TRUE(saysWhy);
    }
    if (i > 0) {
      const CribPlacement& before = joint[i - 1];
      EXPECT_TRUE(before.Clash.empty() || !p.Clash.empty()) << "an agreeing placement after a clashing one";
      if (before.Clash.empty() == p.Clash.empty()) {
        EXPECT_GE(before.Score, p.Score);
      }
    }
    const CribPlacement& own = AtOffset(alone, p.Offset);
    EXPECT_EQ(std::string(p.ForcedCells, 26), std::string(own.ForcedCells, 26));
    EXPECT_EQ(p.Equations, own.Equations);
    if (!p.Clash.empty()) {
      EXPECT_EQ(p.Score, own.Score);
    }
    clashing += !p.Clash.empty();
  }
  EXPECT_GT(clashing, 0u);

  ASSERT_FALSE(joint.empty());
  EXPECT_EQ(joint.front().Offset, c.cribAt);
  EXPECT_TRUE(joint.front().Clash.empty());
  // By the scores alone, the clashing placements struck, another placement would lead.
  const auto struckLeader = std::find_if(alone.begin(), alone.end(), [&](const CribPlacement& p) {
    return AtOffset(joint, p.Offset).Clash.empty();
  });
  ASSERT_NE(struckLeader, alone.end());
  if (c.filled == 0) {
    EXPECT_NE(struckLeader->Offset, c.cribAt);
  }
}

INSTANTIATE_TEST_SUITE_P(Prose, PlaceCribOnBoard,
                         ::testing::ValuesIn(std::vector<BoardCase>{
                             {"EightLettersPeriod8", 3, 8, 3, 72, 58, 8, 0},
                             {"SixLettersPeriod7", 16, 7, 16, 104, 66, 6, 0},
                             {"SixLettersPeriod9", 18, 9, 18, 64, 90, 6, 0},
                             {"SixLettersPeriod10", 138, 10, 138, 47, 18, 6, 0},
                             {"EightLettersPeriod11", 139, 11, 139, 54, 8, 8, 0},
                             {"SixLettersPeriod5ThreeCellsFilled", 70, 5, 70, 11, 88, 6, 3},
                         }),
                         fixtures::CaseName);

// Small worked boards, one reason each. Under period 1 each plaintext letter has its ciphertext letter's
// row and column; in a group of two, "AB" gives its first letter the rows of A and B, its second their
// columns.
struct ClashCase {
  const char* name;
  const char* cipher;
  const char* square;
  std::int32_t period;
  PlacedCrib placed;
  const char* crib;
  std::vector<std::pair<std::string, std::string>> clashes;  // "period:offset" and its Clash, by place
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }

std::vector<ClashCase> ClashCases() {
  const char* const empty = ".........................";
  // A at (1, 1), B at (2, 2) and E at (3, 3) as the grid counts.
  const char* const diagonal = "A.....B.....E............";
  return {
      // Under period 2 "ABAB" gives its first and third letters the rows of A and B, its second and fourth
      // their columns: D at 2 would share the placed C's cell.
      {"TwoLettersInOneCell",
       "ABAB",
       empty,
       2,
       {"C", 0},
       "D",
       {{"2:0", "overlaps C at 0"}, {"2:1", ""}, {"2:2", "puts C and D in one cell"}, {"2:3", ""}}},
      {"SameLetterOverThePlacedOne",
       "ABAB",
       empty,
       2,
       {"C", 0},
       "C",
       {{"2:0", ""}, {"2:1", ""}, {"2:2", ""}, {"2:3", ""}}},
      // The placed C has row 1 (row A) and column 2 (row B); at 2 and 3 the crib's C would have row 3.
      {"ACoordinateGetsTwoValues",
       "ABEB",
       diagonal,
       2,
       {"C", 0},
       "C",
       {{"2:0", ""},
        {"2:1", ""},
        {"2:2", "gives row C two values: rows 1 and 3"},
        {"2:3", "gives row C two values: rows 1 and 3"}}},
      // In groups of two "GG", "EE", "AA" a letter's row and column are one coordinate: the placed DICFK and
      // H at 5 would put six letters on the diagonal, which no rule sees and only the search for values does.
      {"NoCellLeftForEveryLetter",
       "GGEEAA",
       empty,
       2,
       {"DICFK", 0},
       "H",
       {{"2:0", "overlaps DICFK at 0"},
        {"2:1", "overlaps DICFK at 0"},
        {"2:2", "overlaps DICFK at 0"},
        {"2:3", "overlaps DICFK at 0"},
        {"2:4", "overlaps DICFK at 0"},
        {"2:5", "leaves some letter no cell of its own with the board"}}},
  };
}

class PlaceCribClashes : public ::testing::TestWithParam<ClashCase> {};

TEST_P(PlaceCribClashes, SaysWhyInWords) {
  const ClashCase& c = GetParam();
  SolverState state = MakeState(c.cipher, c.square);
  state.Period = c.period;
  std::vector<std::pair<std::string, std::string>> clashes;
  bool clashSeen = false;
  for (const CribPlacement& p : PlaceCrib(state, c.crib, c.period, c.period, {c.placed})) {
    clashes.emplace_back(std::to_string(p.Period) + ":" + std::to_string(p.Offset), p.Clash);
    EXPECT_TRUE(!clashSeen || !p.Clash.empty()) << "an agreeing placement after a clashing one";
    clashSeen = clashSeen || !p.Clash.empty();
  }
  std::sort(clashes.begin(), clashes.end());
  EXPECT_EQ(clashes, c.clashes);
}

INSTANTIATE_TEST_SUITE_P(Worked, PlaceCribClashes, ::testing::ValuesIn(ClashCases()),
                         [](const auto& info) { return info.param.name; });

// A board under a period beyond the text's length splits the text as one group, as the text's length does:
// the list under that length reads it.
TEST(PlaceCrib, ABoardBeyondTheTextsLengthCountsUnderTheLength) {
  const std::string plain = fixtures::PlainLetters(IslandProse).substr(0, 40);
  std::mt19937 random(5);
  SolverState state = MakeState(fixtures::Encipher(plain, fixtures::RandomSquare(random), 40), EmptySquare);
  const std::vector<PlacedCrib> board{{plain.substr(7, 5), 7}};
  state.Period = 40;
  const auto atLength = PlaceCrib(state, "ISLAND", 40, 40, board);
  state.Period = 400;
  const auto beyond = PlaceCrib(state, "ISLAND", 40, 40, board);
  ASSERT_EQ(Places(beyond), Places(atLength));
  std::size_t clashing = 0;
  for (std::size_t i = 0; i < beyond.size(); ++i) {
    EXPECT_EQ(beyond[i].Clash, atLength[i].Clash);
    clashing += !beyond[i].Clash.empty();
  }
  EXPECT_GT(clashing, 0u);
}

// What the board cannot speak for is read as without it: placements under another period, and boards
// that cannot be read (a crib that does not fit, one without letters, cribs that contradict each other, no
// period).
struct NoBoardCase {
  const char* name;
  std::int32_t period;
  std::vector<PlacedCrib> board;
  bool boardHolds;  // placements under the board's period are then read with it, and left out here
};

void PrintTo(const NoBoardCase& c, std::ostream* os) { *os << c.name; }

class PlaceCribWithoutBoard : public ::testing::TestWithParam<NoBoardCase> {};

TEST_P(PlaceCribWithoutBoard, ListsAsAlone) {
  const NoBoardCase& c = GetParam();
  const std::string plain = fixtures::PlainLetters(IslandProse).substr(0, 120);
  std::mt19937 random(11);
  SolverState state = MakeState(fixtures::Encipher(plain, fixtures::RandomSquare(random), 7), EmptySquare);
  state.Period = c.period;
  const std::string crib = plain.substr(60, 8);
  const auto joint = PlaceCrib(state, crib, 2, 12, c.board);
  const auto alone = PlaceCrib(state, crib, 2, 12);
  const auto compared = [&](const std::vector<CribPlacement>& list) {
    std::vector<CribPlacement> kept;
    for (const CribPlacement& p : list)
      if (!c.boardHolds || p.Period != c.period) kept.push_back(p);
    return kept;
  };
  const std::vector<CribPlacement> expected = compared(alone);
  const std::vector<CribPlacement> got = compared(joint);
  ASSERT_FALSE(got.empty());
  ASSERT_EQ(Places(got), Places(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Score, expected[i].Score) << Places(got)[i];
    EXPECT_EQ(got[i].Clash, "") << Places(got)[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, PlaceCribWithoutBoard,
                         ::testing::ValuesIn(std::vector<NoBoardCase>{
                             // The board stands under period 7: placements under 2..6 and 8..12 are as alone.
                             {"OtherPeriodsOfATrueBoard", 7, {{"BAKERLIT", 80}}, true},
                             {"NoPeriodChosen", 0, {{"FERRY", 7}}, false},
                             {"BoardCribPastTheEnd", 7, {{"BELLRANG", 113}}, false},
                             {"BoardCribWithoutLetters", 7, {{"--", 3}}, false},
                             {"BoardContradictsItself", 7, {{"AAAAAAAA", 0}, {"BBBBBBBB", 0}}, false},
                         }),
                         fixtures::CaseName);

}  // namespace
}  // namespace bifid
