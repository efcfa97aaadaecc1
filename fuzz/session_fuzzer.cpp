// Turns fuzzer input into a session of solver calls on one record, and aborts on any breach of the
// record's invariants: whatever is pasted or typed, nothing is written outside its place.
// SPDX-License-Identifier: MIT
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/crib.h"
#include "core/crib_board.h"
#include "core/decipher.h"
#include "core/key_square.h"
#include "core/period_finder.h"
#include "core/solver_state.h"
#include "core/square_search.h"
#include "core/worksheet.h"
#include "fuzz/invariants.h"

namespace {

using namespace bifid;

using fuzz::Check;
using fuzz::CheckStateInvariants;

// Period ranking of arbitrary bytes and an arbitrary range: exactly the capped range, each period once,
// strongest first with ties by smaller period, finite scores and no negative sample counts.
void CheckPeriodRanking(std::string_view text, std::int32_t minPeriod, std::int32_t maxPeriod) {
  // The check takes no range as bad: reversed, negative or huge bounds must come back as a ranking
  // too, which is empty when the capped range is.
  const std::vector<PeriodEvidence> ranking = RankPeriods(text, minPeriod, maxPeriod);
  const auto letters = static_cast<std::int64_t>(std::count_if(text.begin(), text.end(), IsCipherLetter));
  // The bounds are 64-bit, so that high - low + 1 cannot overflow at the ends of the 32-bit range.
  // A text of 10 letters asked for -3..45 gives 1..10 and so ten entries; one asked for 20..30
  // gives 20..10, which counts as none.
  const std::int64_t low = std::max<std::int64_t>(minPeriod, 1);
  const std::int64_t high = std::min<std::int64_t>(maxPeriod, letters);
  Check(static_cast<std::int64_t>(ranking.size()) == std::max<std::int64_t>(high - low + 1, 0),
        "one entry per period of the capped range");
  // Indexed by distance from low. The size check above and the range check in the loop keep the
  // index inside the vector, and the three checks together prove that the ranking holds each
  // period of the range: the right number, all inside, none twice.
  std::vector<bool> seen(ranking.size(), false);
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    const PeriodEvidence& entry = ranking[i];
    Check(entry.Period >= low && entry.Period <= high, "periods inside the range");
    Check(!seen[static_cast<std::size_t>(entry.Period - low)], "each period once");
    seen[static_cast<std::size_t>(entry.Period - low)] = true;
    // The score must be finite before it is compared below, since a NaN would make both the
    // greater-than and the equality test false.
    Check(entry.Samples >= 0 && std::isfinite(entry.Score), "finite scores, no negative samples");
    if (i > 0) {
      const PeriodEvidence& before = ranking[i - 1];
      Check(before.Score > entry.Score || (before.Score == entry.Score && before.Period < entry.Period),
            "strongest first, ties by smaller period");
    }
  }
}

// Classes of equal coordinates worked out afresh, the slow way: nodes 0..51 are row and column of each
// letter (row of L at 2L), 52..56 the values 0..4; labels spread along the equalities until nothing changes.
struct NaiveClasses {
  // Two nodes are known to be equal exactly when their labels match. Once the labels have settled,
  // a class carries the number of its smallest node, so a class with any letter coordinate in it
  // is labelled below 52.
  int Label[57];
  // Gives the value 0..4 whose node shares the class, or -1 when the class is not tied to a value.
  // If two values had fallen into one class the smaller would be returned, so CheckCribPlacements
  // rules that out before it relies on the answer.
  int ValueOf(int node) const {
    for (int v = 0; v < 5; ++v) {
      if (Label[52 + v] == Label[node]) return v;
    }
    return -1;
  }
};

