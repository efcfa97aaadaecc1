// Bifid decipherment: the worked example, edge groups, and two randomised checks against the cipher's
// own definition.
// SPDX-License-Identifier: MIT
#include "core/decipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "test_support.h"

namespace bifid {
namespace {

using fixtures::AlphabetSquare;
using fixtures::EmptySquare;
using fixtures::SetCipher;
using fixtures::SetSquare;

// Checks Decipher against fixed cases and against results computed here from the Bifid rule. The
// table-driven tests load a square, a ciphertext and a period into a SolverState, call Decipher
// and compare PlainText, where a dot stands for a position the square leaves undecided. Further
// tests set limits on what is written when the period or CipherLen is out of range. The two
// randomised tests build their own expectations: one enciphers random text and expects it back,
// the other derives each position of a partly filled square from its two stream entries.
struct ExampleCase {
  const char* name;
  std::string_view square;
  const char* plain;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ExampleCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class DecipherExampleTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(DecipherExampleTest, GivesThePlaintextTheSquareDetermines) {
  SolverState state = fixtures::ExampleState(5, GetParam().square);
  Decipher(state);
  EXPECT_STREQ(state.PlainText, GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Squares, DecipherExampleTest,
                         ::testing::ValuesIn(std::vector<ExampleCase>{
                             {"FullAlphabet", AlphabetSquare, "waitforthesignals"},
                             {"FirstTwoRows", fixtures::TwoRowSquare, "..i.............."},
                             {"Empty", EmptySquare, "................."},
                         }),
                         fixtures::CaseName);

// One self-contained case: both cipher and square are given here, so the expected text can be
// worked out by hand. A dot is an empty cell in square and an undecided position in plain.
struct GroupCase {
  const char* name;
  const char* cipher;
  std::int32_t period;
  std::string_view square;
  const char* plain;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class DecipherGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(DecipherGroupTest, WritesEachPosition) {
  const GroupCase& c = GetParam();
  SolverState state;
  SetSquare(state, c.square);
  SetCipher(state, c.cipher);
  state.Period = c.period;
  Decipher(state);
  EXPECT_STREQ(state.PlainText, c.plain);
}

// Worked case "AZB" with period 3: A is 0,0, B is 0,1 and Z is unknown, so the stream is 0 0 ? ? 0
// 1. Position 0 lacks its column (entry 3), position 2 lacks its row (entry 2), and position 1
// pairs entries 1 and 4 into cell 0, "a". The periods longer than the text must act as one group
// of five; at 2147483647, doubling the period or adding the length to it no longer fits in 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Groups, DecipherGroupTest,
    ::testing::ValuesIn(std::vector<GroupCase>{
        // A one-letter final group gives the letter itself.
        {"SingleLetterFinalGroup", "VIGDQX", 5, AlphabetSquare, "waitfx"},
        {"SingleLetterOnly", "M", 5, AlphabetSquare, "m"},
        // "G" is in no cell: it supplies the row of position 4 and the column of position 0, nothing else.
        {"MissingLetterBlanksOnlyItsPositions", "VIGDQ", 5, "ABCDEF.HIKLMNOPQRSTUVWXYZ", ".ait."},
        {"MissingLetterInStream", "AZB", 3, "ABCDEFGHIKLMNOPQRSTUVWXY.", ".a."},
        {"MissingLetterPartOfStream", "AAZ", 3, "ABCDEFGHIKLMNOPQRSTUVWXY.", "a.."},
        // The first pair names cell 24, which is empty.
        {"PairNamesEmptyCell", "YY", 2, "ABCDEFGHIKLMNOPQRSTUVWXY.", ".t"},
        // "A" in cells 0 and 24: its coordinates are those of cell 0 (cell 24 would give "vw").
        {"LowestCellWins", "AB", 2, "ABCDEFGHIKLMNOPQRSTUVWXYA", "ab"},
        {"PeriodOne", "VIG", 1, AlphabetSquare, "vig"},
        {"PeriodLongerThanText", "VIGDQ", 1000, AlphabetSquare, "waitf"},
        {"LargestPeriod", "VIGDQ", 2147483647, AlphabetSquare, "waitf"},
        {"LetterJAccepted", "JJ", 2, "JBCDEFGHIKLMNOPQRSTUVWXYZ", "jj"},
    }),
    fixtures::CaseName);

TEST(DecipherTest, NeverWritesAtOrBeyondCipherLen) {
  for (std::int32_t period : {1, 3, 5, 11}) {
    SolverState state = fixtures::ExampleState(period, AlphabetSquare);
    // The marker replaces the zeros too, so even a terminator written at CipherLen would fail the
    // check. The string comparisons in the other tests therefore rely on zeros already being in
    // PlainText.
    std::memset(state.PlainText, '#', sizeof state.PlainText);
    Decipher(state);
    EXPECT_TRUE(std::all_of(state.PlainText + state.CipherLen, std::end(state.PlainText),
                            [](char c) { return c == '#'; }))
        << "period " << period;
  }
}

TEST(DecipherTest, WritesNothingWithoutCiphertextOrPeriod) {
  // The last value is the smallest 32-bit integer, spelled as a subtraction because 2147483648
  // does not fit in an int.
  for (std::int32_t period : {0, -1, -2147483647 - 1}) {
    SolverState state = fixtures::ExampleState(period, AlphabetSquare);
    Decipher(state);
    EXPECT_STREQ(state.PlainText, "") << "period " << period;
  }
  SolverState state = fixtures::ExampleState(5, AlphabetSquare);
  state.CipherLen = 0;
  Decipher(state);
  EXPECT_STREQ(state.PlainText, "");
}

TEST(DecipherTest, OutOfRangeCipherLenStaysInsideTheRecord) {
  SolverState state = fixtures::ExampleState(5, AlphabetSquare);
  state.CipherLen = 100000;  // only the 800 letters the record holds are deciphered
  Decipher(state);
  // A length of 800 also shows that a non-zero character was written at each position, including
  // those past the end of the example message.
  EXPECT_EQ(std::strlen(state.PlainText), 800u);
  state.CipherLen = -4;
  Decipher(state);  // nothing to do, nothing touched
  EXPECT_EQ(std::strlen(state.PlainText), 800u);
}

// Enciphers by the Bifid definition: each group's letters give a row line and a column line; the
// rows, then the columns, read in pairs, name the ciphertext letters.
std::string BifidEncipher(const std::string& plain, const std::string& square, std::size_t period) {
  std::string cipher;
  // The period must be at least 1, or g never advances. The last group may be shorter, as substr
  // stops at the end of the text.
  for (std::size_t g = 0; g < plain.size(); g += period) {
    const std::string group = plain.substr(g, period);
    std::vector<int> stream;
    // Each letter must occur in the square. With the alphabet without J in order, WAITF gives rows
    // 4 0 1 3 1 and columns 1 0 3 3 0; the pairs 40 13 11 03 30 are cells 20, 8, 6, 3 and 15, so
    // VIGDQ.
    for (char p : group) stream.push_back(static_cast<int>(square.find(p)) / 5);
    for (char p : group) stream.push_back(static_cast<int>(square.find(p)) % 5);
    for (std::size_t k = 0; k < group.size(); ++k) cipher += square[stream[2 * k] * 5 + stream[2 * k + 1]];
  }
  return cipher;
}

std::string RandomSquare(std::mt19937& random) {
  // All 26 letters are shuffled and the last one dropped, so the absent letter varies and J can be
  // in the square.
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::shuffle(letters.begin(), letters.end(), random);
  return letters.substr(0, 25);
}

TEST(DecipherPropertyTest, RoundTripThroughOwnEncipherer) {
  const unsigned seed = fixtures::TestSeed(20261216);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::string square = RandomSquare(random);
    const std::int32_t period = std::uniform_int_distribution<int>(5, 11)(random);
    // The upper bound of 800 is the most letters the record holds.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 800)(random);
    std::string plain;
    // Drawing from the square itself guarantees that the encipherer finds each letter.
    for (std::size_t i = 0; i < length; ++i)
      plain += square[std::uniform_int_distribution<int>(0, 24)(random)];

    SolverState state;
    SetSquare(state, square);
    SetCipher(state, BifidEncipher(plain, square, period));
    state.Period = period;
    Decipher(state);

    std::string expected = plain;
    // The square holds capitals, while Decipher writes letters in the form ToPlainLetter gives.
    for (char& c : expected) c = ToPlainLetter(c);
    ASSERT_EQ(std::string(state.PlainText), expected) << "trial " << trial << ", period " << period;
  }
}

TEST(DecipherPropertyTest, PartialSquareFixesExactlyTheDeterminedPositions) {
  const unsigned seed = fixtures::TestSeed(4242);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string square = RandomSquare(random);
    // Percentage of cells kept: 0 empties the whole square, 100 leaves all 25 letters in place.
    const int fill = std::uniform_int_distribution<int>(0, 100)(random);
    for (char& c : square) {
      if (std::uniform_int_distribution<int>(0, 99)(random) >= fill) c = EmptyCell;
    }
    const std::int32_t period = std::uniform_int_distribution<int>(1, 13)(random);
    const int length = std::uniform_int_distribution<int>(0, 120)(random);
    std::string cipher;
    // Drawn from 26 letters while the square has 25 cells, so even a full square lacks one
    // possible ciphertext letter.
    for (int i = 0; i < length; ++i)
      cipher += static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(random));

