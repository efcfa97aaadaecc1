// Crib placement: the coordinate equalities a placement makes, their consistency, and a score by reading.
#include "core/crib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/english.h"

namespace bifid {
namespace {

// Unknowns: row and column of each of the 26 letters (node 2L is the row of letter L, 2L + 1 its column),
// and one node per value 0..4, so that every coordinate known to hold value v joins one class.
constexpr int VarCount = 52;
constexpr int NodeCount = VarCount + 5;
constexpr int ValueNode(int v) { return VarCount + v; }
constexpr int RowOf(int letter) { return 2 * letter; }
constexpr int ColOf(int letter) { return 2 * letter + 1; }

// Search effort after which a placement that passed the three rules is kept unproven.
constexpr int SearchBudget = 4000;

using RootTable = std::array<std::uint8_t, NodeCount>;  // each node's class, named by its root

// A (row class, column class) pair as one index into a table, each class named by its root.
constexpr int PairShift = 6;
constexpr int PairMask = (1 << PairShift) - 1;
constexpr int PairKeys = NodeCount << PairShift;
constexpr int PairKey(int rowRoot, int colRoot) { return rowRoot << PairShift | colRoot; }

// Union-find over the nodes. At each root: the class's value (0..4, or -1) and the letters whose row, and
// whose column, lie in the class, so that every join can refuse what the three rules forbid at once.
struct Classes {
  std::array<std::int8_t, NodeCount> Parent;
  std::array<std::int8_t, NodeCount> Value;
  std::array<std::uint32_t, NodeCount> RowLetters;
  std::array<std::uint32_t, NodeCount> ColLetters;
  std::array<std::int8_t, NodeCount> RowCount;  // bits in RowLetters, kept so that no join counts bits
  std::array<std::int8_t, NodeCount> ColCount;

  Classes() {
    for (int i = 0; i < NodeCount; ++i) {
      Parent[i] = static_cast<std::int8_t>(i);
      Value[i] = static_cast<std::int8_t>(i >= VarCount ? i - VarCount : -1);
      RowLetters[i] = i < VarCount && i % 2 == 0 ? 1u << (i / 2) : 0;
      ColLetters[i] = i < VarCount && i % 2 == 1 ? 1u << (i / 2) : 0;
      RowCount[i] = RowLetters[i] != 0;
      ColCount[i] = ColLetters[i] != 0;
    }
  }

  int Find(int x) {
    while (Parent[x] != x) {
      Parent[x] = Parent[Parent[x]];
      x = Parent[x];
    }
    return x;
  }

  // Every node's root at once: a placement that passes the rules is looked at many times over (search,
  // score, forced cells, equations), and a table read is cheaper than a walk up the tree each time.
  RootTable Roots() {
    RootTable root;
    for (int node = 0; node < NodeCount; ++node) root[node] = static_cast<std::uint8_t>(Find(node));
    return root;
  }

