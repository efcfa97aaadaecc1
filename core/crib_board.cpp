// The crib board: placed cribs and filled cells joined into one set of coordinate classes, its
// contradictions, its deductions and a beam search for the starting squares that read best.
// SPDX-License-Identifier: MIT
#include "core/crib_board.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <stdexcept>

#include "core/crib_classes.h"
#include "core/english.h"
#include "core/tetragrams.h"

namespace bifid {
namespace {

using namespace crib_detail;

// Steps of the cell search per question the board asks (is it consistent, can this class hold this value).
// Far above what real boards need (they settle in a few hundred); a search that runs out takes the answer
// that claims nothing: consistent, the value possible.
constexpr int BoardBudget = 20000;

// States the beam keeps per step: enough that the true start survives the early steps, where few positions
// read yet, and small enough that three cribs at 800 letters stay well under the time a user notices.
constexpr std::size_t BeamWidth = 1500;

int BoardLetter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return -1;
  return c == 'J' ? 'I' - 'A' : c - 'A';
}

// English read four letters at a time: the natural log of the probability of four letters in a row, where
// any of them may be unknown (index 25: the sum over every letter there), from the tetragram table. A letter
// after a gap is so scored by what English puts at that distance after the letters known before it.
class TetragramModel {
 public:
  static constexpr int Unknown = 25;

  static const TetragramModel& Get() {
    static const TetragramModel model;
    return model;
  }
  // The log probability of letter d after a, b, c (table indices or Unknown).
  double Log(int a, int b, int c, int d) const {
    const std::size_t abc = static_cast<std::size_t>(((a * 26 + b) * 26 + c) * 26);
    return log_[abc + static_cast<std::size_t>(d)] - log_[abc + Unknown];
  }

 private:
  TetragramModel() : log_(26 * 26 * 26 * 26, 0.0) {
    const double perCost = -std::log(10.0) / TetragramCostScale;
    std::vector<double> p(log_.size(), 0.0);
    double total = 0;
    for (int i = 0; i < TetragramCount; ++i) {
      const int a = i / 15625, b = i / 625 % 25, c = i / 25 % 25, d = i % 25;
      const double x = std::exp(perCost * TetragramCost[i]);
      p[static_cast<std::size_t>(((a * 26 + b) * 26 + c) * 26 + d)] = x;
      total += x;
    }
    // Unknown at digit k, digit by digit from the first: an entry is last written at its last unknown digit,
    // from entries whose unknown digits all come before it and so are complete by then.
    const int weight[4] = {26 * 26 * 26, 26 * 26, 26, 1};
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 26 * 26 * 26 * 26; ++i) {
        if (i / weight[k] % 26 != Unknown) continue;
        double sum = 0;
        for (int x = 0; x < 25; ++x) sum += p[static_cast<std::size_t>(i - (Unknown - x) * weight[k])];
        p[static_cast<std::size_t>(i)] = sum;
      }
    }
    for (std::size_t i = 0; i < p.size(); ++i) log_[i] = std::log(p[i] / total);
  }
  std::vector<double> log_;
};

// The log probability of a letter (0 for "A") in English, from the tetragram table.
double UnigramLog(int letter) {
  constexpr int unread = TetragramModel::Unknown;
  return TetragramModel::Get().Log(unread, unread, unread, TetragramIndex(static_cast<char>('A' + letter)));
}

// What does not depend on which cribs are taken: the text's coordinate nodes under the period, each crib's
// letters, and the classes the filled cells make.
struct Ground {
  std::int32_t Length = 0;
  std::vector<int> Rows, Cols;  // per position: node of its plaintext letter's row and column, -1 for none
  std::vector<std::vector<int>> Letters;  // per crib
  Classes Square;                         // the filled cells' values alone
  bool InSquare[26] = {};
  std::array<char, 26> Cells{};  // KeySquare as given, zero at 25
};

Ground Prepare(const SolverState& state, const std::vector<PlacedCrib>& cribs) {
  Ground ground;
  ground.Length = std::clamp<std::int32_t>(state.CipherLen, 0, CipherCapacity);
  for (const PlacedCrib& crib : cribs) {
    std::vector<int>& letters = ground.Letters.emplace_back();
    for (const char c : crib.Crib) {
      const int letter = BoardLetter(c);
      if (letter >= 0) letters.push_back(letter);
    }
    if (letters.empty()) throw std::invalid_argument("a placed crib has no letters");
    if (crib.Offset < 0 ||
        static_cast<std::int64_t>(crib.Offset) + static_cast<std::int64_t>(letters.size()) > ground.Length)
      throw std::invalid_argument("a placed crib runs past the end of the text");
  }
  if (!cribs.empty() && state.Period < 1) throw std::invalid_argument("cribs are placed under no period");
  if (state.Period >= 1) PositionNodes(state, ground.Length, state.Period, ground.Rows, ground.Cols);
  for (int q = 0; q < CellCount; ++q) {
    const char c = state.KeySquare[q];
    ground.Cells[static_cast<std::size_t>(q)] = c;
    if (!IsCipherLetter(c) || ground.InSquare[c - 'A']) continue;
    ground.InSquare[c - 'A'] = true;
    ground.Square.Join(ValueNode(q / 5), RowOf(c - 'A'));
    ground.Square.Join(ValueNode(q % 5), ColOf(c - 'A'));
  }
  ground.Cells[25] = '\0';
  return ground;
}

