// What PlaceCrib costs at the record's capacity: 800 letters of English, every offset, periods 2 to 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The first 800 letters of the held-out English text; empty when it cannot be read.
std::string Plaintext() {
  std::ifstream file(KESTRUNE_TEST_TEXT);
  const std::string plain =
      fixtures::PlainLetters(std::string(std::istreambuf_iterator<char>(file), {})).substr(0, CipherCapacity);
  return plain.size() == static_cast<std::size_t>(CipherCapacity) ? plain : std::string();
}

// The plaintext enciphered with period 7 and a square drawn from seed; the square's first row filled in
// when asked, as a solver has it after a first success.
SolverState Puzzle(const std::string& plain, unsigned seed, bool firstRowFilled) {
  std::mt19937 random(seed);
  const std::string square = fixtures::RandomSquare(random);
  SolverState state;
  ClearKeySquare(state);
  LoadCipherText(state, fixtures::Encipher(plain, square, 7));
  if (firstRowFilled) std::copy_n(square.begin(), 5, state.KeySquare);
  return state;
}

// One crib (its length is the argument) cut from the middle of the plaintext, square empty.
void BM_PlaceCrib(benchmark::State& bench) {
  const std::string plain = Plaintext();
  if (plain.empty()) {
    bench.SkipWithError("cannot read the English test text");
    return;
  }
  const SolverState state = Puzzle(plain, 11, false);
  const std::string crib = plain.substr(400, static_cast<std::size_t>(bench.range(0)));
  std::size_t listed = 0;
  for (auto _ : bench) {
    const auto placements = PlaceCrib(state, crib, 2, 20);
    listed = placements.size();
    benchmark::DoNotOptimize(placements.data());
  }
  bench.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_PlaceCrib)->ArgName("crib")->Arg(20)->Arg(15)->Arg(12)->Arg(8)->Unit(benchmark::kMillisecond);

// Short cribs, where most placements survive the rules and each must be proven and scored: eight cribs of
// the given length cut from across the plaintext, placed one after the other (time per crib), with the
// square empty or its first row filled.
void BM_PlaceShortCrib(benchmark::State& bench) {
  const std::string plain = Plaintext();
  if (plain.empty()) {
    bench.SkipWithError("cannot read the English test text");
    return;
  }
  const SolverState state = Puzzle(plain, 7, bench.range(1) != 0);
  std::vector<std::string> cribs;
  for (std::size_t k = 0; k < 8; ++k) cribs.push_back(plain.substr(37 + 97 * k, std::size_t(bench.range(0))));
  std::size_t listed = 0;
  double milliseconds = 0;
  for (auto _ : bench) {
    listed = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (const std::string& crib : cribs) {
      const auto placements = PlaceCrib(state, crib, 2, 20);
      listed += placements.size();
      benchmark::DoNotOptimize(placements.data());
    }
    milliseconds +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  const auto calls = static_cast<double>(bench.iterations() * cribs.size());
  bench.counters["listed"] = static_cast<double>(listed) / static_cast<double>(cribs.size());
  bench.counters["ms_per_crib"] = milliseconds / calls;
}
BENCHMARK(BM_PlaceShortCrib)
    ->ArgNames({"crib", "filled"})
    ->ArgsProduct({{4, 5, 6, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The crib field's keystrokes in "all periods": cribs of 6 to 12 letters typed letter by letter and rubbed
// out, each crib of four letters or more placed over periods 2..20, the square's first row filled. Reports
// the median and the 99th percentile per keystroke in milliseconds, as the crib view meets them.
void BM_PlaceCribKeystrokes(benchmark::State& bench) {
  const std::string plain = Plaintext();
  if (plain.empty()) {
    bench.SkipWithError("cannot read the English test text");
    return;
  }
  const SolverState state = Puzzle(plain, 7, true);
  std::vector<std::string> cribs;
  for (std::size_t k = 0; k < 16; ++k) {
    const std::string word = plain.substr(37 + 97 * (k % 8), 6 + 2 * (k % 4));
    for (std::size_t n = 4; n <= word.size(); ++n) cribs.push_back(word.substr(0, n));      // typed
    for (std::size_t n = word.size() - 1; n >= 4; --n) cribs.push_back(word.substr(0, n));  // rubbed out
  }
  std::vector<double> milliseconds;
  for (auto _ : bench) {
    for (const std::string& crib : cribs) {
      const auto begin = std::chrono::steady_clock::now();
      const auto placements = PlaceCrib(state, crib, 2, 20);
      benchmark::DoNotOptimize(placements.data());
      milliseconds.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  bench.counters["keys"] = static_cast<double>(cribs.size());
  bench.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  bench.counters["p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
}
BENCHMARK(BM_PlaceCribKeystrokes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