// The caller must pass a period of at least 1, letters A..Z and an offset that keeps the whole
// crib inside the text: the period is a divisor here, and the offset leads straight to an index
// into CipherText. Both callers check this first.
NaiveClasses NaiveEqualities(const SolverState& state, const std::string& cribLetters, std::int64_t period,
                             std::int64_t offset) {
  std::vector<std::pair<int, int>> equal;
  bool seen[26]{};
  for (int q = 0; q < 25; ++q) {
    const char c = state.KeySquare[q];
    // A letter typed into several cells counts at its first cell, so that a square with repeats
    // does not by itself make rows or columns equal.
    if (!IsCipherLetter(c) || seen[c - 'A']) continue;
    seen[c - 'A'] = true;
    // With C in cell 7, for example, node 4 (row of C) is tied to node 53 (value 1) and node 5
    // (column of C) to node 54 (value 2).
    equal.push_back({2 * (c - 'A'), 52 + q / 5});
    equal.push_back({2 * (c - 'A') + 1, 52 + q % 5});
  }
  const std::int64_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  for (std::size_t t = 0; t < cribLetters.size(); ++t) {
    const std::int64_t i = offset + static_cast<std::int64_t>(t);
    // The block that holds letter i starts at s and has n letters, fewer than the period in a
    // last, short block. Within the block's stream of 2n coordinates the plain letter's row stands
    // at i - s and its column n places later. With period 5, 12 letters and i = 11, s is 10, n is
    // 2 and the entries are 1 and 3.
    const std::int64_t s = i / period * period;
    const std::int64_t n = std::min(period, length - s);
    const std::int64_t entries[2] = {i - s, n + i - s};
    for (int axis = 0; axis < 2; ++axis) {
      // Each ciphertext letter supplies two neighbouring stream entries, its row at the even one
      // and its column at the odd one. Entries 1 and 3 of the block at 10 are thus the columns of
      // ciphertext letters 10 and 11.
      const char c = state.CipherText[s + entries[axis] / 2];
      if (IsCipherLetter(c))
        equal.push_back(
            {2 * (cribLetters[t] - 'A') + axis, 2 * (c - 'A') + static_cast<int>(entries[axis] % 2)});
    }
  }
  NaiveClasses classes;
  for (int i = 0; i < 57; ++i) classes.Label[i] = i;
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [a, b] : equal) {
      const int low = std::min(classes.Label[a], classes.Label[b]);
      for (int x = 0; x < 57; ++x) {
        // Label[a] or Label[b] may itself be lowered part-way through this loop, after which later
        // members of the old class no longer match. The outer loop makes up for it by going over
        // all equalities again until a pass changes nothing. It must end, because labels only go
        // down.
        if ((classes.Label[x] == classes.Label[a] || classes.Label[x] == classes.Label[b]) &&
            classes.Label[x] != low) {
          classes.Label[x] = low;
          changed = true;
        }
      }
    }
  }
  return classes;
}