  // Joins the classes of a and b; false when that breaks a rule: both hold a value (two different ones,
  // since every value has its own node), six letters get their row or their column in one class, or two
  // letters get both row and column in common. Only pairs that the join brings together can newly share
  // a cell, so only they are examined. b < 0 stands for a coordinate of a byte that is no letter and joins
  // nothing. Kept inline: the loop over offsets spends most of its time here, refusing placements after a
  // few joins each.
  [[gnu::always_inline]] bool Join(int a, int b) {
    if (b < 0) return true;
    a = Find(a);
    b = Find(b);
    if (a == b) return true;
    if (Value[a] >= 0 && Value[b] >= 0) return false;
    const std::uint32_t rowsA = RowLetters[a];
    const std::uint32_t rowsB = RowLetters[b];
    const std::uint32_t colsA = ColLetters[a];
    const std::uint32_t colsB = ColLetters[b];
    const int rowCount = RowCount[a] + RowCount[b];
    const int colCount = ColCount[a] + ColCount[b];
    if (rowCount > 5 || colCount > 5) return false;
    if (Value[b] >= 0) std::swap(a, b);
    Parent[b] = static_cast<std::int8_t>(a);
    RowLetters[a] = rowsA | rowsB;
    ColLetters[a] = colsA | colsB;
    RowCount[a] = static_cast<std::int8_t>(rowCount);
    ColCount[a] = static_cast<std::int8_t>(colCount);
    // Letters now sharing a row class must not share a column class, and the other way round.
    for (std::uint32_t y = rowsB; y != 0 && rowsA != 0; y &= y - 1) {
      if (ColLetters[Find(ColOf(std::countr_zero(y)))] & rowsA) return false;
    }
    for (std::uint32_t y = colsB; y != 0 && colsA != 0; y &= y - 1) {
      if (RowLetters[Find(RowOf(std::countr_zero(y)))] & colsA) return false;
    }
    return true;
  }
};

int LetterIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}

// The node a coordinate stream entry names: stream entry m of the group starting at s is the row (m even)
// or column (m odd) of ciphertext letter s + m / 2; -1 when that byte is no letter.
int StreamNode(const SolverState& state, std::int64_t s, std::int64_t m) {
  const char c = state.CipherText[s + m / 2];
  if (!IsCipherLetter(c)) return -1;
  return 2 * (c - 'A') + static_cast<int>(m % 2);
}

// Row and column nodes of the plaintext letter at each text position, for one period.
void PositionNodes(const SolverState& state, std::int32_t length, std::int64_t period, std::vector<int>& rows,
                   std::vector<int>& cols) {
  rows.resize(static_cast<std::size_t>(length));
  cols.resize(static_cast<std::size_t>(length));
  for (std::int64_t s = 0; s < length; s += period) {
    const std::int64_t n = std::min<std::int64_t>(period, length - s);
    for (std::int64_t u = 0; u < n; ++u) {
      rows[static_cast<std::size_t>(s + u)] = StreamNode(state, s, u);
      cols[static_cast<std::size_t>(s + u)] = StreamNode(state, s, n + u);
    }
  }
}

// Whether the values 0..4 can be given to the classes so that every letter the equalities touch gets a
// cell of its own. Backtracking over classes, most constrained first; values that no class holds yet and no
// class is fixed to are interchangeable (moving rows and columns together changes nothing), so only the
// smallest of them is tried. Gives up, answering true, after SearchBudget steps.
//
// It runs for every placement that passes the rules, thousands per short crib, and nearly always succeeds
// in a handful of steps, so the step itself is kept cheap: what the choice of class and the room along the
// lines need is kept up to date as values are given and taken back, rather than counted over all letters
// at every step.
class CellSearch {
 public:
  CellSearch(const Classes& classes, const RootTable& root) {
    std::array<std::int8_t, NodeCount> size{};
    for (int node = 0; node < VarCount; ++node) ++size[root[node]];
    std::array<std::int8_t, NodeCount> index;
    index.fill(-1);
    const auto classOf = [&](int r) {
      if (index[r] < 0) {
        index[r] = static_cast<std::int8_t>(classCount_);
        value_[classCount_] = classes.Value[r];
        fixedValues_ |= classes.Value[r] >= 0 ? 1u << classes.Value[r] : 0u;
        ++classCount_;
      }
      return index[r];
    };
    for (int letter = 0; letter < 26; ++letter) {
      const int r = root[RowOf(letter)];
      const int c = root[ColOf(letter)];
      const bool touched = size[r] > 1 || size[c] > 1 || classes.Value[r] >= 0 || classes.Value[c] >= 0;
      if (!touched) continue;
      row_[letterCount_] = classOf(r);
      col_[letterCount_] = classOf(c);
      members_[row_[letterCount_]] |= 1u << letterCount_;
      members_[col_[letterCount_]] |= 1u << letterCount_;
      ++letterCount_;
    }
  }

  bool Feasible() {
    if (letterCount_ > CellCount) return false;
    for (int i = 0; i < letterCount_; ++i) {
      const bool rowKnown = Assigned(row_[i]);
      const bool colKnown = Assigned(col_[i]);
      if (rowKnown && colKnown) {
        const std::uint32_t bit = 1u << (value_[row_[i]] * 5 + value_[col_[i]]);
        if (occupied_ & bit) return false;
        occupied_ |= bit;
        ++lines_.RowUsed[value_[row_[i]]];
        ++lines_.ColUsed[value_[col_[i]]];
      } else if (rowKnown) {
        ++lines_.RowPending[value_[row_[i]]];
      } else if (colKnown) {
        ++lines_.ColPending[value_[col_[i]]];
      }
    }
    if (!LinesHaveRoom()) return false;
    for (int k = 0; k < classCount_; ++k) {
      if (Assigned(k)) continue;
      int placed = 0;
      int total = 0;
      for (std::uint32_t m = members_[k]; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        const int other = row_[i] == k ? col_[i] : row_[i];
        placed += other == k || Assigned(other);
        ++total;
      }
      rank_[k] = static_cast<std::uint16_t>(placed * PlacedUnit + total * TotalUnit + (MaxClasses - 1 - k));
    }
    return Solve();
  }

