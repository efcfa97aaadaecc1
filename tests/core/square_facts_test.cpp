// Key square facts against the ciphertext, and letter counts of pasted text.
// SPDX-License-Identifier: MIT
#include "core/square_facts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/key_square.h"
#include "test_support.h"

namespace bifid {
namespace {

using fixtures::AlphabetSquare;
using fixtures::EmptySquare;
using fixtures::ExampleCipher;
using fixtures::SetCipher;
using fixtures::SetSquare;
using fixtures::TwoRowSquare;

struct MissingCase {
  const char* name;
  std::string_view cipher;
  std::string_view square;
  const char* missing;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingLettersTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingLettersTest, ListsUnplacedCipherLettersOnce) {
  SolverState state;
  SetSquare(state, GetParam().square);
  SetCipher(state, GetParam().cipher);
  EXPECT_EQ(MissingLetters(state), GetParam().missing);
}

INSTANTIATE_TEST_SUITE_P(
    Squares, MissingLettersTest,
    ::testing::ValuesIn(std::vector<MissingCase>{
        {"FullSquare", ExampleCipher, AlphabetSquare, ""},
        {"TwoRows", ExampleCipher, TwoRowSquare, "LOPQRV"},
        {"EmptySquare", ExampleCipher, EmptySquare, "CDGHILOPQRV"},
        {"NoCipher", "", EmptySquare, ""},
        // The alphabet square has no J, so a J of the ciphertext is always missing from it.
        {"JNeverPlaced", "JAJZ", AlphabetSquare, "J"},
        // Only the last cell holds Z; the first holds A.
        {"EndCellsCount", "AZY", "A.......................Z", "Y"},
    }),
    fixtures::CaseName);

TEST(MissingLettersBoundsTest, ReadsOnlyTheHeldLettersAndTheTwentyFiveCells) {
  SolverState state;
  SetSquare(state, EmptySquare);
  SetCipher(state, "QRS");
  state.CipherLen = 2;        // "S" is a stale byte beyond the ciphertext
  state.KeySquare[25] = 'Q';  // the terminator's place is no cell; a stray byte there places nothing
  EXPECT_EQ(MissingLetters(state), "QR");
  state.CipherLen = CipherCapacity + 5;  // clamped, not read past the array
  EXPECT_EQ(MissingLetters(state), "QRS");
  state.CipherLen = -1;
  EXPECT_EQ(MissingLetters(state), "");
}

struct RepeatedCase {
  const char* name;
  std::string_view square;
  std::vector<RepeatedLetter> repeated;
};

void PrintTo(const RepeatedCase& c, std::ostream* os) { *os << c.name; }

class RepeatedLettersTest : public ::testing::TestWithParam<RepeatedCase> {};

TEST_P(RepeatedLettersTest, ListsEachRepeatedLetterWithAllItsCells) {
  const RepeatedCase& c = GetParam();
  const std::string square(c.square);
  const std::vector<RepeatedLetter> got = RepeatedLetters(square.c_str());
  ASSERT_EQ(got.size(), c.repeated.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Letter, c.repeated[i].Letter) << i;
    EXPECT_EQ(got[i].Cells, c.repeated[i].Cells) << got[i].Letter;
  }
  EXPECT_EQ(HasDuplicate(square.c_str()), !got.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Squares, RepeatedLettersTest,
    ::testing::ValuesIn(std::vector<RepeatedCase>{
        {"FullSquare", AlphabetSquare, {}},
        {"EmptySquare", EmptySquare, {}},
        {"TwoRows", TwoRowSquare, {}},
        {"FirstAndLastCell", "Z.......................Z", {{'Z', {0, 24}}}},
        // Listed alphabetically, not by first cell; a third occurrence joins the same entry.
        {"SeveralLetters", "MA..M...A.....B.....M...B", {{'A', {1, 8}}, {'B', {14, 24}}, {'M', {0, 4, 20}}}},
        {"AllOneLetter",
         "EEEEEEEEEEEEEEEEEEEEEEEEE",
         {{'E', {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}}}},
    }),
    fixtures::CaseName);

TEST(RepeatedLettersBoundsTest, ReadsOnlyTheTwentyFiveCells) {
  // Cell 0 and the byte after cell 24 hold the same letter; the latter is no cell.
  char square[27] = "A........................";
  square[25] = 'A';
  square[26] = '\0';
  EXPECT_TRUE(RepeatedLetters(square).empty());
}

struct FixedCase {
  const char* name;
  std::string_view cipher;
  std::int32_t period;
  std::string_view square;
  std::int32_t fixed;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedPositionsTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedPositionsTest, CountsThePositionsTheSquareFixes) {
  const FixedCase& c = GetParam();
  SolverState state;
  SetSquare(state, c.square);
  SetCipher(state, c.cipher);
  state.Period = c.period;
  // A stale plaintext from some other square must not show through.
  std::memset(state.PlainText, 'x', PlainTextSize - 1);
  EXPECT_EQ(FixedPositions(state), c.fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Squares, FixedPositionsTest,
    ::testing::ValuesIn(std::vector<FixedCase>{
        {"FullSquare", ExampleCipher, 5, AlphabetSquare, 17},
        // Deciphers to "..i..............".
        {"TwoRows", ExampleCipher, 5, TwoRowSquare, 1},
        {"EmptySquare", ExampleCipher, 5, EmptySquare, 0},
        {"NoCipher", "", 5, AlphabetSquare, 0},
        {"PeriodZero", ExampleCipher, 0, AlphabetSquare, 0},
        {"PeriodNegative", ExampleCipher, -3, AlphabetSquare, 0},
        {"PeriodBeyondText", ExampleCipher, 1000, AlphabetSquare, 17},
        // "G" stands in no cell: it blanks the two positions its row and column feed.
        {"OneLetterUnplaced", "VIGDQ", 5, "ABCDEF.HIKLMNOPQRSTUVWXYZ", 3},
        // Both letters placed, but the pair names cell 24, which is empty.
        {"NamedCellEmpty", "YY", 2, "ABCDEFGHIKLMNOPQRSTUVWXY.", 1},
        // A J of the ciphertext is in no alphabet square; its row feeds position 0, its column position 1.
        {"CipherJ", "JA", 2, AlphabetSquare, 0},
    }),
    fixtures::CaseName);

TEST(FixedPositionsBoundsTest, CountsOnlyTheHeldCiphertext) {
  SolverState state;
  SetSquare(state, AlphabetSquare);
  SetCipher(state, ExampleCipher);
  state.Period = 5;
  state.CipherLen = 10;
  EXPECT_EQ(FixedPositions(state), 10);
  state.CipherLen = -4;
  EXPECT_EQ(FixedPositions(state), 0);
}

struct CountCase {
  const char* name;
  std::string_view text;
  std::string_view upper;  // the upper-case letters the text holds, in any order
  std::int32_t lower;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class LetterCountsTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(LetterCountsTest, CountsUpperAndLowerCaseLettersApart) {
  const CountCase& c = GetParam();
  std::array<std::int32_t, 26> expected{};
  for (const char letter : c.upper) ++expected[letter - 'A'];
  EXPECT_EQ(LetterCounts(c.text), expected);
  EXPECT_EQ(LowerCaseLetters(c.text), c.lower);
}

INSTANTIATE_TEST_SUITE_P(Texts, LetterCountsTest,
                         ::testing::ValuesIn(std::vector<CountCase>{
                             {"Empty", "", "", 0},
                             {"ExamplePaste", fixtures::ExamplePaste, ExampleCipher, 1},
                             {"AlphabetEnds", "AZaz@[`{", "AZ", 2},
                             {"MixedCase", "Send Help, Mary!", "SHM", 9},
                             // UTF-8 letters such as "É" and "é" are bytes of 128 and above: neither count.
                             {"AccentedLetters", "\xC3\x89t\xC3\xA9 CAF\xC3\x89", "CAF", 1},
                             {"EmbeddedZero", std::string_view("A\0b", 3), "A", 1},
                         }),
                         fixtures::CaseName);

}  // namespace
}  // namespace bifid
