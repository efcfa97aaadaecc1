// Tests for the square search: solving a known text, fixed cells, determinism, refused input, the stop flag,
// the decisive test on texts without a solution, and the period settled by search.
// SPDX-License-Identifier: MIT
#include "core/square_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/decipher.h"
#include "tests/core/encipher.h"
#include "tests/core/test_support.h"

namespace bifid {
namespace {

// Written for these tests: plain English prose, a little over 300 letters.
constexpr std::string_view Prose =
    "On the morning of the fair the whole village was awake before the sun, and the baker had already sold "
    "his first tray of bread when the carts began to arrive from the farms along the river. Children ran "
    "between the stalls with their pockets full of coins, and the old schoolmaster stood by the well "
    "telling anyone who would listen that the weather would hold until the evening, as it always had.";

// A fixed square (the alphabet without J, shuffled by a fixed seed) and the seed the tests use; a run that
// fails prints both, and KESTRUNE_SEARCH_TEST_SEED replays another.
std::uint64_t TestSeed() {
  const char* given = std::getenv("KESTRUNE_SEARCH_TEST_SEED");
  const std::uint64_t seed = given != nullptr ? std::strtoull(given, nullptr, 10) : 1;
  return seed;
}

std::string TestSquare() {
  std::mt19937 random(20261216);
  return fixtures::RandomSquare(random);
}

std::string Plain(std::size_t letters) { return fixtures::PlainLetters(Prose).substr(0, letters); }

SearchRequest RequestFor(const std::string& cipher, std::int32_t period, std::int64_t steps) {
  SearchRequest request;
  request.CipherText = cipher;
  request.Period = period;
  std::fill(request.Fixed, request.Fixed + 25, EmptyCell);
  request.Seed = TestSeed();
  request.MaxSteps = steps;
  return request;
}

std::string Deciphered(const std::string& cipher, std::int32_t period, const char* square) {
  SolverState state;
  fixtures::SetCipher(state, cipher);
  fixtures::SetSquare(state, std::string_view(square, 25));
  state.Period = period;
  Decipher(state);
  std::string plain(state.PlainText, cipher.size());
  for (char& c : plain) c = ToKeyLetter(c);
  return plain;
}

double RightShare(const std::string& a, const std::string& b) {
  std::size_t right = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) right += a[i] == b[i];
  return double(right) / double(std::max(a.size(), std::size_t(1)));
}

// Every cell holds a letter, no letter twice, and the zero byte follows.
void ExpectWholeSquare(const SearchResult& result) {
  std::set<char> letters;
  for (int cell = 0; cell < 25; ++cell) {
    EXPECT_TRUE(IsCipherLetter(result.Square[cell])) << "cell " << cell;
    letters.insert(result.Square[cell]);
  }
  EXPECT_EQ(letters.size(), 25u) << std::string(result.Square, 25);
  EXPECT_EQ(result.Square[25], '\0');
}

const std::atomic<bool> Never{false};

TEST(SquareSearch, SolvesAKnownTextAndSaysSo) {
  const std::string plain = Plain(300);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), 7);
  const SearchResult result = SearchSquare(RequestFor(cipher, 7, 4'000'000), Never);
  SCOPED_TRACE("seed " + std::to_string(TestSeed()) + ", square " + TestSquare());
  ExpectWholeSquare(result);
  const std::string found = Deciphered(cipher, 7, result.Square);
  EXPECT_GE(RightShare(found, plain), 0.9) << found;
  EXPECT_TRUE(result.Decisive) << result.Score;
  EXPECT_GE(result.Score, DecisiveScore(300));
  EXPECT_LT(result.Steps, 4'000'000) << "a decisive search returns before its budget";
  // The score is that of the plaintext the square gives.
  EXPECT_NEAR(result.Score, TetragramScore(found), 1e-9);
}

struct FixedCase {
  const char* name;
  const char* fixed;  // 25 cells
};

