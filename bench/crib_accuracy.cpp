// How often PlaceCrib ranks the true placement first: random encipherments of an English text with random
// squares, cribs cut from the plaintext, an empty square. Prints a table; never run as a test.
// Usage: crib_accuracy [TEXT] [TRIALS] [all]   (defaults bench/texts/test.txt, 300 trials per crib length;
// "all" tries every period 2..20 instead of the true one)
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

namespace {

using namespace bifid;

constexpr std::int32_t TextLetters = 300;

// The letters of a text, upper case, J written as I (the squares here leave J out).
std::string Letters(const std::string& text) {
  std::string letters;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') continue;
    letters += c == 'J' ? 'I' : c;
  }
  return letters;
}

std::string RandomSquare(std::mt19937& random) {
  std::string square = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  std::shuffle(square.begin(), square.end(), random);
  return square;
}

// Periodic Bifid encipherment; the last group may be short and splits at its own length.
std::string Encipher(const std::string& plain, const std::string& square, int period) {
  std::array<int, 26> cell{};
  for (int q = 0; q < 25; ++q) cell[square[q] - 'A'] = q;
  std::string cipher;
  for (std::size_t s = 0; s < plain.size(); s += period) {
    const std::size_t n = std::min<std::size_t>(period, plain.size() - s);
    std::vector<int> stream(2 * n);
    for (std::size_t u = 0; u < n; ++u) {
      stream[u] = cell[plain[s + u] - 'A'] / 5;
      stream[n + u] = cell[plain[s + u] - 'A'] % 5;
    }
    for (std::size_t j = 0; j < n; ++j) cipher += square[stream[2 * j] * 5 + stream[2 * j + 1]];
  }
  return cipher;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "bench/texts/test.txt";
  const int trials = argc > 2 ? std::atoi(argv[2]) : 300;
  const bool allPeriods = argc > 3 && std::string(argv[3]) == "all";
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::string text = Letters(std::string(std::istreambuf_iterator<char>(file), {}));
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
      const std::string square = RandomSquare(random);
      SolverState state;
      ClearKeySquare(state);
      LoadCipherText(state, Encipher(plain, square, period));
      const int offset = std::uniform_int_distribution(0, TextLetters - cribLength)(random);
      const std::string crib = plain.substr(offset, cribLength);

      const auto begin = std::chrono::steady_clock::now();
      const auto placements = allPeriods ? PlaceCrib(state, crib, 2, 20) : PlaceCrib(state, crib, period, period);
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
                ranks[ranks.size() / 2], static_cast<double>(top3) / trials, listed / trials, 1000 * seconds / trials);
  }
  return 0;
}
