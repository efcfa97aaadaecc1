// Period evidence: repeats among group-aligned letter pairs and, for odd periods, letter triples, weighted by
// how rare their letters are, plus the difference between the letters that carry plaintext rows and columns.
#include "core/period_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bifid {
namespace {

// Cipher letters are indexed 0..25 by byte - 'A'. J keeps its own index: a square may hold it.
constexpr int AlphabetSize = 26;
constexpr int PairSize = AlphabetSize * AlphabetSize;
// Cells of a key square's side: a random text spreads its letters over 25 and its pairs over 625.
constexpr double SquareLetters = 25.0;

// Kinds of aligned pair inside a group of n letters, m = n / 2 (see the coordinate rule). Each kind is one
// fixed substitution of some plaintext feature, so repeats only mean something within a kind.
//   Even: n even, letters k and k + m (k < m) carry the whole plaintext pair 2k, 2k + 1.
//   Odd:  n odd, letters k and k + m + 1 (k < m) carry the row of 2k, letter 2k + 1 whole, the column of 2k
//   + 2. OddMiddle: n odd, letters k and k + m (0 < k < m) carry letter 2k whole and the column of 2k - 1 and
//   the
//     row of 2k + 1.
//   OddFirst, OddLast: n odd, letters 0 and m, and m and 2m: letter 0 or letter 2m whole, beside coordinates
//   of
//     letters far away in the group, so they carry less and count less.
enum Kind { Even, Odd, OddMiddle, OddFirst, OddLast, KindCount };
constexpr std::array<double, KindCount> KindWeight = {1.0, 1.0, 1.0, 0.5, 0.5};

// A repeated pair weighs (1 / (625 p q))^RarityExponent for letter shares p and q. Full weight (exponent 1)
// is the likelihood ratio for a pair of independent letters, but lets a few chance repeats of rare letters
// swamp the count; plain counting (0) ignores that a repeat of common letters is expected. Halfway ranked
// best on the training prose for every period and length.
constexpr double RarityExponent = 0.5;

// Pseudo-count per letter when estimating letter shares: keeps a letter seen once in a short text from
// turning its few chance repeats into strong evidence.
constexpr double ShareSmoothing = 2.0;
// Weight of the row/column letter difference beside the pair repeats (a weaker, partly overlapping signal).
// Odd periods lean on it more: their pairs carry about half the evidence of an even period's whole digraphs.
constexpr double ClassWeightEven = 0.35;
constexpr double ClassWeightOdd = 0.5;

// Letter triples of an odd group of n = 2m + 1 letters that together carry a whole plaintext pair:
//   Straddle: letters k, m + k, m + k + 1 (0 < k < m) carry plaintext letters 2k, 2k + 1 and the columns of
//     2k - 1 and 2k + 2.
//   Lead: letters k, k + 1, k + m + 1 (k + 1 < m) carry plaintext letters 2k + 1, 2k + 2 and the rows of 2k
//     and 2k + 3.
// A repeat is rare by chance (about 1 in 15 000 pairs of triples) but common under the true period, so a
// single repeat says a lot; its standard score is added with this weight. Even periods already see whole
// plaintext pairs in their pairs, and triples added nothing there.
constexpr std::int32_t TripleCells = AlphabetSize * AlphabetSize * AlphabetSize;
constexpr double TripleWeight = 0.3;

struct Workspace {
  std::vector<std::uint8_t> Letters;
  std::array<double, AlphabetSize> Rarity{};  // (1 / (25 share))^RarityExponent: a pair weighs the product
  // Weighted repeats among C pairs of pairs have mean C * RepeatMean and, with cell counts close to Poisson
  // (mean lambda: C(count, 2) has variance lambda^2 / 2 + lambda^3), variance C * RepeatSpread plus
  // pairs^3 * RepeatClumping. The last term matters for many pairs of common letters.
  double RepeatMean = 0;
  double RepeatSpread = 0;
  double RepeatClumping = 0;
  double LetterCoincidence = 0;           // sum of squared letter shares: chance that two letters agree
  std::vector<std::int32_t> TripleCount;  // per kind and triple of letters, for the period at hand
  std::vector<std::int32_t> TripleTouched;
  std::array<double, 2> TripleRepeats{};
  std::array<double, 2> TripleTotal{};
  std::array<std::int32_t, KindCount * PairSize> Count{};
  std::vector<std::int32_t> Touched;
};

double ClassDifference(const std::array<std::int32_t, AlphabetSize>& rows,
                       const std::array<std::int32_t, AlphabetSize>& columns, double rowTotal,
                       double columnTotal) {
  if (rowTotal < 2 || columnTotal < 2) return 0;
  // Unbiased estimate of the squared distance between the two letter distributions; about 0 when the row
  // and column positions hold the same mixture, as they do under a wrong period.
  double distance = 0;
  double pooledSquares = 0;
  for (int x = 0; x < AlphabetSize; ++x) {
    const double a = rows[x];
    const double b = columns[x];
    distance += a * (a - 1) / (rowTotal * (rowTotal - 1)) + b * (b - 1) / (columnTotal * (columnTotal - 1)) -
                2 * a * b / (rowTotal * columnTotal);
    const double pooled = (a + b) / (rowTotal + columnTotal);
    pooledSquares += pooled * pooled;
  }
  const double spread = std::sqrt(2 * pooledSquares) * (1 / rowTotal + 1 / columnTotal);
  return spread > 0 ? distance / spread : 0;
}

void AddTriple(Workspace& work, int kind, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const std::int32_t cell = kind * TripleCells + (a * AlphabetSize + b) * AlphabetSize + c;
  const std::int32_t before = work.TripleCount[cell]++;
  if (before == 0) work.TripleTouched.push_back(cell);
  work.TripleRepeats[kind] += before;
  ++work.TripleTotal[kind];
}

// Standard score of the triple repeats against independent letters; clears the tallies for the next period.
double TripleScore(Workspace& work) {
  const double chance = work.LetterCoincidence * work.LetterCoincidence * work.LetterCoincidence;
  double repeats = 0;
  double expected = 0;
  for (int kind = 0; kind < 2; ++kind) {
    const double count = work.TripleTotal[kind];
    repeats += work.TripleRepeats[kind];
    expected += count * (count - 1) / 2 * chance;
  }
  for (const std::int32_t cell : work.TripleTouched) work.TripleCount[cell] = 0;
  work.TripleTouched.clear();
  work.TripleRepeats = {};
  work.TripleTotal = {};
  return expected > 0 ? (repeats - expected) / std::sqrt(expected) : 0;
}

PeriodEvidence Evaluate(Workspace& work, std::int64_t period) {
  const std::int64_t length = static_cast<std::int64_t>(work.Letters.size());
  const std::uint8_t* c = work.Letters.data();
  std::array<double, KindCount> weighted{};
  std::array<std::int64_t, KindCount> pairs{};
  std::array<std::int32_t, AlphabetSize> rows{};
  std::array<std::int32_t, AlphabetSize> columns{};
  std::int64_t rowTotal = 0;
  std::int64_t columnTotal = 0;

  const auto add = [&](Kind kind, std::int64_t first, std::int64_t second) {
    const int cell = kind * PairSize + c[first] * AlphabetSize + c[second];
    const std::int32_t before = work.Count[cell]++;
    if (before == 0) work.Touched.push_back(cell);
    weighted[kind] += before * work.Rarity[c[first]] * work.Rarity[c[second]];
    ++pairs[kind];
  };

  for (std::int64_t s = 0; s < length; s += period) {
    const std::int64_t n = std::min(period, length - s);  // the last group may be short
    if (n < 2) break;
    const std::int64_t m = n / 2;
    if (n % 2 == 0) {
      for (std::int64_t k = 0; k < m; ++k) add(Even, s + k, s + k + m);
    } else {
      for (std::int64_t k = 0; k < m; ++k) add(Odd, s + k, s + k + m + 1);
      add(OddFirst, s, s + m);
      for (std::int64_t k = 1; k < m; ++k) add(OddMiddle, s + k, s + k + m);
      add(OddLast, s + m, s + 2 * m);
      for (std::int64_t k = 1; k < m; ++k) AddTriple(work, 0, c[s + k], c[s + k + m], c[s + k + m + 1]);
      for (std::int64_t k = 0; k + 1 < m; ++k) AddTriple(work, 1, c[s + k], c[s + k + 1], c[s + k + m + 1]);
    }
    for (std::int64_t k = 0; k < m; ++k) ++rows[c[s + k]];
    for (std::int64_t k = (n + 1) / 2; k < n; ++k) ++columns[c[s + k]];
    rowTotal += m;
    columnTotal += m;
  }
  for (const std::int32_t cell : work.Touched) work.Count[cell] = 0;
  work.Touched.clear();

  // Weighted repeats against their expectation when the two letters of a pair are independent draws from the
  // text's letter shares. The variance follows the candidate's own pair counts, so a period with few pairs
  // and one with many are judged on the same scale.
  double observed = 0;
  double expected = 0;
  double variance = 0;
  std::int64_t samples = 0;
  for (int kind = 0; kind < KindCount; ++kind) {
    const double count = static_cast<double>(pairs[kind]);
    const double pairsOfPairs = count * (count - 1) / 2;
    observed += KindWeight[kind] * weighted[kind];
    expected += KindWeight[kind] * pairsOfPairs * work.RepeatMean;
    variance += KindWeight[kind] * KindWeight[kind] *
                (pairsOfPairs * work.RepeatSpread + count * count * count * work.RepeatClumping);
    samples += pairs[kind];
  }
  const double repeats = variance > 0 ? (observed - expected) / std::sqrt(variance) : 0;
  const double triples = TripleScore(work);
  const double classes =
      ClassDifference(rows, columns, static_cast<double>(rowTotal), static_cast<double>(columnTotal));

  PeriodEvidence evidence;
  evidence.Period = static_cast<std::int32_t>(period);
  evidence.Score =
      repeats + TripleWeight * triples + (period % 2 == 0 ? ClassWeightEven : ClassWeightOdd) * classes;
  evidence.Samples =
      static_cast<std::int32_t>(std::min<std::int64_t>(samples, std::numeric_limits<std::int32_t>::max()));
  return evidence;
}

}  // namespace

