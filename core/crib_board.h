// The crib board: every placed crib and the filled cells read together, what follows from them, and the best
// ways to start filling the square.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/solver_state.h"

namespace bifid {

// A crib at a place: the period is the state's.
struct PlacedCrib {
  std::string Crib;         // letters A-Z (a-z taken as upper case, J as I); other characters skipped
  std::int32_t Offset = 0;  // index in CipherText of the crib's first letter, under state.Period
  bool operator==(const PlacedCrib&) const = default;
};

struct BoardReading {
  bool Consistent = true;                // false when the cribs and the filled cells contradict each other
  std::vector<std::size_t> Conflicting;  // when not Consistent: indices into the cribs of a small set that
                                         // contradict (with the filled cells); empty when consistent
  char Deduced[26] = {};                 // per cell: a letter every consistent completion puts there and the
                                         // square does not hold yet, else EmptyCell; zero at 25
  std::vector<std::array<char, 26>> Starts;  // the best starting squares, strongest first, at most maxStarts:
                                             // each holds every filled cell of state.KeySquare unchanged plus
                                             // cells that give the board's classes values; EmptyCell
                                             // elsewhere; zero at 25
  std::vector<double> StartScores;           // one per start, higher is better
};

// Reads the board that the cribs, each at its offset under state.Period, and the filled cells of
// state.KeySquare make together.
//
// Each crib letter's row and column are equated with two ciphertext coordinates (the group rule of Decipher,
// the short last group included); a filled cell fixes its letter's row and column (a letter in several cells:
// its lowest-numbered cell). The board is inconsistent when no values 0..4 for the classes of equal
// coordinates put every letter the board touches in a cell of its own, the filled cells kept. Conflicting
// then names a set of cribs that contradict (with the filled cells) and from which no crib can be dropped
// without the contradiction going; the search behind this gives up after a fixed effort and then takes the
// board as consistent, so a contradiction named is always real.
//
// Deduced holds, when the board is consistent, each letter whose row and column have one value in every
// consistent completion (values fixed by the equations, by the filled cells, or as the only ones left), at
// its cell, unless the square already holds that letter or that cell is filled. A square without filled
// cells deduces nothing: rows and columns can still be relabelled together.
//
// Starts: assignments of values to the board's classes, each as the partial square of the letters both of
// whose coordinates get a value (the filled cells included), consistent with the board, ranked by how well
// the plaintext that the cells read reads as English (log-likelihood, higher is better). A beam search finds
// them, so the list is the best found rather than proven best. Starts equal up to a relabelling of the
// values that no filled cell fixes are listed once. Empty when the board is inconsistent, when no crib is
// placed, or when maxStarts is 0; a start that adds no cell to the square is not listed.
//
// Throws std::invalid_argument for a crib without letters, a crib that does not fit in the text at its
// offset (an offset below 0, or its letters running past CipherLen), and for any crib when state.Period is
// below 1 (no period, no groups). CipherLen outside 0..800 is clamped.
//
// Cost: three 10-letter cribs at 800 letters, empty square: a few tens of milliseconds (the beam search);
// with filled cells, one cell search per class and value besides. The first call in a process also builds
// the English tables the ranking reads (some 30 ms, once).
BoardReading ReadBoard(const SolverState& state, const std::vector<PlacedCrib>& cribs, std::size_t maxStarts);

// What the board shows a solver besides the reading, in words.
struct BoardDetails {
  BoardReading Reading;
  // One line per class of equal coordinates with more than one member or a value, as in CribPlacement's
  // Equations but with values numbered 1..5 as the grid numbers rows and columns: "row A = row S = col N",
  // "row E = col T = 3". Empty when inconsistent.
  std::vector<std::string> Equations;
  // When inconsistent: the conflicting cribs and what goes wrong, e.g. "LIGHTHOUSE at 3 and KEEPER at 40
  // put R and S in one cell" (offsets as letters before the crib). Empty when consistent.
  std::string Conflict;
  // Per cell with a deduction: why it follows, e.g. "row R = row A = 2 and col R = col S = 4". Empty
  // elsewhere.
  std::array<std::string, 25> Why;
};

// ReadBoard with the words for the bench. Same rules and exceptions.
BoardDetails ReadBoardDetails(const SolverState& state, const std::vector<PlacedCrib>& cribs,
                              std::size_t maxStarts);

// The crib's letters as the board reads them: A-Z, a-z upper-cased, J as I, everything else dropped.
std::string BoardLetters(const std::string& crib);

}  // namespace bifid
