// Keyword squares found from a word list: every word under every route and period scored by English
// tetragrams, and the keyword and route read back from a square however it was found.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyword_square.h"

namespace bifid {

struct KeywordMatch {
  std::string Keyword;  // the word as given in the list (upper case)
  KeyRoute Route = KeyRoute::Rows;
  std::int32_t Period = 0;
  char Square[26] = {};   // KeywordSquare(Keyword, Route), zero at 25
  double Score = 0;       // mean log10 per 4-letter window of its plaintext, as TetragramScore
  bool Decisive = false;  // beyond what any wrong word, route or period reaches at this length
};

// Tries every word of words (letters A-Z, a-z taken as upper case, J as I, other bytes skipped; a word with
// no letters skipped) under every KeyRoute and every period minPeriod..maxPeriod (those past the text's
// length left out), and returns the best maxMatches, best Score first. Stops early when stop is set (the best
// so far). Throws std::invalid_argument for minPeriod below 1 or a byte of cipherText outside "A".."Z".
//
// Words that give the same square are tried once, under the first of them that is letters alone (else the
// first); equal scores keep the order of the list, then of the routes, then of the periods. Only the first
// match can be Decisive: when its Score reaches DecisiveKeywordScore for the text's length and leads the next
// match by KeywordLead at least, and the whole list was tried. A text of fewer than four letters scores 0
// everywhere and is never decided.
std::vector<KeywordMatch> SearchKeywords(std::string_view cipherText, std::int32_t minPeriod,
                                         std::int32_t maxPeriod, const std::vector<std::string>& words,
                                         std::size_t maxMatches, const std::atomic<bool>& stop);

// The same search, calling progress (on the searching thread) now and then with how many words of the list
// lie behind it, and once more with words.size() when the whole list was tried.
std::vector<KeywordMatch> SearchKeywords(std::string_view cipherText, std::int32_t minPeriod,
                                         std::int32_t maxPeriod, const std::vector<std::string>& words,
                                         std::size_t maxMatches, const std::atomic<bool>& stop,
                                         const std::function<void(std::size_t wordsDone)>& progress);

// The lowest Score at which the best keyword match of a text of this many letters may be Decisive: above the
// best that wrong words, routes and periods reached when a list of some 100,000 words was tried
// (bench/keyword_accuracy prints the margins). Infinity below 25 letters.
double DecisiveKeywordScore(std::int64_t letters);

// How far the best match must lead the next one to be Decisive (mean log10 per window).
inline constexpr double KeywordLead = 0.25;

// A keyword read from a square: the square is KeywordSquare(Letters, Route) once row r and column r are moved
// to order[r] (RelabelSquare), and Letters are the keyword's letters, each once.
struct KeywordReading {
  std::string Letters;  // upper case, no repeats; empty for the bare alphabet
  KeyRoute Route = KeyRoute::Rows;
  std::array<int, 5> Order{0, 1, 2, 3, 4};
  std::string Sequence;  // the square's 25 letters in the route's order, once relabelled
};

// Reads square (25 cells row by row) as a keyword square of any letter left out: along each route, under
// each of the 120 ways of moving rows and columns together, the letters after the keyword must run in
// alphabetical order. The reading with the shortest keyword is returned (ties: no relabelling first, then
// the routes in their order); nothing when the square has an empty cell or a repeated letter, or when no
// reading leaves at least 10 letters of the alphabet after a keyword (a square that is no keyword square;
// a random square passes 8 about once in a hundred times, 10 less than once in three thousand).
// The keyword ends where the alphabetical run begins, so a keyword whose last letters continue that run
// (ZEBRA: A before C) is read without them (ZEBR): both give the same square.
std::optional<KeywordReading> ReadKeyword(std::string_view square);

// The 25 letters a keyword square writes along its route: the keyword's letters without repeats (J read as
// I), then the rest of the alphabet without J. Empty when word holds no letter.
std::string KeywordSequence(std::string_view word);

}  // namespace bifid
