// What PlaceCrib costs at the record's capacity: 800 letters, a 20-letter crib, periods 2 to 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/crib.h"
#include "core/key_square.h"
#include "core/solver_state.h"

namespace {

using namespace bifid;

// English-like plaintext without a corpus: words drawn from a short list, so that the crib's letters repeat
// as a real crib's do.
std::string Plaintext(std::size_t letters, std::mt19937& random) {
  static const std::array<const char*, 24> words = {
      "THE",    "OF",    "AND",   "TO",     "IN",      "A",      "IS",    "THAT",
      "FOR",    "IT",    "AS",    "WITH",   "WAS",     "ON",     "BE",    "BY",
      "HARBOUR", "LETTER", "MORNING", "SIGNAL", "RIVER", "SOLDIERS", "WEATHER", "NORTH"};
  std::string text;
  while (text.size() < letters) text += words[random() % words.size()];
  text.resize(letters);
  return text;
}

std::string Encipher(const std::string& plain, const std::string& square, std::size_t period) {
  std::array<int, 26> cell{};
  for (int q = 0; q < 25; ++q) cell[square[q] - 'A'] = q;
  std::string cipher;
  for (std::size_t s = 0; s < plain.size(); s += period) {
    const std::size_t n = std::min(period, plain.size() - s);
    std::vector<int> stream(2 * n);
    for (std::size_t u = 0; u < n; ++u) {
      stream[u] = cell[plain[s + u] - 'A'] / 5;
      stream[n + u] = cell[plain[s + u] - 'A'] % 5;
    }
    for (std::size_t j = 0; j < n; ++j) cipher += square[stream[2 * j] * 5 + stream[2 * j + 1]];
  }
  return cipher;
}

// crib length as the argument; the text is enciphered with period 7 and the crib is cut from it.
void BM_PlaceCrib(benchmark::State& bench) {
  std::mt19937 random(11);
  std::string square = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  std::shuffle(square.begin(), square.end(), random);
  const std::string plain = Plaintext(CipherCapacity, random);
  SolverState state;
  ClearKeySquare(state);
  LoadCipherText(state, Encipher(plain, square, 7));
  const std::string crib = plain.substr(400, static_cast<std::size_t>(bench.range(0)));
  std::size_t listed = 0;
  for (auto _ : bench) {
    const auto placements = PlaceCrib(state, crib, 2, 20);
    listed = placements.size();
    benchmark::DoNotOptimize(placements.data());
  }
  bench.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_PlaceCrib)->ArgName("crib")->Arg(20)->Arg(12)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
