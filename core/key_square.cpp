// Key square editing, square text and the repeated-letter test.
// SPDX-License-Identifier: MIT
#include "core/key_square.h"

#include <cstring>
#include <stdexcept>

namespace bifid {

// Edits the 25-cell key square, stored row by row, and renders it as text. ApplyKeystroke finds
// its cell through CellAtOffset, whose arithmetic must match the spacing SquareLines produces.
// Edits and relabelling leave the zero byte written by ClearKeySquare in place.
void ClearKeySquare(SolverState& state) {
  std::memset(state.KeySquare, EmptyCell, CellCount);
  state.KeySquare[CellCount] = '\0';
}

long long CellAtOffset(long long offset) {
  const long long a = offset - 1;
  // Offset 16 gives a = 15: row 1, remainder 2, column 1, so cell 6.
  return a / SquareLineStride * 5 + a % SquareLineStride / 2;
}

bool ApplyKeystroke(SolverState& state, int offset, std::optional<char> character) {
  if (!character) throw ERangeError();

  char c = *character;
  if (c >= 'a' && c <= 'z') c = ToKeyLetter(c);
  if (c == ' ') c = EmptyCell;
  const bool valid = c == EmptyCell || IsCipherLetter(c);
  // A rejected character still empties the cell it names; only the return value tells it from a
  // full stop.
  if (!valid) c = EmptyCell;

  const long long cell = CellAtOffset(offset);
  if (cell >= 0 && cell < CellCount) state.KeySquare[cell] = c;
  return valid;
}

std::vector<std::string> SquareLines(const char* keySquare) {
  std::vector<std::string> lines(5, std::string(11, ' '));
  for (int k = 0; k < 5; ++k) {
    for (int m = 0; m < 5; ++m) lines[k][1 + 2 * m] = keySquare[5 * k + m];
  }
  return lines;
}

void RelabelSquare(SolverState& state, const std::array<int, 5>& order) {
  bool seen[5]{};
  for (const int r : order) {
    // The range test must precede seen[r], which r indexes; throwing here leaves the square
    // unchanged.
    if (r < 0 || r > 4 || seen[r]) throw std::invalid_argument("order is not a permutation of 0..4");
    seen[r] = true;
  }
  // Permuting in place would overwrite cells not yet read.
  char moved[CellCount];
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column)
      moved[order[row] * 5 + order[column]] = state.KeySquare[row * 5 + column];
  }
  std::memcpy(state.KeySquare, moved, CellCount);
}

bool HasDuplicate(const char* keySquare) {
  // One pass instead of comparing every pair: a character seen twice, EmptyCell excepted.
  bool seen[256]{};
  for (int i = 0; i < 25; ++i) {
    // Unsigned, so a negative char cannot index before seen.
    const auto c = static_cast<unsigned char>(keySquare[i]);
    if (keySquare[i] == EmptyCell) continue;
    if (seen[c]) return true;
    seen[c] = true;
  }
  return false;
}

}  // namespace bifid
