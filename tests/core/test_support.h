// Shared fixtures for the core tests: the worked example's squares and state, and the name of each case.
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/solver_state.h"
#include "tests/shared/shared_fixtures.h"

namespace bifid::fixtures {

// The alphabet square's first two rows only.
inline constexpr std::string_view TwoRowSquare = "ABCDEFGHIK...............";
inline constexpr std::string_view EmptySquare = ".........................";

// The seed of a randomised test: fallback, unless KESTRUNE_TEST_SEED gives another. Printed (and recorded
// in the test's report), so that a failure can be replayed with the same draws.
inline unsigned TestSeed(unsigned fallback) {
  unsigned seed = fallback;
  if (const char* given = std::getenv("KESTRUNE_TEST_SEED"); given != nullptr && *given != '\0')
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  std::printf("seed %u (replay with KESTRUNE_TEST_SEED=%u)\n", seed, seed);
  testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

inline void SetSquare(SolverState& state, std::string_view cells) {
  std::memcpy(state.KeySquare, cells.data(), 25);
  state.KeySquare[25] = '\0';
}

inline void SetCipher(SolverState& state, std::string_view letters) {
  std::copy(letters.begin(), letters.end(), state.CipherText);
  state.CipherLen = static_cast<std::int32_t>(letters.size());
}

// A state as the window leaves it after the example paste and a chosen period.
inline SolverState ExampleState(std::int32_t period, std::string_view square) {
  SolverState state;
  SetSquare(state, square);
  LoadCipherText(state, ExamplePaste);
  state.Period = period;
  return state;
}

// Names each case of a parameterised test after its table entry's name field.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace bifid::fixtures
