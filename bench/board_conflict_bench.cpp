// How the crib board's time to find a small conflicting set grows with the number of placed cribs: many
// true cribs of an 800-letter text and one at a wrong offset that fits alone but contradicts them. Prints
// the processor time of ReadBoard and ReadBoardDetails at a few sizes; never run as a test.
// Usage: board_conflict_bench [SIZES...]   (defaults: 1000 2000 5000 10000 20000 cribs)
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/crib_board.h"
#include "core/key_square.h"
#include "core/solver_state.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

using namespace bifid;
using fixtures::Encipher;
using fixtures::PlainLetters;
using fixtures::RandomSquare;

constexpr int TextLetters = 800;
constexpr int Period = 7;

double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {1000, 2000, 5000, 10000, 20000};
  std::ifstream file(KESTRUNE_TEST_TEXT);
  const std::string text = PlainLetters(std::string(std::istreambuf_iterator<char>(file), {}));
  if (text.size() < static_cast<std::size_t>(TextLetters)) {
    std::fprintf(stderr, "cannot read %d letters from %s\n", TextLetters, KESTRUNE_TEST_TEXT);
    return 1;
  }
  std::mt19937 random(31);
  const std::string plain = text.substr(0, TextLetters);
  SolverState state;
  ClearKeySquare(state);
  LoadCipherText(state, Encipher(plain, RandomSquare(random), Period));
  state.Period = Period;

  // True cribs of 6 to 10 letters at random offsets, in the order drawn.
  std::vector<PlacedCrib> truth;
  const int most = *std::max_element(sizes.begin(), sizes.end());
  while (static_cast<int>(truth.size()) < most) {
    const int length = std::uniform_int_distribution(6, 10)(random);
    const int offset = std::uniform_int_distribution(0, TextLetters - length)(random);
    truth.push_back(
        {plain.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)), offset});
  }
  // A true word at a wrong offset that fits alone but not with the first true cribs.
  const std::string word = plain.substr(400, 8);
  PlacedCrib wrong{word, -1};
  const std::vector<PlacedCrib> few(truth.begin(), truth.begin() + 50);
  for (int offset = 0; offset + 8 <= TextLetters && wrong.Offset < 0; ++offset) {
    if (plain.substr(static_cast<std::size_t>(offset), 8) == word) continue;
    std::vector<PlacedCrib> with = few;
    with.push_back({word, offset});
    if (ReadBoard(state, {{word, offset}}, 0).Consistent && !ReadBoard(state, with, 0).Consistent)
      wrong.Offset = offset;
  }
  if (wrong.Offset < 0) {
    std::fprintf(stderr, "no wrong offset found\n");
    return 1;
  }

  std::printf("%d-letter text, period %d: N true cribs of 6-10 letters, then %s at %d (wrong)\n", TextLetters,
              Period, word.c_str(), wrong.Offset);
  std::printf("%8s  %12s  %14s  %10s  %s\n", "cribs", "ReadBoard ms", "with words ms", "ms per 1000",
              "conflicting set");
  for (const int size : sizes) {
    std::vector<PlacedCrib> cribs(truth.begin(), truth.begin() + size);
    cribs.push_back(wrong);
    const double begin = ThreadMilliseconds();
    const BoardReading reading = ReadBoard(state, cribs, 0);
    const double plainMs = ThreadMilliseconds() - begin;
    const double wordsBegin = ThreadMilliseconds();
    const BoardDetails details = ReadBoardDetails(state, cribs, 10);
    const double wordsMs = ThreadMilliseconds() - wordsBegin;
    std::string set;
    for (const std::size_t i : reading.Conflicting) set += (set.empty() ? "" : ", ") + std::to_string(i);
    std::printf("%8zu  %12.1f  %14.1f  %10.2f  {%s}%s\n", cribs.size(), plainMs, wordsMs,
                1000 * plainMs / static_cast<double>(cribs.size()), set.c_str(),
                reading.Consistent ? "  (read as consistent!)" : "");
    if (details.Conflict.empty()) std::printf("          (no words)\n");
  }
  return 0;
}
