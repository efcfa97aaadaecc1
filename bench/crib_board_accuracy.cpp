// How often the crib list, read with one true crib already placed on the board, ranks a second crib's true
// placement first: random encipherments of the held-out English text with random squares, fixed seeds.
// Prints a table; never run as a test.
// Usage: crib_board_accuracy [TEXTS] [TEXT]   (defaults: 400 texts per row, bench/texts/test.txt)
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/crib.h"
#include "core/key_square.h"
#include "core/solver_state.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

using namespace bifid;
using fixtures::Encipher;
using fixtures::PlainLetters;
using fixtures::RandomSquare;

// The true placement's rank in a list: one more than the placements listed before it with a higher score
// or a board clash less, ties counted against it so that they do not flatter the result; 0 when missing.
int RankOf(const std::vector<CribPlacement>& placements, std::int32_t period, std::int32_t offset) {
  const auto found = std::find_if(placements.begin(), placements.end(), [&](const CribPlacement& p) {
    return p.Period == period && p.Offset == offset;
  });
  if (found == placements.end()) return 0;
  const auto ahead = [&](const CribPlacement& p) {
    if (p.Clash.empty() != found->Clash.empty()) return p.Clash.empty();
    return p.Score >= found->Score && &p != &*found;
  };
  return static_cast<int>(std::count_if(placements.begin(), placements.end(), ahead)) + 1;
}

// The true placement's rank when the board only strikes out what clashes and the rest keep the order they
// have alone: what the joint reading adds beyond that.
int FilteredRank(const std::vector<CribPlacement>& joint, const std::vector<CribPlacement>& alone,
                 std::int32_t period, std::int32_t offset) {
  std::vector<CribPlacement> kept;
  for (const CribPlacement& p : alone) {
    const bool agrees = std::any_of(joint.begin(), joint.end(), [&](const CribPlacement& q) {
      return q.Period == p.Period && q.Offset == p.Offset && q.Clash.empty();
    });
    if (agrees) kept.push_back(p);
  }
  return RankOf(kept, period, offset);
}

struct Row {
  int TextLetters, CribLength;
};

struct Tally {
  std::vector<int> Ranks;
  int Missing = 0;
  void Add(int rank) {
    if (rank == 0)
      ++Missing;
    else
      Ranks.push_back(rank);
  }
  double Share(int within, int texts) const {
    return static_cast<double>(
               std::count_if(Ranks.begin(), Ranks.end(), [&](int r) { return r <= within; })) /
           texts;
  }
  int Median() {
    if (Ranks.empty()) return 0;
    std::sort(Ranks.begin(), Ranks.end());
    return Ranks[Ranks.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int texts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
  const std::string path = argc > 2 ? argv[2] : KESTRUNE_TEST_TEXT;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::string text = PlainLetters(std::string(std::istreambuf_iterator<char>(file), {}));

  std::printf(
      "Second crib's true place in the list for the current (true) period, with one true crib of the\n"
      "same length placed; %d texts per row from %s, periods 5..11, random squares, empty square.\n"
      "'alone' is the same list read without the board; 'struck' ranks the placements that agree\n"
      "with the board by their score alone.\n\n",
      texts, path.c_str());
  std::printf(
      "letters crib   first  top 3  median | alone: first  top 3 | struck: first  top 3 | listed  "
      "clashing  ms/call\n");
  for (const Row row : {Row{120, 8}, Row{100, 8}, Row{150, 8}, Row{120, 6}, Row{120, 10}}) {
    if (text.size() < static_cast<std::size_t>(row.TextLetters)) continue;
    std::mt19937 random(static_cast<unsigned>(7000 + row.TextLetters * 31 + row.CribLength));
    Tally joint, alone, filtered;
    double listed = 0, clashing = 0, seconds = 0;
    for (int trial = 0; trial < texts; ++trial) {
      const int period = std::uniform_int_distribution(5, 11)(random);
      const auto start = std::uniform_int_distribution<std::size_t>(0, text.size() - row.TextLetters)(random);
      const std::string plain = text.substr(start, static_cast<std::size_t>(row.TextLetters));
      SolverState state;
      ClearKeySquare(state);
      LoadCipherText(state, Encipher(plain, RandomSquare(random), period));
      state.Period = period;
      // Two cribs that do not overlap, the first placed on the board.
      int first = 0, second = 0;
      do {
        first = std::uniform_int_distribution(0, row.TextLetters - row.CribLength)(random);
        second = std::uniform_int_distribution(0, row.TextLetters - row.CribLength)(random);
      } while (std::abs(first - second) < row.CribLength);
      const std::vector<PlacedCrib> board{
          {plain.substr(static_cast<std::size_t>(first), row.CribLength), first}};
      const std::string crib = plain.substr(static_cast<std::size_t>(second), row.CribLength);

      const auto begin = std::chrono::steady_clock::now();
      const auto placements = PlaceCrib(state, crib, period, period, board);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      listed += static_cast<double>(placements.size());
      clashing += static_cast<double>(std::count_if(placements.begin(), placements.end(),
                                                    [](const CribPlacement& p) { return !p.Clash.empty(); }));
      joint.Add(RankOf(placements, period, second));
      const auto alonePlacements = PlaceCrib(state, crib, period, period);
      alone.Add(RankOf(alonePlacements, period, second));
      filtered.Add(FilteredRank(placements, alonePlacements, period, second));
    }
    std::printf("%7d %4d  %6.3f %6.3f %7d |        %6.3f %6.3f |         %6.3f %6.3f | %6.1f %9.1f %8.2f\n",
                row.TextLetters, row.CribLength, joint.Share(1, texts), joint.Share(3, texts), joint.Median(),
                alone.Share(1, texts), alone.Share(3, texts), filtered.Share(1, texts),
                filtered.Share(3, texts), listed / texts, clashing / texts, 1000 * seconds / texts);
    if (joint.Missing + alone.Missing + filtered.Missing > 0)
      std::printf("  the true placement was missing or struck %d times\n",
                  joint.Missing + alone.Missing + filtered.Missing);
  }
  return 0;
}
