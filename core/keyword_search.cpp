// Keyword squares tried from a word list, and the keyword read back from a square.
// SPDX-License-Identifier: MIT
#include "core/keyword_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <stdexcept>
#include <unordered_map>

#include "core/solver_state.h"
#include "core/tetragrams.h"

namespace bifid {
namespace {

constexpr KeyRoute Routes[] = {KeyRoute::Rows, KeyRoute::Columns, KeyRoute::Diagonals, KeyRoute::Spiral};
constexpr int RouteCount = int(std::size(Routes));
constexpr std::string_view Alphabet = "ABCDEFGHIKLMNOPQRSTUVWXYZ";  // the 25 letters of a square, J left out

// How often the stop flag is read and progress told, in distinct squares: a few hundred microseconds.
constexpr std::size_t CheckEvery = 64;
constexpr std::size_t ReportEvery = 1024;
// A running cost is compared with the worst kept match every this many windows: often enough to drop most
// wrong squares after a dozen letters, seldom enough to cost nothing.
constexpr std::size_t AbandonEvery = 4;

// The cells each route visits, in order: where the bare alphabet puts its letters.
std::array<std::array<std::uint8_t, CellCount>, RouteCount> RouteCells() {
  std::array<std::array<std::uint8_t, CellCount>, RouteCount> cells{};
  for (int r = 0; r < RouteCount; ++r) {
    const std::string bare = KeywordSquare("", Routes[r]);
    for (int k = 0; k < CellCount; ++k)
      cells[std::size_t(r)][std::size_t(k)] = std::uint8_t(bare.find(Alphabet[std::size_t(k)]));
  }
  return cells;
}

// A word's sequence as letter indices 0..25 (J never among them); false when it holds no letter.
bool SequenceOf(std::string_view word, std::array<std::uint8_t, CellCount>& sequence, bool& lettersOnly) {
  std::uint32_t used = 1u << ('J' - 'A');
  int k = 0;
  lettersOnly = true;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') c = ToKeyLetter(c);
    if (!IsCipherLetter(c)) {
      lettersOnly = false;
      continue;
    }
    if (c == 'J') c = 'I';
    const int letter = c - 'A';
    if (used & (1u << letter)) continue;
    used |= 1u << letter;
    sequence[std::size_t(k++)] = std::uint8_t(letter);
  }
  if (k == 0) return false;
  for (int letter = 0; letter < 26; ++letter) {
    if (!(used & (1u << letter))) sequence[std::size_t(k++)] = std::uint8_t(letter);
  }
  return true;
}

// 25 letters of five bits each, packed in two words: the key that tells squares apart.
struct SequenceKey {
  std::uint64_t High = 0, Low = 0;
  bool operator==(const SequenceKey&) const = default;
};

struct SequenceKeyHash {
  std::size_t operator()(const SequenceKey& key) const {
    return std::size_t((key.High * 0x9E3779B97F4A7C15ULL) ^
                       (key.Low + 0x632BE59BD9B4E019ULL + (key.High >> 7)));
  }
};

SequenceKey KeyOf(const std::array<std::uint8_t, CellCount>& sequence) {
  SequenceKey key;
  for (int k = 0; k < 12; ++k) key.High = (key.High << 5) | sequence[std::size_t(k)];
  for (int k = 12; k < CellCount; ++k) key.Low = (key.Low << 5) | sequence[std::size_t(k)];
  return key;
}

// A distinct square sequence and the word that names it.
struct Distinct {
  std::array<std::uint8_t, CellCount> Sequence;
  std::size_t Word;       // the word named in its matches
  std::size_t FirstWord;  // where the list first gives it
  bool LettersOnly;
};

// Where each plaintext letter's row and column come from under one period: slot 2 * letter for the row of a
// ciphertext letter, + 1 for its column (the coordinate rule, read backwards).
struct PeriodSlots {
  std::int32_t Period = 0;
  std::vector<std::uint8_t> Row, Column;
};

PeriodSlots SlotsOf(const std::vector<std::uint8_t>& cipher, std::int32_t period) {
  PeriodSlots slots;
  slots.Period = period;
  const std::size_t length = cipher.size(), p = std::size_t(period);
  slots.Row.resize(length);
  slots.Column.resize(length);
  const auto slot = [&](std::size_t g, std::size_t m) { return std::uint8_t(2 * cipher[g + m / 2] + m % 2); };
  for (std::size_t g = 0; g < length; g += p) {
    const std::size_t n = std::min(p, length - g);
    for (std::size_t u = 0; u < n; ++u) {
      slots.Row[g + u] = slot(g, u);
      slots.Column[g + u] = slot(g, n + u);
    }
  }
  return slots;
}

// A scored (square, route, period); Order keeps equal costs in the order they were tried.
struct Candidate {
  std::int64_t Cost = 0;
  std::uint64_t Order = 0;
  std::uint32_t DistinctIndex = 0;
  std::uint8_t Route = 0;
  std::int32_t Period = 0;
};

bool Better(const Candidate& a, const Candidate& b) {
  return a.Cost != b.Cost ? a.Cost < b.Cost : a.Order < b.Order;
}

// The best matches kept so far: a heap whose top is the worst of them.
class Kept {
 public:
  explicit Kept(std::size_t size) : size_(size) {}