 private:
  // Per value v: letters whose row (column) is known to be v and whose column (row) is not yet, and cells
  // taken in row (column) v.
  struct Lines {
    std::array<std::int8_t, 5> RowPending{}, ColPending{}, RowUsed{}, ColUsed{};
  };

  // A class's claim to be given a value next, as one number so that the next class is the largest: the
  // letters it would place now, then all its letters, then the earlier class. Zero once it has a value.
  static constexpr int MaxClasses = 64;  // more than the 52 coordinates
  static constexpr int TotalUnit = MaxClasses;
  static constexpr int PlacedUnit = 32 * TotalUnit;  // a class has at most 26 letters

  bool Assigned(int k) const { return value_[k] >= 0; }

  // Letters with one coordinate known must find free, distinct cells along that line.
  bool LinesHaveRoom() const {
    for (int v = 0; v < 5; ++v) {
      if (lines_.RowPending[v] + lines_.RowUsed[v] > 5 || lines_.ColPending[v] + lines_.ColUsed[v] > 5)
        return false;
    }
    return true;
  }

  bool Solve() {
    if (++steps_ > SearchBudget) return true;
    // Most constrained class: the most letters it would place now, then the most letters overall.
    unsigned top = 0;
    for (int k = 0; k < classCount_; ++k) top = std::max<unsigned>(top, rank_[k]);
    if (top == 0) return true;
    const int best = MaxClasses - 1 - static_cast<int>(top % MaxClasses);

    std::uint32_t used = fixedValues_;
    for (int v = 0; v < 5; ++v) used |= searchUses_[v] > 0 ? 1u << v : 0u;
    bool freshTried = false;
    for (int v = 0; v < 5; ++v) {
      if (!(used & (1u << v))) {
        if (freshTried) continue;
        freshTried = true;
      }
      if (TryValue(best, v)) return true;
    }
    return false;
  }

  // Gives class k the value v and goes on searching; takes it back (with all that follows from it) when
  // that fails.
  bool TryValue(int k, int v) {
    const std::uint32_t occupied = occupied_;
    const Lines lines = lines_;
    const auto rank = rank_;
    value_[k] = static_cast<std::int8_t>(v);
    rank_[k] = 0;
    ++searchUses_[v];
    bool ok = true;
    for (std::uint32_t m = members_[k]; m != 0 && ok; m &= m - 1) {
      const int i = std::countr_zero(m);
      const int r = row_[i];
      const int c = col_[i];
      const int other = r == k ? c : r;
      if (other != k && !Assigned(other)) {
        // The letter now waits along line v for its other coordinate, which would place it.
        (r == k ? lines_.RowPending : lines_.ColPending)[v]++;
        rank_[other] = static_cast<std::uint16_t>(rank_[other] + PlacedUnit);
        continue;
      }
      if (other != k) (r == k ? lines_.ColPending : lines_.RowPending)[value_[other]]--;
      const std::uint32_t bit = 1u << (value_[r] * 5 + value_[c]);
      ok = !(occupied_ & bit);
      occupied_ |= bit;
      ++lines_.RowUsed[value_[r]];
      ++lines_.ColUsed[value_[c]];
    }
    ok = ok && LinesHaveRoom() && Solve();
    if (!ok) {
      value_[k] = -1;
      --searchUses_[v];
      occupied_ = occupied;
      lines_ = lines;
      rank_ = rank;
    }
    return ok;
  }

