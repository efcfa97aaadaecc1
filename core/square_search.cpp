// Simulated annealing over key squares, scored by English tetragrams; the period settled by search.
// SPDX-License-Identifier: MIT
#include "core/square_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/crib_board.h"
#include "core/period_finder.h"
#include "core/search_scoring.h"
#include "core/solver_state.h"
#include "core/tetragrams.h"

namespace bifid {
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

// -ln(u) for u in (0, 1] from additions, multiplications and divisions alone, which IEEE arithmetic rounds
// alike on every machine: the acceptance test, and with it the whole search, then replays exactly from a
// seed. u = m * 2^-e with m in [1/2, 1), and ln m = 2 atanh((m - 1) / (m + 1)) by its series.
double PortableMinusLog(double u) {
  int halvings = 0;
  while (u < 0.5) {
    u *= 2;
    ++halvings;
  }
  const double z = (u - 1) / (u + 1), z2 = z * z;
  double power = z, sum = 0;
  for (int k = 0; k < 40; ++k) {
    sum += power / double(2 * k + 1);
    power *= z2;
  }
  return double(halvings) * 0.6931471805599453 - 2 * sum;
}

// The acceptance test of a worse square, delta > 0 at temperature T: accept when delta < T * -ln(u) for a
// uniform u, which is u < e^(-delta / T). u is drawn from 4096 evenly spaced values: -ln(u) is then a table
// look-up, made once with portable arithmetic so that every machine accepts alike.
constexpr int AcceptLevels = 4096;
const std::array<double, AcceptLevels>& AcceptTable() {
  static const std::array<double, AcceptLevels> table = [] {
    std::array<double, AcceptLevels> minusLog{};
    for (int k = 0; k < AcceptLevels; ++k)
      minusLog[std::size_t(k)] = std::min(40.0, PortableMinusLog((k + 0.5) / AcceptLevels));
    return minusLog;
  }();
  return table;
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

// The annealing: cycles of CycleSteps proposals, each cooling in a straight line from StartPerWindow down to
// EndPerWindow (tetragram cost units per scored window, TetragramCostScale to a power of ten); one proposal
// in RowMoveShare swaps two rows or two columns.
// Measured with bench/search_accuracy on the training prose (bench/texts/train.txt, seed 7, the same
// proposals for every setting; texts solved within 10 s, 2 s at 150 letters), cooling down to zero:
//   start  cycle     80 letters (20)  150 letters (40)
//   1.8    120,000   11, median 4.9 s  36, median 0.20 s   (the earlier tuning, made on ten texts of 150)
//   1.1    120,000   13, median 1.5 s  40, median 0.09 s
//   1.1    300,000   15, median 1.3 s  40, median 0.04 s
//   1.1    800,000   14, median 2.4 s
//   1.4    300,000   14, median 3.6 s  38, median 0.14 s
//   0.9    300,000                     39, median 0.03 s
//   0.7 / 2.8, 120,000: 8 / 10 of 20 at 80 letters. At 100 letters 1.1 and 300,000 solved all 20 as the
// earlier did, median 0.49 s against 0.83 s; at 200 and 300 letters both solved every text.
// Cooling to zero, a start that depends on the length gained nothing: the best start was the same at 80 and
// 150 letters.
// Squares that read as English turn up at about 0.9 a window, and a cycle spends a third of its proposals
// below 0.4, where the square only sinks into the nearest hollow. Stopping the cooling short pays (84 texts
// of train.txt, seed 11, cycles of 300,000; solved within 8 million proposals at 100 letters, 20 million at
// 80, 6 million at 150):
//   start-end   100 letters     80 letters   150 letters
//   1.1-0       61              60           83, median 388,000
//   1.0-0.6     77, median 566,000  63       84, median 224,000
//   1.1-0.5     71              66           84, median 211,000
//   0.9-0.5     75              57
//   1.2-0.4     66              67
//   1.1-0.7 / 1.0-0.7 / 0.8-0.6 / 1.2-0.6: 75 / 74 / 69 / 69 at 100 letters; 0.9-0.5 with cycles of 150,000
//   or 600,000: 71 and 71.
// The last descent below sets right what a warm end leaves.
// Under 100 letters a hotter start pays (84 texts of train.txt, seed 13, 20 million proposals):
//   start-end   80 letters  60 letters
//   1.0-0.6     62          25
//   1.2-0.6     67          48
//   1.4-0.6     63          45
// (seed 11: 63 against 1.2-0.4's 67 at 80 letters, 23 against 1.2-0.6's 29 at 60), while at 100 letters 1.2
// solved 69 against 1.0's 77. Between 80 and 100 letters the start goes over in a straight line.
double StartPerWindow(std::int64_t letters) {
  constexpr double Long = 1.0, Short = 1.2;  // from 100 letters, and at 80 and fewer
  if (letters >= 100) return Long;
  if (letters <= 80) return Short;
  return Short + (Long - Short) * double(letters - 80) / 20;
}
constexpr double EndPerWindow = 0.6;
constexpr std::int64_t CycleSteps = 300'000;
constexpr int RowMoveShare = 20;

// Proposals spent on a Decisive square before returning it, the annealing going on as it was: a square
// that reads as English may still hold a letter or two in wrong cells, which this sets right; a small share
// of what finding it took.
constexpr std::int64_t PolishSteps = 30000;

// Cycles in a row that find nothing better before the search starts afresh from a random square.
constexpr int StaleCyclesBeforeFreshStart = 2;

// What a crib letter that does not read at its place costs, in cost units: four windows' worth of a rare
// tetragram, so that early on (hot) the search may pass through squares that break a crib, and as it cools
// only squares that keep every crib remain.
constexpr std::int64_t CribPenalty = 150;

// A crib letter at its place: the plaintext's table index there must be Want.
struct CribLetter {
  std::uint32_t Position;
  std::uint32_t Want;
};

// How often the stop flag is read and progress told: seldom enough to cost nothing, often enough that a
// stop takes effect within a millisecond or so.
constexpr std::int64_t CheckEvery = 256;
constexpr std::int64_t ReportEvery = 1024;

class Annealer {
 public:
  Annealer(const SearchRequest& request, const std::vector<std::uint8_t>& cipher,
           const std::array<std::uint8_t, Letters>& plainIndex, const std::array<int, Letters>& stand,
           std::vector<CribLetter> cribs)
      : cipher_(cipher),
        plainIndex_(plainIndex),
        stand_(stand),
        cribs_(std::move(cribs)),
        random_(request.Seed) {
    const Sources sources = SourcesOf(cipher, request.Period);
    rowSlot_ = sources.Row;
    columnSlot_ = sources.Column;
    plain_.resize(cipher.size());
    windows_ = cipher.size() >= 4 ? std::int64_t(cipher.size()) - 3 : 0;
  }

  // cells: the starting square as letter indices; fixed: which cells may not move; anchored: cells whose
  // letters every fresh start keeps where cells has them (the search may still move them).
  void Start(const std::array<std::uint8_t, 25>& cells, const std::array<bool, 25>& fixed,
             const std::array<bool, 25>& anchored) {
    cells_ = cells;
    start_ = cells;
    for (int cell = 0; cell < 25; ++cell) {
      if (!fixed[std::size_t(cell)]) free_.push_back(cell);
      if (!fixed[std::size_t(cell)] && !anchored[std::size_t(cell)]) loose_.push_back(cell);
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
    // The square as given first: when it is already decisive there is nothing to search.
    best_ = cells_;
    bestCost_ = Cost(best_);
    Shuffle();
    cost_ = Cost(cells_);
    if (cost_ < bestCost_) {
      best_ = cells_;
      bestCost_ = cost_;
    }
  }

  std::int64_t Run(std::int64_t maxSteps, const std::atomic<bool>& stop, double decisiveScore,
                   const std::function<void(const SearchResult&)>* progress) {
    const double start = StartPerWindow(std::int64_t(cipher_.size())) * double(windows_);
    const double end = EndPerWindow * double(windows_);
    // The cost at or below which the best square is decisive.
    const double decisiveCost = -decisiveScore * TetragramCostScale * double(windows_);
    std::int64_t steps = 0;
    std::int64_t cycleStep = 0;
    std::int64_t polishLeft = -1;  // counts down once decisive
    if (free_.size() < 2 || windows_ == 0) return 0;
    if (IsDecisive(bestCost_, decisiveCost)) return 0;
    bool improved = false;  // in this cycle
    int staleCycles = 0;    // cycles in a row that found nothing better
    const std::array<double, AcceptLevels>& minusLog = AcceptTable();
    Sync();
    while (maxSteps == 0 || steps < maxSteps) {
      if (steps % CheckEvery == 0 && stop.load(std::memory_order_relaxed)) break;
      if (polishLeft == 0) break;
      const double temperature = end + (start - end) * double(CycleSteps - cycleStep) / double(CycleSteps);
      const Move move = Propose();
      const ScoringTables kept = tables_;
      Apply(move);
      const std::int64_t cost = KeptCost();
      const std::int64_t delta = cost - cost_;
      bool accept = delta <= 0;
      if (!accept && temperature > 0)
        accept = double(delta) < temperature * minusLog[std::size_t(random_.Below(AcceptLevels))];
      if (accept) {
        cost_ = cost;
        if (cost_ < bestCost_) {
          bestCost_ = cost_;
          best_ = cells_;
          improved = true;
          if (polishLeft < 0 && IsDecisive(bestCost_, decisiveCost)) polishLeft = PolishSteps;
        }
      } else {
        SwapCells(move);  // every move is its own inverse
        tables_ = kept;   // quicker than placing the letters back one by one
      }
      ++steps;
      if (polishLeft > 0) --polishLeft;
      if (++cycleStep == CycleSteps) {
        // A cycle that found a better square is followed by one from that square, hot enough to leave it;
        // one that found nothing better by a fresh start, since a square that reads partly right can hold
        // the search for good.
        cycleStep = 0;
        staleCycles = improved ? 0 : staleCycles + 1;
        if (staleCycles < StaleCyclesBeforeFreshStart || polishLeft >= 0) {
          cells_ = best_;
        } else {
          Shuffle();
          staleCycles = 0;
        }
        Sync();
        cost_ = KeptCost();
        improved = false;
      }
      if (progress != nullptr && steps % ReportEvery == 0) (*progress)(Result(steps, decisiveScore));
    }
    // A last descent over every swap and every turn of three cells: a square partly right can sit two swaps
    // from the true one with every single swap worse.
    if (!stop.load(std::memory_order_relaxed)) steps += Descend(maxSteps == 0 ? -1 : maxSteps - steps, stop);
    // A square about to be called decisive gets one more look, whatever the budget left: every pair of swaps,
    // since a square that reads most letters right can sit where every single swap and turn of three is worse
    // (a 100-letter text read 82 % right at -4.45, its truth at -4.15). At most some 45,000 proposals a
    // pass, and passes only while they find better.
    while (!stop.load(std::memory_order_relaxed) && IsDecisive(bestCost_, decisiveCost)) {
      const std::int64_t before = bestCost_;
      steps += DescendPairs(stop);
      if (bestCost_ == before) break;
      steps += Descend(-1, stop);
    }
    return steps;
  }

  // The first better square among all pairs of swaps of free cells, from the best square, or none. Proposals
  // tried. Ends early when stop is set: at 800 letters a whole pass takes a tenth of a second.
  std::int64_t DescendPairs(const std::atomic<bool>& stop) {
    std::int64_t tried = 0;
    const std::size_t n = free_.size();
    const auto at = [&](std::size_t k) -> std::uint8_t& { return cells_[std::size_t(free_[k])]; };
    cells_ = best_;
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a + 1; b < n; ++b) {
        std::swap(at(a), at(b));
        for (std::size_t c = a + 1; c < n; ++c) {
          if (c == b) continue;
          for (std::size_t d = c + 1; d < n; ++d) {
            if (d == b) continue;
            std::swap(at(c), at(d));
            if (++tried % CheckEvery == 0 && stop.load(std::memory_order_relaxed)) {
              cells_ = best_;
              return tried;
            }
            const std::int64_t cost = Cost(cells_);
            if (cost < bestCost_) {
              bestCost_ = cost;
              best_ = cells_;
              cost_ = cost;
              return tried;
            }
            std::swap(at(c), at(d));
          }
        }
        std::swap(at(a), at(b));
      }
    }
    return tried;
  }

  // Plain descent from the best square: the first better square among all swaps of two free cells and all
  // turns of three, again until none is better, or budget proposals (negative: no limit), or stop is set.
  // Proposals tried.
  std::int64_t Descend(std::int64_t budget, const std::atomic<bool>& stop) {
    std::int64_t tried = 0;
    const std::size_t n = free_.size();
    const auto at = [&](std::size_t k) -> std::uint8_t& { return cells_[std::size_t(free_[k])]; };
    cells_ = best_;
    for (bool better = true; better;) {
      better = false;
      for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
          if (Spent(tried, budget, stop)) return tried;
          std::swap(at(a), at(b));
          ++tried;
          const std::int64_t cost = Cost(cells_);
          if (cost < bestCost_) {
            bestCost_ = cost;
            best_ = cells_;
            better = true;
          } else {
            std::swap(at(a), at(b));
          }
          for (std::size_t c = b + 1; c < n; ++c) {
            for (int turn = 0; turn < 2; ++turn) {
              if (Spent(tried, budget, stop)) return tried;
              // a <- b <- c <- a, or the other way round
              if (turn == 0) {
                std::swap(at(a), at(b));
                std::swap(at(b), at(c));
              } else {
                std::swap(at(b), at(c));
                std::swap(at(a), at(b));
              }
              ++tried;
              const std::int64_t cost = Cost(cells_);
              if (cost < bestCost_) {
                bestCost_ = cost;
                best_ = cells_;
                better = true;
              } else {
                cells_ = best_;
              }
            }
          }
        }
      }
    }
    cost_ = bestCost_;
    return tried;
  }

  // Whether a descent that has tried this many proposals is to end: its budget spent (negative: none) or
  // stop set.
  static bool Spent(std::int64_t tried, std::int64_t budget, const std::atomic<bool>& stop) {
    return (budget >= 0 && tried >= budget) ||
           (tried % CheckEvery == 0 && stop.load(std::memory_order_relaxed));
  }

  SearchResult Result(std::int64_t steps, double decisiveScore) const {
    SearchResult result;
    for (int cell = 0; cell < 25; ++cell) result.Square[cell] = char('A' + best_[std::size_t(cell)]);
    result.Square[25] = '\0';
    const std::int64_t misses = CribMisses(best_);
    const std::int64_t tetragrams = bestCost_ - misses * CribPenalty;
    result.Score = windows_ > 0 ? -double(tetragrams) / (TetragramCostScale * double(windows_)) : 0.0;
    result.CribsHeld = misses == 0;
    result.Decisive = windows_ > 0 && result.CribsHeld && result.Score >= decisiveScore;
    result.Steps = steps;
    return result;
  }

 private:
  struct Move {
    int Kind;  // 0 cells, 1 rows, 2 columns
    int A, B;
  };

  Move Propose() {
    const int pick = random_.Below(RowMoveShare * 2);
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

  // A cost is decisive when its tetragrams alone pass the threshold and every crib letter reads.
  bool IsDecisive(std::int64_t cost, double decisiveCost) const {
    return double(cost) <= decisiveCost && (cribs_.empty() || CribMisses(best_) == 0);
  }

  // A fresh start: the starting square with the letters of its free cells that are not anchored in a random
  // order.
  void Shuffle() {
    cells_ = start_;
    for (std::size_t i = loose_.size(); i > 1; --i) {
      const int j = random_.Below(int(i));
      std::swap(cells_[std::size_t(loose_[i - 1])], cells_[std::size_t(loose_[std::size_t(j)])]);
    }
  }

  // Crib letters that the square does not read at their places.
  std::int64_t CribMisses(const std::array<std::uint8_t, 25>& cells) const {
    if (cribs_.empty()) return 0;
    std::array<std::uint8_t, 2 * Letters> coordinate = Coordinates(cells);
    std::int64_t misses = 0;
    for (const CribLetter& crib : cribs_) {
      const std::uint32_t cell =
          coordinate[rowSlot_[crib.Position]] * 5u + coordinate[columnSlot_[crib.Position]];
      misses += plainIndex_[cells[cell]] != crib.Want;
    }
    return misses;
  }

  // Row and column of every ciphertext letter, by slot; a letter the square lacks stands where stand_ says.
  std::array<std::uint8_t, 2 * Letters> Coordinates(const std::array<std::uint8_t, 25>& cells) const {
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
    return coordinate;
  }

  std::pair<int, int> TwoOf(int count) {
    const int a = random_.Below(count);
    int b = random_.Below(count - 1);
    if (b >= a) ++b;
    return {a, b};
  }

  // Applies a move to cells_ and to the kept tables.
  void Apply(const Move& move) {
    SwapCells(move);
    switch (move.Kind) {
      case 0:
        Place(move.A);
        Place(move.B);
        break;
      case 1:
        for (int k = 0; k < 5; ++k) {
          Place(move.A * 5 + k);
          Place(move.B * 5 + k);
        }
        break;
      default:
        for (int k = 0; k < 5; ++k) {
          Place(k * 5 + move.A);
          Place(k * 5 + move.B);
        }
        break;
    }
    // The letter the square lacks reads as its stand-in, wherever that went.
    if (standIn_ >= 0) {
      tables_.Coordinate[2 * absent_] = tables_.Coordinate[2 * standIn_];
      tables_.Coordinate[2 * absent_ + 1] = tables_.Coordinate[2 * standIn_ + 1];
    }
  }

  // Applies a move to cells_ alone.
  void SwapCells(const Move& move) {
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

  // The kept tables for the letter now in cell.
  void Place(int cell) {
    // A cell's row and column, looked up: dividing by five cost more than the rest of this.
    static constexpr std::uint8_t RowOf[25] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2,
                                               2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    static constexpr std::uint8_t ColumnOf[25] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2,
                                                  3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    const int letter = cells_[std::size_t(cell)];
    tables_.Coordinate[2 * letter] = RowOf[cell];
    tables_.Coordinate[2 * letter + 1] = ColumnOf[cell];
    tables_.PlainOfCell[cell] = plainIndex_[std::size_t(letter)];
  }

  // The kept tables made afresh from cells_.
  void Sync() {
    tables_ = TablesOf(cells_);
    std::array<bool, Letters> held{};
    for (std::uint8_t letter : cells_) held[letter] = true;
    absent_ = -1;
    for (int letter = 0; letter < Letters; ++letter) {
      if (!held[std::size_t(letter)]) absent_ = letter;
    }
    standIn_ = absent_ >= 0 ? stand_[std::size_t(absent_)] : -1;
  }

  // Where the scoring pass writes the plaintext: only the cribs read it, and writing it costs a long text
  // some 7 % of a proposal.
  std::int32_t* PlainOut() { return cribs_.empty() ? nullptr : plain_.data(); }

  // The scoring pass's tables for a square.
  ScoringTables TablesOf(const std::array<std::uint8_t, 25>& cells) const {
    ScoringTables tables{};
    const std::array<std::uint8_t, 2 * Letters> coordinate = Coordinates(cells);
    for (int slot = 0; slot < 2 * Letters; ++slot) tables.Coordinate[slot] = coordinate[std::size_t(slot)];
    for (int cell = 0; cell < 25; ++cell) tables.PlainOfCell[cell] = plainIndex_[cells[std::size_t(cell)]];
    return tables;
  }

  // The cost of the plaintext that tables give: its tetragrams, and every crib letter it misses; lower is
  // more English.
  std::int64_t CostWith(const ScoringTables& tables) {
    std::int64_t total = ScorePlain(rowSlot_.data(), columnSlot_.data(), rowSlot_.size(), tables, PlainOut());
    for (const CribLetter& crib : cribs_)
      total += plain_[crib.Position] != std::int32_t(crib.Want) ? CribPenalty : 0;
    return total;
  }

  // The cost of cells_ from the kept tables.
  std::int64_t KeptCost() { return CostWith(tables_); }

  // The cost of any square.
  std::int64_t Cost(const std::array<std::uint8_t, 25>& cells) { return CostWith(TablesOf(cells)); }

  const std::vector<std::uint8_t>& cipher_;
  const std::array<std::uint8_t, Letters>& plainIndex_;
  const std::array<int, Letters>& stand_;
  std::vector<CribLetter> cribs_;
  Random random_;
  std::vector<std::uint8_t> rowSlot_, columnSlot_;
  std::vector<std::int32_t> plain_;  // the plaintext of the last square scored, as table indices (with cribs)
  ScoringTables tables_{};           // of cells_, kept through every move
  int absent_ = -1;                  // the letter of the alphabet cells_ lacks
  int standIn_ = -1;                 // the letter it reads as, or -1
  std::int64_t windows_ = 0;
  std::vector<int> free_, loose_, freeRows_, freeColumns_;
  std::array<std::uint8_t, 25> start_{}, cells_{}, best_{};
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

std::vector<PeriodSearch> SortedByScore(std::vector<PeriodSearch> searched) {
  std::stable_sort(searched.begin(), searched.end(),
                   [](const PeriodSearch& a, const PeriodSearch& b) { return a.Best.Score > b.Best.Score; });
  return searched;
}

}  // namespace

double DecisiveScore(std::int64_t letters) {
  // Measured (bench/search_accuracy, the project's own prose, tetragrams from other books): the best squares
  // of wrong periods, random letters and shuffled English reach about -6.3 + 100 / letters (-5.3 at 100
  // letters, -5.7 at 150). Squares partly right at the true period come closer: 66 % right at -4.70 and 85 %
  // right at -4.82 (100 letters), 81 % right at -4.79 (150 letters). True plaintexts score -4.26 at the
  // median, and 3 % of them below -4.65 at 100 letters, 1.5 % below -4.675 at 150 and almost none below -4.70
  // at 200. Under 100 letters a wrong square can outscore the true one (-4.35 against -4.45 at 80 letters,
  // on a text that repeats itself), so there nothing is decisive.
  if (letters < 100) return std::numeric_limits<double>::infinity();
  return -4.65 - 0.0005 * double(std::min<std::int64_t>(letters, 200) - 100);
}

double TetragramScore(std::string_view plainText) {
  if (plainText.size() < 4) return 0;
  std::int64_t total = 0;
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < plainText.size(); ++i) {
    const char c = plainText[i];
    const int p = IsCipherLetter(c) ? TetragramIndex(c) : TetragramIndex('I');
    key = (key * 25u + std::uint32_t(p)) % std::uint32_t(TetragramCount);
    if (i >= 3) total += TetragramCost[key];
  }
  return -double(total) / (TetragramCostScale * double(plainText.size() - 3));
}