// The crib board: refused exactly when a crib has no letters, leaves the text or has no period; otherwise a
// well-formed reading whose starts keep the filled cells, place no letter twice, break none of the equalities
// of any crib (re-derived by NaiveEqualities) and put every deduced letter where Deduced says.
void CheckBoard(const SolverState& state, const std::vector<PlacedCrib>& cribs, std::size_t maxStarts) {
  const std::int64_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  // Worked out before the call, from the request alone. Without any crib it stays false whatever
  // the period, so an empty board must be read even when the period is 0 or negative.
  bool refused = false;
  for (const PlacedCrib& crib : cribs) {
    const std::int64_t letters = static_cast<std::int64_t>(BoardLetters(crib.Crib).size());
    refused =
        refused || letters == 0 || crib.Offset < 0 || crib.Offset + letters > length || state.Period < 1;
  }
  BoardReading reading;
  // Only std::invalid_argument counts as a refusal. Any other exception leaves the function
  // uncaught and ends the run as a failure.
  try {
    reading = ReadBoard(state, cribs, maxStarts);
  } catch (const std::invalid_argument&) {
    Check(refused, "only a crib without letters, outside the text or without a period is refused");
    return;
  }
  Check(!refused, "a crib without letters, outside the text or without a period is refused");
  Check(reading.Deduced[25] == '\0', "Deduced[25] is zero");
  Check(reading.Consistent == reading.Conflicting.empty(),
        "conflicting cribs named exactly when inconsistent");
  for (std::size_t k = 0; k < reading.Conflicting.size(); ++k) {
    Check(reading.Conflicting[k] < cribs.size(), "conflicting indices inside the cribs");
    // Strictly ascending order also rules out an index named twice.
    Check(k == 0 || reading.Conflicting[k - 1] < reading.Conflicting[k],
          "conflicting indices ascending, once");
  }
  Check(reading.Starts.size() <= maxStarts && reading.Starts.size() == reading.StartScores.size(),
        "at most maxStarts starts, one score each");
  Check(reading.Consistent || reading.Starts.empty(), "no starts when inconsistent");
  // Letters held by filled cells. Both the deductions and the starts are measured against this
  // set, since neither may name a letter that the square already has.
  bool inSquare[26]{};
  for (int q = 0; q < 25; ++q)
    if (IsCipherLetter(state.KeySquare[q])) inSquare[state.KeySquare[q] - 'A'] = true;
  bool deduced[26]{};
  for (int q = 0; q < 25; ++q) {
    const char c = reading.Deduced[q];
    if (c == EmptyCell) continue;
    Check(IsCipherLetter(c) && !IsCipherLetter(state.KeySquare[q]),
          "a deduction fills an empty cell with a letter");
    Check(!inSquare[c - 'A'] && !deduced[c - 'A'], "a deduced letter is in no other cell");
    deduced[c - 'A'] = true;
  }
  for (std::size_t k = 0; k < reading.Starts.size(); ++k) {
    const auto& start = reading.Starts[k];
    Check(std::isfinite(reading.StartScores[k]), "finite start scores");
    Check(k == 0 || reading.StartScores[k - 1] >= reading.StartScores[k], "strongest start first");
    Check(start[25] == '\0', "a start's cell 25 is zero");
    // The cell where this start holds each letter, or -1 for a letter it does not place. The cribs
    // are checked against these positions below.
    int cellOf[26];
    std::fill(std::begin(cellOf), std::end(cellOf), -1);
    bool seen[26]{};
    for (int q = 0; q < 25; ++q) {
      const char c = start[static_cast<std::size_t>(q)];
      if (IsCipherLetter(state.KeySquare[q])) {
        Check(c == state.KeySquare[q], "a start keeps every filled cell");
      } else {
        Check(c == EmptyCell || (IsCipherLetter(c) && !inSquare[c - 'A'] && !seen[c - 'A']),
              "a start adds letters the square lacks, each once");
      }
      // A filled square may hold a letter twice. The first cell is then the letter's position, the
      // same choice NaiveEqualities makes, so both sides of the comparison speak of the same cell.
      if (!IsCipherLetter(c) || seen[c - 'A']) continue;
      seen[c - 'A'] = true;
      cellOf[c - 'A'] = q;
    }
    for (int q = 0; q < 25; ++q) {
      const char c = reading.Deduced[q];
      // A start may leave a deduced letter out; it is held to the deduced cell only if it places
      // the letter.
      if (c != EmptyCell && cellOf[c - 'A'] >= 0)
        Check(cellOf[c - 'A'] == q, "a start puts a deduced letter where it was deduced");
    }
    for (const PlacedCrib& crib : cribs) {
      const NaiveClasses classes = NaiveEqualities(state, BoardLetters(crib.Crib), state.Period, crib.Offset);
      // Indexed by class label and filled afresh for each crib. The classes that contain one of
      // the five value nodes begin with that value, the others with -1 for not yet known.
      int valueOf[57];
      std::fill(std::begin(valueOf), std::end(valueOf), -1);
      for (int v = 0; v < 5; ++v) valueOf[classes.Label[52 + v]] = v;
      for (int x = 0; x < 52; ++x) {
        const int cell = cellOf[x / 2];
        if (cell < 0) continue;
        // Even nodes are rows and odd ones columns, so a letter in cell 13 has row 2 and column 3.
        const int value = x % 2 == 0 ? cell / 5 : cell % 5;
        int& known = valueOf[classes.Label[x]];
        Check(known < 0 || known == value, "a start breaks no equality of a crib");
        // The first placed letter of a class without a value fixes it, and every later member must
        // then agree. Equalities between two unknown coordinates are tested this way too, not only
        // those tied to a number.
        known = value;
      }
    }
  }
}

