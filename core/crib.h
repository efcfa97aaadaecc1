// Placing a probable plaintext word (a crib): where it can stand, what it fixes, and how well it reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/crib_board.h"  // PlacedCrib
#include "core/solver_state.h"

namespace bifid {

// One place where the crib can stand under one period.
struct CribPlacement {
  std::int32_t Period = 0;
  std::int32_t Offset = 0;  // index in CipherText of the crib's first letter
  double Score = 0;         // evidence that the crib stands here; higher is stronger
  // Per cell: the letter this placement and the filled cells fix there, else EmptyCell; zero at 25.
  char ForcedCells[26] = {};
  // One readable line per class of equal coordinates, e.g. "row A = row S = col N".
  std::vector<std::string> Equations;
  // Empty when the placement agrees with the cribs placed on the board; otherwise why it cannot stand with
  // them, in words: "overlaps BEELZEBU at 35", "puts C and E in one cell".
  std::string Clash;
};

// Every placement of the crib under every period from max(minPeriod, 1) to maxPeriod at every offset from 0
// to CipherLen minus the crib's length that is not impossible, strongest first (equal scores: smaller period,
// then smaller offset). Crib letters "A".."Z" and "a".."z" (taken as upper case) count; other characters are
// skipped.
//
// A placement equates each crib letter's row and column with two coordinates of the ciphertext (the group
// rule of Decipher, the short last group included); the filled cells of KeySquare fix the row and column of
// their letters (a letter in several cells: its lowest-numbered cell). It is left out when these equalities
// put two letters in one cell, give a coordinate two values, or put more than five letters in a row or a
// column, and also when a search finds no assignment of values 0..4 to the coordinates that puts every letter
// the equalities touch in a cell of its own (the search gives up after a fixed effort and then keeps the
// placement, so a possible placement is never left out).
//
// Score is the log of a likelihood ratio, this placement against a wrong one, from what it lets one read:
// a text position whose row class and column class are a letter's own must be that letter, and positions
// sharing one pair of classes must share one letter. Right placements read English letters where they
// are due, in English digraphs, and clump the way common letters do; wrong ones read letters at the rate
// of chance. Zero means no evidence either way (nothing left to read); placements under different periods
// are scored on one scale, so a range of periods can be ranked together.
//
// Equations: one line per class of equal coordinates that has more than one member or a known value. Members
// are written "row X" or "col X", ordered by letter and row before column, joined by " = ", with the value
// last when the class has one, counted from 1 to 5 as rows and columns are shown to the user: "row A =
// row S = col N", "row E = col T = 2" (the second row or column). Lines are ordered by their first member.
//
// ForcedCells: an empty cell (any byte other than "A".."Z") holds the letter whose row and column both have
// known values naming it; every other cell holds EmptyCell, and index 25 holds zero.
//
// Edge cases: a crib without letters, an empty text or a crib longer than the text gives no placements.
// Periods beyond CipherLen all split the text as one group; that placement is reported once, under the
// smallest period of the range that gives it (CipherLen, or minPeriod when minPeriod is larger). A range
// with maxPeriod below max(minPeriod, 1) gives no placements. CipherLen outside 0..800 is clamped.
//
// Cost: every period and offset is tried, and each placement that survives is scored over the whole text,
// so short cribs over wide ranges cost most. At 800 letters and periods 2..20 a 20-letter crib takes about
// 2.5 ms, an 8-letter one about 45 ms with the square empty (some 7,000 placements survive) and a 6-letter
// one about 16 ms with a row of the square filled (some 2,700); a one- or three-letter crib over every period
// up to 800 leaves over half a million placements and takes seconds and some 200 MB, so callers should offer
// such ranges only with longer cribs.
std::vector<CribPlacement> PlaceCrib(const SolverState& state, std::string_view crib, std::int32_t minPeriod,
                                     std::int32_t maxPeriod);

// PlaceCrib read together with the cribs already placed on the board, each at its offset under
// state.Period (the board's period; one beyond the text's length splits it as the length does, and counts
// as that); placements under other periods are listed as PlaceCrib lists them.
//
// Under state.Period, a placement that lays a letter over a different letter of a placed crib, or that
// the board's cribs and filled cells together leave no consistent completion with, is listed after every
// other placement, with Clash saying why in words (the first such reason found): "overlaps BEELZEBU at 35"
// (offset as letters before the placed crib), "puts C and E in one cell", "gives row X two values: rows 2
// and 3", "puts 6 letters in one row: A, B, C, D, E, F", or "leaves some letter no cell of its own with
// the board". Such placements keep the Score they have alone. Every other placement under state.Period is
// scored by the joint reading: the board's cribs, the filled cells and the placement taken together, so
// that what the board already reads weighs nothing but lends its letters as context, and a placement is
// weighed by what it reads beyond the board. Within each part the order is PlaceCrib's. ForcedCells and
// Equations stay those of the placement with the filled cells alone, as PlaceCrib gives them.
//
// Letters of the placed cribs are read as the board reads them (J as I, see BoardLetters). Edge cases:
// placed cribs that have no letters or do not fit in the text at their offset are left out of the board;
// a board whose cribs contradict each other or the filled cells is left out whole (the board itself
// says so), as is any board when state.Period is below 1. With no board this is PlaceCrib.
//
// Cost: PlaceCrib's, and for state.Period the joins and the cell search once more per placement.
std::vector<CribPlacement> PlaceCrib(const SolverState& state, std::string_view crib, std::int32_t minPeriod,
                                     std::int32_t maxPeriod, const std::vector<PlacedCrib>& board);

}  // namespace bifid
