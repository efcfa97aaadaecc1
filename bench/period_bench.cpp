// What ranking the candidate periods of an 800-letter ciphertext costs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/period_finder.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare

namespace {

// 800 letters enciphered with period 7: random letters cost what English does, since the work is counting.
std::string Cipher800() {
  std::mt19937 random(5);
  std::string plain;
  for (int i = 0; i < 800; ++i) plain += "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
  return bifid::fixtures::Encipher(plain, bifid::fixtures::RandomSquare(random), 7);
}

void BM_RankPeriods(benchmark::State& bench) {
  const std::string cipher = Cipher800();
  const auto from = static_cast<std::int32_t>(bench.range(0));
  const auto to = static_cast<std::int32_t>(bench.range(1));
  for (auto _ : bench) benchmark::DoNotOptimize(bifid::RankPeriods(cipher, from, to));
}
BENCHMARK(BM_RankPeriods)
    ->ArgNames({"from", "to"})
    ->Args({1, 40})
    ->Args({2, 20})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