// Crib placement: every listed placement within the range, each once, and re-derived by NaiveEqualities it
// breaks none of the three rules; its forced cells are exactly the empty cells whose letter has both
// coordinates known; its equations are the classes; order by score, then period, then offset.
// A square search: refused exactly when the request is bad; otherwise a whole square with the fixed cells in
// place, a finite score that is that of its plaintext, within the step budget (a decisive square may pass it
// by the last look at every pair of swaps), and the same result again.
void CheckSquareSearch(const SearchRequest& request) {
  bool bad = request.Period < 1 || request.MaxSteps < 0 ||
             !std::all_of(request.CipherText.begin(), request.CipherText.end(), IsCipherLetter);
  bool seen[26] = {};
  for (int cell = 0; cell < 25; ++cell) {
    const char c = request.Fixed[cell];
    // A zero byte and EmptyCell both leave the cell open to the search. Any other byte that is not
    // a letter makes the request bad, and so does a letter fixed twice.
    if (c == 0 || c == EmptyCell) continue;
    if (!IsCipherLetter(c) || seen[c - 'A']) bad = true;
    if (IsCipherLetter(c)) seen[c - 'A'] = true;
  }
  // The flag stays false through both searches, so neither can be cut short by it and their
  // results can be compared.
  const std::atomic<bool> never{false};
  SearchResult result;
  try {
    result = SearchSquare(request, never);
  } catch (const std::invalid_argument&) {
    Check(bad, "a good search request refused");
    return;
  }
  Check(!bad, "a bad search request accepted");
  bool used[26] = {};
  for (int cell = 0; cell < 25; ++cell) {
    const char c = result.Square[cell];
    Check(IsCipherLetter(c) && !used[c - 'A'], "the searched square holds 25 different letters");
    if (IsCipherLetter(c)) used[c - 'A'] = true;
    if (IsCipherLetter(request.Fixed[cell])) Check(c == request.Fixed[cell], "fixed cells stay");
  }
  Check(result.Square[25] == 0, "the searched square ends in a zero byte");
  Check(std::isfinite(result.Score) && result.Score <= 0, "a finite score");
  Check(result.Steps >= 0 && (result.Steps <= request.MaxSteps || result.Decisive), "within the step budget");
  Check(!result.Decisive || request.CipherText.size() >= 100, "nothing under 100 letters is decisive");
  Check(!result.Decisive || result.CribsHeld, "a decisive square holds every crib");
  // The request carries its own seed, so a second search has to repeat the first exactly. Square,
  // score and step count are compared without any tolerance.
  const SearchResult again = SearchSquare(request, never);
  Check(std::memcmp(again.Square, result.Square, 26) == 0 && again.Score == result.Score &&
            again.Steps == result.Steps,
        "the same request gives the same result");
}