SearchResult SearchSquare(const SearchRequest& request, const std::atomic<bool>& stop) {
  return SearchSquare(request, stop, {});
}

SearchResult SearchSquare(const SearchRequest& request, const std::atomic<bool>& stop,
                          const std::function<void(const SearchResult&)>& progress) {
  if (request.Period < 1) throw std::invalid_argument("the period must be 1 or more");
  if (request.MaxSteps < 0) throw std::invalid_argument("the step budget must not be negative");
  const std::vector<std::uint8_t> cipher = CipherIndices(request.CipherText);
  std::vector<CribLetter> cribs;
  for (const PlacedCrib& crib : request.Cribs) {
    const std::string letters = BoardLetters(crib.Crib);
    if (letters.empty()) throw std::invalid_argument("a crib has no letters");
    if (crib.Offset < 0 || std::size_t(crib.Offset) + letters.size() > cipher.size())
      throw std::invalid_argument("a crib does not fit the text at its offset");
    for (std::size_t t = 0; t < letters.size(); ++t)
      cribs.push_back(
          {std::uint32_t(std::size_t(crib.Offset) + t), std::uint32_t(TetragramIndex(letters[t]))});
  }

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

  // The letter left out, if the text holds it, is read as I when it is J.
  std::array<int, Letters> stand{};
  stand.fill(-1);
  stand['J' - 'A'] = 'I' - 'A';
  std::array<std::uint8_t, Letters> plainIndex{};
  for (int letter = 0; letter < Letters; ++letter)
    plainIndex[std::size_t(letter)] = std::uint8_t(TetragramIndex(char('A' + letter)));

  // Cribs: every fresh start begins from the crib board's best reading of them, so that the search starts
  // among squares that keep them.
  std::array<bool, 25> anchored{};
  if (!request.Cribs.empty() && cipher.size() <= std::size_t(CipherCapacity)) {
    SolverState state;
    std::copy(request.CipherText.begin(), request.CipherText.end(), state.CipherText);
    state.CipherLen = std::int32_t(cipher.size());
    state.Period = request.Period;
    for (int cell = 0; cell < 25; ++cell)
      state.KeySquare[cell] = fixed[std::size_t(cell)] ? char('A' + cells[std::size_t(cell)]) : EmptyCell;
    const BoardReading board = ReadBoard(state, request.Cribs, 1);
    if (board.Consistent && !board.Starts.empty()) {
      const std::array<char, 26>& start = board.Starts.front();
      for (int cell = 0; cell < 25; ++cell) {
        if (fixed[std::size_t(cell)] || !IsCipherLetter(start[std::size_t(cell)])) continue;
        const auto letter = std::uint8_t(start[std::size_t(cell)] - 'A');
        const auto held = std::find(cells.begin(), cells.end(), letter);
        if (held == cells.end() || fixed[std::size_t(held - cells.begin())]) continue;
        std::swap(*held, cells[std::size_t(cell)]);
        anchored[std::size_t(cell)] = true;
      }
    }
  }

  Annealer annealer(request, cipher, plainIndex, stand, std::move(cribs));
  annealer.Start(cells, fixed, anchored);
  const double decisive = DecisiveScore(std::int64_t(cipher.size()));
  const std::int64_t steps = annealer.Run(request.MaxSteps, stop, decisive, progress ? &progress : nullptr);
  SearchResult result = annealer.Result(steps, decisive);
  if (progress) progress(result);
  return result;
}

