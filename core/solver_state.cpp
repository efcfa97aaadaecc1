// Ciphertext intake and period setting.
// SPDX-License-Identifier: MIT
#include "core/solver_state.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace bifid {

namespace {

// Built by appending: gcc 12 warns wrongly (-Wrestrict) about "'" + std::string in an optimised build.
std::string ConvertMessage(std::string_view text) {
  std::string message(1, '\'');
  message.append(text);
  message.append("' is not a valid integer value");
  return message;
}

}  // namespace

EConvertError::EConvertError(std::string_view text) : std::runtime_error(ConvertMessage(text)) {}

ERangeError::ERangeError() : std::runtime_error("Range check error") {}

IntakeSummary LoadCipherText(SolverState& state, std::string_view text) {
  const std::size_t kept = std::min(text.size(), PasteCapacity);
  std::memcpy(state.PasteBuffer, text.data(), kept);
  state.PasteBuffer[kept] = '\0';

  std::int32_t count = 0;
  std::size_t j = 0;
  for (; j < kept && count < CipherCapacity; ++j) {
    if (IsCipherLetter(state.PasteBuffer[j])) state.CipherText[count++] = state.PasteBuffer[j];
  }
  state.CipherLen = count;
  std::memset(state.PlainText, 0, sizeof state.PlainText);

  IntakeSummary summary;
  summary.TextLength = text.size();
  summary.TextKept = kept;
  // The letters after the last one kept are only counted.
  summary.LettersOffered =
      static_cast<std::size_t>(count) +
      static_cast<std::size_t>(std::count_if(text.begin() + j, text.end(), IsCipherLetter));
  summary.LettersKept = count;
  summary.LettersShown = std::min(count, WorksheetCapacity);
  return summary;
}

void SetPeriod(SolverState& state, std::string_view text) {
  // An optional sign, then at least one decimal digit and nothing else.
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw EConvertError(text);
  if (negative) digits = text;  // from_chars reads the minus itself, which keeps INT32_MIN in range

  std::int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc() || stop != end) throw EConvertError(text);
  state.Period = value;
}

}  // namespace bifid
