// Shared fixtures for the core tests: the worked example's ciphertext and squares.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/solver_state.h"

namespace bifid::fixtures {

// The example ciphertext as a user pastes it, line breaks as the text box reports them.
inline constexpr std::string_view ExamplePaste = "VIGDQ ORDIP\r\nRHCRL OC, p=5\r\n";
inline constexpr std::string_view ExampleCipher = "VIGDQORDIPRHCRLOC";

// The alphabet without J, row by row: cell 0 holds A, cell 24 holds Z.
inline constexpr std::string_view AlphabetSquare = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
// Its first two rows only.
inline constexpr std::string_view TwoRowSquare = "ABCDEFGHIK...............";
inline constexpr std::string_view EmptySquare = ".........................";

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

}  // namespace bifid::fixtures
