// Tests for the keyword search: the true keyword found under each route and period, the words read as the
// contract says, periods past the text left out, the order of equal scores, refused input, the stop flag and
// progress, the decisive test on texts of no keyword; and the keyword read back from a square.
// SPDX-License-Identifier: MIT
#include "core/keyword_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/key_square.h"
#include "core/square_search.h"
#include "tests/core/encipher.h"
#include "tests/core/test_support.h"

namespace bifid {
namespace {

// Written for these tests: plain English prose.
constexpr std::string_view Prose =
    "The keeper climbed the stairs of the lighthouse every evening at dusk to light the great lamp, and the "
    "fishing boats that came home late steered by its beam past the rocks at the mouth of the harbour.";

std::string Plain(std::size_t letters) { return fixtures::PlainLetters(Prose).substr(0, letters); }

// Some real words among a few thousand made-up ones of 3 to 10 letters, all from a fixed seed.
std::vector<std::string> WordList() {
  std::vector<std::string> words = {"orchard", "lantern", "Lighthouse", "keeper",
                                    "zebra",   "harbour", "quartz"};
  std::mt19937 random(20261217);
  for (int w = 0; w < 3000; ++w) {
    std::string word;
    const int letters = 3 + int(random() % 8);
    for (int k = 0; k < letters; ++k) word += char('a' + random() % 26);
    words.push_back(word);
  }
  return words;
}

const std::atomic<bool> Never{false};

struct FindCase {
  const char* name;
  const char* keyword;
  KeyRoute route;
  std::int32_t period;
  std::size_t letters;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindsTheKeyword : public testing::TestWithParam<FindCase> {};

TEST_P(FindsTheKeyword, FirstWithItsRouteAndPeriod) {
  const FindCase& c = GetParam();
  const std::string square = KeywordSquare(c.keyword, c.route);
  const std::string cipher = fixtures::Encipher(Plain(c.letters), square, c.period);
  const std::vector<KeywordMatch> matches = SearchKeywords(cipher, 5, 11, WordList(), 5, Never);
  ASSERT_EQ(matches.size(), 5u);
  const KeywordMatch& first = matches[0];
  EXPECT_EQ(first.Keyword, c.keyword);
  EXPECT_EQ(first.Route, c.route);
  EXPECT_EQ(first.Period, c.period);
  EXPECT_EQ(std::string(first.Square), square);
  EXPECT_TRUE(first.Decisive) << first.Score;
  for (std::size_t m = 1; m < matches.size(); ++m) {
    EXPECT_FALSE(matches[m].Decisive);
    EXPECT_LE(matches[m].Score, matches[m - 1].Score);
    EXPECT_EQ(std::string(matches[m].Square), KeywordSquare(matches[m].Keyword, matches[m].Route));
  }
  // The score is that of the plaintext the square gives.
  EXPECT_NEAR(first.Score, TetragramScore(Plain(c.letters)), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(KeywordSearch, FindsTheKeyword,
                         testing::ValuesIn(std::vector<FindCase>{
                             {"RowsPeriod5", "ORCHARD", KeyRoute::Rows, 5, 40},
                             {"ColumnsPeriod8", "LANTERN", KeyRoute::Columns, 8, 40},
                             {"DiagonalsPeriod11", "LIGHTHOUSE", KeyRoute::Diagonals, 11, 50},
                             {"SpiralPeriod6", "QUARTZ", KeyRoute::Spiral, 6, 40},
                         }),
                         fixtures::CaseName);

TEST(KeywordSearch, ReadsWordsAsTheContractSays) {
  const std::string cipher = fixtures::Encipher(Plain(60), KeywordSquare("LANTERNS", KeyRoute::Rows), 7);
  struct Case {
    std::vector<std::string> words;
    std::string named;   // the keyword of the first match, "" for no match at all
    std::string square;  // the keyword of its square
  };
  const std::vector<Case> cases = {
      // Lower case taken as upper case, other bytes skipped; of words giving one square, the first of letters
      // alone names it.
      {{"lantern's", "Lanterns", "LANTERNS"}, "LANTERNS", "LANTERNS"},
      {{"lan-terns!", "LaNtErNs\xc3\xa9"}, "LAN-TERNS!", "LANTERNS"},
      // J counts as I.
      {{"lanternsj"}, "LANTERNSJ", "LANTERNSI"},
      // No letters: skipped.
      {{"", "123", "--- '", "\xc3\xa9"}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    const std::vector<KeywordMatch> matches = SearchKeywords(cipher, 5, 11, c.words, 3, Never);
    if (c.named.empty()) {
      EXPECT_TRUE(matches.empty()) << c.words.size();
      continue;
    }
    ASSERT_FALSE(matches.empty()) << c.named;
    EXPECT_EQ(matches[0].Keyword, c.named);
    const auto same = [&](const KeywordMatch& m) {
      return std::string(m.Square) == KeywordSquare(c.square, m.Route);
    };
    EXPECT_TRUE(std::all_of(matches.begin(), matches.end(), same)) << c.named;
  }
}

TEST(KeywordSearch, TriesEachSquareOnceUnderEveryRouteAndPeriodThatFits) {
  const std::vector<std::string> words = {"abc", "ABCD", "zebra", "cab", "a.b.c"};  // three squares
  const std::string cipher = fixtures::Encipher(Plain(7), KeywordSquare("ZEBRA", KeyRoute::Rows), 5);
  const std::vector<KeywordMatch> all = SearchKeywords(cipher, 5, 11, words, 1000, Never);
  // Periods 5, 6 and 7 fit a text of 7 letters: 3 squares, 4 routes, 3 periods.
  ASSERT_EQ(all.size(), 36u);
  std::set<std::string> tried;
  for (const KeywordMatch& m : all) {
    EXPECT_GE(m.Period, 5);
    EXPECT_LE(m.Period, 7);
    tried.insert(std::string(m.Square) + char('0' + m.Period));
    EXPECT_TRUE(m.Keyword == "ABC" || m.Keyword == "ZEBRA" || m.Keyword == "CAB") << m.Keyword;
  }
  EXPECT_EQ(tried.size(), 36u);
  EXPECT_TRUE(SearchKeywords(cipher, 8, 11, words, 10, Never).empty()) << "no period fits";
  EXPECT_TRUE(SearchKeywords(cipher, 5, 11, words, 0, Never).empty());
  EXPECT_TRUE(SearchKeywords("", 1, 11, words, 10, Never).empty());
}

TEST(KeywordSearch, ShortTextsKeepTheOrderOfTheListRoutesAndPeriods) {
  // Three letters make no window: every square scores 0 and none is decided.
  const std::vector<KeywordMatch> matches = SearchKeywords("QXZ", 2, 3, {"first", "second"}, 20, Never);
  ASSERT_EQ(matches.size(), 16u);
  std::size_t k = 0;
  for (const char* word : {"FIRST", "SECOND"}) {
    for (KeyRoute route : {KeyRoute::Rows, KeyRoute::Columns, KeyRoute::Diagonals, KeyRoute::Spiral}) {
      for (std::int32_t period : {2, 3}) {
        EXPECT_EQ(matches[k].Keyword, word);
        EXPECT_EQ(matches[k].Route, route);
        EXPECT_EQ(matches[k].Period, period);
        EXPECT_EQ(matches[k].Score, 0);
        EXPECT_FALSE(matches[k].Decisive);
        ++k;
      }
    }
  }
}

TEST(KeywordSearch, RefusesWhatTheContractRefuses) {
  const std::vector<std::string> words = {"lantern"};
  EXPECT_THROW(SearchKeywords("ABCDEF", 0, 11, words, 5, Never), std::invalid_argument);
  EXPECT_THROW(SearchKeywords("ABCDEF", -3, 11, words, 5, Never), std::invalid_argument);
  for (const char* text : {"ABCdEF", "ABC EF", "ABC\xc3\x89"}) {
    EXPECT_THROW(SearchKeywords(text, 5, 11, words, 5, Never), std::invalid_argument) << text;
  }
  EXPECT_THROW(SearchKeywords(std::string("AB\0C", 4), 5, 11, words, 5, Never), std::invalid_argument);
  // A word list of any bytes is taken as it is.
  EXPECT_NO_THROW(SearchKeywords("ABCDEF", 1, 3, {std::string("\0\xff\x80z", 4)}, 5, Never));
}

TEST(KeywordSearch, StopsWhenAskedAndTellsProgress) {
  const std::vector<std::string> words = WordList();
  const std::string cipher = fixtures::Encipher(Plain(40), KeywordSquare("KEEPER", KeyRoute::Rows), 6);
  std::vector<std::size_t> told;
  const auto all =
      SearchKeywords(cipher, 5, 11, words, 3, Never, [&](std::size_t done) { told.push_back(done); });
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), words.size());
  EXPECT_EQ(all.size(), 3u);

  // Stopped before it starts: nothing tried. Stopped from progress: the best of the words behind it.
  const std::atomic<bool> stopped{true};
  EXPECT_TRUE(SearchKeywords(cipher, 5, 11, words, 3, stopped).empty());
  std::atomic<bool> stop{false};
  told.clear();
  const auto part = SearchKeywords(cipher, 5, 11, words, 3, stop, [&](std::size_t done) {
    told.push_back(done);
    if (done > 0) stop = true;
  });
  EXPECT_FALSE(part.empty());
  EXPECT_LT(told.back(), words.size()) << "a stopped search does not say it went through the list";
  for (const KeywordMatch& m : part) EXPECT_FALSE(m.Decisive) << "a word not tried may read better";
}

TEST(KeywordSearch, NeverDecidesATextOfNoKeywordSquare) {
  const unsigned seed = fixtures::TestSeed(27);
  std::mt19937 random(seed);
  const std::vector<std::string> words = WordList();
  const std::string plain = fixtures::PlainLetters(Prose);
  for (int t = 0; t < 12; ++t) {
    const std::size_t letters = 25 + random() % 40;
    const std::string text = plain.substr(random() % (plain.size() - letters), letters);
    const std::string cipher =
        fixtures::Encipher(text, fixtures::RandomSquare(random), 5 + int(random() % 7));
    for (const KeywordMatch& m : SearchKeywords(cipher, 5, 11, words, 3, Never))
      EXPECT_FALSE(m.Decisive) << letters << " letters, " << m.Keyword << " scores " << m.Score;
  }
}

TEST(KeywordSearch, DecisiveThresholdByLength) {
  EXPECT_EQ(DecisiveKeywordScore(24), std::numeric_limits<double>::infinity());
  EXPECT_EQ(DecisiveKeywordScore(0), std::numeric_limits<double>::infinity());
  // Never easier for a shorter text.
  for (std::int64_t letters = 25; letters < 800; ++letters)
    EXPECT_GE(DecisiveKeywordScore(letters), DecisiveKeywordScore(letters + 1)) << letters;
  // Always above what wrong squares reach at any length (the square search's figures).
  for (std::int64_t letters : {25, 40, 100, 800}) EXPECT_GT(DecisiveKeywordScore(letters), -5.3);
}

// The keyword read back from a square, relabelled or not.
struct ReadCase {
  const char* name;
  const char* keyword;
  KeyRoute route;
  char omitted;
  std::array<int, 5> order;  // how the square's rows and columns were moved
  const char* read;          // the keyword letters read back
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadsTheKeyword : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsTheKeyword, AndTheWayBack) {
  const ReadCase& c = GetParam();
  SolverState state;
  fixtures::SetSquare(state, KeywordSquare(c.keyword, c.route, c.omitted));
  RelabelSquare(state, c.order);
  const std::optional<KeywordReading> reading = ReadKeyword(std::string_view(state.KeySquare, 25));
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->Letters, c.read);
  EXPECT_EQ(reading->Route, c.route);
  // Moving the rows as the reading says gives the keyword square again.
  RelabelSquare(state, reading->Order);
  EXPECT_EQ(std::string(state.KeySquare, 25), KeywordSquare(c.keyword, c.route, c.omitted));
  EXPECT_EQ(reading->Sequence.size(), 25u);
}

INSTANTIATE_TEST_SUITE_P(
    KeywordSearch, ReadsTheKeyword,
    testing::ValuesIn(std::vector<ReadCase>{
        {"RowsAsMade", "LIGHTHOUSE", KeyRoute::Rows, 'J', {0, 1, 2, 3, 4}, "LIGHTOUSE"},
        {"ColumnsRelabelled", "LANTERN", KeyRoute::Columns, 'J', {3, 0, 4, 1, 2}, "LANTER"},
        {"DiagonalsRelabelled", "ORCHARD", KeyRoute::Diagonals, 'J', {4, 3, 2, 1, 0}, "ORCHAD"},
        {"Spiral", "KEEPER", KeyRoute::Spiral, 'J', {1, 0, 2, 3, 4}, "KEPR"},
        {"LastLetterJoinsTheRun", "ZEBRA", KeyRoute::Rows, 'J', {0, 1, 2, 3, 4}, "ZEBR"},
        {"QLeftOut", "JUMBLE", KeyRoute::Rows, 'Q', {2, 1, 0, 4, 3}, "JUMBLE"},
        {"BareAlphabet", "", KeyRoute::Rows, 'J', {0, 1, 2, 3, 4}, ""},
    }),
    fixtures::CaseName);

TEST(KeywordSearch, ReadsNoKeywordFromOtherSquares) {
  std::mt19937 random(fixtures::TestSeed(5));
  for (int t = 0; t < 20; ++t) {
    const std::string square = fixtures::RandomSquare(random);
    EXPECT_FALSE(ReadKeyword(square).has_value()) << square;
  }
  EXPECT_FALSE(ReadKeyword("LIGHTOUSEABCDFKMNPQRVWXY.").has_value()) << "an empty cell";
  EXPECT_FALSE(ReadKeyword("LIGHTOUSEABCDFKMNPQRVWXYL").has_value()) << "a letter twice";
  EXPECT_FALSE(ReadKeyword("LIGHT").has_value()) << "too short";
}

TEST(KeywordSearch, SequenceOfAWord) {
  EXPECT_EQ(KeywordSequence("Jolly jumper"), "IOLYUMPERABCDFGHKNQSTVWXZ");
  EXPECT_EQ(KeywordSequence("42 -"), "");
  EXPECT_EQ(KeywordSequence("a"), "ABCDEFGHIKLMNOPQRSTUVWXYZ");
}

}  // namespace
}  // namespace bifid
