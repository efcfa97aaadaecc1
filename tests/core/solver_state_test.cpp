// Ciphertext intake, capacities and period setting.
// SPDX-License-Identifier: MIT
#include "core/solver_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/decipher.h"
#include "test_support.h"

namespace bifid {
namespace {

// Runs a SolverState through paste intake and period parsing, then compares its fields and the
// reported summary with what each case expects. Intake stores the raw text and the letters
// filtered from it, within fixed array sizes, and clears the old plaintext. It must leave
// KeySquare and Period alone, so tests set these beforehand and look at them afterwards. Period
// parsing either stores a 32-bit value or throws and leaves the old one.
TEST(SolverStateTest, NewStateIsAllZero) {
  const SolverState state;
  // Taking the array by reference keeps its size, so all its bytes are checked and not just those
  // up to the first terminator.
  const auto zero = [](const auto& field) {
    return std::all_of(std::begin(field), std::end(field), [](char c) { return c == 0; });
  };
  EXPECT_TRUE(zero(state.PasteBuffer));
  EXPECT_TRUE(zero(state.CipherText));
  EXPECT_TRUE(zero(state.PlainText));
  EXPECT_TRUE(zero(state.KeySquare));
  EXPECT_EQ(state.CipherLen, 0);
  EXPECT_EQ(state.Period, 0);
}

struct IntakeCase {
  const char* name;
  // A std::string, not a C string, so that a case can hold a zero byte inside its text.
  std::string text;
  std::string cipher;
};

// GoogleTest finds this through the argument's namespace and prints the case name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const IntakeCase& c, std::ostream* os) { *os << c.name; }

class IntakeTest : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(IntakeTest, KeepsOnlyUpperCaseLettersInOrder) {
  const IntakeCase& c = GetParam();
  SolverState state;
  LoadCipherText(state, c.text);
  // CipherLen bounds the letters here, so the comparison does not lean on a terminator.
  EXPECT_EQ(std::string(state.CipherText, state.CipherLen), c.cipher);
  EXPECT_EQ(state.CipherLen, static_cast<int>(c.cipher.size()));
  // The raw paste keeps what the letter filter drops. memcmp goes on past a zero byte, where a
  // string comparison would stop.
  EXPECT_EQ(std::memcmp(state.PasteBuffer, c.text.data(), c.text.size()), 0);
  EXPECT_EQ(state.PasteBuffer[c.text.size()], '\0');
}

// In ASCII, @ and [ are the neighbours of A and Z, and the backtick and { those of a and z. The
// bytes C1 and DA are A and Z with the top bit set, so a filter that ignored that bit would take
// them. The literal is split because a hex escape would swallow the A or B that follows it.
INSTANTIATE_TEST_SUITE_P(Texts, IntakeTest,
                         ::testing::ValuesIn(std::vector<IntakeCase>{
                             {"WorkedExample", fixtures::ExamplePaste, std::string(fixtures::ExampleCipher)},
                             {"LowerCaseDroppedWhole", "vigdq", ""},
                             {"CapitalsOfWordsTaken", "Text: AB", "TAB"},
                             {"Empty", "", ""},
                             {"BoundaryBytes", "@AZ[`az{", "AZ"},
                             {"HighBytesNeverLetters",
                              "\xC3\x89\xC1\xDA"
                              "A\x80\xFF"
                              "B",
                              "AB"},
                             {"NulInside", std::string("A\0B", 3), "AB"},
                             {"OldMacLineBreaks", "AB\rCD\r", "ABCD"},
                         }),
                         fixtures::CaseName);

TEST(IntakeTest, SecondPasteReplacesTextKeepsSquareAndPeriodClearsPlaintext) {
  SolverState state = fixtures::ExampleState(5, fixtures::AlphabetSquare);
  Decipher(state);
  // Stops the test here if nothing was deciphered, since the check for a cleared plaintext would
  // then prove nothing.
  ASSERT_EQ(std::string(state.PlainText), "waitforthesignals");

  LoadCipherText(state, "xy QRS");
  EXPECT_EQ(std::string(state.CipherText, state.CipherLen), "QRS");
  EXPECT_STREQ(state.PasteBuffer, "xy QRS");
  EXPECT_EQ(std::string(state.KeySquare), fixtures::AlphabetSquare);
  EXPECT_EQ(state.Period, 5);
  EXPECT_TRUE(
      std::all_of(std::begin(state.PlainText), std::end(state.PlainText), [](char c) { return c == 0; }));
}

struct CapacityCase {
  const char* name;
  std::string text;
  std::size_t textKept;
  // Counted over the whole text, including the part past the text buffer: 999 times x and then a Q
  // offers one letter and keeps none.
  std::size_t lettersOffered;
  int lettersKept;
  int lettersShown;
  bool cut;
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, KeepsWhatFitsAndSaysSo) {
  const CapacityCase& c = GetParam();
  SolverState state;
  // A marker value: a write running past the arrays into Period would change it.
  state.Period = 7;
  const IntakeSummary summary = LoadCipherText(state, c.text);
  // strlen gives the kept length because no case here holds a zero byte.
  EXPECT_EQ(std::strlen(state.PasteBuffer), c.textKept);
  EXPECT_EQ(std::memcmp(state.PasteBuffer, c.text.data(), c.textKept), 0);
  EXPECT_EQ(state.CipherLen, c.lettersKept);
  EXPECT_EQ(state.Period, 7) << "fields after the arrays must not be overrun";

  // What the paste reports having kept is what it kept.
  EXPECT_EQ(summary.TextLength, c.text.size());
  EXPECT_EQ(summary.TextKept, c.textKept);
  EXPECT_EQ(summary.LettersOffered, c.lettersOffered);
  EXPECT_EQ(summary.LettersKept, c.lettersKept);
  EXPECT_EQ(summary.LettersShown, c.lettersShown);
  EXPECT_EQ(summary.WasCut(), c.cut);
}

// Three limits apply in turn: 999 characters of text, 800 letters, 499 letters shown. So 999 times
// Q keeps 999 characters and 800 letters and shows 499. Passing one limit is enough for WasCut:
// 500 letters are all kept but one is not shown, and 1000 spaces lose a character though no
// letter.
INSTANTIATE_TEST_SUITE_P(Pastes, CapacityTest,
                         ::testing::ValuesIn(std::vector<CapacityCase>{
                             {"Small", "AB cd", 5, 2, 2, 2, false},
                             {"FullBuffer", std::string(999, ' '), 999, 0, 0, 0, false},
                             {"OneCharacterOver", std::string(1000, ' '), 999, 0, 0, 0, true},
                             {"LettersAtWorksheetLimit", std::string(499, 'Q'), 499, 499, 499, 499, false},
                             {"LettersBeyondWorksheet", std::string(500, 'Q'), 500, 500, 500, 499, true},
                             {"LettersAtCapacity", std::string(800, 'Q'), 800, 800, 800, 499, true},
                             {"LettersBeyondCapacity", std::string(999, 'Q'), 999, 999, 800, 499, true},
                             {"LetterPastTextCapacity", std::string(999, 'x') + "Q", 999, 1, 0, 0, true},
                             {"Megabyte", std::string(1 << 20, 'Z'), 999, 1 << 20, 800, 499, true},
                         }),
                         fixtures::CaseName);

struct PeriodCase {
  const char* name;
  std::string text;
  bool valid;
  // Not read when valid is false; those rows just carry 0.
  std::int32_t value;
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class SetPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(SetPeriodTest, StoresIntegersRejectsTheRest) {
  const PeriodCase& c = GetParam();
  SolverState state;
  // No case expects 9, so a value that was not stored shows up, and so does a rejected text that
  // changed the period.
  state.Period = 9;
  if (c.valid) {
    SetPeriod(state, c.text);
    EXPECT_EQ(state.Period, c.value);
    return;
  }
  try {
    SetPeriod(state, c.text);
    // FAIL records the failure and returns from the test, so the catch below sees just what
    // SetPeriod throws.
    FAIL() << "no error for '" << c.text << "'";
  } catch (const EConvertError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + c.text + "' is not a valid integer value");
  }
  EXPECT_EQ(state.Period, 9);
}

// One sign may lead and digits must fill the rest, so a space, a second sign or a trailing letter
// rejects the whole text. Zero and negative numbers are stored like others. Both ends of the
// 32-bit range are tried with the first number beyond them. The smallest is written as a
// subtraction because 2147483648 does not fit a 32-bit int before the minus sign applies.
INSTANTIATE_TEST_SUITE_P(Texts, SetPeriodTest,
                         ::testing::ValuesIn(std::vector<PeriodCase>{
                             {"Five", "5", true, 5},
                             {"Eleven", "11", true, 11},
                             {"Twelve", "12", true, 12},
                             {"Zero", "0", true, 0},
                             {"Plus", "+7", true, 7},
                             {"Minus", "-3", true, -3},
                             {"LeadingZeros", "007", true, 7},
                             {"Largest", "2147483647", true, 2147483647},
                             {"Smallest", "-2147483648", true, -2147483647 - 1},
                             {"Empty", "", false, 0},
                             {"Word", "Period", false, 0},
                             {"LeadingSpace", " 5", false, 0},
                             {"TrailingSpace", "5 ", false, 0},
                             {"TrailingLetter", "5a", false, 0},
                             {"SignOnlyPlus", "+", false, 0},
                             {"SignOnlyMinus", "-", false, 0},
                             {"TwoSigns", "+-5", false, 0},
                             {"DoubleMinus", "--5", false, 0},
                             {"TooLarge", "2147483648", false, 0},
                             {"TooSmall", "-2147483649", false, 0},
                             {"Hex", "0x10", false, 0},
                             {"Decimal", "5.0", false, 0},
                             {"HighByte", "5\xC3\xA9", false, 0},
                         }),
                         fixtures::CaseName);

TEST(ErrorTest, RangeErrorMessage) { EXPECT_STREQ(ERangeError().what(), "Range check error"); }

}  // namespace
}  // namespace bifid