std::vector<PeriodSearch> SearchPeriods(std::string_view cipherText, std::int32_t minPeriod,
                                        std::int32_t maxPeriod, std::uint64_t seed, std::int64_t stepsEach,
                                        const std::atomic<bool>& stop) {
  if (minPeriod < 1) throw std::invalid_argument("the period must be 1 or more");
  if (stepsEach < 1) throw std::invalid_argument("each period needs a step budget of 1 or more");
  CipherIndices(cipherText);  // refuses a byte outside A to Z
  std::vector<PeriodSearch> searched;
  const auto letters =
      std::int32_t(std::min<std::size_t>(cipherText.size(), std::numeric_limits<std::int32_t>::max()));
  for (const PeriodEvidence& candidate : RankPeriods(cipherText, minPeriod, std::min(maxPeriod, letters))) {
    if (stop.load()) break;
    SearchRequest request;
    request.CipherText = std::string(cipherText);
    request.Period = candidate.Period;
    std::fill(std::begin(request.Fixed), std::begin(request.Fixed) + 25, EmptyCell);
    request.Seed = seed ^ (0x9E3779B97F4A7C15ULL * std::uint64_t(candidate.Period));
    request.MaxSteps = stepsEach;
    PeriodSearch found{candidate.Period, SearchSquare(request, stop)};
    const bool decisive = found.Best.Decisive;
    searched.push_back(found);
    if (decisive) break;
  }
  return SortedByScore(std::move(searched));
}

