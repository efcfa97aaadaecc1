// Tests for the crib board: refused inputs, true cribs read consistently with sound deductions (checked
// against every completion of a nearly full square), starts that agree with every crib and differ up to
// relabelling, and contradictions named with the cribs that cause them.
// SPDX-License-Identifier: MIT
#include "core/crib_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/decipher.h"
#include "core/key_square.h"
#include "tests/core/encipher.h"
#include "tests/core/test_support.h"

namespace bifid {
namespace {

using fixtures::Encipher;
using fixtures::PlainLetters;
using fixtures::RandomSquare;

constexpr std::string_view Prose =
    "The keeper climbed the narrow stair of the lighthouse every evening before the light was due, and "
    "from the gallery he could see the whole of the bay, the fishing boats coming home with the tide and "
    "the long grey line of the cliffs where the sea birds nested through the summer. He kept a book of "
    "every ship that passed and every change in the weather, and in the winter nights he read it over "
    "again by the lamp while the wind worked at the windows and the great lens turned above his head.";

// Randomised cases take their seed from the table; KESTRUNE_SEED, when set, is added to every seed so that
// other draws can be tried. The seed in use is printed with each failure.
unsigned SeedOf(unsigned tableSeed) {
  const char* extra = std::getenv("KESTRUNE_SEED");
  return tableSeed + (extra != nullptr ? static_cast<unsigned>(std::strtoul(extra, nullptr, 10)) : 0u);
}

struct Puzzle {
  SolverState State;
  std::string Plain;
  std::string Square;
};

Puzzle MakePuzzle(unsigned seed, int period, std::size_t letters) {
  std::mt19937 random(seed);
  Puzzle puzzle;
  puzzle.Plain = PlainLetters(Prose).substr(0, letters);
  puzzle.Square = RandomSquare(random);
  ClearKeySquare(puzzle.State);
  LoadCipherText(puzzle.State, Encipher(puzzle.Plain, puzzle.Square, period));
  puzzle.State.Period = period;
  return puzzle;
}

PlacedCrib TrueCrib(const Puzzle& puzzle, int offset, int length) {
  return {puzzle.Plain.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)), offset};
}

// Whether a full square reads every crib at its place: the plain truth of consistency, by deciphering.
bool SquareReads(SolverState state, const std::string& square, const std::vector<PlacedCrib>& cribs) {
  fixtures::SetSquare(state, square);
  Decipher(state);
  for (const PlacedCrib& crib : cribs) {
    const std::string letters = BoardLetters(crib.Crib);
    for (std::size_t t = 0; t < letters.size(); ++t)
      if (state.PlainText[static_cast<std::size_t>(crib.Offset) + t] != ToPlainLetter(letters[t]))
        return false;
  }
  return true;
}

// Checks a partial square against the coordinate rule directly: for every crib letter whose cell the start
// holds, each of its coordinates must equal the stream coordinate it is tied to wherever the start holds that
// ciphertext letter too. Also: the filled cells unchanged, no letter twice, zero at 25.
void ExpectStartAgrees(const std::array<char, 26>& start, const SolverState& state,
                       const std::vector<PlacedCrib>& cribs) {
  EXPECT_EQ(start[25], '\0');
  std::array<int, 26> cellOf{};
  cellOf.fill(-1);
  for (int q = 0; q < 25; ++q) {
    const char c = start[static_cast<std::size_t>(q)];
    if (IsCipherLetter(state.KeySquare[q])) {
      EXPECT_EQ(c, state.KeySquare[q]) << "filled cell " << q << " changed";
    }
    if (!IsCipherLetter(c)) {
      EXPECT_EQ(c, EmptyCell);
      continue;
    }
    EXPECT_EQ(cellOf[static_cast<std::size_t>(c - 'A')], -1) << c << " stands twice";
    cellOf[static_cast<std::size_t>(c - 'A')] = q;
  }
  const int period = state.Period;
  const int length = state.CipherLen;
  for (const PlacedCrib& crib : cribs) {
    const std::string letters = BoardLetters(crib.Crib);
    for (std::size_t t = 0; t < letters.size(); ++t) {
      const int i = crib.Offset + static_cast<int>(t);
      const int s = i / period * period;
      const int n = std::min(period, length - s);
      const int u = i - s;
      const int cell = cellOf[static_cast<std::size_t>(letters[t] - 'A')];
      if (cell < 0) continue;
      for (const auto& [m, mine] : {std::pair{u, cell / 5}, std::pair{n + u, cell % 5}}) {
        const char cipher = state.CipherText[s + m / 2];
        const int other = cellOf[static_cast<std::size_t>(cipher - 'A')];
        if (other < 0) continue;
        EXPECT_EQ(mine, m % 2 == 0 ? other / 5 : other % 5)
            << crib.Crib << " at " << crib.Offset << ": letter " << letters[t] << " against " << cipher;
      }
    }
  }
}

