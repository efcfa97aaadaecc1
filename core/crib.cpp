// Crib placement: the coordinate equalities a placement makes, their consistency, and a score by reading.
#include "core/crib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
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

  // Joins the classes of a and b; false when that breaks a rule: both hold a value (two different ones,
  // since every value has its own node), six letters get their row or their column in one class, or two
  // letters get both row and column in common. Only pairs that the join brings together can newly share
  // a cell, so only they are examined. b < 0 stands for a coordinate of a byte that is no letter and joins
  // nothing.
  bool Join(int a, int b) {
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

// Which letter a (row class, column class) pair names. Stamped so that it is never cleared between
// placements.
struct CellTable {
  std::array<std::uint32_t, NodeCount * NodeCount> Stamp{};
  std::array<std::int16_t, NodeCount * NodeCount> Value{};
  std::uint32_t Current = 0;

  void Next() {
    if (++Current == 0) {
      Stamp.fill(0);
      Current = 1;
    }
  }
  int Get(int key) const { return Stamp[key] == Current ? Value[key] : -1; }
  void Set(int key, int value) {
    Stamp[key] = Current;
    Value[key] = static_cast<std::int16_t>(value);
  }
};

// Fills the table with the letter each (row class, column class) pair names; Join has kept them apart.
void FillTable(Classes& classes, CellTable& table) {
  table.Next();
  for (int letter = 0; letter < 26; ++letter)
    table.Set(classes.Find(RowOf(letter)) * NodeCount + classes.Find(ColOf(letter)), letter);
}

// Whether the values 0..4 can be given to the classes so that every letter the equalities touch gets a
// cell of its own. Backtracking over classes, most constrained first; values that no class holds yet and no
// class is fixed to are interchangeable (moving rows and columns together changes nothing), so only the
// smallest of them is tried. Gives up, answering true, after SearchBudget steps.
class CellSearch {
 public:
  explicit CellSearch(Classes& classes) {
    std::array<int, NodeCount> size{};
    for (int node = 0; node < VarCount; ++node) ++size[classes.Find(node)];
    std::array<int, NodeCount> index;
    index.fill(-1);
    const auto classOf = [&](int root) {
      if (index[root] < 0) {
        index[root] = classCount_;
        value_[classCount_] = classes.Value[root];
        fixedValues_ |= classes.Value[root] >= 0 ? 1u << classes.Value[root] : 0u;
        ++classCount_;
      }
      return index[root];
    };
    for (int letter = 0; letter < 26; ++letter) {
      const int r = classes.Find(RowOf(letter));
      const int c = classes.Find(ColOf(letter));
      const bool touched = size[r] > 1 || size[c] > 1 || classes.Value[r] >= 0 || classes.Value[c] >= 0;
      if (!touched) continue;
      row_[letterCount_] = classOf(r);
      col_[letterCount_] = classOf(c);
      ++letterCount_;
    }
  }

  bool Feasible() {
    if (letterCount_ > CellCount) return false;
    for (int i = 0; i < letterCount_; ++i) {
      if (value_[row_[i]] < 0 || value_[col_[i]] < 0) continue;
      const std::uint32_t bit = 1u << (value_[row_[i]] * 5 + value_[col_[i]]);
      if (occupied_ & bit) return false;
      occupied_ |= bit;
    }
    if (!LinesHaveRoom()) return false;
    return Solve();
  }

 private:
  bool Assigned(int k) const { return value_[k] >= 0; }

  // Letters with one coordinate known must find free, distinct cells along that line.
  bool LinesHaveRoom() const {
    std::array<int, 5> rowPending{};
    std::array<int, 5> colPending{};
    for (int i = 0; i < letterCount_; ++i) {
      const bool rowKnown = Assigned(row_[i]);
      const bool colKnown = Assigned(col_[i]);
      if (rowKnown && !colKnown) ++rowPending[value_[row_[i]]];
      if (colKnown && !rowKnown) ++colPending[value_[col_[i]]];
    }
    for (int v = 0; v < 5; ++v) {
      const std::uint32_t rowMask = 0x1Fu << (5 * v);
      const std::uint32_t colMask = 0x108421u << v;
      if (rowPending[v] > 5 - std::popcount(occupied_ & rowMask)) return false;
      if (colPending[v] > 5 - std::popcount(occupied_ & colMask)) return false;
    }
    return true;
  }

  bool Solve() {
    if (++steps_ > SearchBudget) return true;
    // Most constrained class: the most letters it would place now, then the most letters overall.
    int best = -1;
    int bestPlaced = -1;
    int bestTotal = -1;
    std::array<int, 52> placed{};
    std::array<int, 52> total{};
    for (int i = 0; i < letterCount_; ++i) {
      const int r = row_[i];
      const int c = col_[i];
      if (!Assigned(r)) {
        ++total[r];
        if (Assigned(c) || c == r) ++placed[r];
      }
      if (!Assigned(c) && c != r) {
        ++total[c];
        if (Assigned(r)) ++placed[c];
      }
    }
    std::uint32_t used = fixedValues_;
    for (int k = 0; k < classCount_; ++k) {
      if (Assigned(k)) {
        used |= 1u << value_[k];
        continue;
      }
      if (placed[k] > bestPlaced || (placed[k] == bestPlaced && total[k] > bestTotal)) {
        best = k;
        bestPlaced = placed[k];
        bestTotal = total[k];
      }
    }
    if (best < 0) return true;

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

  bool TryValue(int k, int v) {
    const std::uint32_t before = occupied_;
    value_[k] = static_cast<std::int8_t>(v);
    bool ok = true;
    for (int i = 0; i < letterCount_ && ok; ++i) {
      if (row_[i] != k && col_[i] != k) continue;
      if (!Assigned(row_[i]) || !Assigned(col_[i])) continue;
      const std::uint32_t bit = 1u << (value_[row_[i]] * 5 + value_[col_[i]]);
      ok = !(occupied_ & bit);
      occupied_ |= bit;
    }
    ok = ok && LinesHaveRoom() && Solve();
    if (!ok) {
      value_[k] = -1;
      occupied_ = before;
    }
    return ok;
  }

  int classCount_ = 0;
  int letterCount_ = 0;
  std::array<std::int8_t, 52> value_{};
  std::array<int, 26> row_{};
  std::array<int, 26> col_{};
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
// probability 1. Rows are made on first use.
class ClumpTable {
 public:
  double operator()(int k, double t) {
    if (k > TabledCount || t >= TabledMass) return Exact(k, t);
    std::call_once(made_[k], [&] {
      for (int i = 0; i <= TabledMass; ++i) rows_[k][i] = static_cast<float>(Exact(k, i));
    });
    const int i = static_cast<int>(t);
    const double w = t - i;
    return (1 - w) * rows_[k][i] + w * rows_[k][i + 1];
  }

 private:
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
class Scorer {
 public:
  std::vector<std::int8_t> BaseRead;  // letter the filled cells alone read at each position, else -1

  double Score(Classes& classes, const CellTable& table, const std::vector<int>& rows,
               const std::vector<int>& cols, std::int32_t offset, const std::vector<int>& cribLetters) {
    const auto length = static_cast<std::int32_t>(rows.size());
    const auto cribEnd = offset + static_cast<std::int32_t>(cribLetters.size());
    const auto isCrib = [&](std::int32_t j) { return j >= offset && j < cribEnd; };
    known_.assign(rows.size(), -1);
    pairs_.clear();
    rowHits_.fill(0);
    colHits_.fill(0);
    count_.Next();
    std::array<int, VarCount> root;
    for (int node = 0; node < VarCount; ++node) root[node] = classes.Find(node);
    int open = 0;
    for (std::int32_t j = 0; j < length; ++j) {
      if (isCrib(j)) {
        known_[j] = static_cast<std::int8_t>(cribLetters[j - offset]);
        continue;
      }
      if (rows[j] < 0 || cols[j] < 0) continue;
      const int r = root[rows[j]];
      const int c = root[cols[j]];
      const int key = r * NodeCount + c;
      known_[j] = static_cast<std::int8_t>(table.Get(key));
      if (BaseRead[j] >= 0) continue;
      ++open;
      ++rowHits_[r];
      ++colHits_[c];
      const int k = count_.Get(key);
      if (k < 0) pairs_.push_back(key);
      count_.Set(key, std::max(k, 0) + 1);
    }
    if (open == 0) return 0;

    double score = 0;
    // Per class: its share f, its saturated share min(1, f / 0.2), and the log of their ratio.
    for (int node = 0; node < NodeCount; ++node) {
      const double fr = static_cast<double>(rowHits_[node]) / open;
      const double fc = static_cast<double>(colHits_[node]) / open;
      rowShare_[node] = {fr, std::min(1.0, fr / ValueShare),
                         fr > 0 ? std::log(std::min(1.0, fr / ValueShare) / fr) : 0};
      colShare_[node] = {fc, std::min(1.0, fc / ValueShare),
                         fc > 0 ? std::log(std::min(1.0, fc / ValueShare) / fc) : 0};
    }
    const auto weigh = [&](int key, int k, int letter) {
      const Share& r = rowShare_[key / NodeCount];
      const Share& c = colShare_[key % NodeCount];
      const double mu = r.F * c.F * open;
      const double t = r.Saturated * c.Saturated * open;
      const double base = k * (r.LogRatio + c.LogRatio) + mu;  // k log B + mu
      if (letter >= 0)
        return base + k * static_cast<double>(EnglishLetterLog[letter]) - EnglishLetterShare[letter] * t;
      return base + Clump()(k, t);
    };
    for (const int key : pairs_) score += weigh(key, count_.Get(key), table.Get(key));
    // A letter read nowhere was still due some readings.
    for (int letter = 0; letter < 26; ++letter) {
      const int key = classes.Find(RowOf(letter)) * NodeCount + classes.Find(ColOf(letter));
      if (count_.Get(key) < 0 && rowHits_[key / NodeCount] > 0 && colHits_[key % NodeCount] > 0)
        score += weigh(key, 0, letter);
    }
    // Digraph context in place of single-letter odds wherever a new reading touches a known letter.
    for (std::int32_t j = 1; j < length; ++j) {
      const int letter = known_[j];
      const int before = known_[j - 1];
      if (letter < 0 || before < 0) continue;
      const bool readingHere = !isCrib(j) && BaseRead[j] < 0;
      const bool readingBefore = !isCrib(j - 1) && BaseRead[j - 1] < 0;
      if (readingHere || readingBefore) score += EnglishDigraphLog[before][letter] - EnglishLetterLog[letter];
    }
    return score;
  }

 private:
  std::vector<std::int8_t> known_;  // letter known at each position under this placement, else -1
  std::vector<int> pairs_;          // pairs met, in order
  std::array<int, NodeCount> rowHits_{};
  std::array<int, NodeCount> colHits_{};
  CellTable count_;  // positions per pair
  struct Share {
    double F, Saturated, LogRatio;
  };
  std::array<Share, NodeCount> rowShare_{};
  std::array<Share, NodeCount> colShare_{};
};

std::string NodeName(int node) {
  std::string name = node % 2 == 0 ? "row " : "col ";
  name += static_cast<char>('A' + node / 2);
  return name;
}

std::vector<std::string> EquationLines(Classes& classes) {
  std::vector<std::string> lines;
  std::array<int, NodeCount> lineOf;
  lineOf.fill(-1);
  std::array<int, NodeCount> members{};
  for (int node = 0; node < VarCount; ++node) ++members[classes.Find(node)];
  for (int node = 0; node < VarCount; ++node) {
    const int root = classes.Find(node);
    if (members[root] < 2 && classes.Value[root] < 0) continue;
    if (lineOf[root] < 0) {
      lineOf[root] = static_cast<int>(lines.size());
      lines.push_back(NodeName(node));
    } else {
      lines[static_cast<std::size_t>(lineOf[root])] += " = " + NodeName(node);
    }
  }
  for (int root = 0; root < NodeCount; ++root) {
    if (lineOf[root] >= 0 && classes.Value[root] >= 0)
      lines[static_cast<std::size_t>(lineOf[root])] += " = " + std::to_string(classes.Value[root]);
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
  std::vector<std::int8_t> baseLetter(NodeCount * NodeCount, -1);
  for (int letter = 0; letter < 26; ++letter)
    baseLetter[base.Find(RowOf(letter)) * NodeCount + base.Find(ColOf(letter))] =
        static_cast<std::int8_t>(letter);

  std::vector<int> rows;
  std::vector<int> cols;
  CellTable table;
  Scorer scorer;
  for (std::int32_t period = lowest; period <= highest; ++period) {
    PositionNodes(state, length, period, rows, cols);
    scorer.BaseRead.assign(rows.size(), -1);
    for (std::size_t j = 0; j < rows.size(); ++j) {
      if (rows[j] >= 0 && cols[j] >= 0)
        scorer.BaseRead[j] = baseLetter[base.Find(rows[j]) * NodeCount + base.Find(cols[j])];
    }
    for (std::int32_t offset = 0; offset + cribLength <= length; ++offset) {
      Classes classes = base;
      bool consistent = true;
      for (const std::int32_t t : joinOrder) {
        if (!consistent) break;
        const auto i = static_cast<std::size_t>(offset + t);
        consistent =
            classes.Join(RowOf(cribLetters[t]), rows[i]) && classes.Join(ColOf(cribLetters[t]), cols[i]);
      }
      if (!consistent) continue;
      if (!CellSearch(classes).Feasible()) continue;

      CribPlacement placement;
      placement.Period = period;
      placement.Offset = offset;
      FillTable(classes, table);
      placement.Score = scorer.Score(classes, table, rows, cols, offset, cribLetters);
      std::fill(placement.ForcedCells, placement.ForcedCells + CellCount, EmptyCell);
      for (int letter = 0; letter < 26; ++letter) {
        const int r = classes.Value[classes.Find(RowOf(letter))];
        const int c = classes.Value[classes.Find(ColOf(letter))];
        if (r < 0 || c < 0 || IsCipherLetter(state.KeySquare[r * 5 + c])) continue;
        placement.ForcedCells[r * 5 + c] = static_cast<char>('A' + letter);
      }
      placement.Equations = EquationLines(classes);
      placements.push_back(std::move(placement));
    }
  }

  std::stable_sort(placements.begin(), placements.end(), [](const CribPlacement& a, const CribPlacement& b) {
    if (a.Score != b.Score) return a.Score > b.Score;
    if (a.Period != b.Period) return a.Period < b.Period;
    return a.Offset < b.Offset;
  });
  return placements;
}

}  // namespace bifid