  // The cost at or above which a new candidate cannot get in.
  std::int64_t Bar() const {
    return heap_.size() < size_ ? std::numeric_limits<std::int64_t>::max() : heap_.top().Cost;
  }
  void Offer(const Candidate& candidate) {
    if (size_ == 0) return;
    if (heap_.size() < size_) {
      heap_.push(candidate);
    } else if (Better(candidate, heap_.top())) {
      heap_.pop();
      heap_.push(candidate);
    }
  }
  std::vector<Candidate> Sorted() {
    std::vector<Candidate> all;
    all.reserve(heap_.size());
    while (!heap_.empty()) {
      all.push_back(heap_.top());
      heap_.pop();
    }
    std::reverse(all.begin(), all.end());
    return all;
  }

 private:
  struct Worse {
    bool operator()(const Candidate& a, const Candidate& b) const { return Better(a, b); }
  };
  std::size_t size_;
  std::priority_queue<Candidate, std::vector<Candidate>, Worse> heap_;
};

std::string UpperCase(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = ToKeyLetter(c);
  }
  return upper;
}

}  // namespace

std::string KeywordSequence(std::string_view word) {
  std::array<std::uint8_t, CellCount> sequence{};
  bool lettersOnly = false;
  if (!SequenceOf(word, sequence, lettersOnly)) return {};
  std::string letters(CellCount, ' ');
  for (int k = 0; k < CellCount; ++k) letters[std::size_t(k)] = char('A' + sequence[std::size_t(k)]);
  return letters;
}

double DecisiveKeywordScore(std::int64_t letters) {
  // Measured (bench/keyword_accuracy, the project's own prose, the 104,334 words of wamerican under four
  // routes and periods 5 to 11, 200 texts a length and seed): the best wrong square of a text enciphered with
  // a random square reached -4.68 at 25 letters, -4.73 at 30 and -5.31 at 40; the true plaintexts score about
  // -4.25, rarely below -4.9. The threshold sits at least a quarter of a unit above those wrong squares and
  // never below -5.0, where the true plaintexts end; it falls steeply from 25 letters to 40, where the wrong
  // squares fall away from English. A wrong word that nearly gives the true square (RELIVE and REVEILLE) can
  // pass it too: the lead over the runner-up, the true square, stops that.
  if (letters < 25) return std::numeric_limits<double>::infinity();
  return std::max(-5.0, -4.45 - 0.055 * double(letters - 30));
}

std::vector<KeywordMatch> SearchKeywords(std::string_view cipherText, std::int32_t minPeriod,
                                         std::int32_t maxPeriod, const std::vector<std::string>& words,
                                         std::size_t maxMatches, const std::atomic<bool>& stop) {
  return SearchKeywords(cipherText, minPeriod, maxPeriod, words, maxMatches, stop, {});
}

