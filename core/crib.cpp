// Crib placement: the coordinate equalities a placement makes, their consistency, and a score by reading.
#include "core/crib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/crib_classes.h"
#include "core/english.h"

namespace bifid {
namespace {

using namespace crib_detail;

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

// The cribs placed on the board, joined under the board's period onto the filled cells' classes, and which
// placed letter stands at each text position.
struct Board {
  bool Active = false;  // false when there is no board, or one that contradicts itself
  std::int64_t Period = 0;
  Classes Joined;
  std::vector<std::int8_t> LetterAt;  // per text position: the placed letter there (J as I), else -1
  std::vector<std::int32_t> CribAt;   // per text position: the placed crib there, an index into Names
  std::vector<std::string> Names;     // "BEELZEBU at 35"
  std::vector<std::int8_t> Reads;     // per pair key: the letter the joined classes name, else -1
};

// Cells and placed cribs read as the board reads them: J is I.
int BoardLetter(int letter) { return letter == 'J' - 'A' ? 'I' - 'A' : letter; }

// Above anything a real board needs; a search that runs out answers that the board holds.
constexpr int BoardSearchBudget = 20000;

std::vector<std::int8_t> PairLetters(Classes& classes) {
  std::vector<std::int8_t> letters(PairKeys, -1);
  for (int letter = 0; letter < 26; ++letter)
    letters[PairKey(classes.Find(RowOf(letter)), classes.Find(ColOf(letter)))] =
        static_cast<std::int8_t>(letter);
  return letters;
}

Board MakeBoard(const SolverState& state, std::int32_t length, const Classes& base,
                const std::vector<PlacedCrib>& placed) {
  Board board;
  if (placed.empty() || state.Period < 1) return board;
  board.Period = std::min<std::int64_t>(state.Period, std::max(length, 1));
  board.Joined = base;
  board.LetterAt.assign(static_cast<std::size_t>(length), -1);
  board.CribAt.assign(static_cast<std::size_t>(length), -1);
  std::vector<int> rows, cols;
  PositionNodes(state, length, board.Period, rows, cols);
  for (const PlacedCrib& crib : placed) {
    const std::string letters = BoardLetters(crib.Crib);
    if (letters.empty() || crib.Offset < 0 ||
        static_cast<std::int64_t>(crib.Offset) + static_cast<std::int64_t>(letters.size()) > length)
      continue;
    const auto name = static_cast<std::int32_t>(board.Names.size());
    board.Names.push_back(letters + " at " + std::to_string(crib.Offset));
    for (std::size_t t = 0; t < letters.size(); ++t) {
      const auto at = static_cast<std::size_t>(crib.Offset) + t;
      const int letter = letters[t] - 'A';
      if (!board.Joined.Join(RowOf(letter), rows[at]) || !board.Joined.Join(ColOf(letter), cols[at]))
        return board;
      board.LetterAt[at] = static_cast<std::int8_t>(letter);
      board.CribAt[at] = name;
    }
  }
  if (board.Names.empty() || !CellSearch(board.Joined, board.Joined.Roots(), BoardSearchBudget).Feasible())
    return board;
  board.Reads = PairLetters(board.Joined);
  board.Active = true;
  return board;
}

// Why a placement that stands alone cannot stand with the board, or empty when it can; joint then holds the
// board and the placement joined. The crib's letters are joined in joinOrder, as alone.
std::string Clash(const Board& board, const Scorer& scorer, std::int32_t offset,
                  const std::vector<int>& cribLetters, const std::vector<std::int32_t>& joinOrder,
                  Classes& joint) {
  for (std::size_t t = 0; t < cribLetters.size(); ++t) {
    const int under = board.LetterAt[static_cast<std::size_t>(offset) + t];
    if (under >= 0 && under != BoardLetter(cribLetters[t]))
      return "overlaps " +
             board.Names[static_cast<std::size_t>(board.CribAt[static_cast<std::size_t>(offset) + t])];
  }
  joint = board.Joined;
  bool joined = true;
  for (const std::int32_t t : joinOrder) {
    joined = joint.Join(RowOf(cribLetters[t]), scorer.RowNode(offset + t)) &&
             joint.Join(ColOf(cribLetters[t]), scorer.ColNode(offset + t));
    if (!joined) break;
  }
  if (!joined) {
    // Joined again, step by step, to say which rule broke: a refusal is rare next to the joins that hold.
    Classes words = board.Joined;
    for (const std::int32_t t : joinOrder) {
      for (const auto& [a, b] : {std::pair{RowOf(cribLetters[t]), scorer.RowNode(offset + t)},
                                 std::pair{ColOf(cribLetters[t]), scorer.ColNode(offset + t)}}) {
        std::string broken = JoinWords(words, a, b, false);
        if (!broken.empty()) return broken;
      }
    }
    return "leaves some letter no cell of its own with the board";
  }
  if (!CellSearch(joint, joint.Roots()).Feasible())
    return "leaves some letter no cell of its own with the board";
  return {};
}

}  // namespace

std::vector<CribPlacement> PlaceCrib(const SolverState& state, std::string_view crib, std::int32_t minPeriod,
                                     std::int32_t maxPeriod) {
  return PlaceCrib(state, crib, minPeriod, maxPeriod, {});
}

std::vector<CribPlacement> PlaceCrib(const SolverState& state, std::string_view crib, std::int32_t minPeriod,
                                     std::int32_t maxPeriod, const std::vector<PlacedCrib>& placed) {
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
  const std::vector<std::int8_t> baseLetter = PairLetters(base);
  // The board counts only under its own period (every period from the text's length on splits it as that
  // one does): read it only when that period is in the range.
  const std::int64_t boardPeriod = std::min<std::int64_t>(state.Period, std::max(length, 1));
  Board board =
      boardPeriod >= lowest && boardPeriod <= highest ? MakeBoard(state, length, base, placed) : Board{};

  Scorer scorer;
  Scorer jointScorer;  // the reading with the board
  // Counted in 64 bits: highest may be the largest 32-bit period, and the step past it must not overflow.
  for (std::int64_t period = lowest; period <= highest; ++period) {
    scorer.StartPeriod(state, length, period, base, baseLetter);
    const bool onBoard = board.Active && period == board.Period;
    if (onBoard) jointScorer.StartPeriod(state, length, period, board.Joined, board.Reads);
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
      if (onBoard) {
        Classes joint;
        placement.Clash = Clash(board, scorer, offset, cribLetters, joinOrder, joint);
        if (placement.Clash.empty()) placement.Score = jointScorer.Score(joint.Roots(), offset, cribLetters);
      }
      if (!onBoard || !placement.Clash.empty()) placement.Score = scorer.Score(root, offset, cribLetters);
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

  // Those that agree with the board first, then strongest first; placements came period by period and
  // offset by offset, so their index breaks ties as the smaller period, then the smaller offset. Sorting
  // small records and moving each placement once spares moving thousands of placements with their equations
  // through the sort.
  struct Rank {
    bool Clashes;
    double Score;
    std::uint32_t Index;
  };
  std::vector<Rank> ranks(placements.size());
  for (std::size_t i = 0; i < placements.size(); ++i)
    ranks[i] = {!placements[i].Clash.empty(), placements[i].Score, static_cast<std::uint32_t>(i)};
  std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
    if (a.Clashes != b.Clashes) return b.Clashes;
    return a.Score != b.Score ? a.Score > b.Score : a.Index < b.Index;
  });
  std::vector<CribPlacement> sorted;
  sorted.reserve(placements.size());
  for (const Rank& rank : ranks) sorted.push_back(std::move(placements[rank.Index]));
  return sorted;
}

}  // namespace bifid