  int classCount_ = 0;
  int letterCount_ = 0;
  std::array<std::int8_t, 52> value_{};
  std::array<std::int8_t, 26> row_{};
  std::array<std::int8_t, 26> col_{};
  std::array<std::uint32_t, 52> members_{};  // per class, the letters (by index) with a coordinate in it
  std::array<std::uint16_t, 52> rank_{};
  std::array<std::int8_t, 5> searchUses_{};  // per value, the classes the search has given it
  Lines lines_;
  std::uint32_t fixedValues_ = 0;
  std::uint32_t occupied_ = 0;
  int steps_ = 0;
};

// The share of one coordinate value among the positions of a text: the mass at which a class of equal
// coordinates is as large as a whole row or column of the square can be (a fifth, on average).
constexpr double ValueShare = 0.2;
// Counts of one (row class, column class) pair up to this use a table; larger ones, rare, are computed.
constexpr int TabledCount = 48;
constexpr int TabledMass = 800;  // expected counts t = 0..800 in steps of one, the record's capacity

// ClumpLog(k, t) = log of the mean over the 26 letters X of P(X)^k exp(-P(X) t): how likely k positions
// sharing one cell whose letter is unknown are, when t positions would hold that cell's letter if it had
// probability 1. Tabled for k up to TabledCount and t below TabledMass, one row per k made on first use;
// Exact gives the rest.
class ClumpTable {
 public:
  // The row for k (at most TabledCount): ClumpLog(k, i) at i = 0..TabledMass.
  const float* Row(int k) {
    std::call_once(made_[k], [&] {
      for (int i = 0; i <= TabledMass; ++i) rows_[k][i] = static_cast<float>(Exact(k, i));
    });
    return rows_[k].data();
  }

  static double Exact(int k, double t) {
    // Scaled by the largest term so that high counts do not underflow.
    std::array<double, 26> terms{};
    double top = -1e300;
    for (int x = 0; x < 26; ++x) {
      terms[x] = k * static_cast<double>(EnglishLetterLog[x]) - EnglishLetterShare[x] * t;
      top = std::max(top, terms[x]);
    }
    double sum = 0;
    for (const double term : terms) sum += std::exp(term - top);
    return top + std::log(sum / 26);
  }

 private:
  std::array<std::once_flag, TabledCount + 1> made_;
  std::array<std::array<float, TabledMass + 1>, TabledCount + 1> rows_{};
};

ClumpTable& Clump() {
  static ClumpTable table;
  return table;
}

// What a placement lets one read, weighed as the log of a likelihood ratio: this placement against a wrong
// one, over the positions that the filled cells alone do not read and the crib does not cover (N of them).
//
// Every such position has a row class R and a column class C. Let f(R) be the share of the N positions whose
// row lies in R, f(C) likewise. If the placement is wrong, its classes join coordinates at random, and the
// positions with the pair (R, C) come as a Poisson count with mean mu = N f(R) f(C). If it is right, every
// class is part of one coordinate value; the positions holding letter X at cell (R, C) have their row in R
// about f(R) / 0.2 of the time (no more than always), so the count has mean P(X) * s * N with
// s = min(1, f(R) / 0.2) * min(1, f(C) / 0.2), which is P(X) * B times mu. So:
// - a pair that is a letter's own reads as that letter; k readings of L weigh k log(P(L) B) - (P(L) B - 1)
// mu,
//   with P(L) for a reading taken from its left neighbour when that is known (digraph statistics), and a
//   known letter right after a reading gaining the same for its left context;
// - a pair that names no letter holds one letter unknown: its count weighs as the mean over the letters,
//   which rewards positions that clump as a common letter does and the plaintext must.
// Readings that the filled cells give under any placement weigh nothing, but lend their letters as context.
//
// A short crib leaves thousands of placements per period, each scored over the whole text, so the work per
// placement is kept to one pass over the positions that count: what depends only on the period (each
// position's nodes, what the filled cells read, which positions count) is worked out once per period, the
// tables are cleared entry by entry rather than whole, and class shares are kept from one placement to the
// next while N stays the same. The terms and the order in which they are summed are those of a plain pass,
// so the score does not depend on these savings.
class Scorer {
 public:
  Scorer() : cells_(PairKeys, 0), shares_(CipherCapacity + 1) {}

