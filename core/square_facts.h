// Facts about the key square against the ciphertext, and letter counts of a text, for the solver's views.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/solver_state.h"

namespace bifid {

// The ciphertext letters (CipherText[0..CipherLen-1], CipherLen clamped to 0..CipherCapacity) that stand
// in no cell 0..24 of the square, each once, in alphabetical order. Empty when there is no ciphertext or
// every letter is placed.
std::string MissingLetters(const SolverState& state);

// A letter standing in more than one cell, with all its cells in ascending order.
struct RepeatedLetter {
  char Letter;
  std::vector<int> Cells;
};

// The letters "A".."Z" that stand in more than one of cells 0..24, in alphabetical order. EmptyCell and
// every other non-letter byte never count, so for a square of letters and EmptyCell the result is empty
// exactly when HasDuplicate is false.
std::vector<RepeatedLetter> RepeatedLetters(const char* keySquare);

// How many of the plaintext positions 0..CipherLen-1 the current square fixes, worked out from the square
// and not from PlainText (which may be stale): the positions Decipher would give a letter rather than
// EmptyCell. 0 when Period is below 1 or there is no ciphertext.
std::int32_t FixedPositions(const SolverState& state);

// How often each of the bytes "A".."Z" occurs in text; index 0 counts "A".
std::array<std::int32_t, 26> LetterCounts(std::string_view text);

// How many bytes "a".."z" text holds: lower-case letters that a paste offered but that were not read as
// ciphertext.
std::int32_t LowerCaseLetters(std::string_view text);

}  // namespace bifid
