// What PlaceCrib costs at the record's capacity: 800 letters of English, every offset, periods 2 to 20.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/crib.h"
#include "core/key_square.h"
#include "core/solver_state.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

using namespace bifid;

// The first 800 letters of the held-out English text, enciphered with period 7; the crib (its length is the
// argument) is cut from the middle of the plaintext.
void BM_PlaceCrib(benchmark::State& bench) {
  std::ifstream file(KESTRUNE_TEST_TEXT);
  const std::string plain =
      fixtures::PlainLetters(std::string(std::istreambuf_iterator<char>(file), {})).substr(0, CipherCapacity);
  if (plain.size() < static_cast<std::size_t>(CipherCapacity)) {
    bench.SkipWithError("cannot read the English test text");
    return;
  }
  std::mt19937 random(11);
  SolverState state;
  ClearKeySquare(state);
  LoadCipherText(state, fixtures::Encipher(plain, fixtures::RandomSquare(random), 7));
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

}  // namespace

BENCHMARK_MAIN();
