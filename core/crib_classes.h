// The coordinate classes shared by crib placement and the crib board: union-find of the 52 coordinates with
// the rules that refuse a join, the search for cells, and the equations as text.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/solver_state.h"

namespace bifid::crib_detail {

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

inline std::string CoordinateName(int node) {
  return std::string(node % 2 == 0 ? "row " : "col ") + static_cast<char>('A' + node / 2);
}

// Joins a and b, and says which rule the join breaks, in words that follow a subject: "gives row X two
// values: rows 2 and 3", "puts 6 letters in one row: A, B, C, D, E, F", "puts C and E in one cell" ("give",
// "put" when plural). Empty when the join breaks no rule. Numbers count from 1, as the grid shows them.
inline std::string JoinWords(Classes& classes, int a, int b, bool plural) {
  if (b < 0) return {};
  const int ra = classes.Find(a);
  const int rb = classes.Find(b);
  if (ra == rb) return {};
  const std::string put = plural ? "put " : "puts ";
  if (classes.Value[ra] >= 0 && classes.Value[rb] >= 0) {
    const int low = std::min(classes.Value[ra], classes.Value[rb]) + 1;
    const int high = std::max(classes.Value[ra], classes.Value[rb]) + 1;
    return std::string(plural ? "give " : "gives ") + CoordinateName(a) +
           " two values: " + (a % 2 == 0 ? "rows " : "columns ") + std::to_string(low) + " and " +
           std::to_string(high);
  }
  const bool rows = classes.RowCount[ra] + classes.RowCount[rb] > 5;
  if (rows || classes.ColCount[ra] + classes.ColCount[rb] > 5) {
    const std::uint32_t letters = rows ? classes.RowLetters[ra] | classes.RowLetters[rb]
                                       : classes.ColLetters[ra] | classes.ColLetters[rb];
    std::string names;
    for (int x = 0; x < 26; ++x) {
      if (!(letters >> x & 1)) continue;
      if (!names.empty()) names += ", ";
      names += static_cast<char>('A' + x);
    }
    return put + std::to_string(std::popcount(letters)) + " letters in one " + (rows ? "row" : "column") +
           ": " + names;
  }
  if (classes.Join(a, b)) return {};
  // The join is made before the pairs are examined: two letters now share row and column.
  for (int x = 0; x < 26; ++x) {
    for (int y = x + 1; y < 26; ++y) {
      if (classes.Find(RowOf(x)) == classes.Find(RowOf(y)) &&
          classes.Find(ColOf(x)) == classes.Find(ColOf(y)))
        return put + static_cast<char>('A' + x) + " and " + static_cast<char>('A' + y) + " in one cell";
    }
  }
  return put + "two letters in one cell";
}

inline int LetterIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}

// The node a coordinate stream entry names: stream entry m of the group starting at s is the row (m even)
// or column (m odd) of ciphertext letter s + m / 2; -1 when that byte is no letter.
inline int StreamNode(const SolverState& state, std::int64_t s, std::int64_t m) {
  const char c = state.CipherText[s + m / 2];
  if (!IsCipherLetter(c)) return -1;
  return 2 * (c - 'A') + static_cast<int>(m % 2);
}

// Row and column nodes of the plaintext letter at each text position, for one period.
inline void PositionNodes(const SolverState& state, std::int32_t length, std::int64_t period,
                          std::vector<int>& rows, std::vector<int>& cols) {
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
// smallest of them is tried. Gives up, answering true, after budget steps (SearchBudget unless given).
// Only the letters in the mask letters (bit L for letter L) are given cells: with fewer letters, which of
// them leave no room can be told.
//
// It runs for every placement that passes the rules, thousands per short crib, and nearly always succeeds
// in a handful of steps, so the step itself is kept cheap: what the choice of class and the room along the
// lines need is kept up to date as values are given and taken back, rather than counted over all letters
// at every step.
class CellSearch {
 public:
  static constexpr std::uint32_t AllLetters = (1u << 26) - 1;

  CellSearch(const Classes& classes, const RootTable& root, int budget = SearchBudget,
             std::uint32_t letters = AllLetters)
      : budget_(budget) {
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
      if (!(letters >> letter & 1)) continue;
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

  // True when the search ran out of effort: a true answer from Feasible is then unproven.
  bool GaveUp() const { return gaveUp_; }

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
    if (++steps_ > budget_) {
      gaveUp_ = true;
      return true;
    }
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
  int budget_;
  bool gaveUp_ = false;
};

// Each line is written whole into a buffer and copied into its string once: most lines are short enough to
// be kept inside the string itself, and a short crib has thousands of placements to write.
inline std::vector<std::string> EquationLines(const Classes& classes, const RootTable& root) {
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

}  // namespace bifid::crib_detail