  // Works out what does not depend on the placement for one period: the row and column node of each
  // position's plaintext letter (-1 where its ciphertext byte is no letter), the letter the filled cells
  // alone read there, and the positions that count.
  void StartPeriod(const SolverState& state, std::int32_t length, std::int64_t period, Classes& base,
                   const std::vector<std::int8_t>& baseLetter) {
    PositionNodes(state, length, period, rows_, cols_);
    nodes_.resize(rows_.size());
    for (std::size_t j = 0; j < rows_.size(); ++j) {
      nodes_[j] =
          rows_[j] < 0 || cols_[j] < 0 ? NoNodes : static_cast<std::uint16_t>(rows_[j] << 8 | cols_[j]);
    }
    open_.clear();
    openBefore_.assign(rows_.size() + 1, 0);
    for (std::size_t j = 0; j < rows_.size(); ++j) {
      openBefore_[j] = static_cast<std::int32_t>(open_.size());
      if (rows_[j] < 0 || cols_[j] < 0) continue;
      if (baseLetter[PairKey(base.Find(rows_[j]), base.Find(cols_[j]))] < 0)
        open_.push_back({static_cast<std::int16_t>(j), static_cast<std::uint8_t>(rows_[j]),
                         static_cast<std::uint8_t>(cols_[j])});
    }
    openBefore_[rows_.size()] = static_cast<std::int32_t>(open_.size());
    nodeRowHits_.fill(0);
    nodeColHits_.fill(0);
    for (const OpenPosition& position : open_) {
      ++nodeRowHits_[position.Row];
      ++nodeColHits_[position.Col];
    }
    pairs_.resize(open_.size());
    readings_.resize(open_.size());
  }

  int RowNode(std::int32_t j) const { return rows_[static_cast<std::size_t>(j)]; }
  int ColNode(std::int32_t j) const { return cols_[static_cast<std::size_t>(j)]; }

  double Score(const RootTable& root, std::int32_t offset, const std::vector<int>& cribLetters) {
    const auto cribEnd = offset + static_cast<std::int32_t>(cribLetters.size());
    // Positions that count: those of open_ outside the crib, which is one stretch of it.
    const std::size_t cribFirst = static_cast<std::size_t>(openBefore_[static_cast<std::size_t>(offset)]);
    const std::size_t cribLast = static_cast<std::size_t>(openBefore_[static_cast<std::size_t>(cribEnd)]);
    const int open = static_cast<int>(open_.size() - (cribLast - cribFirst));
    if (open == 0) return 0;

    // The letter each (row class, column class) pair names; Join has kept the letters' pairs apart.
    for (int letter = 0; letter < 26; ++letter)
      cells_[Key(root, RowOf(letter), ColOf(letter))] =
          static_cast<std::uint16_t>((letter + 1) << LetterShift);
    // Each class's count of positions: its nodes' counts over the period, less the positions the crib covers.
    rowHits_.fill(0);
    colHits_.fill(0);
    for (int node = 0; node < NodeCount; ++node) {
      rowHits_[root[node]] += nodeRowHits_[node];
      colHits_[root[node]] += nodeColHits_[node];
    }
    for (std::size_t p = cribFirst; p < cribLast; ++p) {
      --rowHits_[root[open_[p].Row]];
      --colHits_[root[open_[p].Col]];
    }
    // The pairs in the order first met and the new readings, written without branches: this loop runs over
    // the whole text for every placement.
    std::uint16_t* const cells = cells_.data();
    int* const pairs = pairs_.data();
    std::int32_t* const readings = readings_.data();
    std::size_t pairCount = 0;
    std::size_t readingCount = 0;
    std::array<std::uint16_t, NodeCount> rowKey;  // a row node's part of the pair key
    for (int node = 0; node < NodeCount; ++node)
      rowKey[node] = static_cast<std::uint16_t>(PairKey(root[node], 0));
    const OpenPosition* const positions = open_.data();
    const auto tally = [&](std::size_t from, std::size_t to) {
      for (std::size_t p = from; p < to; ++p) {
        const OpenPosition& position = positions[p];
        const int key = rowKey[position.Row] | root[position.Col];
        pairs[pairCount] = key;
        const unsigned cell = cells[key]++;
        pairCount += (cell & CountMask) == 0;
        readings[readingCount] = position.Index;
        readingCount += cell >= (1u << LetterShift);
      }
    };
    tally(0, cribFirst);
    tally(cribLast, open_.size());

    for (int node = 0; node < NodeCount; ++node) {
      if (rowHits_[node] > 0) rowShare_[node] = ShareOf(rowHits_[node], open);
      if (colHits_[node] > 0) colShare_[node] = ShareOf(colHits_[node], open);
    }
    double score = WeighPairs(pairCount, open);
    // A letter read nowhere was still due some readings.
    for (int letter = 0; letter < 26; ++letter) {
      const int key = Key(root, RowOf(letter), ColOf(letter));
      if ((cells[key] & CountMask) == 0 && rowHits_[key >> PairShift] > 0 && colHits_[key & PairMask] > 0)
        score += Weigh(key, 0, letter, open);
    }

    // Digraph context in place of single-letter odds wherever a new reading touches a known letter: at each
    // reading and at the position after it, in text order. A letter looked up on the right of one pair is
    // kept for the left of the next.
    const auto known = [&](std::int32_t j) -> int {
      if (j >= offset && j < cribEnd) return cribLetters[static_cast<std::size_t>(j - offset)];
      const std::uint16_t nodes = nodes_[static_cast<std::size_t>(j)];
      if (nodes == NoNodes) return -1;
      return LetterIn(cells[PairKey(root[nodes >> 8], root[nodes & 0xFF])]);
    };
    const auto length = static_cast<std::int32_t>(nodes_.size());
    std::int32_t next = 1;  // the first position whose pair with its left neighbour has not been weighed
    std::int32_t leftAt = -1;
    int left = -1;  // the letter known at leftAt
    for (std::size_t i = 0; i < readingCount; ++i) {
      const std::int32_t reading = readings[i];
      for (std::int32_t j = std::max(reading, next); j <= reading + 1 && j < length; ++j) {
        const int before = leftAt == j - 1 ? left : known(j - 1);
        const int letter = known(j);
        if (letter >= 0 && before >= 0) score += EnglishDigraphLog[before][letter] - EnglishLetterLog[letter];
        leftAt = j;
        left = letter;
      }
      next = std::max(next, reading + 2);
    }

    for (std::size_t i = 0; i < pairCount; ++i) cells[pairs[i]] = 0;
    for (int letter = 0; letter < 26; ++letter) cells[Key(root, RowOf(letter), ColOf(letter))] = 0;
    return score;
  }

