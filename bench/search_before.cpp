// The square search as it stood before the dense scoring pass (core/square_search.cpp at the commit before
// it), kept under a namespace of its own so that bench/search_accuracy can measure both side by side in one
// run. Not used by the program.
// SPDX-License-Identifier: MIT
#include "bench/search_before.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "core/solver_state.h"
#include "core/tetragrams.h"

namespace before {

using namespace bifid;

namespace {

constexpr int Letters = 26;

// xoshiro256** seeded by splitmix64: fast, and the same numbers from a seed on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (std::uint64_t& word : s_) {
      seed += 0x9E3779B97F4A7C15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  // 0 .. bound-1, bound >= 1 (the slight bias of a multiply-shift is far below what a search notices).
  int Below(int bound) { return int(((Next() >> 32) * std::uint64_t(bound)) >> 32); }
  // Uniform in [0, 1), from 53 random bits.
  double Unit() { return double(Next() >> 11) * 0x1.0p-53; }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<std::uint64_t, 4> s_{};
};

// e^x for x <= 0 from additions, multiplications and divisions alone, which IEEE arithmetic rounds alike on
// every machine: the acceptance test, and with it the whole search, then replays exactly from a seed.
double PortableExp(double x) {
  if (x < -700) return 0;
  // e^x = (e^(x / 2^k))^(2^k) with |x / 2^k| <= 1/2, where a short Taylor series is exact to double
  // precision.
  int halvings = 0;
  while (x < -0.5) {
    x /= 2;
    ++halvings;
  }
  double term = 1, sum = 1;
  for (int n = 1; n <= 14; ++n) {
    term = term * x / n;
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

// Where each plaintext letter's row and column come from: slot 2 * letter + 0 for the row of a ciphertext
// letter, + 1 for its column (the coordinate rule, read backwards).
struct Sources {
  std::vector<std::uint8_t> Row, Column;
};

Sources SourcesOf(const std::vector<std::uint8_t>& cipher, std::int64_t period) {
  const auto length = std::int64_t(cipher.size());
  Sources sources;
  sources.Row.resize(cipher.size());
  sources.Column.resize(cipher.size());
  const auto slot = [&](std::int64_t g, std::int64_t m) {
    return std::uint8_t(2 * cipher[std::size_t(g + m / 2)] + (m % 2));
  };
  for (std::int64_t g = 0; g < length; g += period) {
    const std::int64_t n = std::min(period, length - g);
    for (std::int64_t u = 0; u < n; ++u) {
      sources.Row[std::size_t(g + u)] = slot(g, u);
      sources.Column[std::size_t(g + u)] = slot(g, n + u);
    }
  }
  return sources;
}

// Tuning of the annealing, measured with bench/search_accuracy on the project's training prose. Temperatures
// are in cost units (TetragramCostScale to a power of ten) over the whole text.
struct Schedule {
  double StartPerWindow;    // starting temperature per scored window
  std::int64_t CycleSteps;  // proposals from the starting temperature down to zero
  int RowMoveShare;         // one proposal in this many swaps two rows or two columns
};

// Measured at 150 letters, ten texts each (search_accuracy solve150): a start of 1.8 per window and cycles of
// 120,000 proposals solved all within 10 s, median 0.44 s; 2.6 per window or cycles of 40,000 or 300,000 were
// slower, 1.2 per window left a longer tail.
Schedule ScheduleFor(std::int64_t /*letters*/) { return {1.8, 120000, 20}; }

// Proposals spent on a Decisive square before returning it, the annealing going on as it was: a square
// that reads as English may still hold a letter or two in wrong cells, which this sets right; a small share
// of what finding it took.
constexpr std::int64_t PolishSteps = 30000;

// How often the stop flag is read and progress told: seldom enough to cost nothing, often enough that a
// stop takes effect within a millisecond or so.
constexpr std::int64_t CheckEvery = 256;
constexpr std::int64_t ReportEvery = 1024;

class Annealer {
 public:
  Annealer(const SearchRequest& request, const std::vector<std::uint8_t>& cipher,
           const std::array<std::uint8_t, Letters>& plainIndex, const std::array<int, Letters>& stand)
      : cipher_(cipher), plainIndex_(plainIndex), stand_(stand), random_(request.Seed) {
    const Sources sources = SourcesOf(cipher, request.Period);
    rowSlot_ = sources.Row;
    columnSlot_ = sources.Column;
    plain_.resize(cipher.size());
    windows_ = cipher.size() >= 4 ? std::int64_t(cipher.size()) - 3 : 0;
  }

  // cells: the starting square as letter indices; fixed: which cells may not move.
  void Start(const std::array<std::uint8_t, 25>& cells, const std::array<bool, 25>& fixed) {
    cells_ = cells;
    for (int cell = 0; cell < 25; ++cell) {
      if (!fixed[std::size_t(cell)]) free_.push_back(cell);
    }
    for (int line = 0; line < 5; ++line) {
      bool rowFree = true, columnFree = true;
      for (int k = 0; k < 5; ++k) {
        rowFree = rowFree && !fixed[std::size_t(line * 5 + k)];
        columnFree = columnFree && !fixed[std::size_t(k * 5 + line)];
      }
      if (rowFree) freeRows_.push_back(line);
      if (columnFree) freeColumns_.push_back(line);
    }
    // A random start: the free cells' letters shuffled.
    for (std::size_t i = free_.size(); i > 1; --i) {
      const int j = random_.Below(int(i));
      std::swap(cells_[std::size_t(free_[i - 1])], cells_[std::size_t(free_[std::size_t(j)])]);
    }
    cost_ = Cost(cells_);
    best_ = cells_;
    bestCost_ = cost_;
  }

  std::int64_t Run(std::int64_t maxSteps, const std::atomic<bool>& stop, double decisiveScore,
                   const std::function<void(const SearchResult&)>* progress) {
    const Schedule schedule = ScheduleFor(std::int64_t(cipher_.size()));
    const double start = schedule.StartPerWindow * double(windows_);
    // The cost at or below which the best square is decisive.
    const double decisiveCost = -decisiveScore * TetragramCostScale * double(windows_);
    std::int64_t steps = 0;
    std::int64_t cycleStep = 0;
    std::int64_t polishLeft = -1;  // counts down once decisive
    if (free_.size() < 2 || windows_ == 0) return 0;
    while (maxSteps == 0 || steps < maxSteps) {
      if (steps % CheckEvery == 0 && stop.load(std::memory_order_relaxed)) break;
      if (polishLeft == 0) break;
      const double temperature =
          start * double(schedule.CycleSteps - cycleStep) / double(schedule.CycleSteps);
      const Move move = Propose(schedule);
      Apply(move);
      const std::int64_t cost = Cost(cells_);
      const std::int64_t delta = cost - cost_;
      bool accept = delta <= 0;
      if (!accept && temperature > 0 && double(delta) < 40 * temperature)
        accept = random_.Unit() < PortableExp(-double(delta) / temperature);
      if (accept) {
        cost_ = cost;
        if (cost_ < bestCost_) {
          bestCost_ = cost_;
          best_ = cells_;
          if (polishLeft < 0 && double(bestCost_) <= decisiveCost) polishLeft = PolishSteps;
        }
      } else {
        Apply(move);  // every move is its own inverse
      }
      ++steps;
      if (polishLeft > 0) --polishLeft;
      if (++cycleStep == schedule.CycleSteps) {
        // Each cycle starts again from the best square so far, hot enough to leave it.
        cycleStep = 0;
        cells_ = best_;
        cost_ = bestCost_;
      }
      if (progress != nullptr && steps % ReportEvery == 0) (*progress)(Result(steps, decisiveScore));
    }
    return steps;
  }

  SearchResult Result(std::int64_t steps, double decisiveScore) const {
    SearchResult result;
    for (int cell = 0; cell < 25; ++cell) result.Square[cell] = char('A' + best_[std::size_t(cell)]);
    result.Square[25] = '\0';
    result.Score = windows_ > 0 ? -double(bestCost_) / (TetragramCostScale * double(windows_)) : 0.0;
    result.Decisive = windows_ > 0 && result.Score >= decisiveScore;
    result.Steps = steps;
    return result;
  }

 private:
  struct Move {
    int Kind;  // 0 cells, 1 rows, 2 columns
    int A, B;
  };

  Move Propose(const Schedule& schedule) {
    const int pick = random_.Below(schedule.RowMoveShare * 2);
    if (pick == 0 && freeRows_.size() >= 2) {
      auto [a, b] = TwoOf(int(freeRows_.size()));
      return {1, freeRows_[std::size_t(a)], freeRows_[std::size_t(b)]};
    }
    if (pick == 1 && freeColumns_.size() >= 2) {
      auto [a, b] = TwoOf(int(freeColumns_.size()));
      return {2, freeColumns_[std::size_t(a)], freeColumns_[std::size_t(b)]};
    }
    auto [a, b] = TwoOf(int(free_.size()));
    return {0, free_[std::size_t(a)], free_[std::size_t(b)]};
  }

  std::pair<int, int> TwoOf(int count) {
    const int a = random_.Below(count);
    int b = random_.Below(count - 1);
    if (b >= a) ++b;
    return {a, b};
  }

  void Apply(const Move& move) {
    switch (move.Kind) {
      case 0:
        std::swap(cells_[std::size_t(move.A)], cells_[std::size_t(move.B)]);
        break;
      case 1:
        for (int k = 0; k < 5; ++k)
          std::swap(cells_[std::size_t(move.A * 5 + k)], cells_[std::size_t(move.B * 5 + k)]);
        break;
      default:
        for (int k = 0; k < 5; ++k)
          std::swap(cells_[std::size_t(k * 5 + move.A)], cells_[std::size_t(k * 5 + move.B)]);
        break;
    }
  }

  // The tetragram cost of the plaintext the square gives: lower is more English.
  std::int64_t Cost(const std::array<std::uint8_t, 25>& cells) {
    // Coordinates of every ciphertext letter, by slot; a letter the square lacks stands where stand_ says.
    std::array<std::uint8_t, 2 * Letters> coordinate{};
    std::array<int, Letters> where{};
    where.fill(-1);
    for (int cell = 0; cell < 25; ++cell) where[cells[std::size_t(cell)]] = cell;
    for (int letter = 0; letter < Letters; ++letter) {
      int cell = where[std::size_t(letter)];
      if (cell < 0)
        cell = stand_[std::size_t(letter)] >= 0 ? where[std::size_t(stand_[std::size_t(letter)])] : 0;
      if (cell < 0) cell = 0;
      coordinate[std::size_t(2 * letter)] = std::uint8_t(cell / 5);
      coordinate[std::size_t(2 * letter + 1)] = std::uint8_t(cell % 5);
    }
    std::array<std::uint8_t, 25> plainOfCell;
    for (int cell = 0; cell < 25; ++cell)
      plainOfCell[std::size_t(cell)] = plainIndex_[cells[std::size_t(cell)]];

    const std::size_t length = rowSlot_.size();
    const std::uint8_t* rows = rowSlot_.data();
    const std::uint8_t* columns = columnSlot_.data();
    std::uint32_t* plain = plain_.data();
    for (std::size_t i = 0; i < length; ++i)
      plain[i] = plainOfCell[coordinate[rows[i]] * 5u + coordinate[columns[i]]];
    // Each window's index on its own, not rolled from the last: the table look-ups then overlap.
    std::int64_t total = 0;
    for (std::size_t i = 3; i < length; ++i)
      total += TetragramCost[((plain[i - 3] * 25u + plain[i - 2]) * 25u + plain[i - 1]) * 25u + plain[i]];
    return total;
  }

  const std::vector<std::uint8_t>& cipher_;
  const std::array<std::uint8_t, Letters>& plainIndex_;
  const std::array<int, Letters>& stand_;
  Random random_;
  std::vector<std::uint8_t> rowSlot_, columnSlot_;
  std::vector<std::uint32_t> plain_;  // the plaintext of the last square scored, as table indices
  std::int64_t windows_ = 0;
  std::vector<int> free_, freeRows_, freeColumns_;
  std::array<std::uint8_t, 25> cells_{}, best_{};
  std::int64_t cost_ = 0, bestCost_ = 0;
};

std::vector<std::uint8_t> CipherIndices(std::string_view text) {
  std::vector<std::uint8_t> cipher;
  cipher.reserve(text.size());
  for (char c : text) {
    if (!IsCipherLetter(c)) throw std::invalid_argument("the ciphertext holds a byte other than A to Z");
    cipher.push_back(std::uint8_t(c - 'A'));
  }
  return cipher;
}

double DecisiveScore(std::int64_t letters) {
  if (letters < 80) return std::numeric_limits<double>::infinity();
  return -4.85 + 0.015 * double(std::max<std::int64_t>(0, 100 - letters));
}

}  // namespace

SearchResult SearchSquare(const SearchRequest& request, const std::atomic<bool>& stop) {
  const std::function<void(const SearchResult&)> progress;
  if (request.Period < 1) throw std::invalid_argument("the period must be 1 or more");
  if (request.MaxSteps < 0) throw std::invalid_argument("the step budget must not be negative");
  const std::vector<std::uint8_t> cipher = CipherIndices(request.CipherText);

  // The fixed cells, and which letters the square holds.
  std::array<std::uint8_t, 25> cells{};
  std::array<bool, 25> fixed{};
  std::array<bool, Letters> used{};
  for (int cell = 0; cell < 25; ++cell) {
    const char c = request.Fixed[cell];
    if (c == 0 || c == EmptyCell) continue;
    if (!IsCipherLetter(c)) throw std::invalid_argument("a fixed cell holds something other than A to Z");
    const auto letter = std::uint8_t(c - 'A');
    if (used[letter]) throw std::invalid_argument("a letter is fixed in two cells");
    used[letter] = true;
    fixed[std::size_t(cell)] = true;
    cells[std::size_t(cell)] = letter;
  }
  int fixedCount = int(std::count(fixed.begin(), fixed.end(), true));

  // The free cells take the text's letters, commonest first, then the alphabet's with J last.
  std::array<std::int64_t, Letters> count{};
  for (std::uint8_t c : cipher) ++count[c];
  std::vector<int> order;
  for (int letter = 0; letter < Letters; ++letter) {
    if (!used[std::size_t(letter)] && count[std::size_t(letter)] > 0) order.push_back(letter);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return count[std::size_t(a)] > count[std::size_t(b)]; });
  for (int letter = 0; letter < Letters; ++letter) {
    if (letter != 'J' - 'A' && !used[std::size_t(letter)] && count[std::size_t(letter)] == 0)
      order.push_back(letter);
  }
  if (!used['J' - 'A'] && count['J' - 'A'] == 0) order.push_back('J' - 'A');
  std::size_t next = 0;
  for (int cell = 0; cell < 25; ++cell) {
    if (!fixed[std::size_t(cell)]) cells[std::size_t(cell)] = std::uint8_t(order[next++]);
  }
  (void)fixedCount;

  // The letter left out, if the text holds it, is read as I when it is J.
  std::array<int, Letters> stand{};
  stand.fill(-1);
  stand['J' - 'A'] = 'I' - 'A';
  std::array<std::uint8_t, Letters> plainIndex{};
  for (int letter = 0; letter < Letters; ++letter)
    plainIndex[std::size_t(letter)] = std::uint8_t(TetragramIndex(char('A' + letter)));

  Annealer annealer(request, cipher, plainIndex, stand);
  annealer.Start(cells, fixed);
  const double decisive = DecisiveScore(std::int64_t(cipher.size()));
  const std::int64_t steps = annealer.Run(request.MaxSteps, stop, decisive, progress ? &progress : nullptr);
  SearchResult result = annealer.Result(steps, decisive);
  if (progress) progress(result);
  return result;
}

}  // namespace before