// The listed placements are judged one by one; that a possible placement is absent from the list
// is not noticed here.
void CheckCribPlacements(const SolverState& state, std::string_view crib, std::int32_t minPeriod,
                         std::int32_t maxPeriod) {
  const std::vector<CribPlacement> placements = PlaceCrib(state, crib, minPeriod, maxPeriod);
  // The crib's letters are picked out independently: a..z are raised to upper case and everything
  // else outside A..Z is dropped. J stays J here, whereas CheckBoard takes its letters from
  // BoardLetters, which reads J as I.
  std::string letters;
  for (char c : crib) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (IsCipherLetter(c)) letters += c;
  }
  const std::int64_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  const std::int64_t low = std::max<std::int64_t>(minPeriod, 1);
  // A lower bound beyond the text still leaves one period to try, with the whole text in a single
  // block. For 12 letters and a range of 20..30, high is min(30, max(20, 12)) = 20. A maximum
  // below low leaves no period, and then any placement listed fails the range check.
  const std::int64_t high = std::min<std::int64_t>(maxPeriod, std::max(low, length));
  if (letters.empty() || static_cast<std::int64_t>(letters.size()) > length) {
    Check(placements.empty(), "nothing to place, nothing listed");
    return;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> places;
  for (std::size_t k = 0; k < placements.size(); ++k) {
    const CribPlacement& p = placements[k];
    // These two checks must come before NaiveEqualities, which divides by the period and indexes
    // the text with the offset.
    Check(p.Period >= low && p.Period <= high, "periods inside the capped range");
    Check(p.Offset >= 0 && p.Offset + static_cast<std::int64_t>(letters.size()) <= length,
          "crib inside the text");
    Check(std::isfinite(p.Score), "finite scores");
    places.push_back({p.Period, p.Offset});
    if (k > 0) {
      const CribPlacement& b = placements[k - 1];
      Check(b.Score > p.Score || (b.Score == p.Score &&
                                  (b.Period < p.Period || (b.Period == p.Period && b.Offset < p.Offset))),
            "strongest first, then smaller period, then smaller offset");
    }

    const NaiveClasses classes = NaiveEqualities(state, letters, p.Period, p.Offset);
    int values[57];
    for (int v = 0; v < 5; ++v) {
      // Two of the values 0..4 in one class would mean that the equalities contradict each other,
      // so the placement should not have been listed.
      for (int w = v + 1; w < 5; ++w)
        Check(classes.Label[52 + v] != classes.Label[52 + w], "one value per class");
    }
    // Filled for the 52 letter coordinates alone; the value nodes are not looked up through this
    // array.
    for (int x = 0; x < 52; ++x) values[x] = classes.ValueOf(x);
    int rowCount[57]{};
    int colCount[57]{};
    for (int a = 0; a < 26; ++a) {
      // Letters with the same label share a row or column even when its number is unknown, so they
      // can be counted by class. Rows and columns need separate counts because one class may hold
      // both, as when row A equals column B, and five of each are allowed.
      Check(++rowCount[classes.Label[2 * a]] <= 5 && ++colCount[classes.Label[2 * a + 1]] <= 5,
            "no more than five letters in a row or a column");
      for (int b = a + 1; b < 26; ++b) {
        Check(classes.Label[2 * a] != classes.Label[2 * b] ||
                  classes.Label[2 * a + 1] != classes.Label[2 * b + 1],
              "no two letters in one cell");
      }
    }
    Check(p.ForcedCells[25] == '\0', "ForcedCells[25] is zero");
    char forced[25];
    std::memset(forced, EmptyCell, sizeof forced);
    for (int a = 0; a < 26; ++a) {
      const int r = values[2 * a];
      const int c = values[2 * a + 1];
      // A letter with row 2 and column 3 belongs in cell 13. A letter that the square holds
      // already also has both coordinates known, but its cell is filled, so it is not reported as
      // forced.
      if (r >= 0 && c >= 0 && !IsCipherLetter(state.KeySquare[5 * r + c]))
        forced[5 * r + c] = static_cast<char>('A' + a);
    }
    Check(std::memcmp(forced, p.ForcedCells, sizeof forced) == 0,
          "forced cells: empty cells whose letter is known");

    // Equations: each line one class, members in it, its value last; as many lines as such classes.
    int lines = 0;
    for (int x = 0; x < 52; ++x) {
      if (classes.Label[x] != x) continue;  // a class counted at its first member, which labels it
      int members = 0;
      for (int y = 0; y < 52; ++y) members += classes.Label[y] == classes.Label[x];
      // A class earns a line when it joins at least two letter coordinates or has a known value. A
      // coordinate that is alone and unknown says nothing and gets none.
      lines += members > 1 || values[x] >= 0;
    }
    Check(static_cast<int>(p.Equations.size()) == lines, "one equation line per class");
    for (const std::string& line : p.Equations) {
      std::istringstream words(line);
      std::string word;
      std::string letter;
      int label = -1;
      int value = -1;
      // The line is read back word by word. For "row A = col C = 3" the nodes are 0 and 5, which
      // must share a label, and the printed 3 must match the class value 2, since values are
      // printed from 1.
      while (words >> word) {
        if (word == "=") continue;
        if (word == "row" || word == "col") {
          words >> letter;
          Check(letter.size() == 1 && IsCipherLetter(letter[0]), "members name letters");
          const int node = 2 * (letter[0] - 'A') + (word == "col");
          Check(label < 0 || classes.Label[node] == label, "members of a line are equal");
          label = classes.Label[node];
          value = values[node];
        } else {
          Check(word.size() == 1 && word[0] - '1' == value, "a line's value is its class's, from 1");
        }
      }
    }
  }
  // Sorting puts equal places side by side for adjacent_find. The order check above would miss a
  // placement listed twice with different scores.
  std::sort(places.begin(), places.end());
  Check(std::adjacent_find(places.begin(), places.end()) == places.end(), "each placement once");
}