 private:
  struct OpenPosition {
    std::int16_t Index;  // text position
    std::uint8_t Row;    // node of its plaintext letter's row
    std::uint8_t Col;    // and of its column
  };
  struct Share {
    double F, Saturated, LogRatio;  // a class's share f, min(1, f / 0.2), and the log of their ratio
  };
  struct KeptShare {
    int Open = -1;  // N it was worked out for
    Share Value{};
  };

  static constexpr std::uint16_t NoNodes = 0xFFFF;  // in nodes_: a position whose letter has no nodes
  static constexpr int LetterShift = 10;
  static_assert(CipherCapacity < (1 << LetterShift), "a pair's count must fit below the letter");
  static constexpr unsigned CountMask = (1u << LetterShift) - 1;
  static int LetterIn(unsigned cell) { return static_cast<int>(cell >> LetterShift) - 1; }

  static int Key(const RootTable& root, int rowNode, int colNode) {
    return PairKey(root[rowNode], root[colNode]);
  }

  // The sum of the weights of the first pairCount pairs_, in order.
  double WeighPairs(std::size_t pairCount, int open) {
    double score = 0;
    for (std::size_t i = 0; i < pairCount; ++i) {
      const int key = pairs_[i];
      const unsigned cell = cells_[key];
      score += Weigh(key, static_cast<int>(cell & CountMask), LetterIn(cell), open);
    }
    return score;
  }

  // Weighs k positions at the pair key (letter: the letter it names, else -1) when N is open. It runs for
  // hundreds of pairs per placement, so what it seldom needs (a clump row not yet fetched, a count beyond
  // the table) is fetched out of line, and the loop that calls it keeps its values in registers.
  double Weigh(int key, int k, int letter, int open) {
    const Share& r = rowShare_[key >> PairShift];
    const Share& c = colShare_[key & PairMask];
    const double mu = r.F * c.F * open;
    const double t = r.Saturated * c.Saturated * open;
    const double base = k * (r.LogRatio + c.LogRatio) + mu;  // k log B + mu
    if (letter >= 0)
      return base + k * static_cast<double>(EnglishLetterLog[letter]) - EnglishLetterShare[letter] * t;
    if (k > TabledCount || t >= TabledMass) [[unlikely]]
      return base + ExactClump(k, t);
    const float* row = clumpRows_[static_cast<std::size_t>(k)];
    if (row == nullptr) [[unlikely]]
      row = ClumpRow(k);
    const int i = static_cast<int>(t);
    const double w = t - i;
    return base + ((1 - w) * row[i] + w * row[i + 1]);
  }

  [[gnu::noinline, gnu::cold]] static double ExactClump(int k, double t) { return ClumpTable::Exact(k, t); }
  [[gnu::noinline, gnu::cold]] const float* ClumpRow(int k) {
    return clumpRows_[static_cast<std::size_t>(k)] = Clump().Row(k);
  }

