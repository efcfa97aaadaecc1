// Keyword squares: hand-worked squares for each route, keyword clean-up, and the shape of every result.
// SPDX-License-Identifier: MIT
#include "core/keyword_square.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

namespace bifid {
namespace {

struct RouteCase {
  const char* name;
  std::string_view keyword;
  KeyRoute route;
  char omitted;
  const char* square;  // row by row
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class KeywordSquareTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(KeywordSquareTest, WritesTheSequenceAlongTheRoute) {
  const RouteCase& c = GetParam();
  // The routes lay out one sequence differently. For KEYWORD, Columns writes K, E, Y, W, O down
  // the first column, so the top row takes every fifth letter: K, R, F, M, T. Diagonals starts
  // each diagonal at the top row or the right edge and runs down to the left: K, then E Y, then W
  // O R.
  EXPECT_EQ(KeywordSquare(c.keyword, c.route, c.omitted), c.square);
}

// "KEYWORD" gives the sequence KEYWORD ABCFGHILMNPQSTUVXZ; each square below was laid out by hand.
INSTANTIATE_TEST_SUITE_P(
    Routes, KeywordSquareTest,
    ::testing::ValuesIn(std::vector<RouteCase>{
        {"Rows", "KEYWORD", KeyRoute::Rows, 'J',
         "KEYWO"
         "RDABC"
         "FGHIL"
         "MNPQS"
         "TUVXZ"},
        {"Columns", "KEYWORD", KeyRoute::Columns, 'J',
         "KRFMT"
         "EDGNU"
         "YAHPV"
         "WBIQX"
         "OCLSZ"},
        {"Diagonals", "KEYWORD", KeyRoute::Diagonals, 'J',
         "KEWDF"
         "YOAGM"
         "RBHNS"
         "CIPTV"
         "LQUXZ"},
        {"Spiral", "KEYWORD", KeyRoute::Spiral, 'J',
         "KEYWO"
         "MNPQR"
         "LXZSD"
         "IVUTA"
         "HGFCB"},
        {"EmptyKeywordRows", "", KeyRoute::Rows, 'J',
         "ABCDE"
         "FGHIK"
         "LMNOP"
         "QRSTU"
         "VWXYZ"},
        {"EmptyKeywordSpiral", "", KeyRoute::Spiral, 'J',
         "ABCDE"
         "QRSTF"
         "PYZUG"
         "OXWVH"
         "NMLKI"},
        // Case, spaces, punctuation, digits and repeats fall away; J counts as I, so the second J is a
        // repeat.
        {"JoinsJToI", "Jelly jam 42!", KeyRoute::Rows, 'J',
         "IELYA"
         "MBCDF"
         "GHKNO"
         "PQRST"
         "UVWXZ"},
        {"OnlyNonLetters", "1234 -- ?", KeyRoute::Rows, 'J',
         "ABCDE"
         "FGHIK"
         "LMNOP"
         "QRSTU"
         "VWXYZ"},
        {"UtfBytesSkipped", "caf\xC3\xA9", KeyRoute::Rows, 'J',
         "CAFBD"
         "EGHIK"
         "LMNOP"
         "QRSTU"
         "VWXYZ"},
        // Another omitted letter is dropped from the keyword, and J then has a cell of its own.
        {"OmitsQ", "Quick brown", KeyRoute::Rows, 'Q',
         "UICKB"
         "ROWNA"
         "DEFGH"
         "JLMPS"
         "TVXYZ"},
        {"OmitsLowerCaseQ", "Quick brown", KeyRoute::Rows, 'q',
         "UICKB"
         "ROWNA"
         "DEFGH"
         "JLMPS"
         "TVXYZ"},
        {"OmitsZ", "zebra", KeyRoute::Columns, 'Z',
         "EDJOU"
         "BFKPV"
         "RGLQW"
         "AHMSX"
         "CINTY"},
    }),
    fixtures::CaseName);

TEST(KeywordSquareShapeTest, AlwaysHoldsTwentyFiveDistinctLettersWithoutTheOmittedOne) {
  const KeyRoute routes[] = {KeyRoute::Rows, KeyRoute::Columns, KeyRoute::Diagonals, KeyRoute::Spiral};
  // The sentence and the reversed alphabet contain every letter, so nothing is left to fill in
  // after the keyword; the empty one leaves the whole square to the alphabet. With J omitted,
  // "jjjjj" counts as I.
  const std::string_view keywords[] = {"",
                                       "Kestrune",
                                       "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
                                       "jjjjj",
                                       "zyxwvutsrqponmlkjihgfedcba",
                                       "I, J and 1 or 2"};
  for (const KeyRoute route : routes) {
    for (const std::string_view keyword : keywords) {
      // Each letter is omitted in turn, including ones the keyword holds, such as K in "Kestrune".
      for (char omitted = 'A'; omitted <= 'Z'; ++omitted) {
        const std::string square = KeywordSquare(keyword, route, omitted);
        SCOPED_TRACE(std::string(keyword) + " without " + omitted + " along route " +
                     std::to_string(static_cast<int>(route)));
        ASSERT_EQ(square.size(), 25u);
        bool seen[26]{};
        for (const char c : square) {
          // Fatal because c - 'A' indexes seen below: any other character would reach outside the
          // 26 entries.
          ASSERT_TRUE(c >= 'A' && c <= 'Z') << square;
          EXPECT_FALSE(seen[c - 'A']) << c << " twice in " << square;
          seen[c - 'A'] = true;
        }
        // Together with the size and the repeat check, this shows that the square holds exactly
        // the other 25 letters, each once.
        EXPECT_FALSE(seen[omitted - 'A']) << square;
      }
    }
  }
}

TEST(KeywordSquareShapeTest, ColumnsAreTheRowsSquareTransposed) {
  for (const std::string_view keyword : {"", "Kestrune", "Periodic bifid"}) {
    const std::string rows = KeywordSquare(keyword, KeyRoute::Rows);
    const std::string columns = KeywordSquare(keyword, KeyRoute::Columns);
    for (int r = 0; r < 5; ++r) {
      // The keyword KEYWORD, for example, would give R on both sides at r = 0, c = 1: columns[1]
      // and rows[5].
      for (int c = 0; c < 5; ++c) EXPECT_EQ(columns[r * 5 + c], rows[c * 5 + r]) << keyword << r << c;
    }
  }
}

TEST(KeywordSquareShapeTest, RejectsAnOmittedCharacterThatIsNoLetter) {
  // '@', '[', '`' and '{' border the two letter ranges, since both cases are accepted: 'q' gives
  // the same square as 'Q' above. '\xC3' is negative where char is signed, so it must not be used
  // as an index unchecked.
  for (const char omitted : {'1', ' ', '\0', '@', '[', '`', '{', '.', '\xC3'}) {
    // The keyword is valid, so only the omitted character can cause the throw. It is printed as a
    // number because '\0' would not show in the message.
    EXPECT_THROW(KeywordSquare("KEYWORD", KeyRoute::Rows, omitted), std::invalid_argument)
        << static_cast<int>(omitted);
  }
}

}  // namespace
}  // namespace bifid
