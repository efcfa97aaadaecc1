// What each solver operation costs, and the whole per-keystroke path, at the record's capacities.
// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "core/decipher.h"
#include "core/key_square.h"
#include "core/solver_state.h"
#include "core/worksheet.h"

namespace {

using namespace bifid;

// Twenty-five letters without J, in cell order, so a prefix of this string is also the start of a
// valid square.
constexpr const char* Alphabet = "ABCDEFGHIKLMNOPQRSTUVWXYZ";

// A fixed seed and a plain remainder give the same letters on every run, which keeps timings
// comparable.
std::string RandomLetters(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += Alphabet[random() % 25];
  return text;
}

// A state with the given number of letters, period and the first `filled` cells of the alphabet square.
SolverState MakeState(std::size_t letters, int period, int filled) {
  // filled must lie in 0..25. The square is cleared first, so the cells after the copied prefix
  // stay empty.
  SolverState state;
  ClearKeySquare(state);
  std::memcpy(state.KeySquare, Alphabet, filled);
  LoadCipherText(state, RandomLetters(letters, 7));
  state.Period = period;
  return state;
}

void BM_LoadCipherText(benchmark::State& bench) {
  std::string paste = RandomLetters(999, 3);
  // Spaces at 5, 11, 17 and so on make groups of five, as ciphertext is often written: 166 spaces,
  // leaving 833 letters.
  for (std::size_t i = 5; i < paste.size(); i += 6) paste[i] = ' ';
  SolverState state;
  for (auto _ : bench) {
    LoadCipherText(state, paste);
    benchmark::DoNotOptimize(state.CipherLen);
  }
}
BENCHMARK(BM_LoadCipherText);

void BM_Decipher(benchmark::State& bench) {
  SolverState state = MakeState(800, static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
  for (auto _ : bench) {
    Decipher(state);
    benchmark::DoNotOptimize(state.PlainText);
  }
}
BENCHMARK(BM_Decipher)->ArgNames({"period", "filled"})->ArgsProduct({{5, 8, 11}, {25, 12, 0}});

void BM_WorksheetLines(benchmark::State& bench) {
  SolverState state = MakeState(499, static_cast<int>(bench.range(0)), 25);
  // Deciphering once outside the loop leaves only the building of the lines in the timing.
  Decipher(state);
  for (auto _ : bench) benchmark::DoNotOptimize(WorksheetLines(state));
}
BENCHMARK(BM_WorksheetLines)->ArgName("period")->Arg(5)->Arg(11);

void BM_ApplyKeystroke(benchmark::State& bench) {
  SolverState state = MakeState(0, 5, 25);
  int offset = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ApplyKeystroke(state, offset, 'q'));
    // 7 and 66 share no factor, so the steps 0, 7, ..., 63, 4 visit each offset from 0 to 65 once
    // before repeating.
    offset = (offset + 7) % 66;
  }
}
BENCHMARK(BM_ApplyKeystroke);

void BM_HasDuplicate(benchmark::State& bench) {
  // The full alphabet square holds no repeated letter, so there is no duplicate to find.
  SolverState state = MakeState(0, 5, 25);
  for (auto _ : bench) benchmark::DoNotOptimize(HasDuplicate(state.KeySquare));
}
BENCHMARK(BM_HasDuplicate);

void BM_SquareLines(benchmark::State& bench) {
  SolverState state = MakeState(0, 5, 25);
  for (auto _ : bench) benchmark::DoNotOptimize(SquareLines(state.KeySquare));
}
BENCHMARK(BM_SquareLines);

// Everything the core does for one key release in the square, at 800 letters.
void BM_KeystrokePath(benchmark::State& bench) {
  SolverState state = MakeState(800, static_cast<int>(bench.range(0)), 12);
  int offset = 0;
  for (auto _ : bench) {
    // Decipher runs only when ApplyKeystroke returns true; the three calls below run on every
    // pass. The letter follows the offset, so 7 types H and 30 types F. Edits stay in state, so
    // later passes work on a square changed by earlier ones.
    if (ApplyKeystroke(state, offset, Alphabet[offset % 25])) Decipher(state);
    benchmark::DoNotOptimize(HasDuplicate(state.KeySquare));
    benchmark::DoNotOptimize(SquareLines(state.KeySquare));
    benchmark::DoNotOptimize(WorksheetLines(state));
    offset = (offset + 7) % 66;
  }
}
BENCHMARK(BM_KeystrokePath)->ArgName("period")->Arg(5)->Arg(11);

}  // namespace

BENCHMARK_MAIN();
