// Worksheet layout.
// SPDX-License-Identifier: MIT
#include "core/worksheet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bifid {

namespace {

constexpr std::int64_t LineWidth = 76;

// Symbol k of the coordinate stream: the row symbol (upper case) of letter k / 2 for even k, else its
// column symbol (lower case).
char CoordinateSymbol(const SolverState& state, std::int64_t k) {
  const char letter = state.CipherText[k / 2];
  return k % 2 == 0 ? letter : ToPlainLetter(letter);
}

}  // namespace

std::vector<std::string> WorksheetLines(const SolverState& state) {
  std::vector<std::string> lines;
  if (state.Period < 1) return lines;

  const std::int64_t period = state.Period;
  const std::int64_t shown = std::clamp<std::int32_t>(state.CipherLen, 0, WorksheetCapacity);
  const std::int64_t perBlock = LineWidth / (period + 1);
  const std::int64_t groups = shown / period;

  for (std::int64_t s = 0;;) {
    std::int64_t e = s + perBlock;
    // A block is the last when its end is cut back to the group count; with no room for a group on a
    // line, the first block already is.
    const bool last = e > groups || perBlock == 0;
    if (e > groups) e = groups;

    std::string rowLine, columnLine, plainLine;
    const auto width = static_cast<std::size_t>((e - s) * (period + 1));
    rowLine.reserve(width);
    columnLine.reserve(width);
    plainLine.reserve(width);
    for (std::int64_t b = s; b < e; ++b) {
      for (std::int64_t i = 0; i < period; ++i) {
        rowLine += CoordinateSymbol(state, 2 * b * period + i);
        columnLine += CoordinateSymbol(state, 2 * b * period + period + i);
        plainLine += state.PlainText[b * period + i];
      }
      rowLine += ' ';
      columnLine += ' ';
      plainLine += ' ';
    }
    plainLine.resize(std::strlen(plainLine.c_str()));  // the plaintext line ends at its first zero byte
    lines.push_back(std::move(rowLine));
    lines.push_back(std::move(columnLine));
    lines.push_back(std::move(plainLine));
    if (last) break;
    s = e;
  }

  lines.emplace_back();
  lines.emplace_back(state.PlainText, strnlen(state.PlainText, sizeof state.PlainText));
  return lines;
}

}  // namespace bifid
