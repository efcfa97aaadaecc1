// The state a derived result (a search list, a verdict, a board reading, a preview) was made from, and the
// one rule every view follows to tell whether that result still belongs to the state in front.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/crib_board.h"
#include "core/solver_state.h"
#include "ui/session/placed_crib.h"

namespace kestrune {

// The parts of a state a result can be made from. A result names the parts it reads: a period settled by
// search reads the text alone, a board reading every part.
enum DerivedPart : unsigned {
  TextPart = 1,    // the ciphertext letters
  PeriodPart = 2,  // the period
  CellsPart = 4,   // the 25 cells of the square, exactly
  CribsPart = 8,   // the cribs placed under the period that fit the text
  EveryPart = TextPart | PeriodPart | CellsPart | CribsPart,
};

// One crib on the board as the reading sees it: its letters (as bifid::BoardLetters keeps them) and offset.
using BoardCrib = std::pair<std::string, std::int32_t>;

// A key: the parts of a state a result was made from. The default key was made from nothing and holds for
// no state, so that an empty result offers nothing.
struct DerivedFrom {
  bool Made = false;
  unsigned Reads = 0;  // DerivedPart bits
  std::string Text;
  std::int32_t Period = 0;
  std::string Cells;  // 25 characters, a letter or '.'
  std::vector<BoardCrib> Cribs;

  bool operator==(const DerivedFrom&) const = default;

  // The key of state, the cribs of placed that stand under its period with their letters inside the text
  // (a crib of another period, without letters or past the end counts for nothing), reading parts.
  static DerivedFrom Of(const bifid::SolverState& state, const PlacedCribList& placed,
                        unsigned parts = EveryPart) {
    DerivedFrom key;
    key.Made = true;
    key.Reads = parts;
    const auto letters = std::clamp(state.CipherLen, 0, bifid::CipherCapacity);
    key.Text.assign(state.CipherText, std::size_t(letters));
    key.Period = state.Period;
    key.Cells.assign(bifid::CellCount, bifid::EmptyCell);
    for (int cell = 0; cell < bifid::CellCount; ++cell) {
      if (bifid::IsCipherLetter(state.KeySquare[cell])) key.Cells[std::size_t(cell)] = state.KeySquare[cell];
    }
    for (const PlacedCribEntry& entry : placed) {
      if (entry.Period != state.Period || state.Period < 1 || entry.Offset < 0) continue;
      std::string crib = bifid::BoardLetters(entry.Crib.toStdString());
      if (crib.empty() || entry.Offset + std::int64_t(crib.size()) > letters) continue;
      key.Cribs.emplace_back(std::move(crib), entry.Offset);
    }
    return key.Reading(parts);
  }

  // The same key reading only parts: what it does not read is forgotten.
  DerivedFrom Reading(unsigned parts) const {
    DerivedFrom key = *this;
    key.Reads = Reads & parts;
    if (!(key.Reads & TextPart)) key.Text.clear();
    if (!(key.Reads & PeriodPart)) key.Period = 0;
    if (!(key.Reads & CellsPart)) key.Cells.clear();
    if (!(key.Reads & CribsPart)) key.Cribs.clear();
    return key;
  }

  // The cribs as the core takes them.
  std::vector<bifid::PlacedCrib> PlacedCribs() const {
    std::vector<bifid::PlacedCrib> cribs;
    for (const auto& [letters, offset] : Cribs) cribs.push_back({letters, offset});
    return cribs;
  }
};

// Why a result no longer belongs to the state in front, the first reason found.
enum class Stale {
  No,         // it belongs: show it, preview it, let it be taken
  Nothing,    // it was made from nothing
  Text,       // the ciphertext is another
  Period,     // the period is another
  Cribs,      // the placed cribs changed
  Cells,      // the square changed since it was made
  Disagrees,  // the cells it would write disagree with the filled cells
};

// The one rule. A result made from made belongs to now (a key of the state in front read whole, as Of
// makes it) when every part made reads is the same in now and the cells it would write, square (25
// characters, a letter or '.'; empty for a result that writes none), agree with now's square: no filled
// cell holds another letter, and no letter of square stands filled in another cell. A result that does
// not belong is taken away, or shown as made for an earlier state; it is never previewed or taken.
inline Stale WhyStale(const DerivedFrom& made, const DerivedFrom& now, std::string_view square = {}) {
  if (!made.Made) return Stale::Nothing;
  if ((made.Reads & TextPart) && made.Text != now.Text) return Stale::Text;
  if ((made.Reads & PeriodPart) && made.Period != now.Period) return Stale::Period;
  if ((made.Reads & CribsPart) && made.Cribs != now.Cribs) return Stale::Cribs;
  if ((made.Reads & CellsPart) && made.Cells != now.Cells) return Stale::Cells;
  if (now.Cells.size() == std::size_t(bifid::CellCount)) {
    for (std::size_t cell = 0; cell < square.size() && cell < std::size_t(bifid::CellCount); ++cell) {
      const char letter = square[cell];
      if (!bifid::IsCipherLetter(letter)) continue;
      const char filled = now.Cells[cell];
      if (bifid::IsCipherLetter(filled) && filled != letter) return Stale::Disagrees;
      const std::size_t at = now.Cells.find(letter);
      if (at != std::string::npos && at != cell) return Stale::Disagrees;
    }
  }
  return Stale::No;
}

inline bool Holds(const DerivedFrom& made, const DerivedFrom& now, std::string_view square = {}) {
  return WhyStale(made, now, square) == Stale::No;
}

}  // namespace kestrune
