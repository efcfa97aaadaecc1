// The worksheet: coordinate lines and plaintext block by block, then the whole plaintext.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/solver_state.h"

namespace bifid {

// The lines of the worksheet, in the order they are shown. Complete groups of Period letters stand side
// by side, 76 / (Period + 1) to a block; each block is a row line (the first Period coordinate symbols of
// each group), a column line (the last Period) and a plaintext line (ending at the first zero byte), every
// group followed by a space. A ciphertext letter X gives the symbols "X" (its row) and "x" (its column).
// When the groups fill the last block exactly, or none is complete, an empty block of three empty lines
// follows. Then come an empty line and PlainText up to its first zero byte.
// Only groups within the first 499 letters are shown in the blocks; the plaintext line shows all. A period
// of 76 or more leaves no room for a group on a line, so the blocks then show none.
// Returns no lines at all when Period is below 1.
std::vector<std::string> WorksheetLines(const SolverState& state);

}  // namespace bifid
