// Editing the key square by keystrokes in its text, the text of the square, and the repeated-letter test.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/solver_state.h"

namespace bifid {

// Characters per line of the square's text: 11 visible and a two-character line break.
inline constexpr int SquareLineStride = 13;

// Empties cells 0..24 and puts the zero byte after them: the square of a new puzzle.
void ClearKeySquare(SolverState& state);

// Key cell named by a character offset in the square's text: the character at offset stands in cell
// row * 5 + column with row = (offset - 1) / 13 and column = ((offset - 1) % 13) / 2, truncating toward
// zero. Offset 0 gives cell 0. Results outside 0..24 name no cell (25 and 26 lie right of and below the
// square; anything else comes only from offsets no text box produces).
long long CellAtOffset(long long offset);

// Offset just after the character of a cell 0..24 in the square's text: where a letter typed for that
// cell lands. CellAtOffset(OffsetAfterCell(cell)) == cell.
constexpr int OffsetAfterCell(int cell) { return SquareLineStride * (cell / 5) + 2 + 2 * (cell % 5); }

// Stores the character found just before the caret into the cell its offset names. A lower-case letter
// is stored upper-case; a space, a full stop and every other non-letter are stored as EmptyCell. Nothing
// is stored when the offset names no cell 0..24 (text typed beyond the square).
// Returns recompute: true for a letter, a space or a full stop, false for any other character.
// Throws ERangeError, storing nothing, when there is no character (the square's text was empty).
bool ApplyKeystroke(SolverState& state, int offset, std::optional<char> character);

// The five lines of the square's text, without line breaks: " A . C . E " and so on.
// Reads cells 0..24 of keySquare.
std::vector<std::string> SquareLines(const char* keySquare);

// Moves row r and column r of the square to row and column order[r], together. The result enciphers every
// text exactly as before; this is how a rebuilt square is turned until its keyword can be read.
// Throws std::invalid_argument unless order is a permutation of 0..4. Changes KeySquare only.
void RelabelSquare(SolverState& state, const std::array<int, 5>& order);

// True when two filled cells among 0..24 hold the same character; empty cells never count.
bool HasDuplicate(const char* keySquare);

}  // namespace bifid
