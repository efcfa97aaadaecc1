// The worked example and the table of offsets in the square's text, one copy for the core tests, the
// window tests, the benchmarks and the screenshot tool. Plain C++: no test framework, no Qt.
// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_square.h"

namespace bifid::fixtures {

// The example ciphertext as the user copies it, each line ending in a line feed.
inline constexpr std::string_view ExampleClipboard = "VIGDQ ORDIP\nRHCRL OC, p=5\n";
// Its capital letters: the ciphertext the solver keeps.
inline constexpr std::string_view ExampleCipher = "VIGDQORDIPRHCRLOC";
// The alphabet without J, row by row: the example's key square. Cell 0 holds A, cell 24 holds Z.
inline constexpr std::string_view AlphabetSquare = "ABCDEFGHIKLMNOPQRSTUVWXYZ";

// A text as a text box hands it to the solver: every line feed preceded by a carriage return.
inline std::string WithCarriageReturns(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// The example as the solver receives it from a paste into the window.
inline const std::string ExamplePaste = WithCarriageReturns(ExampleClipboard);

// Where a character at an offset of the square's text lands: a cell 0..24, or -1 for none.
struct OffsetCase {
  std::string name;  // unique, alphanumeric
  int offset;
  int cell;
};

// A case printed by its name (GoogleTest finds this beside the type).
inline void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

// Offsets at every place of the square's text that matters. The text is five lines of " A B C D E "
// (11 characters), each followed by a line break of two characters; a sixth, empty line follows. The
// layout is written out here, apart from the core's own arithmetic, so that the table can check it.
inline std::vector<OffsetCase> SquareOffsets() {
  constexpr int Line = 13;  // where line k starts: Line * k
  std::vector<OffsetCase> cases;
  for (int k = 0; k < 5; ++k) {
    for (int m = 0; m < 5; ++m) {
      const std::string at = std::to_string(k) + std::to_string(m);
      cases.push_back({"Before" + at, Line * k + 1 + 2 * m, 5 * k + m});
      cases.push_back({"After" + at, Line * k + 2 + 2 * m, 5 * k + m});
    }
  }
  cases.push_back({"StartOfText", 0, 0});
  for (int k = 1; k < 5; ++k) cases.push_back({"StartOfLine" + std::to_string(k), Line * k, 5 * k + 1});
  for (int k = 0; k < 4; ++k) cases.push_back({"EndOfLine" + std::to_string(k), Line * k + 11, 5 * k + 5});
  cases.push_back({"EndOfFifthLine", Line * 4 + 11, -1});
  cases.push_back({"EmptySixthLine", Line * 5, -1});
  return cases;
}

// The position in a text box's document of an offset in the square's text: the document counts each
// line break as one character, the solver's offsets as two.
constexpr int DocumentPosition(int offset) { return offset - offset / SquareLineStride; }

}  // namespace bifid::fixtures