  // A class's share depends only on its count of positions and N, which a crib moved along the text changes
  // seldom, so it is kept rather than taking two logs per class and placement.
  const Share& ShareOf(int hits, int open) {
    KeptShare& kept = shares_[static_cast<std::size_t>(hits)];
    if (kept.Open != open) {
      const double f = static_cast<double>(hits) / open;
      kept.Open = open;
      kept.Value = {f, std::min(1.0, f / ValueShare),
                    f > 0 ? std::log(std::min(1.0, f / ValueShare) / f) : 0};
    }
    return kept.Value;
  }

  std::vector<int> rows_;                 // per position: node of its plaintext letter's row, else -1
  std::vector<int> cols_;                 // and of its column
  std::vector<std::uint16_t> nodes_;      // per position: its row node times 256 plus its column node
  std::vector<OpenPosition> open_;        // positions with both nodes that the filled cells do not read
  std::vector<std::int32_t> openBefore_;  // per position j: how many of open_ lie before j
  // Per pair key, in one entry so that the pass over the text reads one table: the letter the pair names
  // plus one (0 for none) above LetterShift, and below it the count of positions with that pair. Zero
  // between placements.
  std::vector<std::uint16_t> cells_;
  std::array<int, NodeCount> nodeRowHits_{};  // per node: positions of open_ whose row is that node
  std::array<int, NodeCount> nodeColHits_{};  // and whose column is
  std::vector<int> pairs_;                    // pairs met, in text order (room for one per position)
  std::vector<std::int32_t> readings_;        // positions newly read, in text order (likewise)
  std::array<int, NodeCount> rowHits_{};
  std::array<int, NodeCount> colHits_{};
  std::array<Share, NodeCount> rowShare_{};
  std::array<Share, NodeCount> colShare_{};
  std::vector<KeptShare> shares_;  // by a class's count of positions
  std::array<const float*, TabledCount + 1> clumpRows_{};
};

// Each line is written whole into a buffer and copied into its string once: most lines are short enough to
// be kept inside the string itself, and a short crib has thousands of placements to write.
std::vector<std::string> EquationLines(const Classes& classes, const RootTable& root) {
  // Each class's members as a list in node order: first[r] its first node, next[node] the one after it.
  std::array<std::int8_t, NodeCount> first;
  first.fill(-1);
  std::array<std::int8_t, VarCount> next;
  std::array<std::int8_t, NodeCount> members{};
  for (int node = VarCount - 1; node >= 0; --node) {
    const int r = root[node];
    next[node] = first[r];
    first[r] = static_cast<std::int8_t>(node);
    ++members[r];
  }
  const auto written = [&](int r) { return first[r] >= 0 && (members[r] > 1 || classes.Value[r] >= 0); };
  std::size_t lineCount = 0;
  for (int r = 0; r < NodeCount; ++r) lineCount += written(r);
  std::vector<std::string> lines;
  lines.reserve(lineCount);
  char text[8 * VarCount + 4];  // "row X" per member, " = " between them, " = v" at the end
  for (int node = 0; node < VarCount; ++node) {
    const int r = root[node];
    if (first[r] != node || !written(r)) continue;
    std::size_t length = 0;
    for (int member = node; member >= 0; member = next[member]) {
      if (member != node) {
        std::memcpy(text + length, " = ", 3);
        length += 3;
      }
      std::memcpy(text + length, member % 2 == 0 ? "row " : "col ", 4);
      text[length + 4] = static_cast<char>('A' + member / 2);
      length += 5;
    }
    if (classes.Value[r] >= 0) {
      std::memcpy(text + length, " = ", 3);
      // Counted from 1, as the key grid numbers its rows and columns: the user reads both side by side.
      text[length + 3] = static_cast<char>('1' + classes.Value[r]);
      length += 4;
    }
    lines.emplace_back(text, length);
  }
  return lines;
}

}  // namespace

