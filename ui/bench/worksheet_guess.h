// A word guessed in place in the worksheet: what the board is read from, what the reading gives, and what
// the view says about it.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/solver_state.h"
#include "ui/session/placed_crib.h"

namespace kestrune {

// What the board is read from for a guess.
struct GuessInputs {
  std::string cipher;
  std::string square;
  std::int32_t period = 0;
  std::vector<std::pair<std::string, std::int32_t>> placed;  // letters and offset, under period
  std::string guess;                                         // upper case
  std::int32_t offset = 0;
  bool operator==(const GuessInputs&) const = default;
};

// What the board read with a guess gives.
struct GuessReading {
  GuessInputs For;
  bool Consistent = true;
  bool Already = false;  // inconsistent without the guess too
  QString Conflict;      // why not, in words, when not consistent
  QString Error;         // why the board refuses to read the guess, in words
  std::string Forced;    // 25 cells: the letters the guess adds to what the board deduces, else EmptyCell
};

// The inputs for guess (upper case) at offset in the text shown: its ciphertext, period and square, and
// of the placed cribs those under its period that fit in the text, as the board reads them.
GuessInputs GuessInputsOf(const bifid::SolverState& shown, const PlacedCribList& placed,
                          const std::string& guess, std::int32_t offset);

// Reads the board with and without the guess (for a worker thread: it can take long on a large board).
// A guess the board refuses (one that does not fit, a period below 1) gives Error.
GuessReading ReadGuess(const GuessInputs& inputs);

// The line the worksheet shows about a guess at offset in the deciphered state shown: what to do while it
// has no letter; a contradiction with the letters the square fixes (said before the board is read); that
// the board is being read (reading null; placing: and that it is then placed); the board's contradiction
// or refusal; else the cells it fixes, or that it fixes none, with the keys. Contradicts is true for the
// lines that say it cannot stand.
struct GuessNote {
  QString Text;
  bool Contradicts = false;
};
GuessNote DescribeGuess(const bifid::SolverState& shown, const std::string& guess, std::int32_t offset,
                        const GuessReading* reading, bool placing);

}  // namespace kestrune
