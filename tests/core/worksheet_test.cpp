// Worksheet layout: the worked example, block boundaries, capacities and hostile periods.
// SPDX-License-Identifier: MIT
#include "core/worksheet.h"

#include <gtest/gtest.h>

#include <string>

#include "core/decipher.h"
#include "test_support.h"

namespace bifid {
namespace {

using Lines = std::vector<std::string>;
using fixtures::AlphabetSquare;
using fixtures::SetCipher;

// Checks what WorksheetLines returns for a solver state: exact text for the worked example, line
// lengths alone for larger sizes. Each table entry expects three lines a block (two of ciphertext,
// one of plaintext), then an empty line and the full plaintext. Single tests then cover missing
// periods, text endings and line width.
struct ExampleCase {
  const char* name;
  std::int32_t decipherPeriod;  // 0: never deciphered
  std::string_view square;
  std::int32_t shownPeriod;
  Lines lines;
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class WorksheetExampleTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(WorksheetExampleTest, LaysOutBlocksThenFullPlaintext) {
  const ExampleCase& c = GetParam();
  SolverState state = fixtures::ExampleState(c.decipherPeriod, c.square);
  // Must come before the shown period is set: the plaintext then keeps the grouping it was
  // deciphered with.
  if (c.decipherPeriod > 0) Decipher(state);
  state.Period = c.shownPeriod;
  EXPECT_EQ(WorksheetLines(state), c.lines);
}

// Each cipher letter shows as a capital and a small one, and a group's pairs are cut in half:
// VIGDQ gives VvIiGgDdQq, so VvIiG stands above gDdQq. At period 5 the 17 letters make three whole
// groups; the last two letters get no group.
INSTANTIATE_TEST_SUITE_P(
    States, WorksheetExampleTest,
    ::testing::ValuesIn(std::vector<ExampleCase>{
        {"BeforeDecipherment",
         0,
         AlphabetSquare,
         5,
         {"VvIiG OoRrD RrHhC ", "gDdQq dIiPp cRrLl ", "", "", ""}},
        {"FirstTwoRows",
         5,
         fixtures::TwoRowSquare,
         5,
         {"VvIiG OoRrD RrHhC ", "gDdQq dIiPp cRrLl ", "..i.. ..... ..... ", "", "..i.............."}},
        {"FullSquare",
         5,
         AlphabetSquare,
         5,
         {"VvIiG OoRrD RrHhC ", "gDdQq dIiPp cRrLl ", "waitf orthe signa ", "", "waitforthesignals"}},
        {"PeriodSixWithoutNewDecipherment",
         5,
         AlphabetSquare,
         6,
         {"VvIiGg RrDdIi ", "DdQqOo PpRrHh ", "waitfo rthesi ", "", "waitforthesignals"}},
    }),
    fixtures::CaseName);

// Shape of a worksheet: the length of every line.
struct ShapeCase {
  const char* name;
  int letters;
  std::int32_t period;
  std::vector<std::size_t> lengths;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class WorksheetShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WorksheetShapeTest, BlocksEndWhereTheGroupsDo) {
  const ShapeCase& c = GetParam();
  SolverState state;
  SetCipher(state, std::string(c.letters, 'K'));
  // Without plaintext the third line of each block would be empty, whatever the ciphertext's
  // length.
  std::fill(state.PlainText, state.PlainText + c.letters, 'k');
  state.Period = c.period;
  std::vector<std::size_t> lengths;
  for (const std::string& line : WorksheetLines(state)) lengths.push_back(line.size());
  EXPECT_EQ(lengths, c.lengths);
}

// A group takes its period plus one space, within 76 characters a line. At period 7, 9 groups of 8
// make 72, and the other 5 of the 14 groups in 100 letters make 40. A last block that is exactly
// full is followed by an empty one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WorksheetShapeTest,
    ::testing::ValuesIn(std::vector<ShapeCase>{
        {"NoCiphertext", 0, 5, {0, 0, 0, 0, 0}},
        {"ShorterThanPeriod", 4, 5, {0, 0, 0, 0, 4}},
        {"SixtyLettersPeriodFive", 60, 5, {72, 72, 72, 0, 0, 0, 0, 60}},
        {"SixtySixLettersPeriodEleven", 66, 11, {72, 72, 72, 0, 0, 0, 0, 66}},
        {"FiftySixLettersPeriodFive", 56, 5, {66, 66, 66, 0, 56}},
        {"TwoBlocks", 100, 7, {72, 72, 72, 40, 40, 40, 0, 100}},
        // Only groups within the first 499 letters: 99 groups of 5 in 9 blocks of 12 and one of 3.
        {"BeyondWorksheetCapacity", 800, 5, {72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72,
                                             72, 72, 72, 72, 72, 72, 72, 72, 72, 18, 18, 18, 0,  800}},
        {"PeriodOne", 40, 1, {76, 76, 76, 4, 4, 4, 0, 40}},
        // One group of 75 fills a line; from 76 on no group fits and the blocks show none.
        {"PeriodSeventyFive", 150, 75, {76, 76, 76, 76, 76, 76, 0, 0, 0, 0, 150}},
        {"PeriodSeventySix", 152, 76, {0, 0, 0, 0, 152}},
        {"LargestPeriod", 10, 2147483647, {0, 0, 0, 0, 10}},
    }),
    fixtures::CaseName);

TEST(WorksheetTest, NoLinesWithoutAPeriod) {
  // The smallest value is written as a subtraction because 2147483648 does not fit an int.
  for (std::int32_t period : {0, -1, -2147483647 - 1}) {
    const SolverState state = fixtures::ExampleState(period, AlphabetSquare);
    EXPECT_TRUE(WorksheetLines(state).empty()) << "period " << period;
  }
}

TEST(WorksheetTest, PlaintextLineEndsAtFirstZeroByte) {
  SolverState state = fixtures::ExampleState(5, AlphabetSquare);
  // Copies the seven letters without a terminator; the text ends at the zero byte already behind
  // them.
  std::memcpy(state.PlainText, "waitfor", 7);
  EXPECT_EQ(WorksheetLines(state),
            (Lines{"VvIiG OoRrD RrHhC ", "gDdQq dIiPp cRrLl ", "waitf or", "", "waitfor"}));
}

TEST(WorksheetTest, FullPlaintextLineStopsAtTheRecordsEnd) {
  SolverState state = fixtures::ExampleState(5, AlphabetSquare);
  std::memset(state.PlainText, 'x', sizeof state.PlainText);  // no terminator anywhere
  EXPECT_EQ(WorksheetLines(state).back(), std::string(sizeof state.PlainText, 'x'));
}

TEST(WorksheetTest, LinesNeverExceedSeventySixCharacters) {
  SolverState state;
  SetCipher(state, std::string(800, 'M'));
  for (std::int32_t period = 1; period <= 120; ++period) {
    state.Period = period;
    const Lines lines = WorksheetLines(state);
    // Leaves out the last two lines, since the full plaintext has no width limit. Adding to i, not
    // subtracting from size(), avoids unsigned wraparound on a short result.
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_LE(lines[i].size(), 76u) << "period " << period;
  }
}

}  // namespace
}  // namespace bifid