std::vector<KeywordMatch> SearchKeywords(std::string_view cipherText, std::int32_t minPeriod,
                                         std::int32_t maxPeriod, const std::vector<std::string>& words,
                                         std::size_t maxMatches, const std::atomic<bool>& stop,
                                         const std::function<void(std::size_t wordsDone)>& progress) {
  if (minPeriod < 1) throw std::invalid_argument("the period must be 1 or more");
  std::vector<std::uint8_t> cipher;
  cipher.reserve(cipherText.size());
  for (const char c : cipherText) {
    if (!IsCipherLetter(c)) throw std::invalid_argument("the ciphertext holds a byte other than A to Z");
    cipher.push_back(std::uint8_t(c - 'A'));
  }
  const std::size_t length = cipher.size();
  std::vector<PeriodSlots> periods;
  const std::int64_t lastPeriod = std::min<std::int64_t>(maxPeriod, std::int64_t(length));
  for (std::int64_t p = minPeriod; p <= lastPeriod; ++p) periods.push_back(SlotsOf(cipher, std::int32_t(p)));

  // Words that give one square are tried once.
  bool stopped = false;
  std::vector<Distinct> distinct;
  {
    std::unordered_map<SequenceKey, std::size_t, SequenceKeyHash> seen;
    seen.reserve(words.size());
    Distinct next{};
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (w % 4096 == 0 && stop.load(std::memory_order_relaxed)) {
        stopped = true;
        break;
      }
      if (!SequenceOf(words[w], next.Sequence, next.LettersOnly)) continue;
      const auto [at, fresh] = seen.try_emplace(KeyOf(next.Sequence), distinct.size());
      if (fresh) {
        next.Word = next.FirstWord = w;
        distinct.push_back(next);
      } else if (next.LettersOnly && !distinct[at->second].LettersOnly) {
        distinct[at->second].Word = w;
        distinct[at->second].LettersOnly = true;
      }
    }
  }

  const std::size_t keep = std::max<std::size_t>(maxMatches, 2);  // the runner-up decides the first
  Kept kept(keep);
  const auto routeCells = RouteCells();
  std::array<std::uint8_t, 26> tableIndex{};
  for (int letter = 0; letter < 26; ++letter)
    tableIndex[std::size_t(letter)] = std::uint8_t(TetragramIndex(char('A' + letter)));
  std::vector<std::uint32_t> plain(length);
  std::uint64_t order = 0;

  for (std::size_t d = 0; d < distinct.size() && !stopped; ++d) {
    if (d % CheckEvery == 0 && stop.load(std::memory_order_relaxed)) {
      stopped = true;
      break;
    }
    if (progress && d % ReportEvery == 0) progress(distinct[d].FirstWord);
    const auto& sequence = distinct[d].Sequence;
    for (int r = 0; r < RouteCount; ++r) {
      // Row and column of every ciphertext letter by slot; J, which the square lacks, stands where I does.
      std::array<std::uint8_t, 2 * 26> coordinate{};
      std::array<std::uint8_t, CellCount> plainOfCell{};
      for (int k = 0; k < CellCount; ++k) {
        const std::uint8_t letter = sequence[std::size_t(k)];
        const std::uint8_t cell = routeCells[std::size_t(r)][std::size_t(k)];
        coordinate[2u * letter] = std::uint8_t(cell / 5);
        coordinate[2u * letter + 1] = std::uint8_t(cell % 5);
        plainOfCell[cell] = tableIndex[letter];
      }
      coordinate[2 * ('J' - 'A')] = coordinate[2 * ('I' - 'A')];
      coordinate[2 * ('J' - 'A') + 1] = coordinate[2 * ('I' - 'A') + 1];

      for (const PeriodSlots& slots : periods) {
        const std::int64_t bar = kept.Bar();
        const std::uint8_t* rows = slots.Row.data();
        const std::uint8_t* columns = slots.Column.data();
        std::int64_t cost = 0;
        bool dropped = false;
        std::size_t i = 0;
        for (; i < length && i < 3; ++i)
          plain[i] = plainOfCell[coordinate[rows[i]] * 5u + coordinate[columns[i]]];
        for (; i < length; ++i) {
          plain[i] = plainOfCell[coordinate[rows[i]] * 5u + coordinate[columns[i]]];
          cost += TetragramCost[((plain[i - 3] * 25u + plain[i - 2]) * 25u + plain[i - 1]) * 25u + plain[i]];
          if (i % AbandonEvery == 0 && cost >= bar) {
            dropped = true;
            break;
          }
        }
        const std::uint64_t tried = order++;
        if (dropped || cost >= bar) continue;
        kept.Offer({cost, tried, std::uint32_t(d), std::uint8_t(r), slots.Period});
      }
    }
  }
  if (progress && !stopped) progress(words.size());

  std::vector<Candidate> best = kept.Sorted();
  const std::int64_t windows = length >= 4 ? std::int64_t(length) - 3 : 0;
  const auto scoreOf = [&](const Candidate& c) {
    return windows > 0 ? -double(c.Cost) / (TetragramCostScale * double(windows)) : 0.0;
  };
  std::vector<KeywordMatch> matches;
  for (std::size_t m = 0; m < best.size() && m < maxMatches; ++m) {
    const Candidate& c = best[m];
    KeywordMatch match;
    const Distinct& source = distinct[c.DistinctIndex];
    match.Keyword = UpperCase(words[source.Word]);
    match.Route = Routes[c.Route];
    match.Period = c.Period;
    for (int k = 0; k < CellCount; ++k)
      match.Square[routeCells[c.Route][std::size_t(k)]] = char('A' + source.Sequence[std::size_t(k)]);
    match.Square[CellCount] = '\0';
    match.Score = scoreOf(c);
    matches.push_back(std::move(match));
  }
  // A search stopped part way decides nothing: a word not yet tried may read better.
  if (!matches.empty() && windows > 0 && !stopped) {
    const double lead = best.size() >= 2 ? matches[0].Score - scoreOf(best[1]) : KeywordLead;
    matches[0].Decisive =
        matches[0].Score >= DecisiveKeywordScore(std::int64_t(length)) && lead >= KeywordLead;
  }
  return matches;
}