const FixedCase FixedCases[] = {
    {"OneCell", "..........Q.............."},     {"WholeRow", ".....VWXYZ..............."},
    {"WholeColumn", "A....B....C....D....E...."}, {"EightScattered", "E...T..A....O...N.I..S..R"},
    {"AllButTwo", "ABCDEFGHIKLMNOPQRSTUVWX.."},   {"Full", "ZYXWVUTSRQPONMLKIHGFEDCBA"},
    {"HoldsJ", "J....................A..."},
};

class FixedCells : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedCells, StayWhereTheyAre) {
  const std::string plain = Plain(120);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), 6);
  SearchRequest request = RequestFor(cipher, 6, 20'000);
  std::copy(GetParam().fixed, GetParam().fixed + 25, request.Fixed);
  const SearchResult result = SearchSquare(request, Never);
  ExpectWholeSquare(result);
  for (int cell = 0; cell < 25; ++cell) {
    if (GetParam().fixed[cell] != EmptyCell) {
      EXPECT_EQ(result.Square[cell], GetParam().fixed[cell]) << cell;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, FixedCells, testing::ValuesIn(FixedCases), fixtures::CaseName);

TEST(SquareSearch, ZeroBytesInFixedAreEmptyCells) {
  SearchRequest request = RequestFor(fixtures::Encipher(Plain(60), TestSquare(), 5), 5, 5'000);
  std::fill(request.Fixed, request.Fixed + 26, '\0');
  request.Fixed[3] = 'K';
  const SearchResult result = SearchSquare(request, Never);
  ExpectWholeSquare(result);
  EXPECT_EQ(result.Square[3], 'K');
}

TEST(SquareSearch, SameRequestSameResult) {
  const std::string cipher = fixtures::Encipher(Plain(150), TestSquare(), 9);
  const SearchRequest request = RequestFor(cipher, 9, 40'000);
  const SearchResult first = SearchSquare(request, Never);
  const SearchResult second = SearchSquare(request, Never);
  EXPECT_EQ(std::string(first.Square), std::string(second.Square));
  EXPECT_EQ(first.Score, second.Score);
  EXPECT_EQ(first.Decisive, second.Decisive);
  EXPECT_EQ(first.Steps, second.Steps);

  // Another seed takes another road (a different square or a different number of steps).
  SearchRequest other = request;
  other.Seed = request.Seed + 1;
  other.MaxSteps = 3'000;  // too few to reach the same end
  const SearchResult third = SearchSquare(other, Never);
  SearchRequest shortRun = request;
  shortRun.MaxSteps = 3'000;
  EXPECT_NE(std::string(third.Square), std::string(SearchSquare(shortRun, Never).Square));
}

// Under 100 letters nothing ends the search early: it stays the same from a seed across the end of a cycle
// (300,000 proposals), where it starts again from its best square or a fresh one.
TEST(SquareSearch, SameRequestSameResultOnAShortText) {
  const std::string cipher = fixtures::Encipher(Plain(60), TestSquare(), 6);
  const SearchRequest request = RequestFor(cipher, 6, 320'000);
  const SearchResult first = SearchSquare(request, Never);
  const SearchResult second = SearchSquare(request, Never);
  EXPECT_EQ(std::string(first.Square), std::string(second.Square));
  EXPECT_EQ(first.Score, second.Score);
  EXPECT_EQ(first.Steps, second.Steps);
  EXPECT_FALSE(first.Decisive);
}

struct RefusedCase {
  const char* name;
  std::string cipher;
  std::int32_t period;
  const char* fixed;
  std::int64_t steps;
};

const RefusedCase RefusedCases[] = {
    {"PeriodZero", "ABCDEFGH", 0, ".........................", 10},
    {"PeriodNegative", "ABCDEFGH", -4, ".........................", 10},
    {"LowerCaseLetter", "ABCdEFGH", 3, ".........................", 10},
    {"Space", "ABC EFGH", 3, ".........................", 10},
    {"HighByte", std::string("ABC\xC3\x89", 5), 3, ".........................", 10},
    {"LetterFixedTwice", "ABCDEFGH", 3, "A.......A................", 10},
    {"FixedDigit", "ABCDEFGH", 3, "....7....................", 10},
    {"FixedLowerCase", "ABCDEFGH", 3, "....a....................", 10},
    {"NegativeBudget", "ABCDEFGH", 3, ".........................", -1},
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithInvalidArgument) {
  SearchRequest request = RequestFor(GetParam().cipher, GetParam().period, GetParam().steps);
  std::copy(GetParam().fixed, GetParam().fixed + 25, request.Fixed);
  EXPECT_THROW(SearchSquare(request, Never), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, Refused, testing::ValuesIn(RefusedCases), fixtures::CaseName);

TEST(SquareSearch, PeriodSearchRefusesBadInput) {
  EXPECT_THROW(SearchPeriods("ABCDEFGHIK", 0, 5, 1, 10, Never), std::invalid_argument);
  EXPECT_THROW(SearchPeriods("ABCDEFGHIK", -2, 5, 1, 10, Never), std::invalid_argument);
  EXPECT_THROW(SearchPeriods("ABCDEFGHIk", 2, 5, 1, 10, Never), std::invalid_argument);
  EXPECT_THROW(SearchPeriods("ABCDEFGHIK", 2, 5, 1, 0, Never), std::invalid_argument);
}

struct ShortCase {
  const char* name;
  std::string cipher;
  std::int32_t period;
};

// Texts with nothing to score, periods past the text, every letter of the alphabet: a whole square, no
// crash, never decisive.
const ShortCase ShortCases[] = {
    {"Empty", "", 5},
    {"OneLetter", "Q", 5},
    {"ThreeLetters", "QQQ", 1},
    {"FourLetters", "ABCD", 2},
    {"PeriodPastTheText", "THEQUICKBROWNFOX", 500},
    {"AllTwentySixLetters", "THEQUICKBROWNFOXJUMPSOVERTHELAZYDOG", 4},
};

class ShortTexts : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortTexts, GiveAWholeSquareAndNoVerdict) {
  const SearchResult result = SearchSquare(RequestFor(GetParam().cipher, GetParam().period, 2'000), Never);
  ExpectWholeSquare(result);
  EXPECT_FALSE(result.Decisive);
  if (GetParam().cipher.size() < 4) {
    EXPECT_EQ(result.Score, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, ShortTexts, testing::ValuesIn(ShortCases), fixtures::CaseName);

TEST(SquareSearch, StopsWhenToldBeforeStarting) {
  const std::atomic<bool> stop{true};
  const std::string cipher = fixtures::Encipher(Plain(200), TestSquare(), 8);
  const SearchResult result = SearchSquare(RequestFor(cipher, 8, 0), stop);  // no budget: only stop ends it
  ExpectWholeSquare(result);
  EXPECT_LE(result.Steps, 256);
}

TEST(SquareSearch, StopsWhenToldWhileRunning) {
  // Random letters never turn decisive, so without the flag this search would run for ever.
  std::mt19937 random(7);
  std::string cipher;
  for (int i = 0; i < 200; ++i) cipher += "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> seen{0};
  std::thread stopper([&] {
    // Stop once the search has shown it is under way.
    while (seen.load() == 0) std::this_thread::yield();
    stop = true;
  });
  const SearchResult result = SearchSquare(RequestFor(cipher, 8, 0), stop, [&](const SearchResult& best) {
    seen = std::max<std::int64_t>(best.Steps, 1);
  });
  stopper.join();
  EXPECT_GT(result.Steps, 0);
  EXPECT_FALSE(result.Decisive);
}

struct NoSolutionCase {
  const char* name;
  int kind;  // 0 random letters, 1 wrong period, 2 shuffled English
  std::int32_t period;
};

const NoSolutionCase NoSolutionCases[] = {
    {"RandomLetters", 0, 7},
    {"WrongPeriodNear", 1, 8},
    {"WrongPeriodFar", 1, 13},
    {"ShuffledEnglish", 2, 7},
};

class NoSolution : public testing::TestWithParam<NoSolutionCase> {};

TEST_P(NoSolution, IsNeverDecisive) {
  std::mt19937 random{unsigned(TestSeed())};
  std::string cipher = fixtures::Encipher(Plain(150), TestSquare(), 7);
  if (GetParam().kind == 0) {
    for (char& c : cipher) c = "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
  } else if (GetParam().kind == 2) {
    std::string shuffled = Plain(150);
    for (std::size_t i = shuffled.size() - 1; i > 0; --i)
      std::swap(shuffled[i], shuffled[random() % (i + 1)]);
    cipher = fixtures::Encipher(shuffled, TestSquare(), 7);
  }
  const SearchResult result = SearchSquare(RequestFor(cipher, GetParam().period, 60'000), Never);
  EXPECT_FALSE(result.Decisive) << result.Score;
  EXPECT_LT(result.Score, DecisiveScore(150));
  EXPECT_EQ(result.Steps, 60'000);
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, NoSolution, testing::ValuesIn(NoSolutionCases), fixtures::CaseName);

TEST(SquareSearch, DecisiveNeedsEnoughLettersAndRisesWithFewer) {
  EXPECT_EQ(DecisiveScore(0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(DecisiveScore(80), std::numeric_limits<double>::infinity());
  EXPECT_EQ(DecisiveScore(99), std::numeric_limits<double>::infinity());
  EXPECT_LE(DecisiveScore(300), DecisiveScore(150));
  EXPECT_LT(DecisiveScore(150), DecisiveScore(100));
  // Always below what English itself scores, so that a solved text can be decisive.
  EXPECT_LT(DecisiveScore(100), TetragramScore(Plain(100)));
}

// Texts on which searches once called squares decisive that read only 16-88 % of the letters right: the
// cipher text, its period, and the true square.
struct NearMissCase {
  const char* name;
  const char* cipher;
  std::int32_t period;
  const char* square;
  const char* nearMiss;  // a square partly right that once passed as decisive, or "" when none is kept
};

const NearMissCase NearMissCases[] = {
    {"Period9",
     "SPBRYBSFMOFWQDVSYNTMYBXUVSWMZVSEAAVQNTTZACTUAMAUBPDZCKLUGNMQYVQBPMNLQAAQTDBPTWSOZGVOKLGAAITITVNUMLEA",
     9, "ISCQBEYZNMDKXFHAOGPVULTRW", "ISCQBEYMNZDKXRHAOVPGULTFW"},
    {"Period8",
     "HBORMWATMHZBHAHDYNSMPBSWYOYXCWPATALFDDLRIBBHHUZDSTIITTVAYWIWPXPVHZLSEGRTOINBNXCWWHUBAEPWMOKSNZATHKIL",
     8, "APXZCEHWINTYRLQDOBUMVKSGF", ""},
    {"Period6",
     "ITXHIGHNGHOLTTVMIUYZPOYCSRMOGABGEZMEVMEIMRYNCOXTENSFKPHEREHCXSHGPUMORWLGHINITDSZYIFPERXHCGSHMPUWOGLM",
     6, "EGDMRFPIBOUTKZLHNSVXQAYWC", "EWGMRZPIQOUTDBKHNSVXFLACY"},
    {"Period7Long",
     "LMPELWTRUFVONNGBEHNRWGCNGRLNDZTWWBHXFKPAVSWILFPFEMLHUTFRUEZRHWNFCVWAFPAELWROHQWQBNFRZFZYWOHHFEPNOWKAEES"
     "RBNTR"
     "ETHUZKWTZPLSQGHSFNEQWRBNTADAUTWRPFUTPRTAUO",
     7, "MLEKUDTFQABWRYNZCOGIXSHVP", "QLEMUDTFGAYWRBNZCOXIVSHKP"},
    {"Period8Short", "SAKPKNOWWNDPOGAOYFTVWPRWIZPYAVKOHKLVEDSDTHPTHIWODPYFAOWPGTSAXHKNKPWNOWOGDPYFAOWP", 8,
     "YSOMBVQARGDNIKXLCWZTFPEHU", ""},
};

class NearMisses : public testing::TestWithParam<NearMissCase> {};

TEST_P(NearMisses, AreNeverDecisive) {
  const NearMissCase& text = GetParam();
  const std::string truth = Deciphered(text.cipher, text.period, text.square);
  // The squares once taken for solved no longer pass.
  if (*text.nearMiss != '\0') {
    const std::string misread = Deciphered(text.cipher, text.period, text.nearMiss);
    EXPECT_LT(RightShare(misread, truth), 0.9);
    EXPECT_LT(TetragramScore(misread), DecisiveScore(std::int64_t(truth.size())));
  }
  // Searches of many seeds, each short: whatever they find, a decisive square reads at least 90 % right.
  for (std::uint64_t seed = 110000; seed < 110006; ++seed) {
    SearchRequest request = RequestFor(text.cipher, text.period, 120'000);
    request.Seed = seed;
    const SearchResult result = SearchSquare(request, Never);
    if (result.Decisive) {
      EXPECT_GE(RightShare(Deciphered(text.cipher, text.period, result.Square), truth), 0.9)
          << "seed " << seed << ", square " << result.Square << ", score " << result.Score;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, NearMisses, testing::ValuesIn(NearMissCases), fixtures::CaseName);

// A 100-letter text (period 7) on which searches of about half the seeds once stopped on a square reading 82
// % of the letters right at -4.448, far above the decisive threshold (the true plaintext scores -4.149):
// every single swap and turn of three from it is worse, a pair of swaps is not. Seed 28 reaches it within
// 50,000 proposals.
TEST(SquareSearch, ADecisiveSquareIsLookedAtAPairOfSwapsFurther) {
  const std::string cipher =
      "EYVORGAVDUNUTOVMGASHFSTIXUNOVWPGSTLTEEMNPBMXIGOFOEVWSNSTNVEABSTSTEHKNSHSNKHNRECUXFOAUEKOHSNMSDKSYGBQ";
  const std::string truth = Deciphered(cipher, 7, "NFXUDASPKOTHVIQGELMWBYRCZ");
  SearchRequest request = RequestFor(cipher, 7, 120'000);
  request.Seed = 28;
  const SearchResult result = SearchSquare(request, Never);
  ASSERT_TRUE(result.Decisive) << result.Score;
  EXPECT_GE(RightShare(Deciphered(cipher, 7, result.Square), truth), 0.9) << result.Square;
  EXPECT_NEAR(result.Score, TetragramScore(truth), 1e-9);
}

TEST(SquareSearch, StopsAtOnceWhenTheStartIsDecisive) {
  // The true square with three cells left empty, chosen so that the search's first filling (the text's
  // commonest letters first) puts their letters back where they belong.
  const std::string plain = Plain(300);
  const std::string square = TestSquare();
  const std::string cipher = fixtures::Encipher(plain, square, 7);
  std::array<int, 26> count{};
  for (char c : cipher) ++count[std::size_t(c - 'A')];
  const auto commoner = [&](int cellA, int cellB) {
    return count[std::size_t(square[std::size_t(cellA)] - 'A')] >
           count[std::size_t(square[std::size_t(cellB)] - 'A')];
  };
  std::vector<int> empty;
  for (int cell = 0; cell < 25 && empty.size() < 3; ++cell) {
    if (count[std::size_t(square[std::size_t(cell)] - 'A')] == 0) continue;
    if (empty.empty() || commoner(empty.back(), cell)) empty.push_back(cell);
  }
  ASSERT_EQ(empty.size(), 3u);
  SearchRequest request = RequestFor(cipher, 7, 50'000'000);
  std::copy(square.begin(), square.end(), request.Fixed);
  for (int cell : empty) request.Fixed[cell] = EmptyCell;
  const SearchResult result = SearchSquare(request, Never);
  EXPECT_TRUE(result.Decisive);
  EXPECT_EQ(result.Steps, 0);
  EXPECT_EQ(std::string(result.Square), square);
}

TEST(SquareSearch, SettlesThePeriodBySearch) {
  const std::string plain = Plain(300);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), 7);
  const std::vector<PeriodSearch> searched = SearchPeriods(cipher, 2, 20, TestSeed(), 2'000'000, Never);
  ASSERT_FALSE(searched.empty());
  EXPECT_EQ(searched.front().Period, 7);
  EXPECT_TRUE(searched.front().Best.Decisive);
  EXPECT_GE(RightShare(Deciphered(cipher, 7, searched.front().Best.Square), plain), 0.9);
  // It stopped at the decisive period: no other is decisive, and the list runs best first.
  for (std::size_t i = 1; i < searched.size(); ++i) {
    EXPECT_FALSE(searched[i].Best.Decisive) << searched[i].Period;
    EXPECT_GE(searched[i - 1].Best.Score, searched[i].Best.Score);
  }
}

TEST(SquareSearch, PeriodSearchOfAnEmptyRangeSearchesNothing) {
  EXPECT_TRUE(SearchPeriods("ABCDEFGHIK", 9, 3, 1, 10, Never).empty());
  EXPECT_TRUE(SearchPeriods("", 2, 20, 1, 10, Never).empty());
  const std::atomic<bool> stop{true};
  EXPECT_TRUE(SearchPeriods("ABCDEFGHIKLMNOPQ", 2, 20, 1, 10, stop).empty());
}

TEST(SquareSearch, PeriodSearchStopsAtTheTextsLength) {
  const std::vector<PeriodSearch> searched = SearchPeriods("THEQUICKBROWN", 2, 500, 1, 50, Never);
  EXPECT_FALSE(searched.empty());
  for (const PeriodSearch& entry : searched) EXPECT_LE(entry.Period, 13);
}

TEST(SettleSchedule, StrongestFirstAndWithinTheTime) {
  EXPECT_TRUE(SettleSchedule({}, 30).empty());
  EXPECT_TRUE(SettleSchedule({7, 5}, 0).empty());
  const std::vector<std::int32_t> ranked = {7, 14, 5, 9, 2, 3, 4, 6, 8, 10, 11, 12};
  const std::vector<SettleSlice> schedule = SettleSchedule(ranked, 30);
  ASSERT_GE(schedule.size(), ranked.size());
  double total = 0;
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    total += schedule[i].Seconds;
    EXPECT_GT(schedule[i].Seconds, 0);
    // The first round takes the candidates in their order.
    if (i < ranked.size()) {
      EXPECT_EQ(schedule[i].Period, ranked[i]);
    }
  }
  EXPECT_NEAR(total, 30, 1e-9);
  EXPECT_GT(schedule[0].Seconds, schedule[3].Seconds);  // the strongest get more than the rest
  EXPECT_GE(schedule[3].Seconds, schedule[11].Seconds);
  // Later rounds are longer than the first.
  EXPECT_GT(schedule[ranked.size()].Seconds, schedule[0].Seconds);
  // A short total is cut, never passed.
  double shortTotal = 0;
  for (const SettleSlice& slice : SettleSchedule(ranked, 2)) shortTotal += slice.Seconds;
  EXPECT_NEAR(shortTotal, 2, 1e-9);
}

// A true crib of ten letters held at its place. At 120 letters the search alone seldom solves the text in a
// short run; the crib gives it the square, decisive. At 60 letters the search alone reads about one letter
// in twenty of this text right within half a million proposals, whatever the seed; the crib, each broken
// crib letter costed square by square as the search goes, leads it to the whole square (24 seeds of 24),
// though nothing under 100 letters is decisive.
struct CribCase {
  const char* name;
  int letters, period, offset;
  std::int64_t budget;
  bool decisive;
};

const CribCase CribCases[] = {
    {"Letters120", 120, 6, 40, 3'000'000, true},
    {"Letters60", 60, 5, 15, 500'000, false},
};

class PlantedCribs : public testing::TestWithParam<CribCase> {};

TEST_P(PlantedCribs, LeadToTheSquareAndAreHeld) {
  const CribCase& c = GetParam();
  const std::string plain = Plain(c.letters);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), c.period);
  SearchRequest request = RequestFor(cipher, c.period, c.budget);
  request.Cribs = {{plain.substr(std::size_t(c.offset), 10), c.offset}};
  const SearchResult result = SearchSquare(request, Never);
  ExpectWholeSquare(result);
  EXPECT_TRUE(result.CribsHeld);
  const std::string found = Deciphered(cipher, c.period, result.Square);
  EXPECT_EQ(found.substr(std::size_t(c.offset), 10), plain.substr(std::size_t(c.offset), 10));
  EXPECT_GE(RightShare(found, plain), 0.9) << found;
  EXPECT_EQ(result.Decisive, c.decisive) << result.Score;
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, PlantedCribs, testing::ValuesIn(CribCases), fixtures::CaseName);

TEST(SquareSearch, CribLettersAreReadAsTheBoardReadsThem) {
  // Lower case, J for I and spaces are the board's way of writing a crib; the search reads them alike.
  const std::string plain = Plain(150);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), 9);
  std::string written = plain.substr(10, 12);
  for (char& c : written) c = char(c - 'A' + 'a');
  std::replace(written.begin(), written.end(), 'i', 'j');
  written.insert(4, " ");
  SearchRequest request = RequestFor(cipher, 9, 150'000);
  request.Cribs = {{written, 10}};
  const SearchResult result = SearchSquare(request, Never);
  EXPECT_TRUE(result.CribsHeld);
  EXPECT_EQ(Deciphered(cipher, 9, result.Square).substr(10, 12), plain.substr(10, 12));
}

TEST(SquareSearch, AWrongCribIsNeverDecisive) {
  // A crib the text cannot hold where it is put: the square keeps it at the cost of the English, or breaks
  // it and says so; either way no verdict.
  const std::string plain = Plain(200);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), 7);
  SearchRequest request = RequestFor(cipher, 7, 150'000);
  request.Cribs = {{"QXQXQXQXQXQXQXQ", 20}, {"ZZVVKKZZVVKK", 100}};
  const SearchResult result = SearchSquare(request, Never);
  ExpectWholeSquare(result);
  EXPECT_FALSE(result.Decisive) << result.Score;
  if (!result.CribsHeld) {
    EXPECT_NE(Deciphered(cipher, 7, result.Square).substr(20, 15), "QXQXQXQXQXQXQXQ");
  }
}

struct RefusedCribCase {
  const char* name;
  std::string crib;
  std::int32_t offset;
};

// The text is 60 letters long.
const RefusedCribCase RefusedCribCases[] = {
    {"NoLetters", "12 -!", 0},      {"Empty", "", 3},
    {"NegativeOffset", "THE", -1},  {"PastTheEnd", "THEWORD", 54},
    {"OffsetPastTheText", "A", 60},
};

class RefusedCribs : public testing::TestWithParam<RefusedCribCase> {};

TEST_P(RefusedCribs, WithInvalidArgument) {
  SearchRequest request = RequestFor(fixtures::Encipher(Plain(60), TestSquare(), 5), 5, 100);
  request.Cribs = {{"THE", 0}, {GetParam().crib, GetParam().offset}};
  EXPECT_THROW(SearchSquare(request, Never), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(SquareSearch, RefusedCribs, testing::ValuesIn(RefusedCribCases), fixtures::CaseName);

TEST(SquareSearch, ACribAtTheVeryEndFits) {
  const std::string plain = Plain(60);
  SearchRequest request = RequestFor(fixtures::Encipher(plain, TestSquare(), 5), 5, 100);
  request.Cribs = {{"a-b-c", 57}};  // three letters, the last at the text's last place
  EXPECT_NO_THROW(SearchSquare(request, Never));
}

TEST(SettlePeriod, FindsTheTruePeriodAndStops) {
  const std::string plain = Plain(300);
  const std::string cipher = fixtures::Encipher(plain, TestSquare(), 7);
  const std::vector<PeriodSearch> settled = SettlePeriod(cipher, 2, 20, TestSeed(), 20'000'000, Never);
  ASSERT_FALSE(settled.empty());
  EXPECT_EQ(settled.front().Period, 7);
  EXPECT_TRUE(settled.front().Best.Decisive);
  EXPECT_GE(RightShare(Deciphered(cipher, 7, settled.front().Best.Square), plain), 0.9);
  std::set<std::int32_t> periods;
  for (std::size_t i = 0; i < settled.size(); ++i) {
    EXPECT_TRUE(periods.insert(settled[i].Period).second) << "one entry a period";
    if (i > 0) {
      EXPECT_FALSE(settled[i].Best.Decisive) << settled[i].Period;
      EXPECT_GE(settled[i - 1].Best.Score, settled[i].Best.Score);
    }
  }
}

TEST(SettlePeriod, SameArgumentsSameResultWithinTheBudget) {
  // Random letters: nothing turns decisive, so the whole budget is spent, over several rounds.
  std::mt19937 random(11);
  std::string cipher;
  for (int i = 0; i < 60; ++i) cipher += "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
  const std::vector<PeriodSearch> first = SettlePeriod(cipher, 4, 7, 5, 1'200'000, Never);
  const std::vector<PeriodSearch> second = SettlePeriod(cipher, 4, 7, 5, 1'200'000, Never);
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].Period, second[i].Period);
    EXPECT_EQ(std::string(first[i].Best.Square), std::string(second[i].Best.Square));
    EXPECT_EQ(first[i].Best.Score, second[i].Best.Score);
    EXPECT_FALSE(first[i].Best.Decisive);
  }
}

TEST(SettlePeriod, EmptyRangeTextOrStopSearchNothing) {
  EXPECT_TRUE(SettlePeriod("ABCDEFGHIK", 9, 3, 1, 1000, Never).empty());
  EXPECT_TRUE(SettlePeriod("", 2, 20, 1, 1000, Never).empty());
  const std::atomic<bool> stop{true};
  EXPECT_TRUE(SettlePeriod("ABCDEFGHIKLMNOPQ", 2, 20, 1, 0, stop).empty());
  // Periods past the text are left out.
  for (const PeriodSearch& entry : SettlePeriod("THEQUICKBROWN", 2, 500, 1, 20'000, Never))
    EXPECT_LE(entry.Period, 13);
}

TEST(SettlePeriod, RefusesBadInput) {
  EXPECT_THROW(SettlePeriod("ABCDEFGHIK", 0, 5, 1, 10, Never), std::invalid_argument);
  EXPECT_THROW(SettlePeriod("ABCDEFGHIk", 2, 5, 1, 10, Never), std::invalid_argument);
  EXPECT_THROW(SettlePeriod("ABCDEFGHIK", 2, 5, 1, -1, Never), std::invalid_argument);
}

TEST(TetragramScore, EnglishAboveNoise) {
  EXPECT_EQ(TetragramScore("ABC"), 0);
  EXPECT_GT(TetragramScore("THEREWASATIMEWHENTHEHOUSESTOODEMPTY"),
            TetragramScore("QXZVKQJXZWVQKXZJQVXKZWQJXVZKQXWZVJ"));
  // J reads as I, as the table counts it.
  EXPECT_EQ(TetragramScore("JNTHE"), TetragramScore("INTHE"));
}

}  // namespace
}  // namespace bifid