// The joins of one crib, in crib order; false at the first that breaks a rule.
bool JoinCrib(Classes& classes, const Ground& ground, const PlacedCrib& crib,
              const std::vector<int>& letters) {
  for (std::size_t t = 0; t < letters.size(); ++t) {
    const auto i = static_cast<std::size_t>(crib.Offset) + t;
    if (!classes.Join(RowOf(letters[t]), ground.Rows[i]) || !classes.Join(ColOf(letters[t]), ground.Cols[i]))
      return false;
  }
  return true;
}

// Whether the cribs taken (indices) and, when withSquare, the filled cells have a consistent completion.
bool Holds(const Ground& ground, const std::vector<PlacedCrib>& cribs, const std::vector<std::size_t>& taken,
           bool withSquare) {
  Classes classes = withSquare ? ground.Square : Classes();
  for (const std::size_t i : taken)
    if (!JoinCrib(classes, ground, cribs[i], ground.Letters[i])) return false;
  return CellSearch(classes, classes.Roots(), BoardBudget).Feasible();
}

// Joins the cribs of taken onto classes in turn and returns the first whose joins leave no consistent
// completion, or taken.size() when every prefix holds. Joins that merge nothing leave the classes as they
// were, and the classes can merge at most NodeCount - 1 times, so the cell search runs only after a crib
// that merged something: a few dozen searches at most, however many cribs.
std::size_t FirstBreaking(Classes& classes, const Ground& ground, const std::vector<PlacedCrib>& cribs,
                          const std::vector<std::size_t>& taken) {
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const std::size_t i = taken[k];
    const std::vector<int>& letters = ground.Letters[i];
    bool merged = false;
    for (std::size_t t = 0; t < letters.size(); ++t) {
      const auto at = static_cast<std::size_t>(cribs[i].Offset) + t;
      for (const auto& [a, b] :
           {std::pair{RowOf(letters[t]), ground.Rows[at]}, std::pair{ColOf(letters[t]), ground.Cols[at]}}) {
        if (b < 0 || classes.Find(a) == classes.Find(b)) continue;
        if (!classes.Join(a, b)) return k;
        merged = true;
      }
    }
    if (merged && !CellSearch(classes, classes.Roots(), BoardBudget).Feasible()) return k;
  }
  return taken.size();
}

