// Helpers for the session tests: states built through the core, and what differs between two sessions.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/decipher.h"
#include "core/key_square.h"
#include "core/solver_state.h"
#include "ui/session/session_file.h"

namespace kestrune_test {

// A state as a paste, a period pick and typing would leave it, plaintext deciphered.
inline bifid::SolverState MakeState(std::string_view pasted, std::int32_t period, std::string_view cells) {
  bifid::SolverState state;
  bifid::ClearKeySquare(state);
  bifid::LoadCipherText(state, pasted);
  state.Period = period;
  for (std::size_t i = 0; i < cells.size() && i < 25; ++i) state.KeySquare[i] = cells[i];
  bifid::Decipher(state);
  return state;
}

// A state with its plaintext recomputed, as the window shows a state taken over whole.
inline bifid::SolverState Deciphered(bifid::SolverState state) {
  bifid::Decipher(state);
  return state;
}

// Empty when the two states hold the same session: the same kept paste, ciphertext, period (any below 1
// counting as none), square and, with a period, deciphered plaintext. Bytes no view shows may differ:
// PasteBuffer beyond the kept text, and the plaintext while no period is chosen (the next period's
// decipherment overwrites it). Otherwise what differs.
inline QString StateDifference(const bifid::SolverState& expected, const bifid::SolverState& actual) {
  const auto bytes = [](std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
  };
  if (kestrune::KeptPaste(expected) != kestrune::KeptPaste(actual))
    return "pasted " + bytes(kestrune::KeptPaste(actual)) + " instead of " +
           bytes(kestrune::KeptPaste(expected));
  if (expected.CipherLen != actual.CipherLen ||
      std::memcmp(expected.CipherText, actual.CipherText, std::size_t(expected.CipherLen)) != 0)
    return QStringLiteral("the ciphertext differs");
  if (std::max(expected.Period, 0) != std::max(actual.Period, 0))
    return QStringLiteral("period %1 instead of %2").arg(actual.Period).arg(expected.Period);
  if (std::memcmp(expected.KeySquare, actual.KeySquare, sizeof expected.KeySquare) != 0)
    return "square " + bytes(actual.KeySquare) + " instead of " + bytes(expected.KeySquare);
  const bifid::SolverState a = Deciphered(expected), b = Deciphered(actual);
  if (expected.Period >= 1 && std::memcmp(a.PlainText, b.PlainText, sizeof a.PlainText) != 0)
    return QStringLiteral("the plaintext differs");
  return {};
}

inline QString SessionDifference(const kestrune::Session& expected, const kestrune::Session& actual) {
  const QString state = StateDifference(expected.state, actual.state);
  if (!state.isEmpty()) return state;
  if (expected.cribs != actual.cribs)
    return "cribs " + actual.cribs.join(u'|') + " instead of " + expected.cribs.join(u'|');
  if (expected.notes != actual.notes) return "notes " + actual.notes + " instead of " + expected.notes;
  if (expected.placedCribs != actual.placedCribs) {
    const auto text = [](const kestrune::PlacedCribList& list) {
      QStringList entries;
      for (const auto& entry : list)
        entries << QStringLiteral("%1@%2/%3").arg(entry.Crib).arg(entry.Offset).arg(entry.Period);
      return entries.join(u'|');
    };
    return "placed cribs " + text(actual.placedCribs) + " instead of " + text(expected.placedCribs);
  }
  return {};
}

}  // namespace kestrune_test