// Compares every pair of cells, as an independent answer to hold HasDuplicate against. Repeated
// empty cells do not count as duplicates.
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
  // One record lives through the whole input, so each call meets whatever the earlier ones left
  // behind, including a period below 1 or a square with repeated letters.
  SolverState state;
  ClearKeySquare(state);  // as the window starts

  // Each round takes at least one byte to choose the call, so the loop ends. When the bytes run
  // out in the middle of a case, the provider still returns values inside the ranges asked for and
  // the case is completed.
  while (input.remaining_bytes() > 0) {
    // Taken before the call so that the checks after the switch can tell whether it wrote to
    // PlainText beyond the letters in use.
    char plainBefore[sizeof state.PlainText];
    std::memcpy(plainBefore, state.PlainText, sizeof plainBefore);
    const std::int32_t lengthBefore = state.CipherLen;
    bool pasted = false;

    switch (input.ConsumeIntegralInRange(0, 12)) {
      case 0: {
        const std::string text =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 3000));
        const IntakeSummary summary = LoadCipherText(state, text);
        Check(summary.TextLength == text.size(), "summary counts the whole text");
        Check(summary.LettersKept == state.CipherLen, "summary agrees with the paste");
        // strlen stops at the first zero byte, so the two lengths may differ when the kept text
        // contains one. For "AB", a zero byte and "CD", all kept, TextKept is 5 and strlen gives
        // 2. The second half accepts this because the zero lies at 2, inside the kept part.
        Check(summary.TextKept == std::strlen(state.PasteBuffer) || text.find('\0') < summary.TextKept,
              "summary's kept length agrees with PasteBuffer");
        Check(summary.LettersOffered ==
                  static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsCipherLetter)),
              "summary counts every letter offered");
        Check(summary.LettersShown == std::min(summary.LettersKept, WorksheetCapacity),
              "summary's shown letters are the kept ones the worksheet can hold");
        pasted = true;
        break;
      }
      case 1: {
        const std::string text = input.ConsumeRandomLengthString(24);
        const std::int32_t before = state.Period;
        // Free text may be accepted or refused; what is checked is that a refusal leaves the
        // record alone.
        try {
          SetPeriod(state, text);
        } catch (const EConvertError&) {
          Check(state.Period == before, "a rejected period leaves Period unchanged");
        }
        break;
      }
      case 2:
        // Any 32-bit number written in decimal must be accepted. There is no handler here, so an
        // exception would end the run.
        SetPeriod(state, std::to_string(input.ConsumeIntegral<std::int32_t>()));
        break;
      case 3:
        // Small periods are drawn separately because a number from the full range is rarely one
        // that splits the text into several blocks.
        SetPeriod(state, std::to_string(input.ConsumeIntegralInRange(-2, 14)));
        break;
      case 4: {
        // The narrow range covers the 25 cells and places just before and after them, the other
        // any int at all. An offset outside the square must be taken without an exception as long
        // as a character is given.
        const int offset =
            input.ConsumeBool() ? input.ConsumeIntegralInRange(-3, 70) : input.ConsumeIntegral<int>();
        std::optional<char> character;
        if (input.ConsumeBool()) character = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
        char squareBefore[26];
        // All 26 bytes are kept, so that the terminating zero is compared as well.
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
        // With k blocks there are 3k + 2 lines: 5, 8, 11 and so on. At least one block is expected
        // even for an empty text.
        Check(lines.size() >= 5 && lines.size() % 3 == 2,
              "blocks of three lines, an empty line, the plaintext");
        for (std::size_t i = 0; i + 2 < lines.size(); ++i)
          Check(lines[i].size() <= 76, "block lines fit 76 characters");
        Check(lines[lines.size() - 2].empty(), "an empty line before the plaintext");
        // The plaintext is compared as it stands, whether or not Decipher has run since the last
        // paste. strnlen keeps the read inside the array if it holds no zero.
        Check(lines.back() == std::string(state.PlainText, strnlen(state.PlainText, sizeof state.PlainText)),
              "the last line is the plaintext");
        break;
      }
      case 7: {
        const auto lines = SquareLines(state.KeySquare);
        Check(lines.size() == 5, "five square lines");
        for (std::size_t k = 0; k < lines.size(); ++k) {
          Check(lines[k].size() == 11, "square lines of 11 characters");
          // Cells stand at the odd positions of a line: 1, 3, 5, 7 and 9.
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
      case 10: {
        // A crib on the record as it stands; extreme ranges on a shortened text, so that a one-letter
        // crib over hundreds of periods does not stall the run.
        const std::string crib = input.ConsumeRandomLengthString(24);
        const bool extreme = input.ConsumeBool();
        // The text is cut in a copy, so that the record keeps its full length for the calls that
        // follow.
        SolverState shortened = state;
        if (extreme) shortened.CipherLen = std::min(state.CipherLen, input.ConsumeIntegralInRange(0, 40));
        const std::int32_t low =
            extreme ? input.ConsumeIntegral<std::int32_t>() : input.ConsumeIntegralInRange(-3, 25);
        // Between zero and seven periods; a draw of -1 puts high below low, which asks for an
        // empty range.
        const std::int32_t high =
            extreme ? input.ConsumeIntegral<std::int32_t>() : low + input.ConsumeIntegralInRange(-1, 6);
        CheckCribPlacements(extreme ? shortened : state, crib, low, high);
        break;
      }
      case 11: {
        // Up to three cribs at places drawn in and around the text, period as the record holds it or drawn.
        std::vector<PlacedCrib> cribs(input.ConsumeIntegralInRange(0, 3));
        for (PlacedCrib& crib : cribs) {
          crib.Crib = input.ConsumeRandomLengthString(14);
          // The offsets reach two places beyond either end, so that refusals at both edges are met
          // as well as cribs that fit.
          crib.Offset = input.ConsumeIntegralInRange(-2, state.CipherLen + 2);
        }
        // A copy again: the period drawn for the board must not become the period of the session.
        SolverState board = state;
        if (input.ConsumeBool()) board.Period = input.ConsumeIntegralInRange(-1, 25);
        CheckBoard(board, cribs, input.ConsumeIntegralInRange<std::size_t>(0, 12));
        break;
      }
      case 12: {
        // A short search from the record's text and square, or from fresh bytes; a few hundred proposals.
        SearchRequest request;
        request.CipherText = input.ConsumeBool()
                                 ? std::string(state.CipherText, static_cast<std::size_t>(state.CipherLen))
                                 : input.ConsumeRandomLengthString(300);
        request.Period = input.ConsumeIntegralInRange(-3, 40);
        if (input.ConsumeBool()) {
          // The typed square may hold a letter twice, in which case CheckSquareSearch expects the
          // request to be refused.
          std::memcpy(request.Fixed, state.KeySquare, 25);
        } else {
          const std::string cells = input.ConsumeBytesAsString(25);
          // Fewer than 25 bytes may be left in the input. Copying cells.size() bytes avoids
          // reading past the string, and the remaining cells keep the value they had in a new
          // request.
          std::memcpy(request.Fixed, cells.data(), cells.size());
        }
        request.Seed = input.ConsumeIntegral<std::uint64_t>();
        request.MaxSteps = input.ConsumeIntegralInRange<std::int64_t>(1, 400);
        CheckSquareSearch(request);
        break;
      }
    }

    // Runs after every call, whichever it was, so a breach is caught in the round that caused it.
    CheckStateInvariants(state);
    if (pasted) {
      Check(
          std::all_of(std::begin(state.PlainText), std::end(state.PlainText), [](char c) { return c == 0; }),
          "a paste clears PlainText");
    } else {
      // Apart from a paste, a call may change plaintext only below this point. The smaller of the
      // two lengths is used, so that if a call shortened the text, the bytes it dropped would be
      // compared too.
      const std::int32_t from = std::min(lengthBefore, state.CipherLen);
      Check(std::memcmp(plainBefore + from, state.PlainText + from, sizeof plainBefore - from) == 0,
            "PlainText untouched at and beyond CipherLen");
    }
  }
  return 0;
}