std::vector<PeriodSearch> SettlePeriod(std::string_view cipherText, std::int32_t minPeriod,
                                       std::int32_t maxPeriod, std::uint64_t seed, std::int64_t maxSteps,
                                       const std::atomic<bool>& stop) {
  if (minPeriod < 1) throw std::invalid_argument("the period must be 1 or more");
  if (maxSteps < 0) throw std::invalid_argument("the step budget must not be negative");
  CipherIndices(cipherText);  // refuses a byte outside A to Z
  const auto letters =
      std::int32_t(std::min<std::size_t>(cipherText.size(), std::numeric_limits<std::int32_t>::max()));
  std::vector<std::int32_t> ranked;
  for (const PeriodEvidence& candidate : RankPeriods(cipherText, minPeriod, std::min(maxPeriod, letters)))
    ranked.push_back(candidate.Period);
  // The first round's proposals by rank, doubled every round. The strongest candidate is the true period
  // four times in five at 150 letters and the first three hold it nineteen times in twenty (period_accuracy),
  // so they get most; 400,000 proposals solve most 150-letter texts.
  const auto firstRound = [](std::size_t rank) -> std::int64_t {
    return rank == 0 ? 400'000 : rank < 3 ? 250'000 : rank < 8 ? 120'000 : 60'000;
  };
  std::vector<PeriodSearch> searched;
  std::int64_t left = maxSteps;
  bool settled = false;
  for (std::int64_t round = 0; !ranked.empty() && !settled && (maxSteps == 0 || left > 0); ++round) {
    for (std::size_t i = 0; i < ranked.size() && !settled && (maxSteps == 0 || left > 0); ++i) {
      if (stop.load()) return SortedByScore(std::move(searched));
      SearchRequest request;
      request.CipherText = std::string(cipherText);
      request.Period = ranked[i];
      std::fill(std::begin(request.Fixed), std::begin(request.Fixed) + 25, EmptyCell);
      request.Seed = seed ^ (0x9E3779B97F4A7C15ULL * std::uint64_t(ranked[i])) ^
                     (0xD1B54A32D192ED03ULL * std::uint64_t(round + 1));
      const std::int64_t steps = firstRound(i) << std::min<std::int64_t>(round, 20);
      request.MaxSteps = maxSteps == 0 ? steps : std::min(steps, left);
      const SearchResult found = SearchSquare(request, stop);
      left -= found.Steps;
      const auto entry = std::find_if(searched.begin(), searched.end(),
                                      [&](const PeriodSearch& p) { return p.Period == ranked[i]; });
      if (entry == searched.end()) {
        searched.push_back({ranked[i], found});
      } else if (found.Decisive || found.Score > entry->Best.Score) {
        entry->Best = found;
      }
      settled = found.Decisive;
    }
  }
  return SortedByScore(std::move(searched));
}

std::vector<SettleSlice> SettleSchedule(const std::vector<std::int32_t>& rankedPeriods, double totalSeconds) {
  // The first round's seconds by rank. At 150 letters the strongest candidate is the true period four times
  // in five and the first three hold it nineteen times in twenty (period_accuracy), so they get most; a
  // second on two threads turns the true period decisive about seven times in ten (search_accuracy).
  const auto firstRound = [](std::size_t rank) {
    return rank == 0 ? 1.5 : rank < 3 ? 1.0 : rank < 8 ? 0.5 : 0.25;
  };
  std::vector<SettleSlice> schedule;
  if (rankedPeriods.empty() || !(totalSeconds > 0)) return schedule;
  double left = totalSeconds;
  for (double scale = 1; left > 0; scale *= 2) {
    for (std::size_t i = 0; i < rankedPeriods.size() && left > 0; ++i) {
      const double seconds = std::min(left, scale * firstRound(i));
      schedule.push_back({rankedPeriods[i], seconds});
      left -= seconds;
    }
  }
  return schedule;
}

}  // namespace bifid
