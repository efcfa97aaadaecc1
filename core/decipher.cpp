// Bifid decipherment by period.
// SPDX-License-Identifier: MIT
#include "core/decipher.h"

#include <algorithm>
#include <cstdint>

namespace bifid {

void Decipher(SolverState& state) {
  if (state.Period < 1) return;
  const std::int64_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  const std::int64_t period = state.Period;

  // Cell of each byte's first occurrence in the square, -1 where it stands in none.
  int cellOf[256];
  std::fill(std::begin(cellOf), std::end(cellOf), -1);
  for (int q = 24; q >= 0; --q) cellOf[static_cast<unsigned char>(state.KeySquare[q])] = q;

  // Coordinate i of a group starting at g is the row (i even) or column (i odd) of letter g + i / 2.
  const auto coordinate = [&](std::int64_t g, std::int64_t i) {
    const int q = cellOf[static_cast<unsigned char>(state.CipherText[g + i / 2])];
    if (q < 0) return -1;
    return i % 2 == 0 ? q / 5 : q % 5;
  };

  for (std::int64_t g = 0; g < length; g += period) {
    const std::int64_t n = std::min(period, length - g);
    for (std::int64_t j = 0; j < n; ++j) {
      const int row = coordinate(g, j);
      const int column = coordinate(g, j + n);
      char letter = EmptyCell;
      if (row >= 0 && column >= 0) {
        const char v = state.KeySquare[row * 5 + column];
        letter = v == EmptyCell ? v : ToPlainLetter(v);
      }
      state.PlainText[g + j] = letter;
    }
  }
}

}  // namespace bifid
