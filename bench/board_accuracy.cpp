// How well the crib board starts the square, finds contradictions and how long it takes: random
// encipherments of the held-out English text with random squares. Prints figures; never run as a test.
// Usage: board_accuracy [TRIALS] [SEED] [TEXT]   (defaults: 200 trials per case, seed 20,
// bench/texts/test.txt) SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/crib_board.h"
#include "core/crib_classes.h"
#include "core/key_square.h"
#include "core/solver_state.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

using namespace bifid;
using fixtures::Encipher;
using fixtures::PlainLetters;
using fixtures::RandomSquare;

// Whether some relabelling of rows and columns together puts every letter of start where truth has it.
bool MatchesTruth(const std::array<char, 26>& start, const std::string& truth) {
  // Enciphering stays the same when rows and columns are renumbered by one permutation, so a start
  // can be right only up to these 120 relabellings. Beginning in ascending order lets
  // next_permutation reach all of them. With perm {1,0,2,3,4}, cell 1 of start (row 0, column 1)
  // is compared with truth[1 * 5 + 0], cell 5.
  std::array<int, 5> perm{0, 1, 2, 3, 4};
  do {
    bool all = true;
    for (int q = 0; q < 25 && all; ++q) {
      const char c = start[static_cast<std::size_t>(q)];
      // Empty cells claim nothing and are skipped, so a partial start is judged only on the
      // letters it has, and a start without letters matches at the first permutation.
      if (!IsCipherLetter(c)) continue;
      all = truth[static_cast<std::size_t>(perm[static_cast<std::size_t>(q / 5)] * 5 +
                                           perm[static_cast<std::size_t>(q % 5)])] == c;
    }
    if (all) return true;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return false;
}

// The calling thread's processor time in milliseconds: what the reading costs, whatever else runs.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Offsets for count cribs of length letters that do not overlap, in a text of textLetters.
std::vector<int> Offsets(std::mt19937& random, int count, int length, int textLetters) {
  // The whole set is redrawn whenever two cribs overlap, which keeps every non-overlapping set
  // equally likely. The loop ends only by success, so count * length must fit in textLetters.
  for (;;) {
    std::vector<int> offsets;
    for (int i = 0; i < count; ++i)
      offsets.push_back(std::uniform_int_distribution(0, textLetters - length)(random));
    std::sort(offsets.begin(), offsets.end());
    bool apart = true;
    // Once sorted, comparing neighbours is enough. With length 8, offsets 10 and 18 touch and are
    // accepted, while 10 and 17 are rejected.
    for (int i = 1; i < count; ++i) apart = apart && offsets[i] - offsets[i - 1] >= length;
    if (apart) return offsets;
  }
}

// One row of the starts table. Filled comes last with a default so that cases with an empty square
// can leave it out of their braces.
struct Case {
  const char* Name;
  int Count, Length, TextLetters;
  int Filled = 0;  // true cells filled beforehand, drawn at random
};

// Whether the board has a consistent completion, by a search with no practical limit on its effort.
bool TrulyConsistent(const SolverState& state, const std::vector<PlacedCrib>& cribs) {
  using namespace crib_detail;
  // Each crib letter's row and column are joined with the row and column nodes of the text
  // position it covers. A refused join is already a contradiction. The state must have its text
  // and period set before this, and each crib must lie inside the text, since rows and cols are
  // indexed without a check.
  Classes classes;
  std::vector<int> rows, cols;
  PositionNodes(state, state.CipherLen, state.Period, rows, cols);
  for (const PlacedCrib& crib : cribs) {
    const std::string letters = BoardLetters(crib.Crib);
    for (std::size_t t = 0; t < letters.size(); ++t) {
      const auto i = static_cast<std::size_t>(crib.Offset) + t;
      if (!classes.Join(RowOf(letters[t] - 'A'), rows[i]) || !classes.Join(ColOf(letters[t] - 'A'), cols[i]))
        return false;
    }
  }
  // Joins that all succeed do not settle the matter, so the search decides whether the remaining
  // classes can still be completed. GaveUp is asked after Feasible has run: an answer from an
  // exhausted budget is no proof, and the message on stderr marks that reference figure as
  // doubtful.
  CellSearch search(classes, classes.Roots(), 50'000'000);
  const bool feasible = search.Feasible();
  if (search.GaveUp()) std::fprintf(stderr, "a reference search gave up\n");
  return feasible;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max turns that into a single trial, so the
  // divisions by trials below never meet zero.
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20u;
  const std::string path = argc > 3 ? argv[3] : KESTRUNE_TEST_TEXT;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::string text = PlainLetters(std::string(std::istreambuf_iterator<char>(file), {}));
  std::printf("seed %u, %d trials per case, periods 5..11, random squares, empty square\n", seed, trials);

  std::printf("\nstarts: is the true start (up to relabelling) first, among the first ten?\n");
  std::printf("%-36s first   top 10  listed  tied first  ms mean  ms max  (processor time; wall max)\n",
              "case");
  for (const Case& c :
       {Case{"two 8-letter cribs, 200", 2, 8, 200}, Case{"one 12-letter crib, 200", 1, 12, 200},
        Case{"three 10-letter cribs, 800", 3, 10, 800},
        Case{"three 10-letter cribs, 800, 8 filled", 3, 10, 800, 8}}) {
    // Every case starts again from the same seed, so its figures do not depend on which cases ran
    // before it. Within a case all draws share this generator, so adding or reordering a draw
    // changes every later trial.
    std::mt19937 random(seed);
    int first = 0, top = 0, tied = 0;
    double listed = 0, total = 0, worst = 0, worstWall = 0;
    for (int trial = 0; trial < trials; ++trial) {
      const int period = std::uniform_int_distribution(5, 11)(random);
      const auto at = std::uniform_int_distribution<std::size_t>(0, text.size() - c.TextLetters)(random);
      const std::string plain = text.substr(at, static_cast<std::size_t>(c.TextLetters));
      const std::string square = RandomSquare(random);
      SolverState state;
      ClearKeySquare(state);
      LoadCipherText(state, Encipher(plain, square, period));
      state.Period = period;
      // The filled cells come from the true square, so they can never contradict the cribs, which
      // are cut from the true plaintext.
      for (int k = 0; k < c.Filled; ++k) {
        const auto q = static_cast<std::size_t>(random() % 25);
        state.KeySquare[q] = square[q];
      }
      std::vector<PlacedCrib> cribs;
      for (const int offset : Offsets(random, c.Count, c.Length, c.TextLetters))
        cribs.push_back(
            {plain.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(c.Length)), offset});
      // The wall clock is started first and read last, so it encloses the processor time. Only
      // ReadBoard runs between the two processor readings; judging its answer against the truth is
      // not charged to it.
      const auto begin = std::chrono::steady_clock::now();
      const double processor = ThreadMilliseconds();
      const BoardReading reading = ReadBoard(state, cribs, 10);
      const double ms = ThreadMilliseconds() - processor;
      worstWall = std::max(
          worstWall,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
      total += ms;
      worst = std::max(worst, ms);
      listed += static_cast<double>(reading.Starts.size());
      // Relies on the scores being listed best first. When the top two differ by less than 1e-9,
      // their order decides whether the true start counts as first, so the table shows how many
      // trials that touches.
      tied += reading.StartScores.size() >= 2 && reading.StartScores[0] - reading.StartScores[1] < 1e-9;
      // Only the earliest match counts. A match at k = 0 raises both first and top, one at k = 3
      // raises top alone, and the break keeps a trial from being counted twice.
      for (std::size_t k = 0; k < reading.Starts.size(); ++k) {
        if (!MatchesTruth(reading.Starts[k], square)) continue;
        first += k == 0;
        ++top;
        break;
      }
    }
    std::printf("%-36s %5.1f%%  %5.1f%%  %6.1f  %10d  %7.1f  %6.1f  (%.1f)\n", c.Name, 100.0 * first / trials,
                100.0 * top / trials, listed / trials, tied, total / trials, worst, worstWall);
  }

  std::printf("\ncontradictions: one true crib and one at a wrong offset, 200 letters\n");
  std::printf("crib  wrong boards  contradict (reference)  found by the board  named both\n");
  for (const int length : {5, 6, 8}) {
    std::mt19937 random(seed + static_cast<unsigned>(length));
    int contradict = 0, found = 0, both = 0, falseAlarm = 0;
    for (int trial = 0; trial < trials; ++trial) {
      const int period = std::uniform_int_distribution(5, 11)(random);
      const auto at = std::uniform_int_distribution<std::size_t>(0, text.size() - 200)(random);
      const std::string plain = text.substr(at, 200);
      SolverState state;
      ClearKeySquare(state);
      // The square is not kept, because this table asks only whether the board contradicts itself,
      // not which square it finds.
      LoadCipherText(state, Encipher(plain, RandomSquare(random), period));
      state.Period = period;
      const std::vector<int> offsets = Offsets(random, 2, length, 200);
      // Starting from the true offset makes the loop below run at least once. It also redraws when
      // the text at the new offset happens to read the same as the crib, since the crib would then
      // be true there. Nothing keeps the wrong offset clear of the first crib, so the two may
      // overlap.
      int wrong = offsets[1];
      const std::string crib =
          plain.substr(static_cast<std::size_t>(offsets[1]), static_cast<std::size_t>(length));
      while (wrong == offsets[1] ||
             plain.substr(static_cast<std::size_t>(wrong), static_cast<std::size_t>(length)) == crib)
        wrong = std::uniform_int_distribution(0, 200 - length)(random);
      const std::vector<PlacedCrib> cribs{
          {plain.substr(static_cast<std::size_t>(offsets[0]), static_cast<std::size_t>(length)), offsets[0]},
          {crib, wrong}};
      // A crib at a wrong offset can still fit some square, so the board is measured against this
      // reference and not against the number of trials. If 120 of 200 boards truly contradict and
      // ReadBoard reports 118 of them, the columns show 120 and 118. A conflict reported on a
      // board the reference can complete is a false alarm.
      const bool truly = TrulyConsistent(state, cribs);
      const BoardReading reading = ReadBoard(state, cribs, 0);
      contradict += !truly;
      found += !truly && !reading.Consistent;
      falseAlarm += truly && !reading.Consistent;
      both += !reading.Consistent && reading.Conflicting.size() == 2;
    }
    std::printf("%4d  %12d  %22d  %18d  %10d%s\n", length, trials, contradict, found, both,
                falseAlarm > 0 ? "  (false alarms!)" : "");
  }
  return 0;
}