std::array<char, 26> Relabelled(const std::array<char, 26>& square, const std::array<int, 5>& perm) {
  std::array<char, 26> moved{};
  for (int q = 0; q < 25; ++q)
    moved[static_cast<std::size_t>(perm[static_cast<std::size_t>(q / 5)] * 5 +
                                   perm[static_cast<std::size_t>(q % 5)])] =
        square[static_cast<std::size_t>(q)];
  return moved;
}

bool SameUpToRelabelling(const std::array<char, 26>& a, const std::array<char, 26>& b) {
  std::array<int, 5> perm{0, 1, 2, 3, 4};
  do {
    if (Relabelled(a, perm) == b) return true;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return false;
}

// --- Refused inputs --------------------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  PlacedCrib Crib;
  int Period;
};

class BoardRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(BoardRefuses, ThrowsInvalidArgument) {
  const RefusedCase& c = GetParam();
  Puzzle puzzle = MakePuzzle(SeedOf(1), 7, 100);
  puzzle.State.Period = c.Period;
  const std::vector<PlacedCrib> cribs{TrueCrib(puzzle, 10, 6), c.Crib};
  EXPECT_THROW(ReadBoard(puzzle.State, cribs, 5), std::invalid_argument);
  EXPECT_THROW(ReadBoardDetails(puzzle.State, cribs, 5), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BoardRefuses,
                         testing::ValuesIn(std::vector<RefusedCase>{
                             {"NoLetters", {"12 -!", 3}, 7},
                             {"EmptyCrib", {"", 3}, 7},
                             {"NegativeOffset", {"THE", -1}, 7},
                             {"PastTheEnd", {"KEEPER", 95}, 7},
                             {"FarPastTheEnd", {"A", 100}, 7},
                             {"NoPeriod", {"THE", 0}, 0},
                         }),
                         fixtures::CaseName);

TEST(ReadBoard, LettersCountNotCharactersAndJIsI) {
  // "ke-ep er" has six letters: at offset 94 of 100 it just fits. J reads as I.
  Puzzle puzzle = MakePuzzle(SeedOf(2), 7, 100);
  EXPECT_NO_THROW(ReadBoard(puzzle.State, {{"ke-ep er", 94}}, 3));
  EXPECT_EQ(BoardLetters("Jam-jar 2"), "IAMIAR");
}

TEST(ReadBoard, NoCribsReadsTheSquareAlone) {
  Puzzle puzzle = MakePuzzle(SeedOf(3), 7, 100);
  puzzle.State.Period = 0;  // no period is needed when nothing is placed
  const BoardReading reading = ReadBoard(puzzle.State, {}, 10);
  EXPECT_TRUE(reading.Consistent);
  EXPECT_TRUE(reading.Conflicting.empty());
  EXPECT_TRUE(reading.Starts.empty());
  EXPECT_EQ(std::string(reading.Deduced), std::string(25, EmptyCell));
}

// --- True cribs ------------------------------------------------------------------------------------------

struct TrueCase {
  const char* name;
  unsigned Seed;
  int Period;
  std::vector<std::pair<int, int>> Cribs;  // offset, length
};

class BoardTrueCribs : public testing::TestWithParam<TrueCase> {};

// On an empty square the true cribs are consistent, deduce nothing (rows and columns can still be relabelled
// together), and every start agrees with every crib, no two alike up to relabelling, scores descending; the
// true square's own cells are among the starts.
TEST_P(BoardTrueCribs, EmptySquareGivesAgreeingDistinctStarts) {
  const TrueCase& c = GetParam();
  const unsigned seed = SeedOf(c.Seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Puzzle puzzle = MakePuzzle(seed, c.Period, 200);
  std::vector<PlacedCrib> cribs;
  for (const auto& [offset, length] : c.Cribs) cribs.push_back(TrueCrib(puzzle, offset, length));

  const BoardReading reading = ReadBoard(puzzle.State, cribs, 10);
  ASSERT_TRUE(reading.Consistent);
  EXPECT_TRUE(reading.Conflicting.empty());
  EXPECT_EQ(std::string(reading.Deduced), std::string(25, EmptyCell));
  ASSERT_FALSE(reading.Starts.empty());
  ASSERT_LE(reading.Starts.size(), 10u);
  ASSERT_EQ(reading.StartScores.size(), reading.Starts.size());
  bool truthListed = false;
  for (std::size_t k = 0; k < reading.Starts.size(); ++k) {
    ExpectStartAgrees(reading.Starts[k], puzzle.State, cribs);
    if (k > 0) {
      EXPECT_GE(reading.StartScores[k - 1], reading.StartScores[k]);
    }
    for (std::size_t other = 0; other < k; ++other)
      EXPECT_FALSE(SameUpToRelabelling(reading.Starts[other], reading.Starts[k])) << other << " and " << k;
    // The truth, relabelled: some permutation maps every letter of the start onto the true square.
    std::array<int, 5> perm{0, 1, 2, 3, 4};
    do {
      const std::array<char, 26> moved = Relabelled(reading.Starts[k], perm);
      bool all = true;
      for (int q = 0; q < 25; ++q)
        all = all && (!IsCipherLetter(moved[static_cast<std::size_t>(q)]) ||
                      moved[static_cast<std::size_t>(q)] == puzzle.Square[static_cast<std::size_t>(q)]);
      truthListed = truthListed || all;
    } while (std::next_permutation(perm.begin(), perm.end()));
  }
  EXPECT_TRUE(truthListed);

  // Asking for fewer gives the head of the same list.
  const BoardReading three = ReadBoard(puzzle.State, cribs, 3);
  ASSERT_EQ(three.Starts.size(), std::min<std::size_t>(3, reading.Starts.size()));
  for (std::size_t k = 0; k < three.Starts.size(); ++k) EXPECT_EQ(three.Starts[k], reading.Starts[k]);
  EXPECT_TRUE(ReadBoard(puzzle.State, cribs, 0).Starts.empty());
}

// With most of the true square filled, Deduced is checked against every completion: each named cell holds
// its letter in every completion that reads all cribs, and the square's own letters are never named. The
// starts keep every filled cell.
TEST_P(BoardTrueCribs, DeductionsHoldInEveryCompletion) {
  const TrueCase& c = GetParam();
  const unsigned seed = SeedOf(c.Seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  Puzzle puzzle = MakePuzzle(seed, c.Period, 200);
  std::vector<PlacedCrib> cribs;
  for (const auto& [offset, length] : c.Cribs) cribs.push_back(TrueCrib(puzzle, offset, length));

  // Seven cells emptied: 5040 completions, few enough to try every one.
  std::mt19937 random(seed + 1000);
  std::string partial = puzzle.Square;
  std::vector<int> emptied(25);
  for (int q = 0; q < 25; ++q) emptied[static_cast<std::size_t>(q)] = q;
  std::shuffle(emptied.begin(), emptied.end(), random);
  emptied.resize(7);
  std::sort(emptied.begin(), emptied.end());
  std::string missing;
  for (const int q : emptied) {
    missing += partial[static_cast<std::size_t>(q)];
    partial[static_cast<std::size_t>(q)] = EmptyCell;
  }
  fixtures::SetSquare(puzzle.State, partial);

  const BoardReading reading = ReadBoard(puzzle.State, cribs, 10);
  ASSERT_TRUE(reading.Consistent);
  EXPECT_EQ(reading.Deduced[25], '\0');
  std::sort(missing.begin(), missing.end());
  int completions = 0;
  do {
    std::string square = partial;
    for (std::size_t i = 0; i < emptied.size(); ++i)
      square[static_cast<std::size_t>(emptied[i])] = missing[i];
    if (!SquareReads(puzzle.State, square, cribs)) continue;
    ++completions;
    for (int q = 0; q < 25; ++q) {
      if (reading.Deduced[q] != EmptyCell) {
        EXPECT_EQ(reading.Deduced[q], square[static_cast<std::size_t>(q)]) << q;
      }
    }
  } while (std::next_permutation(missing.begin(), missing.end()));
  EXPECT_GE(completions, 1);  // the truth itself
  int named = 0;
  for (int q = 0; q < 25; ++q) {
    if (reading.Deduced[q] == EmptyCell) continue;
    ++named;
    EXPECT_EQ(partial[static_cast<std::size_t>(q)], EmptyCell) << "a filled cell is named";
    EXPECT_EQ(partial.find(reading.Deduced[q]), std::string::npos) << "a letter the square holds is named";
  }
  // Every cell of the truth that the cribs tie down follows: most of the seven come back.
  EXPECT_GE(named, 1);
  for (const auto& start : reading.Starts) ExpectStartAgrees(start, puzzle.State, cribs);
}

INSTANTIATE_TEST_SUITE_P(Cribs, BoardTrueCribs,
                         testing::ValuesIn(std::vector<TrueCase>{
                             {"TwoEightsPeriod5", 11, 5, {{12, 8}, {120, 8}}},
                             {"TwoEightsPeriod8", 12, 8, {{30, 8}, {150, 8}}},
                             {"TwoEightsPeriod11", 13, 11, {{0, 8}, {184, 8}}},  // first and last letters
                             {"OneTwelvePeriod7", 14, 7, {{60, 12}}},
                             {"ThreeTensPeriod6", 15, 6, {{5, 10}, {80, 10}, {170, 10}}},
                             {"OverlappingPeriod9", 16, 9, {{40, 10}, {45, 10}}},
                         }),
                         fixtures::CaseName);

// --- Contradictions --------------------------------------------------------------------------------------

struct ConflictCase {
  const char* name;
  unsigned Seed;
  int Period;
  bool AloneFits;  // the wrong crib fits by itself; only together with the true one does the board break
};

class BoardConflicts : public testing::TestWithParam<ConflictCase> {};

// A wrong placement among true ones: the board is inconsistent, Conflicting names the wrong crib (and the
// true one it clashes with, when the wrong one fits alone), never the bystanders, nothing is deduced or
// started, and the words name the cribs. The truth of "no completion" is checked on the full true square
// with the wrong crib's letters: it does not read them.
TEST_P(BoardConflicts, NamesTheCribsThatClash) {
  const ConflictCase& c = GetParam();
  const unsigned seed = SeedOf(c.Seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Puzzle puzzle = MakePuzzle(seed, c.Period, 200);
  const PlacedCrib bystander = TrueCrib(puzzle, 150, 8);
  const PlacedCrib partner = TrueCrib(puzzle, 20, 8);
  const std::string word = puzzle.Plain.substr(60, 6);
  // The first wrong offset that breaks the board in the way the case asks for, and stands with the
  // bystander: otherwise the bystander and the wrong crib would be a conflicting set as small as any.
  int found = -1;
  for (int offset = 0; offset + 6 <= 200 && found < 0; ++offset) {
    if (offset == 60 || puzzle.Plain.substr(static_cast<std::size_t>(offset), 6) == word) continue;
    const bool alone = ReadBoard(puzzle.State, {{word, offset}}, 0).Consistent;
    const bool together = ReadBoard(puzzle.State, {partner, {word, offset}}, 0).Consistent;
    const bool besideBystander = ReadBoard(puzzle.State, {bystander, {word, offset}}, 0).Consistent;
    if (alone == c.AloneFits && !together && (besideBystander || !alone)) found = offset;
  }
  ASSERT_GE(found, 0) << "no wrong offset of that kind in this text";
  const PlacedCrib wrong{word, found};
  EXPECT_FALSE(SquareReads(puzzle.State, puzzle.Square, {wrong}));

  const std::vector<PlacedCrib> cribs{bystander, partner, wrong};
  const BoardDetails details = ReadBoardDetails(puzzle.State, cribs, 10);
  const BoardReading& reading = details.Reading;
  EXPECT_FALSE(reading.Consistent);
  const std::vector<std::size_t> expected =
      c.AloneFits ? std::vector<std::size_t>{1, 2} : std::vector<std::size_t>{2};
  EXPECT_EQ(reading.Conflicting, expected);
  EXPECT_EQ(std::string(reading.Deduced), std::string(25, EmptyCell));
  EXPECT_TRUE(reading.Starts.empty());
  EXPECT_TRUE(reading.StartScores.empty());
  EXPECT_TRUE(details.Equations.empty());
  const std::string wrongName = word + " at " + std::to_string(found);
  EXPECT_NE(details.Conflict.find(wrongName), std::string::npos) << details.Conflict;
  EXPECT_EQ(details.Conflict.find(BoardLetters(bystander.Crib)), std::string::npos) << details.Conflict;
  if (c.AloneFits) {
    EXPECT_EQ(details.Conflict.find(BoardLetters(partner.Crib) + " at 20 and " + wrongName), 0u)
        << details.Conflict;
  }
  const bool saysWhy = details.Conflict.ends_with(" in one cell") ||
                       details.Conflict.find(" two values: ") != std::string::npos ||
                       details.Conflict.find(" letters in one ") != std::string::npos ||
                       details.Conflict.ends_with(" for every letter they place") ||
                       details.Conflict.ends_with(" for every letter it places");
  EXPECT_TRUE(saysWhy) << details.Conflict;
}

INSTANTIATE_TEST_SUITE_P(Cribs, BoardConflicts,
                         testing::ValuesIn(std::vector<ConflictCase>{
                             {"WrongAloneFitsPeriod5", 21, 5, true},
                             {"WrongAloneFitsPeriod10", 22, 10, true},
                             {"WrongAloneBreaksPeriod7", 23, 7, false},
                         }),
                         fixtures::CaseName);

// A large board: thousands of true cribs and one wrong crib that fits alone, at the front, in the middle or
// at the end of the list. The set named contradicts, holds the wrong crib, and holds again with any one
// of its cribs left out; the words name the wrong crib.
struct LargeConflictCase {
  const char* name;
  unsigned Seed;
  int Period;
  std::size_t WrongAt;  // index of the wrong crib among the cribs
  std::size_t Cribs;    // how many in all
};

class BoardLargeConflicts : public testing::TestWithParam<LargeConflictCase> {};

TEST_P(BoardLargeConflicts, NamesASetNoneOfWhichCanBeLeftOut) {
  const LargeConflictCase& c = GetParam();
  const unsigned seed = SeedOf(c.Seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Puzzle puzzle = MakePuzzle(seed, c.Period, 200);
  std::mt19937 random(seed);
  std::vector<PlacedCrib> cribs;
  while (cribs.size() + 1 < c.Cribs) {
    const int length = std::uniform_int_distribution(6, 10)(random);
    cribs.push_back(TrueCrib(puzzle, std::uniform_int_distribution(0, 200 - length)(random), length));
  }
  const std::string word = puzzle.Plain.substr(100, 7);
  const std::vector<PlacedCrib> some(cribs.begin(), cribs.begin() + 40);
  int found = -1;
  for (int offset = 0; offset + 7 <= 200 && found < 0; ++offset) {
    std::vector<PlacedCrib> with = some;
    with.push_back({word, offset});
    if (puzzle.Plain.substr(static_cast<std::size_t>(offset), 7) != word &&
        ReadBoard(puzzle.State, {{word, offset}}, 0).Consistent &&
        !ReadBoard(puzzle.State, with, 0).Consistent)
      found = offset;
  }
  ASSERT_GE(found, 0) << "no wrong offset of that kind in this text";
  cribs.insert(cribs.begin() + static_cast<std::ptrdiff_t>(c.WrongAt), PlacedCrib{word, found});

  const BoardDetails details = ReadBoardDetails(puzzle.State, cribs, 10);
  const std::vector<std::size_t>& named = details.Reading.Conflicting;
  EXPECT_FALSE(details.Reading.Consistent);
  EXPECT_TRUE(std::is_sorted(named.begin(), named.end()));
  EXPECT_NE(std::find(named.begin(), named.end(), c.WrongAt), named.end());
  std::vector<PlacedCrib> set;
  for (const std::size_t i : named) set.push_back(cribs[i]);
  EXPECT_FALSE(ReadBoard(puzzle.State, set, 0).Consistent);
  for (std::size_t k = 0; k < set.size(); ++k) {
    std::vector<PlacedCrib> without = set;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(k));
    EXPECT_TRUE(ReadBoard(puzzle.State, without, 0).Consistent) << "crib " << named[k] << " can be left out";
  }
  EXPECT_NE(details.Conflict.find(word + " at " + std::to_string(found)), std::string::npos)
      << details.Conflict;
}

INSTANTIATE_TEST_SUITE_P(Cribs, BoardLargeConflicts,
                         testing::ValuesIn(std::vector<LargeConflictCase>{
                             {"WrongFirstOf3000", 41, 7, 0, 3000},
                             {"WrongInTheMiddleOf3000", 42, 9, 1500, 3000},
                             {"WrongLastOf3000", 43, 5, 2999, 3000},
                         }),
                         fixtures::CaseName);

// A crib against the filled cells: the true square's cells and a wrong crib that fits an empty square; the
// words say the square takes part.
TEST(ReadBoard, ACribAgainstTheSquareIsNamedWithTheSquare) {
  const unsigned seed = SeedOf(31);
  SCOPED_TRACE("seed " + std::to_string(seed));
  Puzzle puzzle = MakePuzzle(seed, 6, 200);
  const std::string word = puzzle.Plain.substr(90, 7);
  std::string partial = puzzle.Square;
  for (int q = 10; q < 25; ++q) partial[static_cast<std::size_t>(q)] = EmptyCell;
  int found = -1;
  for (int offset = 0; offset + 7 <= 200 && found < 0; ++offset) {
    if (puzzle.Plain.substr(static_cast<std::size_t>(offset), 7) == word) continue;
    if (!ReadBoard(puzzle.State, {{word, offset}}, 0).Consistent) continue;
    SolverState filled = puzzle.State;
    fixtures::SetSquare(filled, partial);
    if (!ReadBoard(filled, {{word, offset}}, 0).Consistent) found = offset;
  }
  ASSERT_GE(found, 0);
  fixtures::SetSquare(puzzle.State, partial);
  const BoardDetails details = ReadBoardDetails(puzzle.State, {TrueCrib(puzzle, 10, 8), {word, found}}, 5);
  EXPECT_FALSE(details.Reading.Consistent);
  EXPECT_EQ(details.Reading.Conflicting, std::vector<std::size_t>{1});
  EXPECT_EQ(details.Conflict.find(word + " at " + std::to_string(found) + " and the square"), 0u)
      << details.Conflict;
}

// --- Deductions in a small fixture ---------------------------------------------------------------------

// The alphabet square's first two rows filled; a true crib whose letters meet the filled rows: every
// deduction is the true letter, and each says why in numbered rows and columns.
TEST(ReadBoard, DeductionsFromFilledRowsSayWhy) {
  const std::string square = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  const std::string plain = PlainLetters(Prose).substr(0, 120);
  SolverState state;
  fixtures::SetSquare(state, fixtures::TwoRowSquare);
  LoadCipherText(state, Encipher(plain, square, 5));
  state.Period = 5;
  const std::vector<PlacedCrib> cribs{{plain.substr(4, 10), 4}, {plain.substr(60, 10), 60}};
  const BoardDetails details = ReadBoardDetails(state, cribs, 5);
  ASSERT_TRUE(details.Reading.Consistent);
  int named = 0;
  for (int q = 0; q < 25; ++q) {
    const char letter = details.Reading.Deduced[q];
    if (letter == EmptyCell) {
      EXPECT_TRUE(details.Why[static_cast<std::size_t>(q)].empty());
      continue;
    }
    ++named;
    EXPECT_EQ(letter, square[static_cast<std::size_t>(q)]) << q;
    const std::string& why = details.Why[static_cast<std::size_t>(q)];
    EXPECT_NE(why.find(std::string("row ") + letter), std::string::npos) << why;
    EXPECT_NE(why.find(std::string("col ") + letter), std::string::npos) << why;
    EXPECT_NE(why.find(std::to_string(q / 5 + 1)), std::string::npos) << why;
  }
  EXPECT_GE(named, 1);
  for (const std::string& line : details.Equations) {
    EXPECT_EQ(line.find(" = 0"), std::string::npos) << "values are numbered 1 to 5: " << line;
  }
  for (const auto& start : details.Reading.Starts) ExpectStartAgrees(start, state, cribs);
}

// A coordinate deduced because every other value fails says, value by value, which letters that value
// leaves without a cell of their own; each named letter is one the board ties down (in an equation or a
// filled cell), never "some letter".
TEST(ReadBoard, ADeductionByEliminationNamesTheLettersEachOtherValueStrands) {
  for (const unsigned tableSeed : {2u, 10u, 19u}) {
    const unsigned seed = SeedOf(tableSeed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Puzzle puzzle = MakePuzzle(seed, 5 + static_cast<int>(seed % 5), 120);
    std::string partial = puzzle.Square;
    for (std::size_t q = (seed % 3) * 5 + 5; q < 25; ++q) partial[q] = EmptyCell;
    fixtures::SetSquare(puzzle.State, partial);
    const int offset = static_cast<int>(seed % 60);
    const BoardDetails details =
        ReadBoardDetails(puzzle.State, {TrueCrib(puzzle, offset, 8), TrueCrib(puzzle, offset + 40, 8)}, 0);
    ASSERT_TRUE(details.Reading.Consistent);
    std::string tied = partial;
    for (const std::string& line : details.Equations) tied += line;
    int eliminations = 0;
    for (int q = 0; q < 25; ++q) {
      const std::string& why = details.Why[static_cast<std::size_t>(q)];
      const std::size_t only = why.find(" can only be ");
      if (only == std::string::npos) continue;
      ++eliminations;
      EXPECT_EQ(why.find("some letter"), std::string::npos) << why;
      const char value = why[only + 13];
      const std::size_t open = why.find('(', only), close = why.find(')', only);
      ASSERT_NE(close, std::string::npos) << why;
      const std::string clauses = why.substr(open + 1, close - open - 1);
      for (char v = '1'; v <= '5'; ++v) {
        EXPECT_EQ(clauses.find(std::string("as ") + v + " it ") != std::string::npos, v != value) << why;
      }
      for (std::size_t i = 0; i < clauses.size(); ++i) {
        const char c = clauses[i];
        const bool alone = c >= 'A' && c <= 'Z' && (i == 0 || clauses[i - 1] == ' ') &&
                           (i + 1 == clauses.size() || clauses[i + 1] == ' ' || clauses[i + 1] == ',');
        if (alone) {
          EXPECT_NE(tied.find(c), std::string::npos) << c << " in " << why;
        }
      }
    }
    EXPECT_GE(eliminations, 1);
  }
}

}  // namespace
}  // namespace bifid
