// Turns fuzzer input into a session of solver calls on one record, and aborts on any breach of the
// record's invariants: whatever is pasted or typed, nothing is written outside its place.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/decipher.h"
#include "core/key_square.h"
#include "core/period_finder.h"
#include "core/solver_state.h"
#include "core/worksheet.h"

namespace {

using namespace bifid;

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Breach(what);
}

void CheckInvariants(const SolverState& state) {
  Check(state.CipherLen >= 0 && state.CipherLen <= CipherCapacity, "CipherLen within 0..800");
  Check(std::all_of(state.CipherText, state.CipherText + state.CipherLen, IsCipherLetter),
        "ciphertext holds only A..Z");
  Check(std::all_of(state.KeySquare, state.KeySquare + 25,
                    [](char c) { return c == EmptyCell || IsCipherLetter(c); }),
        "key cells hold A..Z or EmptyCell");
  Check(state.KeySquare[25] == '\0', "KeySquare[25] is zero");
  Check(std::memchr(state.PasteBuffer, '\0', sizeof state.PasteBuffer) != nullptr,
        "PasteBuffer zero-terminated");
}

// Period ranking of arbitrary bytes and an arbitrary range: exactly the capped range, each period once,
// strongest first with ties by smaller period, finite scores and no negative sample counts.
void CheckPeriodRanking(std::string_view text, std::int32_t minPeriod, std::int32_t maxPeriod) {
  const std::vector<PeriodEvidence> ranking = RankPeriods(text, minPeriod, maxPeriod);
  const auto letters = static_cast<std::int64_t>(std::count_if(text.begin(), text.end(), IsCipherLetter));
  const std::int64_t low = std::max<std::int64_t>(minPeriod, 1);
  const std::int64_t high = std::min<std::int64_t>(maxPeriod, letters);
  Check(static_cast<std::int64_t>(ranking.size()) == std::max<std::int64_t>(high - low + 1, 0),
        "one entry per period of the capped range");
  std::vector<bool> seen(ranking.size(), false);
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    const PeriodEvidence& entry = ranking[i];
    Check(entry.Period >= low && entry.Period <= high, "periods inside the range");
    Check(!seen[static_cast<std::size_t>(entry.Period - low)], "each period once");
    seen[static_cast<std::size_t>(entry.Period - low)] = true;
    Check(entry.Samples >= 0 && std::isfinite(entry.Score), "finite scores, no negative samples");
    if (i > 0) {
      const PeriodEvidence& before = ranking[i - 1];
      Check(before.Score > entry.Score || (before.Score == entry.Score && before.Period < entry.Period),
            "strongest first, ties by smaller period");
    }
  }
}

bool NaiveHasDuplicate(const char* square) {
  for (int i = 0; i < 25; ++i) {
    for (int j = i + 1; j < 25; ++j) {
      if (square[i] != EmptyCell && square[i] == square[j]) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  SolverState state;
  ClearKeySquare(state);  // as the window starts

  while (input.remaining_bytes() > 0) {
    char plainBefore[sizeof state.PlainText];
    std::memcpy(plainBefore, state.PlainText, sizeof plainBefore);
    const std::int32_t lengthBefore = state.CipherLen;
    bool pasted = false;

    switch (input.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        const std::string text =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 3000));
        const IntakeSummary summary = SummariseIntake(text);
        LoadCipherText(state, text);
        Check(summary.LettersKept == state.CipherLen, "summary agrees with the paste");
        Check(summary.TextKept == std::strlen(state.PasteBuffer) || text.find('\0') < summary.TextKept,
              "summary's kept length agrees with PasteBuffer");
        pasted = true;
        break;
      }
      case 1: {
        const std::string text = input.ConsumeRandomLengthString(24);
        const std::int32_t before = state.Period;
        try {
          SetPeriod(state, text);
        } catch (const EConvertError&) {
          Check(state.Period == before, "a rejected period leaves Period unchanged");
        }
        break;
      }
      case 2:
        SetPeriod(state, std::to_string(input.ConsumeIntegral<std::int32_t>()));
        break;
      case 3:
        SetPeriod(state, std::to_string(input.ConsumeIntegralInRange(-2, 14)));
        break;
      case 4: {
        const int offset =
            input.ConsumeBool() ? input.ConsumeIntegralInRange(-3, 70) : input.ConsumeIntegral<int>();
        std::optional<char> character;
        if (input.ConsumeBool()) character = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
        char squareBefore[26];
        std::memcpy(squareBefore, state.KeySquare, sizeof squareBefore);
        try {
          ApplyKeystroke(state, offset, character);
          Check(character.has_value(), "no character must raise");
        } catch (const ERangeError&) {
          Check(!character, "only a missing character raises");
          Check(std::memcmp(squareBefore, state.KeySquare, sizeof squareBefore) == 0,
                "a failed keystroke stores nothing");
        }
        break;
      }
      case 5:
        Decipher(state);
        if (state.Period >= 1) {
          Check(std::all_of(state.PlainText, state.PlainText + state.CipherLen,
                            [](char c) { return c == EmptyCell || (c >= 'a' && c <= 'z'); }),
                "deciphered letters are lower case or EmptyCell");
        }
        break;
      case 6: {
        const auto lines = WorksheetLines(state);
        if (state.Period < 1) {
          Check(lines.empty(), "no worksheet without a period");
          break;
        }
        Check(lines.size() >= 5 && lines.size() % 3 == 2,
              "blocks of three lines, an empty line, the plaintext");
        for (std::size_t i = 0; i + 2 < lines.size(); ++i)
          Check(lines[i].size() <= 76, "block lines fit 76 characters");
        Check(lines[lines.size() - 2].empty(), "an empty line before the plaintext");
        Check(lines.back() == std::string(state.PlainText, strnlen(state.PlainText, sizeof state.PlainText)),
              "the last line is the plaintext");
        break;
      }
      case 7: {
        const auto lines = SquareLines(state.KeySquare);
        Check(lines.size() == 5, "five square lines");
        for (std::size_t k = 0; k < lines.size(); ++k) {
          Check(lines[k].size() == 11, "square lines of 11 characters");
          for (int m = 0; m < 5; ++m)
            Check(lines[k][1 + 2 * m] == state.KeySquare[5 * k + m], "cells in place");
        }
        break;
      }
      case 8:
        Check(HasDuplicate(state.KeySquare) == NaiveHasDuplicate(state.KeySquare), "repeated letters found");
        break;
      case 9: {
        // The pasted letters, or fresh bytes; small ranges mostly, extreme ones sometimes.
        const std::string text =
            input.ConsumeBool() ? std::string(state.CipherText, static_cast<std::size_t>(state.CipherLen))
                                : input.ConsumeRandomLengthString(1200);
        const bool extreme = input.ConsumeBool();
        const std::int32_t low =
            extreme ? input.ConsumeIntegral<std::int32_t>() : input.ConsumeIntegralInRange(-3, 45);
        const std::int32_t high =
            extreme ? input.ConsumeIntegral<std::int32_t>() : input.ConsumeIntegralInRange(-3, 45);
        CheckPeriodRanking(text, low, high);
        break;
      }
    }

    CheckInvariants(state);
    if (pasted) {
      Check(
          std::all_of(std::begin(state.PlainText), std::end(state.PlainText), [](char c) { return c == 0; }),
          "a paste clears PlainText");
    } else {
      const std::int32_t from = std::min(lengthBefore, state.CipherLen);
      Check(std::memcmp(plainBefore + from, state.PlainText + from, sizeof plainBefore - from) == 0,
            "PlainText untouched at and beyond CipherLen");
    }
  }
  return 0;
}
