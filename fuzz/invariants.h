// What both fuzz targets check of every solver state they reach: the record's own rules, and a stop with
// the broken rule named when one fails.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/solver_state.h"

namespace bifid::fuzz {

[[noreturn]] inline void Breach(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Check(bool condition, const char* what) {
  if (!condition) Breach(what);
}

// Lengths within capacity, only letters in the ciphertext, only letters or EmptyCell in the square and its
// terminating zero, a zero somewhere in PasteBuffer.
inline void CheckStateInvariants(const SolverState& state) {
  Check(state.CipherLen >= 0 && state.CipherLen <= CipherCapacity, "CipherLen within 0..800");
  Check(std::all_of(state.CipherText, state.CipherText + state.CipherLen, IsCipherLetter),
        "ciphertext holds only A..Z");
  Check(std::all_of(state.KeySquare, state.KeySquare + CellCount,
                    [](char c) { return c == EmptyCell || IsCipherLetter(c); }),
        "key cells hold A..Z or EmptyCell");
  Check(state.KeySquare[CellCount] == '\0', "KeySquare[25] is zero");
  Check(std::memchr(state.PasteBuffer, '\0', sizeof state.PasteBuffer) != nullptr,
        "PasteBuffer zero-terminated");
}

}  // namespace bifid::fuzz
