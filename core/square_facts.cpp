// Key square facts and letter counts.
// SPDX-License-Identifier: MIT
#include "core/square_facts.h"

#include <algorithm>
#include <utility>  // std::move

#include "core/decipher.h"

namespace bifid {

std::string MissingLetters(const SolverState& state) {
  bool placed[26]{};
  for (int q = 0; q < CellCount; ++q) {
    if (IsCipherLetter(state.KeySquare[q])) placed[state.KeySquare[q] - 'A'] = true;
  }
  bool missing[26]{};
  const std::int32_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  for (std::int32_t i = 0; i < length; ++i) {
    const char c = state.CipherText[i];
    if (IsCipherLetter(c) && !placed[c - 'A']) missing[c - 'A'] = true;
  }
  std::string letters;
  for (int x = 0; x < 26; ++x) {
    if (missing[x]) letters += static_cast<char>('A' + x);
  }
  return letters;
}

std::vector<RepeatedLetter> RepeatedLetters(const char* keySquare) {
  std::vector<int> cellsOf[26];
  for (int q = 0; q < CellCount; ++q) {
    if (IsCipherLetter(keySquare[q])) cellsOf[keySquare[q] - 'A'].push_back(q);
  }
  std::vector<RepeatedLetter> repeated;
  for (int x = 0; x < 26; ++x) {
    if (cellsOf[x].size() > 1) repeated.push_back({static_cast<char>('A' + x), std::move(cellsOf[x])});
  }
  return repeated;
}

std::int32_t FixedPositions(const SolverState& state) {
  if (state.Period < 1) return 0;
  // Deciphering a copy keeps one home for the rule of when a position is fixed; the copy is a few
  // kilobytes and the work linear in the ciphertext.
  SolverState scratch = state;
  Decipher(scratch);
  const std::int32_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  return static_cast<std::int32_t>(
      std::count_if(scratch.PlainText, scratch.PlainText + length, [](char c) { return c != EmptyCell; }));
}

std::array<std::int32_t, 26> LetterCounts(std::string_view text) {
  std::array<std::int32_t, 26> counts{};
  for (const char c : text) {
    if (IsCipherLetter(c)) ++counts[c - 'A'];
  }
  return counts;
}

std::int32_t LowerCaseLetters(std::string_view text) {
  return static_cast<std::int32_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

}  // namespace bifid
