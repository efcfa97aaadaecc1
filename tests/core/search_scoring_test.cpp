// Tests for the search's scoring pass: the path this machine takes gives what the portable one gives.
// SPDX-License-Identifier: MIT
#include "core/search_scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "core/tetragrams.h"

namespace bifid {
namespace {

// Lengths around the four-letter window, the vector widths (8 and 32) and the wide path's chunks of 256
// letters (a window that spans two chunks), chunks that end on a part of under 32 letters (60, 300), and a
// long text.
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
    // The room past each table's last entry holds junk: no path may read it as an entry.
    ScoringTables tables{};
    std::fill(std::begin(tables.Coordinate), std::end(tables.Coordinate), std::uint8_t(0xEE));
    std::fill(std::begin(tables.PlainOfCell), std::end(tables.PlainOfCell), std::uint8_t(0xEE));
    for (int slot = 0; slot < 52; ++slot) tables.Coordinate[slot] = std::uint8_t(random() % 5);
    for (int cell = 0; cell < 25; ++cell) tables.PlainOfCell[cell] = std::uint8_t(random() % 25);
    std::vector<std::int32_t> plain(length, -1), portable(length, -1);
    const std::int64_t sum = ScorePlain(rows.data(), columns.data(), length, tables, plain.data());
    EXPECT_EQ(sum, ScorePlainPortable(rows.data(), columns.data(), length, tables, portable.data()))
        << "wide path: " << WideScoring();
    EXPECT_EQ(plain, portable);
    // Without the letters wanted, the same sum on either path.
    EXPECT_EQ(ScorePlain(rows.data(), columns.data(), length, tables, nullptr), sum);
    EXPECT_EQ(ScorePlainPortable(rows.data(), columns.data(), length, tables, nullptr), sum);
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
                         testing::Values(0, 1, 3, 4, 7, 8, 11, 12, 13, 31, 32, 33, 60, 80, 150, 255, 256, 257,
                                         258, 259, 260, 300, 513, 800));

TEST(SearchScoring, TheHighestIndexIsRead) {
  // Every letter the table's last one: the window at the table's very end, read by the wide path too.
  const std::vector<std::uint8_t> rows(40, 0), columns(40, 1);
  ScoringTables tables{};
  tables.Coordinate[0] = 4;
  tables.Coordinate[1] = 4;
  std::fill(std::begin(tables.PlainOfCell), std::end(tables.PlainOfCell), std::uint8_t(0));
  tables.PlainOfCell[24] = 24;
  std::vector<std::int32_t> plain(40);
  EXPECT_EQ(ScorePlain(rows.data(), columns.data(), 40, tables, plain.data()),
            37 * std::int64_t(TetragramCost[TetragramCount - 1]));
}

}  // namespace
}  // namespace bifid