std::optional<KeywordReading> ReadKeyword(std::string_view square) {
  if (square.size() < std::size_t(CellCount)) return std::nullopt;
  std::uint32_t seen = 0;
  for (int cell = 0; cell < CellCount; ++cell) {
    const char c = square[std::size_t(cell)];
    if (!IsCipherLetter(c) || (seen & (1u << (c - 'A')))) return std::nullopt;
    seen |= 1u << (c - 'A');
  }
  const auto routeCells = RouteCells();
  std::optional<KeywordReading> best;
  int bestRun = 9;  // at least 10 letters in alphabetical order after the keyword
  std::array<int, 5> order{0, 1, 2, 3, 4};
  do {
    std::array<char, CellCount> moved{};
    for (int cell = 0; cell < CellCount; ++cell)
      moved[std::size_t(order[std::size_t(cell / 5)] * 5 + order[std::size_t(cell % 5)])] =
          square[std::size_t(cell)];
    for (int r = 0; r < RouteCount; ++r) {
      std::string sequence(CellCount, ' ');
      for (int k = 0; k < CellCount; ++k)
        sequence[std::size_t(k)] = moved[routeCells[std::size_t(r)][std::size_t(k)]];
      int run = 1;
      while (run < CellCount &&
             sequence[std::size_t(CellCount - run - 1)] < sequence[std::size_t(CellCount - run)])
        ++run;
      if (run > bestRun) {
        bestRun = run;
        KeywordReading reading;
        reading.Letters = sequence.substr(0, std::size_t(CellCount - run));
        reading.Route = Routes[r];
        reading.Order = order;
        reading.Sequence = sequence;
        best = reading;
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

}  // namespace bifid