    SolverState state;
    SetSquare(state, square);
    SetCipher(state, cipher);
    state.Period = period;
    Decipher(state);

    for (int g = 0; g < length; g += period) {
      const int n = std::min(period, length - g);
      for (int j = 0; j < n; ++j) {
        // Row from stream entry j, column from entry n + j; entry e belongs to letter g + e / 2.
        const char rowLetter = cipher[g + j / 2];
        // Each letter supplies two entries, its row at the even index and its column at the odd
        // one. With n = 5 and j = 0, the plaintext column is entry 5, which is the column of
        // letter 2 of the group.
        const bool rowIsRow = j % 2 == 0;
        const char columnLetter = cipher[g + (n + j) / 2];
        const bool columnIsRow = (n + j) % 2 == 0;
        const auto rowCell = square.find(rowLetter);
        const auto columnCell = square.find(columnLetter);
        // The position stays empty if either ciphertext letter is missing from the square, or if
        // both are present but the cell they lead to is empty.
        char expected = EmptyCell;
        if (rowCell != std::string::npos && columnCell != std::string::npos) {
          const auto row = rowIsRow ? rowCell / 5 : rowCell % 5;
          const auto column = columnIsRow ? columnCell / 5 : columnCell % 5;
          const char v = square[row * 5 + column];
          if (v != EmptyCell) expected = ToPlainLetter(v);
        }
        ASSERT_EQ(state.PlainText[g + j], expected) << "trial " << trial << ", position " << g + j;
      }
    }
    // For length 0 the loop above does not run, and this is the trial's only check.
    ASSERT_EQ(state.PlainText[length], '\0');
  }
}

}  // namespace
}  // namespace bifid
