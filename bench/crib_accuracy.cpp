// How often PlaceCrib ranks the true placement first: random encipherments of an English text with random
// squares, cribs cut from the plaintext, an empty square. Prints a table; never run as a test.
// Usage: crib_accuracy [TRIALS] [all] [TEXT]   (defaults: 300 trials per crib length; the true period as
// the only candidate, or every period 2..20 with "all"; the held-out bench/texts/test.txt)
#include <algorithm>
#include <array>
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

constexpr std::int32_t TextLetters = 300;

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const bool allPeriods = argc > 2 && std::string(argv[2]) == "all";
  const std::string path = argc > 3 ? argv[3] : KESTRUNE_TEST_TEXT;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::string text = PlainLetters(std::string(std::istreambuf_iterator<char>(file), {}));
  if (text.size() < static_cast<std::size_t>(TextLetters)) {
    std::fprintf(stderr, "%s holds fewer than %d letters\n", path.c_str(), TextLetters);
    return 1;
  }

  std::printf("%d-letter texts, periods 5..11, empty square, %d trials per crib length, candidates: %s\n",
              TextLetters, trials, allPeriods ? "periods 2..20" : "the true period");
  std::printf("crib  first  median rank  top 3  mean listed  ms per call\n");
  for (const int cribLength : {8, 10, 12, 15}) {
    std::mt19937 random(1000 + cribLength);
    std::vector<int> ranks;
    double listed = 0;
    double seconds = 0;
    for (int trial = 0; trial < trials; ++trial) {
      const int period = std::uniform_int_distribution(5, 11)(random);
      const auto start = std::uniform_int_distribution<std::size_t>(0, text.size() - TextLetters)(random);
      const std::string plain = text.substr(start, TextLetters);
      SolverState state;
      ClearKeySquare(state);
      LoadCipherText(state, Encipher(plain, RandomSquare(random), period));
      const int offset = std::uniform_int_distribution(0, TextLetters - cribLength)(random);
      const std::string crib = plain.substr(offset, cribLength);

      const auto begin = std::chrono::steady_clock::now();
      const auto placements =
          allPeriods ? PlaceCrib(state, crib, 2, 20) : PlaceCrib(state, crib, period, period);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      listed += static_cast<double>(placements.size());
      const auto found = std::find_if(placements.begin(), placements.end(), [&](const CribPlacement& p) {
        return p.Period == period && p.Offset == offset;
      });
      if (found == placements.end()) {
        std::fprintf(stderr, "the true placement is missing (trial %d)\n", trial);
        return 1;
      }
      // Rank among placements scoring strictly higher, so that a tie does not flatter the result.
      const auto higher = std::count_if(placements.begin(), placements.end(),
                                        [&](const CribPlacement& p) { return p.Score > found->Score; });
      const auto equal = std::count_if(placements.begin(), placements.end(),
                                       [&](const CribPlacement& p) { return p.Score == found->Score; });
      ranks.push_back(static_cast<int>(higher + equal));
    }
    std::sort(ranks.begin(), ranks.end());
    const auto first = std::count(ranks.begin(), ranks.end(), 1);
    const auto top3 = std::count_if(ranks.begin(), ranks.end(), [](int r) { return r <= 3; });
    std::printf("%4d  %5.3f  %11d  %5.3f  %11.1f  %11.3f\n", cribLength, static_cast<double>(first) / trials,
                ranks[ranks.size() / 2], static_cast<double>(top3) / trials, listed / trials,
                1000 * seconds / trials);
  }
  return 0;
}
