// Keyword squares along routes.
// SPDX-License-Identifier: MIT
#include "core/keyword_square.h"

#include <array>
#include <stdexcept>

#include "core/solver_state.h"

namespace bifid {

namespace {

// Cells in the order the route visits them.
std::array<int, CellCount> RouteCells(KeyRoute route) {
  std::array<int, CellCount> cells{};
  int k = 0;
  switch (route) {
    case KeyRoute::Rows:
      for (int q = 0; q < CellCount; ++q) cells[k++] = q;
      break;
    case KeyRoute::Columns:
      for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) cells[k++] = row * 5 + column;
      }
      break;
    case KeyRoute::Diagonals:
      // d is row + column, constant along an anti-diagonal; d = 2 gives cells 2, 6, 10.
      for (int d = 0; d <= 8; ++d) {
        for (int row = 0; row < 5; ++row) {
          const int column = d - row;
          if (column >= 0 && column < 5) cells[k++] = row * 5 + column;
        }
      }
      break;
    case KeyRoute::Spiral:
      // Ring by ring: top edge rightward, right edge down, bottom edge leftward, left edge up.
      for (int ring = 0; ring <= 2; ++ring) {
        const int low = ring;
        const int high = 4 - ring;
        // The centre needs its own write: with low == high the four edge loops below run zero
        // times.
        if (low == high) {
          cells[k++] = low * 5 + low;
          break;
        }
        // Each edge stops short of its last corner, which the next edge writes, so no cell
        // repeats: 16 cells, then 8, then the centre make 25.
        for (int column = low; column < high; ++column) cells[k++] = low * 5 + column;
        for (int row = low; row < high; ++row) cells[k++] = row * 5 + high;
        for (int column = high; column > low; --column) cells[k++] = high * 5 + column;
        for (int row = high; row > low; --row) cells[k++] = row * 5 + low;
      }
      break;
  }
  return cells;
}

}  // namespace

std::string KeywordSquare(std::string_view keyword, KeyRoute route, char omitted) {
  if (omitted >= 'a' && omitted <= 'z') omitted = ToKeyLetter(omitted);
  if (!IsCipherLetter(omitted)) throw std::invalid_argument("the omitted letter must be a letter A-Z");

  std::string sequence;
  bool used[26]{};
  // Marking the omitted letter as used keeps it out of both the keyword part and the alphabet
  // part.
  used[omitted - 'A'] = true;
  const auto take = [&](char c) {
    if (c >= 'a' && c <= 'z') c = ToKeyLetter(c);
    if (!IsCipherLetter(c)) return;
    // Must come before the used test, which would drop the J; with J omitted, "JIB" starts the
    // sequence I, B.
    if (c == 'J' && omitted == 'J') c = 'I';
    if (used[c - 'A']) return;
    used[c - 'A'] = true;
    sequence += c;
  };
  for (const char c : keyword) take(c);
  // Tops the sequence up to exactly 25 letters whatever the keyword, which the indexing by k below
  // relies on.
  for (char c = 'A'; c <= 'Z'; ++c) take(c);

  const std::array<int, CellCount> cells = RouteCells(route);
  std::string square(CellCount, EmptyCell);
  // Under Columns, cells[1] is 5, so the second letter lands below the first.
  for (int k = 0; k < CellCount; ++k) square[cells[k]] = sequence[k];
  return square;
}

}  // namespace bifid