// A set of cribs that contradict (with the filled cells), none of which can be left out. Grown one crib at
// a time: the crib at which the shortest contradicting prefix of the candidates ends belongs to the set
// (the prefix before it holds, with the cribs found so far); the candidates are then the cribs before it,
// until the cribs found contradict on their own. Each round reads the cribs once, and a round adds a crib
// that merges classes no other in the set merges, so there are a few dozen rounds at most: the time grows
// with the number of cribs, not its square. Leaving out any crib found leaves a subset of a prefix that
// held, so none can be left out.
std::vector<std::size_t> SmallConflict(const Ground& ground, const std::vector<PlacedCrib>& cribs) {
  std::vector<std::size_t> found;
  std::vector<std::size_t> candidates(cribs.size());
  std::iota(candidates.begin(), candidates.end(), std::size_t{0});
  while (!candidates.empty()) {
    Classes classes = ground.Square;
    if (FirstBreaking(classes, ground, cribs, found) < found.size()) break;
    const std::size_t k = FirstBreaking(classes, ground, cribs, candidates);
    if (k == candidates.size()) break;  // only a search that gave up can hold one answer and then another
    found.push_back(candidates[k]);
    candidates.resize(k);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// "A at 1", "A at 1 and B at 2", "A at 1, B at 2 and C at 3", with " and the square" when it takes part.
std::string CribList(const std::vector<PlacedCrib>& cribs, const Ground& ground,
                     const std::vector<std::size_t>& taken, bool square) {
  std::vector<std::string> names;
  for (const std::size_t i : taken) {
    std::string name;
    for (const int letter : ground.Letters[i]) name += static_cast<char>('A' + letter);
    names.push_back(name + " at " + std::to_string(cribs[i].Offset));
  }
  if (square) names.emplace_back("the square");
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  return text;
}

// What goes wrong when the conflicting cribs are joined, in words.
std::string ConflictWords(const Ground& ground, const std::vector<PlacedCrib>& cribs,
                          const std::vector<std::size_t>& taken) {
  const bool square = Holds(ground, cribs, taken, false);
  const std::string who = CribList(cribs, ground, taken, square);
  const bool plural = taken.size() + (square ? 1 : 0) > 1;
  Classes classes = ground.Square;
  for (const std::size_t i : taken) {
    const PlacedCrib& crib = cribs[i];
    const std::vector<int>& letters = ground.Letters[i];
    for (std::size_t t = 0; t < letters.size(); ++t) {
      const auto at = static_cast<std::size_t>(crib.Offset) + t;
      for (const auto& [a, b] :
           {std::pair{RowOf(letters[t]), ground.Rows[at]}, std::pair{ColOf(letters[t]), ground.Cols[at]}}) {
        const std::string broken = JoinWords(classes, a, b, plural);
        if (!broken.empty()) return who + " " + broken;
      }
    }
  }
  return who + (plural ? " leave no cell of its own for every letter they place"
                       : " leaves no cell of its own for every letter it places");
}

// The beam search for starts. Classes are indexed 0..K-1 over the board's classes: those with a known value
// or more than one coordinate.
class StartSearch {
 public:
  StartSearch(const Ground& ground, const Classes& classes, std::size_t maxStarts)
      : ground_(ground), classes_(classes), maxStarts_(maxStarts) {
    root_ = classes_.Roots();
    std::array<int, NodeCount> size{};
    for (int node = 0; node < VarCount; ++node) ++size[root_[node]];
    index_.fill(-1);
    for (int node = 0; node < VarCount; ++node) {
      const int r = root_[node];
      if (index_[r] >= 0 || (size[r] < 2 && classes_.Value[r] < 0)) continue;
      index_[r] = static_cast<std::int8_t>(classCount_);
      fixed_[static_cast<std::size_t>(classCount_)] = classes_.Value[r];
      rootOf_[static_cast<std::size_t>(classCount_)] = static_cast<std::int8_t>(r);
      rowMembers_[static_cast<std::size_t>(classCount_)] =
          static_cast<std::int8_t>(std::popcount(classes_.RowLetters[r]));
      colMembers_[static_cast<std::size_t>(classCount_)] =
          static_cast<std::int8_t>(std::popcount(classes_.ColLetters[r]));
      ++classCount_;
    }
    // Letters by falling frequency as the final reading counts it, J (in no square of 25) left out.
    for (int letter = 0; letter < 26; ++letter)
      if (letter != 'J' - 'A') frequencyOrder_.push_back(letter);
    std::stable_sort(frequencyOrder_.begin(), frequencyOrder_.end(),
                     [](int a, int b) { return UnigramLog(a) > UnigramLog(b); });
    for (int letter = 0; letter < 26; ++letter) {
      rowClass_[letter] = index_[root_[RowOf(letter)]];
      colClass_[letter] = index_[root_[ColOf(letter)]];
      weight_[letter] = std::log(25.0 * EnglishLetterShare[letter] + 1e-9);
    }
    // Positions grouped by their pair of board classes; others never read.
    const auto length = static_cast<std::size_t>(ground_.Length);
    posRow_.assign(length, -1);
    posCol_.assign(length, -1);
    std::vector<int> groupOf(static_cast<std::size_t>(classCount_ * classCount_), -1);
    for (std::size_t j = 0; j < length; ++j) {
      if (ground_.Rows[j] < 0 || ground_.Cols[j] < 0) continue;
      const int rc = index_[root_[ground_.Rows[j]]];
      const int cc = index_[root_[ground_.Cols[j]]];
      if (rc < 0 || cc < 0) continue;
      posRow_[j] = static_cast<std::int8_t>(rc);
      posCol_[j] = static_cast<std::int8_t>(cc);
      int& g = groupOf[static_cast<std::size_t>(rc * classCount_ + cc)];
      if (g < 0) {
        g = static_cast<int>(groups_.size());
        groups_.push_back({static_cast<std::int8_t>(rc), static_cast<std::int8_t>(cc), 0});
      }
      ++groups_[static_cast<std::size_t>(g)].Count;
    }
  }

  // Starts and their scores, strongest first.
  void Run(std::vector<std::array<char, 26>>& starts, std::vector<double>& scores) {
    if (classCount_ == 0 || maxStarts_ == 0) return;
    PlanSteps();
    std::vector<State> beam(1, Initial());
    for (const Step& step : steps_) {
      beam = Advance(beam, step);
      if (beam.empty()) return;
    }
    Finish(beam, starts, scores);
  }

 private:
  static constexpr int MaxClasses = VarCount;

  struct Group {
    std::int8_t Row, Col;  // class indices
    int Count;             // positions with this pair of classes
  };
  struct Step {
    std::vector<int> NewClasses;  // one or two classes given values at this step
    std::vector<int> Placed;      // letters whose row and column both have values from this step on
    std::vector<int> Decided;     // groups whose classes both have values from this step on
  };
  struct State {
    std::array<std::int8_t, MaxClasses> Value;
    std::array<std::int8_t, 25> Cell;             // letter per cell, -1 for none
    std::array<std::int16_t, 25> Pending;         // positions read at a cell that holds no letter yet
    std::array<std::int8_t, 5> RowUsed, ColUsed;  // letters whose row (column) has that value
    std::uint8_t Used;                            // values some class holds
    double Score;
  };
  struct Child {
    double Score;
    std::uint32_t Parent;
    std::int8_t V1, V2;
  };

  State Initial() {
    State s{};
    s.Value.fill(-1);
    s.Cell.fill(-1);
    s.Used = 0;
    s.Score = 0;
    std::vector<bool> valued(static_cast<std::size_t>(classCount_), false);
    for (int k = 0; k < classCount_; ++k) {
      const int v = fixed_[static_cast<std::size_t>(k)];
      if (v < 0) continue;
      s.Value[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(v);
      s.Used = static_cast<std::uint8_t>(s.Used | 1u << v);
      s.RowUsed[static_cast<std::size_t>(v)] = static_cast<std::int8_t>(
          s.RowUsed[static_cast<std::size_t>(v)] + rowMembers_[static_cast<std::size_t>(k)]);
      s.ColUsed[static_cast<std::size_t>(v)] = static_cast<std::int8_t>(
          s.ColUsed[static_cast<std::size_t>(v)] + colMembers_[static_cast<std::size_t>(k)]);
    }
    fixedUsed_ = s.Used;
    // Filled cells hold their letters even where the letter stands twice.
    for (int q = 0; q < CellCount; ++q) {
      const char c = ground_.Cells[static_cast<std::size_t>(q)];
      if (IsCipherLetter(c)) s.Cell[static_cast<std::size_t>(q)] = static_cast<std::int8_t>(c - 'A');
    }
    for (int letter = 0; letter < 26; ++letter) {
      if (ground_.InSquare[letter]) continue;
      const int r = rowClass_[letter], c = colClass_[letter];
      if (r < 0 || c < 0 || s.Value[static_cast<std::size_t>(r)] < 0 ||
          s.Value[static_cast<std::size_t>(c)] < 0)
        continue;
      s.Cell[static_cast<std::size_t>(s.Value[static_cast<std::size_t>(r)] * 5 +
                                      s.Value[static_cast<std::size_t>(c)])] =
          static_cast<std::int8_t>(letter);
    }
    for (const Group& g : groups_) {
      const int vr = s.Value[static_cast<std::size_t>(g.Row)], vc = s.Value[static_cast<std::size_t>(g.Col)];
      if (vr < 0 || vc < 0) continue;
      const auto q = static_cast<std::size_t>(vr * 5 + vc);
      if (s.Cell[q] >= 0)
        s.Score += g.Count * weight_[s.Cell[q]];
      else
        s.Pending[q] = static_cast<std::int16_t>(s.Pending[q] + g.Count);
    }
    return s;
  }

  // The order in which classes get values: letter by letter, each time the letter whose classes make the
  // most positions readable per class newly valued, so that the beam compares states on readings early;
  // then the classes no letter places.
  void PlanSteps() {
    std::vector<bool> valued(static_cast<std::size_t>(classCount_), false);
    for (int k = 0; k < classCount_; ++k)
      valued[static_cast<std::size_t>(k)] = fixed_[static_cast<std::size_t>(k)] >= 0;
    std::vector<bool> placed(26, false);
    for (int letter = 0; letter < 26; ++letter) {
      const int r = rowClass_[letter], c = colClass_[letter];
      placed[static_cast<std::size_t>(letter)] =
          ground_.InSquare[letter] || r < 0 || c < 0 ||
          (valued[static_cast<std::size_t>(r)] && valued[static_cast<std::size_t>(c)]);
    }
    std::vector<bool> decided(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g)
      decided[g] = valued[static_cast<std::size_t>(groups_[g].Row)] &&
                   valued[static_cast<std::size_t>(groups_[g].Col)];

    const auto gain = [&](const std::vector<int>& fresh) {
      int count = 0;
      for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (decided[g]) continue;
        const auto in = [&](int k) {
          return valued[static_cast<std::size_t>(k)] ||
                 std::find(fresh.begin(), fresh.end(), k) != fresh.end();
        };
        if (in(groups_[g].Row) && in(groups_[g].Col)) count += groups_[g].Count;
      }
      return count;
    };
    const auto commit = [&](std::vector<int> fresh) {
      Step step;
      step.NewClasses = std::move(fresh);
      for (const int k : step.NewClasses) valued[static_cast<std::size_t>(k)] = true;
      for (int letter = 0; letter < 26; ++letter) {
        if (placed[static_cast<std::size_t>(letter)]) continue;
        if (valued[static_cast<std::size_t>(rowClass_[letter])] &&
            valued[static_cast<std::size_t>(colClass_[letter])]) {
          placed[static_cast<std::size_t>(letter)] = true;
          step.Placed.push_back(letter);
        }
      }
      for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (decided[g] || !valued[static_cast<std::size_t>(groups_[g].Row)] ||
            !valued[static_cast<std::size_t>(groups_[g].Col)])
          continue;
        decided[g] = true;
        step.Decided.push_back(static_cast<int>(g));
      }
      steps_.push_back(std::move(step));
    };

    for (;;) {
      int best = -1;
      double bestGain = -1;
      std::vector<int> bestFresh;
      for (int letter = 0; letter < 26; ++letter) {
        if (placed[static_cast<std::size_t>(letter)]) continue;
        std::vector<int> fresh;
        for (const int k : {rowClass_[letter], colClass_[letter]})
          if (!valued[static_cast<std::size_t>(k)] && std::find(fresh.begin(), fresh.end(), k) == fresh.end())
            fresh.push_back(k);
        const double g = static_cast<double>(gain(fresh)) / static_cast<double>(fresh.size());
        if (g > bestGain) {
          best = letter;
          bestGain = g;
          bestFresh = fresh;
        }
      }
      if (best < 0) break;
      commit(bestFresh);
    }
    for (;;) {
      int best = -1, bestGain = -1;
      for (int k = 0; k < classCount_; ++k) {
        if (valued[static_cast<std::size_t>(k)]) continue;
        const int g = gain({k});
        if (g > bestGain) {
          best = k;
          bestGain = g;
        }
      }
      if (best < 0) break;
      commit({best});
    }
  }

  // Values a class may take next: those some class holds, and the smallest that none holds (the others that
  // none holds would only relabel it).
  static std::uint8_t Choices(std::uint8_t used) {
    for (int v = 0; v < 5; ++v)
      if (!(used >> v & 1)) return static_cast<std::uint8_t>(used | 1u << v);
    return used;
  }

  // The score change of giving the step's classes v1 (and v2), or NaN when that breaks a rule.
  double Delta(const State& s, const Step& step, int v1, int v2) const {
    std::array<std::int8_t, MaxClasses> value = s.Value;
    std::array<std::int8_t, 5> rowUsed = s.RowUsed, colUsed = s.ColUsed;
    const int vs[2] = {v1, v2};
    for (std::size_t i = 0; i < step.NewClasses.size(); ++i) {
      const auto k = static_cast<std::size_t>(step.NewClasses[i]);
      value[k] = static_cast<std::int8_t>(vs[i]);
      if ((rowUsed[static_cast<std::size_t>(vs[i])] += rowMembers_[k]) > 5) return std::nan("");
      if ((colUsed[static_cast<std::size_t>(vs[i])] += colMembers_[k]) > 5) return std::nan("");
    }
    double delta = 0;
    std::uint32_t claimed = 0;
    std::array<std::int8_t, 25> placedAt;
    for (const int letter : step.Placed) {
      const int q = value[static_cast<std::size_t>(rowClass_[letter])] * 5 +
                    value[static_cast<std::size_t>(colClass_[letter])];
      if (s.Cell[static_cast<std::size_t>(q)] >= 0 || (claimed >> q & 1)) return std::nan("");
      claimed |= 1u << q;
      placedAt[static_cast<std::size_t>(q)] = static_cast<std::int8_t>(letter);
      delta += s.Pending[static_cast<std::size_t>(q)] * weight_[letter];
    }
    for (const int gi : step.Decided) {
      const Group& g = groups_[static_cast<std::size_t>(gi)];
      const auto q = static_cast<std::size_t>(value[static_cast<std::size_t>(g.Row)] * 5 +
                                              value[static_cast<std::size_t>(g.Col)]);
      if (s.Cell[q] >= 0)
        delta += g.Count * weight_[s.Cell[q]];
      else if (claimed >> q & 1)
        delta += g.Count * weight_[placedAt[q]];
    }
    return delta;
  }

  State Apply(const State& parent, const Step& step, int v1, int v2) const {
    State s = parent;
    const int vs[2] = {v1, v2};
    for (std::size_t i = 0; i < step.NewClasses.size(); ++i) {
      const auto k = static_cast<std::size_t>(step.NewClasses[i]);
      const auto v = static_cast<std::size_t>(vs[i]);
      s.Value[k] = static_cast<std::int8_t>(v);
      s.Used = static_cast<std::uint8_t>(s.Used | 1u << v);
      s.RowUsed[v] = static_cast<std::int8_t>(s.RowUsed[v] + rowMembers_[k]);
      s.ColUsed[v] = static_cast<std::int8_t>(s.ColUsed[v] + colMembers_[k]);
    }
    for (const int letter : step.Placed) {
      const auto q = static_cast<std::size_t>(s.Value[static_cast<std::size_t>(rowClass_[letter])] * 5 +
                                              s.Value[static_cast<std::size_t>(colClass_[letter])]);
      s.Cell[q] = static_cast<std::int8_t>(letter);
      s.Pending[q] = 0;
    }
    for (const int gi : step.Decided) {
      const Group& g = groups_[static_cast<std::size_t>(gi)];
      const auto q = static_cast<std::size_t>(s.Value[static_cast<std::size_t>(g.Row)] * 5 +
                                              s.Value[static_cast<std::size_t>(g.Col)]);
      if (s.Cell[q] < 0) s.Pending[q] = static_cast<std::int16_t>(s.Pending[q] + g.Count);
    }
    return s;
  }

  std::vector<State> Advance(const std::vector<State>& beam, const Step& step) {
    std::vector<Child> children;
    for (std::size_t p = 0; p < beam.size(); ++p) {
      const State& s = beam[p];
      const std::uint8_t first = Choices(s.Used);
      for (int v1 = 0; v1 < 5; ++v1) {
        if (!(first >> v1 & 1)) continue;
        if (step.NewClasses.size() == 1) {
          const double d = Delta(s, step, v1, 0);
          if (!std::isnan(d))
            children.push_back({s.Score + d, static_cast<std::uint32_t>(p), static_cast<std::int8_t>(v1), 0});
          continue;
        }
        const std::uint8_t second = Choices(static_cast<std::uint8_t>(s.Used | 1u << v1));
        for (int v2 = 0; v2 < 5; ++v2) {
          if (!(second >> v2 & 1)) continue;
          const double d = Delta(s, step, v1, v2);
          if (!std::isnan(d))
            children.push_back({s.Score + d, static_cast<std::uint32_t>(p), static_cast<std::int8_t>(v1),
                                static_cast<std::int8_t>(v2)});
        }
      }
    }
    const auto stronger = [](const Child& a, const Child& b) {
      if (a.Score != b.Score) return a.Score > b.Score;
      if (a.Parent != b.Parent) return a.Parent < b.Parent;
      return a.V1 != b.V1 ? a.V1 < b.V1 : a.V2 < b.V2;
    };
    if (children.size() > BeamWidth) {
      std::nth_element(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(BeamWidth),
                       children.end(), stronger);
      children.resize(BeamWidth);
    }
    std::sort(children.begin(), children.end(), stronger);
    std::vector<State> next;
    next.reserve(children.size());
    for (const Child& c : children) {
      next.push_back(Apply(beam[c.Parent], step, c.V1, c.V2));
      next.back().Score = c.Score;
    }
    return next;
  }

  // The whole reading of a final state: each readable position by its letter after the three positions
  // before it, known or not (English tetragrams), and the positions read at cells that hold no letter yet
  // by the letters not yet placed, the likeliest way round.
  double FinalScore(const State& s) const {
    const TetragramModel& english = TetragramModel::Get();
    constexpr int unread = TetragramModel::Unknown;
    double score = 0;
    int a = unread, b = unread, c = unread;  // the three letters before, as table indices
    std::array<int, 25> unknown{};
    for (std::size_t j = 0; j < posRow_.size(); ++j) {
      int letter = -1;
      if (posRow_[j] >= 0) {
        const auto q = static_cast<std::size_t>(s.Value[static_cast<std::size_t>(posRow_[j])] * 5 +
                                                s.Value[static_cast<std::size_t>(posCol_[j])]);
        letter = s.Cell[q];
        if (letter < 0) ++unknown[q];
      }
      const int d = letter < 0 ? unread : TetragramIndex(static_cast<char>('A' + letter));
      if (d != unread) score += english.Log(a, b, c, d);
      a = b;
      b = c;
      c = d;
    }
    // The letters not placed yet fill the cells read but empty; the likeliest way gives the most frequent
    // of them to the cells read most often (any other pairing reads less likely letters more often).
    bool placed[26] = {};
    for (const std::int8_t c : s.Cell)
      if (c >= 0) placed[c] = true;
    std::array<int, 25> counts{};
    std::size_t cells = 0;
    for (const int k : unknown)
      if (k > 0) counts[cells++] = k;
    std::sort(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(cells), std::greater<>());
    std::size_t i = 0;
    for (const int x : frequencyOrder_) {
      if (i == cells) break;
      if (placed[x]) continue;
      score += counts[i++] * UnigramLog(x);
    }
    return score;
  }

  std::array<char, 26> Square(const State& s) const {
    std::array<char, 26> square = ground_.Cells;
    for (int q = 0; q < CellCount; ++q) {
      const auto i = static_cast<std::size_t>(q);
      if (!IsCipherLetter(square[i]) && s.Cell[i] >= 0) square[i] = static_cast<char>('A' + s.Cell[i]);
    }
    return square;
  }

  // The square relabelled to the smallest form over every permutation of the values no filled cell fixes.
  std::array<char, 26> Canonical(const std::array<char, 26>& square) const {
    std::array<int, 5> perm{0, 1, 2, 3, 4};
    std::vector<int> free;
    for (int v = 0; v < 5; ++v)
      if (!(fixedUsed_ >> v & 1)) free.push_back(v);
    std::vector<int> order = free;
    std::array<char, 26> best{};
    bool first = true;
    do {
      for (std::size_t i = 0; i < free.size(); ++i) perm[static_cast<std::size_t>(free[i])] = order[i];
      std::array<char, 26> moved{};
      for (int q = 0; q < CellCount; ++q)
        moved[static_cast<std::size_t>(perm[static_cast<std::size_t>(q / 5)] * 5 +
                                       perm[static_cast<std::size_t>(q % 5)])] =
            square[static_cast<std::size_t>(q)];
      if (first || moved < best) best = moved;
      first = false;
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
  }

  // Whether the state's values leave a cell of its own for every letter the board touches.
  bool Completes(const State& s) const {
    Classes classes = classes_;
    for (int k = 0; k < classCount_; ++k) {
      const int v = s.Value[static_cast<std::size_t>(k)];
      if (v >= 0 && !classes.Join(ValueNode(v), rootOf_[static_cast<std::size_t>(k)])) return false;
    }
    return CellSearch(classes, classes.Roots(), BoardBudget).Feasible();
  }

  void Finish(std::vector<State>& beam, std::vector<std::array<char, 26>>& starts,
              std::vector<double>& scores) {
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(beam.size());
    for (std::size_t i = 0; i < beam.size(); ++i) order.emplace_back(FinalScore(beam[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::array<char, 26>> seen;
    for (const auto& [score, i] : order) {
      if (starts.size() >= maxStarts_) break;
      const std::array<char, 26> square = Square(beam[i]);
      if (square == ground_.Cells) continue;
      const std::array<char, 26> key = Canonical(square);
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      if (!Completes(beam[i])) continue;
      starts.push_back(square);
      scores.push_back(score);
    }
  }

  const Ground& ground_;
  Classes classes_;
  std::size_t maxStarts_;
  RootTable root_{};
  std::array<std::int8_t, NodeCount> index_{};  // per root: its class index, -1 when not a board class
  int classCount_ = 0;
  std::array<std::int8_t, MaxClasses> fixed_{};       // per class: value from the filled cells, else -1
  std::array<std::int8_t, MaxClasses> rootOf_{};      // per class: its root node
  std::array<std::int8_t, MaxClasses> rowMembers_{};  // letters whose row lies in the class
  std::array<std::int8_t, MaxClasses> colMembers_{};
  std::uint8_t fixedUsed_ = 0;
  int rowClass_[26] = {}, colClass_[26] = {};
  double weight_[26] = {};  // log(25 P(letter)): a reading against chance
  std::vector<int> frequencyOrder_;
  std::vector<std::int8_t> posRow_, posCol_;
  std::vector<Group> groups_;
  std::vector<Step> steps_;
};

// Per class (by root) with no value: the values it can take in some consistent completion, as a bit set.
// Values no filled cell fixes are interchangeable, so one of them answers for all.
std::array<std::uint8_t, NodeCount> Domains(const Classes& classes, const RootTable& root,
                                            const std::array<bool, NodeCount>& wanted) {
  std::array<std::uint8_t, NodeCount> domain{};
  std::uint8_t fixedValues = 0;
  for (int node = 0; node < VarCount; ++node)
    if (classes.Value[root[node]] >= 0)
      fixedValues = static_cast<std::uint8_t>(fixedValues | 1u << classes.Value[root[node]]);
  for (int r = 0; r < NodeCount; ++r) {
    if (!wanted[static_cast<std::size_t>(r)] || classes.Value[r] >= 0) continue;
    int freeAnswer = -1;
    for (int v = 0; v < 5; ++v) {
      const bool isFree = !(fixedValues >> v & 1);
      bool possible;
      if (isFree && freeAnswer >= 0) {
        possible = freeAnswer == 1;
      } else {
        Classes trial = classes;
        possible = trial.Join(ValueNode(v), r) && CellSearch(trial, trial.Roots(), BoardBudget).Feasible();
        if (isFree) freeAnswer = possible;
      }
      if (possible)
        domain[static_cast<std::size_t>(r)] =
            static_cast<std::uint8_t>(domain[static_cast<std::size_t>(r)] | 1u << v);
    }
  }
  return domain;
}

// The letters (bit L for letter L) that keep class r from value v, which no completion of the board allows:
// a set among which some letter is left no cell of its own whatever the other classes take, made small by
// dropping letters one at a time while the rest still leave no room. Each search that would drop a letter
// has a small budget: one that runs out keeps the letter, so the set stays proven, only perhaps not smallest.
std::uint32_t LettersAgainst(const Classes& classes, int r, int v) {
  constexpr int DropBudget = 2000;
  Classes trial = classes;
  const int rv = trial.Find(ValueNode(v));
  const int rr = trial.Find(r);
  if (trial.RowCount[rv] + trial.RowCount[rr] > 5) return trial.RowLetters[rv] | trial.RowLetters[rr];
  if (trial.ColCount[rv] + trial.ColCount[rr] > 5) return trial.ColLetters[rv] | trial.ColLetters[rr];
  if (!trial.Join(ValueNode(v), r)) {
    // The join put two letters in one cell.
    for (int x = 0; x < 26; ++x) {
      for (int y = x + 1; y < 26; ++y) {
        if (trial.Find(RowOf(x)) == trial.Find(RowOf(y)) && trial.Find(ColOf(x)) == trial.Find(ColOf(y)))
          return 1u << x | 1u << y;
      }
    }
    return 0;
  }
  const RootTable root = trial.Roots();
  std::uint32_t letters = CellSearch::AllLetters;
  if (CellSearch(trial, root, BoardBudget, letters).Feasible()) return 0;
  for (int x = 0; x < 26; ++x) {
    const std::uint32_t without = letters & ~(1u << x);
    if (without != letters && !CellSearch(trial, root, DropBudget, without).Feasible()) letters = without;
  }
  return letters;
}

// "D, K or M": letter names in alphabetical order, last joining the last two.
std::string LetterList(std::uint32_t letters, const std::string& last) {
  std::string names;
  const int count = std::popcount(letters);
  int written = 0;
  for (int x = 0; x < 26; ++x) {
    if (!(letters >> x & 1)) continue;
    if (written > 0) names += written == count - 1 ? " " + last + " " : std::string(", ");
    names += static_cast<char>('A' + x);
    ++written;
  }
  return names;
}

// Why class r can take no value but only, value by value: "as 1 it puts A and L in one cell; as 2 it
// leaves one of C, G or T no cell of its own; ...". Numbers count from 1, as the grid shows them.
std::string OtherValuesWords(const Classes& classes, int r, int only) {
  std::string words;
  for (int v = 0; v < 5; ++v) {
    if (v == only) continue;
    const std::uint32_t letters = LettersAgainst(classes, r, v);
    if (!words.empty()) words += "; ";
    words += "as " + std::to_string(v + 1) + " it ";
    if (std::popcount(letters) == 2)
      words += "puts " + LetterList(letters, "and") + " in one cell";
    else if (std::popcount(letters) > 2)
      words += "leaves one of " + LetterList(letters, "or") + " no cell of its own";
    else if (letters != 0)
      words += "leaves " + LetterList(letters, "or") + " no cell of its own";
    else
      words += "leaves some letter no cell of its own";
  }
  return words;
}

BoardDetails Read(const SolverState& state, const std::vector<PlacedCrib>& cribs, std::size_t maxStarts,
                  bool words) {
  BoardDetails details;
  BoardReading& reading = details.Reading;
  std::fill(reading.Deduced, reading.Deduced + CellCount, EmptyCell);
  reading.Deduced[CellCount] = '\0';
  const Ground ground = Prepare(state, cribs);

  Classes classes = ground.Square;
  bool joined = true;
  for (std::size_t i = 0; i < cribs.size() && joined; ++i)
    joined = JoinCrib(classes, ground, cribs[i], ground.Letters[i]);
  const RootTable root = classes.Roots();
  if (!joined || !CellSearch(classes, root, BoardBudget).Feasible()) {
    reading.Consistent = false;
    reading.Conflicting = SmallConflict(ground, cribs);
    if (words) details.Conflict = ConflictWords(ground, cribs, reading.Conflicting);
    return details;
  }
  if (words) details.Equations = EquationLines(classes, root);

  // Deductions: only values can tell cells apart, so a board without any deduces nothing.
  bool anyValue = false;
  for (int node = 0; node < VarCount; ++node) anyValue = anyValue || classes.Value[root[node]] >= 0;
  if (anyValue) {
    std::array<std::int8_t, NodeCount> size{};
    for (int node = 0; node < VarCount; ++node) ++size[root[node]];
    std::array<bool, NodeCount> wanted{};
    for (int node = 0; node < VarCount; ++node) {
      const int r = root[node];
      const int other = root[node ^ 1];
      // Only a letter with both coordinates tied to something can have one cell.
      const bool tied =
          (size[r] > 1 || classes.Value[r] >= 0) && (size[other] > 1 || classes.Value[other] >= 0);
      wanted[static_cast<std::size_t>(r)] = wanted[static_cast<std::size_t>(r)] || tied;
    }
    const auto domain = Domains(classes, root, wanted);
    const auto only = [&](int r) {
      if (classes.Value[r] >= 0) return static_cast<int>(classes.Value[r]);
      const std::uint8_t d = domain[static_cast<std::size_t>(r)];
      return std::popcount(d) == 1 ? std::countr_zero(d) : -1;
    };
    std::array<int, 25> claims{};
    std::array<int, 26> cellOf{};
    cellOf.fill(-1);
    for (int letter = 0; letter < 26; ++letter) {
      if (ground.InSquare[letter]) continue;
      const int r = root[RowOf(letter)], c = root[ColOf(letter)];
      if (!wanted[static_cast<std::size_t>(r)] || !wanted[static_cast<std::size_t>(c)]) continue;
      const int vr = only(r), vc = only(c);
      if (vr < 0 || vc < 0 || IsCipherLetter(state.KeySquare[vr * 5 + vc])) continue;
      cellOf[static_cast<std::size_t>(letter)] = vr * 5 + vc;
      ++claims[static_cast<std::size_t>(vr * 5 + vc)];
    }
    for (int letter = 0; letter < 26; ++letter) {
      const int q = cellOf[static_cast<std::size_t>(letter)];
      // Two letters named for one cell can only come from a search that ran out of effort: name neither.
      if (q < 0 || claims[static_cast<std::size_t>(q)] != 1) continue;
      reading.Deduced[q] = static_cast<char>('A' + letter);
      if (!words) continue;
      std::string why;
      for (const int node : {RowOf(letter), ColOf(letter)}) {
        const int r = root[node];
        if (!why.empty()) why += "; ";
        if (classes.Value[r] >= 0) {
          std::string members;
          for (int other = 0; other < VarCount; ++other) {
            if (root[other] != r) continue;
            if (!members.empty()) members += " = ";
            members += CoordinateName(other);
          }
          why += members + " = " + std::to_string(classes.Value[r] + 1);
        } else {
          why += CoordinateName(node) + " can only be " + std::to_string(only(r) + 1) + " (" +
                 OtherValuesWords(classes, r, only(r)) + ")";
        }
      }
      details.Why[static_cast<std::size_t>(q)] = why;
    }
  }

  if (!cribs.empty()) StartSearch(ground, classes, maxStarts).Run(reading.Starts, reading.StartScores);
  return details;
}

}  // namespace

std::string BoardLetters(const std::string& crib) {
  std::string letters;
  for (const char c : crib) {
    const int letter = BoardLetter(c);
    if (letter >= 0) letters += static_cast<char>('A' + letter);
  }
  return letters;
}

BoardReading ReadBoard(const SolverState& state, const std::vector<PlacedCrib>& cribs,
                       std::size_t maxStarts) {
  return Read(state, cribs, maxStarts, false).Reading;
}

BoardDetails ReadBoardDetails(const SolverState& state, const std::vector<PlacedCrib>& cribs,
                              std::size_t maxStarts) {
  return Read(state, cribs, maxStarts, true);
}

}  // namespace bifid
