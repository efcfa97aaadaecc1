// Tests for the search's scoring pass: the path this machine takes gives what the portable one gives.
// SPDX-License-Identifier: MIT
#include "core/search_scoring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/tetragrams.h"

namespace bifid {
namespace {

// Lengths around the vector width and the four-letter window, and a long text.
class ScoringLengths : public testing::TestWithParam<std::size_t> {};

TEST_P(ScoringLengths, EveryPathGivesThePortableNumbers) {
  const std::size_t length = GetParam();
  std::mt19937 random(unsigned(length) + 3);
  std::vector<std::uint8_t> rows(length), columns(length);
  for (std::size_t i = 0; i < length; ++i) {
    rows[i] = std::uint8_t(random() % 52);
    columns[i] = std::uint8_t(random() % 52);
  }
  for (int trial = 0; trial < 20; ++trial) {
    ScoringTables tables{};
    for (std::int32_t& value : tables.Coordinate) value = std::int32_t(random() % 5);
    for (std::int32_t& letter : tables.PlainOfCell) letter = std::int32_t(random() % 25);
    std::vector<std::int32_t> plain(length, -1), portable(length, -1);
    const std::int64_t sum = ScorePlain(rows.data(), columns.data(), length, tables, plain.data());
    EXPECT_EQ(sum, ScorePlainPortable(rows.data(), columns.data(), length, tables, portable.data()))
        << "wide path: " << WideScoring();
    EXPECT_EQ(plain, portable);
    // And the portable numbers are the plain definition's.
    std::int64_t expected = 0;
    for (std::size_t i = 3; i < length; ++i)
      expected +=
          TetragramCost[((portable[i - 3] * 25 + portable[i - 2]) * 25 + portable[i - 1]) * 25 + portable[i]];
    EXPECT_EQ(sum, expected);
    for (std::size_t i = 0; i < length; ++i)
      EXPECT_EQ(portable[i],
                tables.PlainOfCell[5 * tables.Coordinate[rows[i]] + tables.Coordinate[columns[i]]]);
  }
}

INSTANTIATE_TEST_SUITE_P(SearchScoring, ScoringLengths,
                         testing::Values(0, 1, 3, 4, 7, 8, 11, 12, 13, 80, 150, 800));

TEST(SearchScoring, TheHighestIndexIsRead) {
  // Every letter the table's last one: the window at the table's very end, read by the wide path too.
  const std::vector<std::uint8_t> rows(40, 0), columns(40, 1);
  ScoringTables tables{};
  tables.Coordinate[0] = 4;
  tables.Coordinate[1] = 4;
  for (std::int32_t& letter : tables.PlainOfCell) letter = 0;
  tables.PlainOfCell[24] = 24;
  std::vector<std::int32_t> plain(40);
  EXPECT_EQ(ScorePlain(rows.data(), columns.data(), 40, tables, plain.data()),
            37 * std::int64_t(TetragramCost[TetragramCount - 1]));
}

}  // namespace
}  // namespace bifid
