// Searching for the key square: simulated annealing scored by English tetragrams, the decisive test that
// tells a solved square from a wrong one, and the period settled by search.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crib_board.h"  // PlacedCrib

namespace bifid {

struct SearchRequest {
  std::string CipherText;   // letters A-Z, as SolverState::CipherText holds them
  std::int32_t Period = 0;  // >= 1, as SolverState::Period
  char Fixed[26] = {};      // per cell: a letter the search keeps there, or EmptyCell; zero at 25
  std::uint64_t Seed = 1;
  std::int64_t MaxSteps = 0;      // proposals to try before returning; 0 means until stop is set
  std::vector<PlacedCrib> Cribs;  // each crib at its offset under Period; the search keeps to squares under
                                  // which every crib letter reads at its place
};

struct SearchResult {
  char Square[26] = {};    // the best square found: all 25 cells, Fixed cells as given; zero at 25
  double Score = 0;        // mean log10 probability per 4-letter window of its plaintext
  bool Decisive = false;   // Score is beyond what a wrong period or a wrong square reaches at this length
  std::int64_t Steps = 0;  // proposals tried
  bool CribsHeld = true;   // false when Square does not read every letter of every crib at its place
};

// Searches for the square under which the ciphertext, read with the period, gives the most English-like
// plaintext. Every cell of Fixed that holds a letter keeps it; a zero byte counts as EmptyCell. The other
// cells take the letters of the ciphertext and then the alphabet's, J last, so that a square leaves out J
// unless the text or Fixed holds it (a text of all 26 letters leaves out its rarest letter not fixed; that
// letter is then read as I when it is J, else as whatever stands in cell 0).
// Cribs are read as the crib board reads them (BoardLetters: J as I); the search keeps to squares under which
// each crib letter is the plaintext letter at its place (J and I alike), and says in CribsHeld whether the
// square returned does so; Decisive is never true when it does not.
// The search starts from the square Fixed and the order above give: when that square is already Decisive it
// is returned at once (Steps 0). Otherwise it returns when MaxSteps proposals were tried, when stop is set
// (checked every few hundred proposals), or soon after the best square turns Decisive: the search then only
// polishes it for a short while, then looks at every pair of swaps from it (this look is not cut short by
// MaxSteps: it may take some 45,000 proposals past it). Same request with MaxSteps > 0 and stop never set:
// same result, on any machine (integer scores and a random generator of its own; no library routine whose
// results may differ).
// Throws std::invalid_argument for Period below 1, MaxSteps below 0, a byte of CipherText outside "A".."Z", a
// Fixed byte that is neither a letter "A".."Z", EmptyCell nor zero, a letter fixed in two cells, or a crib
// without letters or that does not fit the text at its offset (an offset below 0, or its letters running past
// the text's end).
// A text of fewer than four letters has no window to score: Score 0, never Decisive.
SearchResult SearchSquare(const SearchRequest& request, const std::atomic<bool>& stop);

// The same search, calling progress (on the searching thread) with the best result so far every 1024
// proposals, and once more with the result returned. For a window that shows the search while it runs, or
// ends it at a time of its own by setting stop from progress.
SearchResult SearchSquare(const SearchRequest& request, const std::atomic<bool>& stop,
                          const std::function<void(const SearchResult&)>& progress);

// The lowest mean log10 per window at which a square's plaintext of this many letters counts as solved
// beyond doubt: above everything measured for wrong periods, random letters, shuffled English and squares
// only partly right at the true period (bench/search_accuracy prints the margins). Infinity for texts
// under 100 letters: there a wrong square can read as English as the true one, and no score proves it.
double DecisiveScore(std::int64_t letters);

// Mean log10 probability per 4-letter window of a plaintext ("A".."Z", any other byte read as I), as the
// search scores it; 0 for fewer than four letters.
double TetragramScore(std::string_view plainText);

struct PeriodSearch {
  std::int32_t Period = 0;
  SearchResult Best;
};

// Searches squares under the periods minPeriod..maxPeriod in the order RankPeriods gives them, each in turn
// for up to stepsEach proposals, and returns at the first Decisive result or when all were tried or stop
// was set. The periods searched, best Score first.
// Periods past the text's length are not searched (they read the text as one group, as its length does).
// Throws std::invalid_argument for minPeriod below 1, stepsEach below 1, or a byte outside "A".."Z"; an
// empty range gives an empty list. Each period's search takes a seed of its own made from seed and the
// period, so the result is deterministic like SearchSquare's.
std::vector<PeriodSearch> SearchPeriods(std::string_view cipherText, std::int32_t minPeriod,
                                        std::int32_t maxPeriod, std::uint64_t seed, std::int64_t stepsEach,
                                        const std::atomic<bool>& stop);

// Settles the period by search: rounds over the periods minPeriod..maxPeriod (those past the text's length
// left out), the strongest by RankPeriods first and given the most, every round longer than the last, until
// one period's square is Decisive, maxSteps proposals were tried in all (0: no limit), or stop was set. The
// periods searched, best Score first; each period's entry is its best search, and a Decisive period's entry
// is the search that turned Decisive. Same arguments with maxSteps > 0 and stop never set: same result.
// Throws std::invalid_argument for minPeriod below 1, maxSteps below 0, or a byte outside "A".."Z"; an empty
// range, an empty text or stop set before the start give an empty list. With maxSteps 0 and no period
// turning Decisive it runs until stop is set.
std::vector<PeriodSearch> SettlePeriod(std::string_view cipherText, std::int32_t minPeriod,
                                       std::int32_t maxPeriod, std::uint64_t seed, std::int64_t maxSteps,
                                       const std::atomic<bool>& stop);

// One stretch of settling the period by search: search this period for this long.
struct SettleSlice {
  std::int32_t Period = 0;
  double Seconds = 0;
};

// The order and length of the searches that settle the period, for candidates ranked strongest first (as
// RankPeriods gives them) and a total time: rounds over every candidate, each round twice as long as the
// last, the strongest given the most (1.5 s in the first round, 1 s for the next two, 0.5 s down to the
// eighth, 0.25 s for the rest), since the true period is almost always among them; every stretch a fresh
// search. Stretches are cut so that their sum never passes totalSeconds.
// Empty for no candidates or a total of zero or less.
std::vector<SettleSlice> SettleSchedule(const std::vector<std::int32_t>& rankedPeriods, double totalSeconds);

}  // namespace bifid
