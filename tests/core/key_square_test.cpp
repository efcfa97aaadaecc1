// Keystrokes into the square's text, the square's lines and the repeated-letter test.
// SPDX-License-Identifier: MIT
#include "core/key_square.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>

#include "core/decipher.h"
#include "test_support.h"
#include "tests/core/encipher.h"

namespace bifid {
namespace {

using fixtures::AlphabetSquare;
using fixtures::EmptySquare;
using fixtures::SetSquare;

using PlacementCase = fixtures::OffsetCase;

// The shared table, and offsets only the solver sees: no text box holds that many characters.
std::vector<PlacementCase> PlacementCases() {
  // A cell of -1 stands for an offset that reaches no cell: the typed letter must then leave all
  // 25 cells as they were.
  std::vector<PlacementCase> cases = fixtures::SquareOffsets();
  cases.push_back({"SeveralCharactersLater", 80, -1});
  cases.push_back({"FarBeyond", 100000, -1});
  cases.push_back({"LargestOffset", INT_MAX, -1});
  cases.push_back({"Negative", -1, -1});
  cases.push_back({"SmallestOffset", INT_MIN, -1});
  return cases;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, LetterLandsInItsCellOnly) {
  const PlacementCase& c = GetParam();
  SolverState state;
  SetSquare(state, EmptySquare);
  // The result is true even when the letter reaches no cell: 'q' at offset -1 returns true and
  // leaves 25 dots.
  EXPECT_TRUE(ApplyKeystroke(state, c.offset, 'q'));

  std::string expected(EmptySquare);
  if (c.cell >= 0) expected[c.cell] = 'Q';
  EXPECT_EQ(std::string(state.KeySquare), expected);
  EXPECT_EQ(state.KeySquare[25], '\0');
}

INSTANTIATE_TEST_SUITE_P(Offsets, PlacementTest, ::testing::ValuesIn(PlacementCases()), fixtures::CaseName);

TEST(OffsetAfterCellTest, MatchesTheOffsetTable) {
  int checked = 0;
  for (const fixtures::OffsetCase& c : fixtures::SquareOffsets()) {
    // rfind with position 0 matches at the start only, so this keeps the rows whose names begin
    // with "After" and passes over the table's other offsets.
    if (c.name.rfind("After", 0) != 0) continue;
    EXPECT_EQ(OffsetAfterCell(c.cell), c.offset) << c.name;
    ++checked;
  }
  // Without this count the test would pass if no name matched the prefix. One row per cell is
  // expected.
  EXPECT_EQ(checked, CellCount);
}

// Stored character and result are separate expectations: a space and a '3' both store '.', but
// only the space returns true.
struct CharacterCase {
  const char* name;
  char typed;
  char stored;
  bool recompute;
};

void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class NormaliseTest : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(NormaliseTest, StoresNormalisedCharacter) {
  const CharacterCase& c = GetParam();
  SolverState state;
  // No case stores 'O', so a keystroke that failed to write would be seen.
  SetSquare(state, AlphabetSquare);  // cell 13 holds "O"
  EXPECT_EQ(ApplyKeystroke(state, OffsetAfterCell(13), c.typed), c.recompute);
  EXPECT_EQ(state.KeySquare[13], c.stored);
}

// '@' and '[' are the neighbours of 'A' and 'Z', '`' and '{' those of 'a' and 'z', so a range test
// off by one fails here. The bytes from 128 up are negative where char is signed.
INSTANTIATE_TEST_SUITE_P(Characters, NormaliseTest,
                         ::testing::ValuesIn(std::vector<CharacterCase>{
                             {"LowerCase", 'q', 'Q', true},
                             {"UpperCase", 'Q', 'Q', true},
                             {"LowerA", 'a', 'A', true},
                             {"LowerZ", 'z', 'Z', true},
                             {"LetterJ", 'J', 'J', true},
                             {"SpaceDeletes", ' ', '.', true},
                             {"FullStop", '.', '.', true},
                             {"Digit", '3', '.', false},
                             {"Star", '*', '.', false},
                             {"Bracket", '[', '.', false},
                             {"At", '@', '.', false},
                             {"Backquote", '`', '.', false},
                             {"Brace", '{', '.', false},
                             {"LineFeed", '\n', '.', false},
                             {"CarriageReturn", '\r', '.', false},
                             {"Nul", '\0', '.', false},
                             {"Byte128", '\x80', '.', false},
                             {"Byte255", '\xFF', '.', false},
                         }),
                         fixtures::CaseName);

// std::nullopt means no character at all and throws, unlike '\0', which counts as a character and
// stores '.'.
TEST(ApplyKeystrokeTest, NoCharacterRaisesRangeErrorAndStoresNothing) {
  SolverState state;
  SetSquare(state, AlphabetSquare);
  // The throw does not depend on the offset: -5 throws as well, though a letter at -1 is accepted
  // without effect. The square is not reset between rounds, so it must survive all four calls.
  for (int offset : {0, 1, 65, -5}) {
    EXPECT_THROW(ApplyKeystroke(state, offset, std::nullopt), ERangeError);
    EXPECT_EQ(std::string(state.KeySquare), AlphabetSquare);
  }
}

// Keys that insert nothing take the character already before the caret.
TEST(ApplyKeystrokeTest, CaretMovesStoreWhatPrecedesTheCaret) {
  SolverState state;
  SetSquare(state, "ABCDE....................");
  // Left arrow stops the caret before "C" (offset 5): the space at offset 4 empties cell 1.
  EXPECT_TRUE(ApplyKeystroke(state, 4, ' '));
  EXPECT_EQ(std::string(state.KeySquare, 5), "A.CDE");
  // Home on the first line: the leading space at offset 0 empties cell 0.
  EXPECT_TRUE(ApplyKeystroke(state, 0, ' '));
  EXPECT_EQ(std::string(state.KeySquare, 5), "..CDE");
  // Moving right over "D" (offset 7) stores it back into its own cell.
  EXPECT_TRUE(ApplyKeystroke(state, 7, 'D'));
  // The result was true though these cells did not change: it does not report a difference.
  EXPECT_EQ(std::string(state.KeySquare, 5), "..CDE");
}

TEST(SquareLinesTest, DotsForNewSquare) {
  SolverState state;
  SetSquare(state, EmptySquare);
  // A line is 11 characters, a space before each of its five cells and one after the last, with no
  // line ending.
  EXPECT_EQ(SquareLines(state.KeySquare), std::vector<std::string>(5, " . . . . . "));
}

TEST(SquareLinesTest, CellsRowByRow) {
  // Cells 10 to 14, ".M..P", make the third line. The parentheses around the vector keep the
  // commas of its list from being taken as macro argument separators.
  EXPECT_EQ(
      SquareLines("A.C.EFGHIK.M..PQRSTUVWXY."),
      (std::vector<std::string>{" A . C . E ", " F G H I K ", " . M . . P ", " Q R S T U ", " V W X Y . "}));
}

struct DuplicateCase {
  const char* name;
  const char* square;
  bool duplicate;
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class HasDuplicateTest : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(HasDuplicateTest, FindsRepeatedFilledCells) {
  EXPECT_EQ(HasDuplicate(GetParam().square), GetParam().duplicate);
}

INSTANTIATE_TEST_SUITE_P(Squares, HasDuplicateTest,
                         ::testing::ValuesIn(std::vector<DuplicateCase>{
                             {"Empty", ".........................", false},
                             {"Alphabet", "ABCDEFGHIKLMNOPQRSTUVWXYZ", false},
                             {"EInCells4And12", "....E.......E............", true},
                             {"FirstAndLast", "Q.......................Q", true},
                             {"AdjacentCells", "........XX...............", true},
                             {"OneLetter", "......Z..................", false},
                             {"AllDifferentSparse", "A.B.C.D.E.F.G.H.I.J.K.L.M", false},
                         }),
                         fixtures::CaseName);

TEST(HasDuplicateTest, ReadsOnlyTwentyFiveCells) {
  // The byte after cell 24 is the terminator; a letter there is outside the square.
  char square[27] = "ABCDEFGHIKLMNOPQRSTUVWXYZA";
  // The final 'A' at index 25 repeats cell 0, so a scan of 26 bytes would return true.
  EXPECT_FALSE(HasDuplicate(square));
}

// Moving rows and columns together leaves every decipherment as it was, for full and partly filled squares
// alike (a cell left empty moves with its row and column, so the same letters stay unknown).
TEST(RelabelSquare, DeciphersEveryTextAsBefore) {
  const unsigned seed = fixtures::TestSeed(5);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int trial = 0; trial < 200; ++trial) {
    std::string square = fixtures::RandomSquare(random);
    if (trial % 2 == 1) {
      for (char& cell : square) {
        if (random() % 3 == 0) cell = EmptyCell;
      }
    }
    std::string cipher;
    const int length = static_cast<int>(random() % 120) + 1;
    for (int i = 0; i < length; ++i) cipher += AlphabetSquare[random() % 25];
    SolverState state;
    SetSquare(state, square);
    fixtures::SetCipher(state, cipher);
    // Periods run from 1 to 20 and lengths from 1 to 120, so a trial can have a period longer than
    // its text or a short last group.
    state.Period = static_cast<std::int32_t>(random() % 20) + 1;
    Decipher(state);
    const std::string before(state.PlainText, static_cast<std::size_t>(length));

    std::array<int, 5> order = {0, 1, 2, 3, 4};
    std::shuffle(order.begin(), order.end(), random);
    // order[r] is the new place of row r and also of column r. A digit split off as a row can be
    // joined again as a column, so both must take the same order, or the text would change.
    RelabelSquare(state, order);
    // With order {3, 0, 4, 1, 2}, cell 7 (row 1, column 2) must move to row 0, column 4, which is
    // cell 4.
    for (int q = 0; q < 25; ++q)
      ASSERT_EQ(state.KeySquare[order[q / 5] * 5 + order[q % 5]], square[q]) << "cell " << q;
    EXPECT_EQ(state.KeySquare[25], '\0');
    Decipher(state);
    EXPECT_EQ(std::string(state.PlainText, static_cast<std::size_t>(length)), before) << "trial " << trial;
  }
}

struct BadOrderCase {
  const char* name;
  std::array<int, 5> order;
};

void PrintTo(const BadOrderCase& c, std::ostream* os) { *os << c.name; }

class RelabelSquareRefuses : public ::testing::TestWithParam<BadOrderCase> {};

TEST_P(RelabelSquareRefuses, ThrowsAndChangesNothing) {
  SolverState state;
  SetSquare(state, AlphabetSquare);
  state.Period = 5;
  fixtures::SetCipher(state, "VIGDQ");
  const SolverState before = state;
  // The order has to be checked in full before the first cell moves, since a throw halfway would
  // leave a changed state.
  EXPECT_THROW(RelabelSquare(state, GetParam().order), std::invalid_argument);
  EXPECT_TRUE(state == before);
}

// An order must hold each of 0 to 4 once. With {0, 1, 2, 3, 3} two rows would land in the same
// place; 5 is the first value past the range, and INT_MAX times 5 would overflow int.
INSTANTIATE_TEST_SUITE_P(Orders, RelabelSquareRefuses,
                         ::testing::ValuesIn(std::vector<BadOrderCase>{
                             {"Repeat", {0, 1, 2, 3, 3}},
                             {"AllEqual", {2, 2, 2, 2, 2}},
                             {"OutOfRange", {0, 1, 2, 3, 5}},
                             {"Negative", {-1, 0, 1, 2, 3}},
                             {"Huge", {0, 1, 2, 3, INT_MAX}},
                         }),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bifid