std::vector<CribPlacement> PlaceCrib(const SolverState& state, std::string_view crib, std::int32_t minPeriod,
                                     std::int32_t maxPeriod) {
  std::vector<CribPlacement> placements;
  const std::int32_t length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);

  std::vector<int> cribLetters;
  for (const char c : crib) {
    const int letter = LetterIndex(c);
    if (letter >= 0) cribLetters.push_back(letter);
  }
  const auto cribLength = static_cast<std::int32_t>(cribLetters.size());
  if (cribLength == 0 || cribLength > length) return placements;

  // Repeated crib letters join ciphertext coordinates with each other, which is where wrong placements
  // break the rules; joining them first rejects most placements after a few joins.
  std::array<int, 26> repeats{};
  for (const int letter : cribLetters) ++repeats[letter];
  std::vector<std::int32_t> joinOrder(cribLetters.size());
  for (std::int32_t t = 0; t < cribLength; ++t) joinOrder[t] = t;
  std::stable_sort(joinOrder.begin(), joinOrder.end(), [&](std::int32_t a, std::int32_t b) {
    const int ra = repeats[cribLetters[a]];
    const int rb = repeats[cribLetters[b]];
    return ra != rb ? ra > rb : cribLetters[a] < cribLetters[b];
  });

  const std::int32_t lowest = std::max(minPeriod, 1);
  // Every period from the text's length on splits it as one group: the smallest such period stands for all.
  const std::int32_t highest = std::min(maxPeriod, std::max(lowest, length));

  // The filled cells fix their letters' rows and columns; a letter in several cells keeps the first.
  Classes base;
  bool placedLetter[26]{};
  for (int q = 0; q < CellCount; ++q) {
    const char c = state.KeySquare[q];
    if (!IsCipherLetter(c) || placedLetter[c - 'A']) continue;
    placedLetter[c - 'A'] = true;
    base.Join(ValueNode(q / 5), RowOf(c - 'A'));
    base.Join(ValueNode(q % 5), ColOf(c - 'A'));
  }

  // The letter the filled cells alone name for each pair of classes.
  std::vector<std::int8_t> baseLetter(PairKeys, -1);
  for (int letter = 0; letter < 26; ++letter)
    baseLetter[PairKey(base.Find(RowOf(letter)), base.Find(ColOf(letter)))] =
        static_cast<std::int8_t>(letter);

  Scorer scorer;
  // Counted in 64 bits: highest may be the largest 32-bit period, and the step past it must not overflow.
  for (std::int64_t period = lowest; period <= highest; ++period) {
    scorer.StartPeriod(state, length, period, base, baseLetter);
    for (std::int32_t offset = 0; offset + cribLength <= length; ++offset) {
      Classes classes = base;
      bool consistent = true;
      for (const std::int32_t t : joinOrder) {
        if (!consistent) break;
        consistent = classes.Join(RowOf(cribLetters[t]), scorer.RowNode(offset + t)) &&
                     classes.Join(ColOf(cribLetters[t]), scorer.ColNode(offset + t));
      }
      if (!consistent) continue;
      const RootTable root = classes.Roots();
      if (!CellSearch(classes, root).Feasible()) continue;

      CribPlacement& placement = placements.emplace_back();
      placement.Period = static_cast<std::int32_t>(period);
      placement.Offset = offset;
      placement.Score = scorer.Score(root, offset, cribLetters);
      std::fill(placement.ForcedCells, placement.ForcedCells + CellCount, EmptyCell);
      for (int letter = 0; letter < 26; ++letter) {
        const int r = classes.Value[root[RowOf(letter)]];
        const int c = classes.Value[root[ColOf(letter)]];
        if (r < 0 || c < 0 || IsCipherLetter(state.KeySquare[r * 5 + c])) continue;
        placement.ForcedCells[r * 5 + c] = static_cast<char>('A' + letter);
      }
      placement.Equations = EquationLines(classes, root);
    }
  }

  // Strongest first; placements came period by period and offset by offset, so their index breaks ties as
  // the smaller period, then the smaller offset. Sorting small records and moving each placement once spares
  // moving thousands of placements with their equations through the sort.
  struct Rank {
    double Score;
    std::uint32_t Index;
  };
  std::vector<Rank> ranks(placements.size());
  for (std::size_t i = 0; i < placements.size(); ++i)
    ranks[i] = {placements[i].Score, static_cast<std::uint32_t>(i)};
  std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
    return a.Score != b.Score ? a.Score > b.Score : a.Index < b.Index;
  });
  std::vector<CribPlacement> sorted;
  sorted.reserve(placements.size());
  for (const Rank& rank : ranks) sorted.push_back(std::move(placements[rank.Index]));
  return sorted;
}

}  // namespace bifid
