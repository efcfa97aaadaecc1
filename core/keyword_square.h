// Key squares built from a keyword, written into the square along one of the usual routes.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace bifid {

// The path along which a keyword square's 25 letters are written into the cells.
enum class KeyRoute {
  Rows,       // row by row, each left to right
  Columns,    // column by column, each top to bottom
  Diagonals,  // anti-diagonals from the top-left: (0,0); (0,1),(1,0); (0,2),(1,1),(2,0); ... as (row, column)
  Spiral,     // clockwise from the top-left corner inward
};

// The 25 cells, row by row, of the square made from keyword: its letters (case ignored; every other
// byte, digits, spaces and bytes of 128 and above included, skipped) without repeats, then the rest of
// the alphabet, all without the omitted letter, written along route. With omitted "J", a J of the
// keyword counts as I; any other omitted letter is simply dropped from the keyword. An empty keyword
// gives the bare alphabet along the route.
// omitted may be upper or lower case; throws std::invalid_argument when it is not a letter A-Z.
std::string KeywordSquare(std::string_view keyword, KeyRoute route, char omitted = 'J');

}  // namespace bifid