std::vector<PeriodEvidence> RankPeriods(std::string_view cipherText, std::int32_t minPeriod,
                                        std::int32_t maxPeriod) {
  Workspace work;
  work.Letters.reserve(cipherText.size());
  std::array<std::int64_t, AlphabetSize> tally{};
  for (const char ch : cipherText) {
    if (ch < 'A' || ch > 'Z') continue;
    work.Letters.push_back(static_cast<std::uint8_t>(ch - 'A'));
    ++tally[ch - 'A'];
  }
  const std::int64_t length = static_cast<std::int64_t>(work.Letters.size());
  const std::int64_t low = std::max<std::int64_t>(minPeriod, 1);
  const std::int64_t high = std::min<std::int64_t>(maxPeriod, length);
  std::vector<PeriodEvidence> ranking;
  if (high < low) return ranking;

  double mean = 0;
  double spread = 0;
  double clumping = 0;
  for (int x = 0; x < AlphabetSize; ++x) {
    // Only letters the text holds can appear in a pair, so only their shares enter the expectation.
    if (tally[x] == 0) continue;
    const double share = (tally[x] + ShareSmoothing) / (length + ShareSmoothing * AlphabetSize);
    const double rarity = std::pow(1 / (SquareLetters * share), RarityExponent);
    work.Rarity[x] = rarity;
    mean += share * share * rarity;
    spread += share * share * rarity * rarity;
    clumping += share * share * share * rarity * rarity;
    const double raw = static_cast<double>(tally[x]) / static_cast<double>(length);
    work.LetterCoincidence += raw * raw;
  }
  // The pair weight is a product over its two letters, so each sum over pairs is the square of a letter sum.
  work.RepeatMean = mean * mean;
  work.RepeatSpread = spread * spread;
  work.RepeatClumping = clumping * clumping;
  work.TripleCount.assign(2 * TripleCells, 0);
  work.TripleTouched.reserve(static_cast<std::size_t>(length));
  work.Touched.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, KindCount * PairSize)));

  ranking.reserve(static_cast<std::size_t>(high - low + 1));
  for (std::int64_t period = low; period <= high; ++period) ranking.push_back(Evaluate(work, period));
  // Periods went in ascending, so a stable sort keeps the smaller of two equal scores first.
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const PeriodEvidence& a, const PeriodEvidence& b) { return a.Score > b.Score; });
  return ranking;
}

}  // namespace bifid
