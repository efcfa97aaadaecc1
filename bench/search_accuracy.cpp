// How well the square search solves: English plaintexts from the held-out text, random key squares. Prints
// the search's speed on one core, the share of texts solved within a time on two threads, with cells fixed,
// the period settled by search, and the decisive test's false positives.
// Usage: search_accuracy [PART] [TRIALS] [SEED]   (PART: all, speed, solve, solve150, solve200, solve300,
//        short, short60 .. short150, long60, fixed, cribs, cribs60, cribs80, decisive, decisive80 ..
//        decisive150, period, period100, period150, false, calibrate; defaults: all, 40, 1)
// Times are CPU times of one thread: the machine this runs on is shared, so wall-clock times would measure
// the other work. A run "on two threads" is two independent searches of different seeds, as the bench's
// search view runs them, and takes as long as the quicker of the two to turn decisive; its time is its
// proposals divided by the proposals per second measured on one core at that text's length (a proposal at
// 80 letters costs about half of one at 150, so one speed for all would give short texts half their time).
// Under 100 letters, where nothing turns decisive, a search is stopped once solved.
// Each table also splits the texts it did not solve: the best square scoring at or above the true plaintext
// (the scoring is the limit: no search finds the truth by this score) or below it (the search is the limit).
// KESTRUNE_SEARCH_TEXT=path reads another text (bench/texts/train.txt for tuning); KESTRUNE_SEARCH_SPEED=n
// takes n proposals per second at every length instead of measuring, so that two settings of the search are
// compared on the same proposals; KESTRUNE_SEARCH_VERBOSE=1 prints each unsolved text's scores, and for each
// text whose period was not settled where the true period ranked and how near its search came.
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/accuracy_support.h"
#include "bench/search_before.h"
#include "core/decipher.h"
#include "core/period_finder.h"
#include "core/search_scoring.h"
#include "core/square_search.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

constexpr int Threads = 2;
constexpr double SolvedShare = 0.9;  // letters right for a text to count as solved

using kestrune::bench::CpuSeconds;
using kestrune::bench::LoadPlain;

// Share of letters the square deciphers as in plain.
double RightShare(const std::string& cipher, std::int32_t period, const char* square,
                  const std::string& plain) {
  bifid::SolverState state;
  std::copy(cipher.begin(), cipher.end(), state.CipherText);
  state.CipherLen = std::int32_t(cipher.size());
  state.Period = period;
  std::copy(square, square + 25, state.KeySquare);
  bifid::Decipher(state);
  std::size_t right = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) right += bifid::ToKeyLetter(state.PlainText[i]) == plain[i];
  return double(right) / double(plain.size());
}

struct Sample {
  std::string Plain, Cipher, Square;
  std::int32_t Period = 0;
};

Sample MakeSample(const std::string& text, int letters, std::int32_t period, std::mt19937& random) {
  Sample sample;
  sample.Square = bifid::fixtures::RandomSquare(random);
  const std::size_t offset = random() % (text.size() - std::size_t(letters) + 1);
  sample.Plain = text.substr(offset, std::size_t(letters));
  sample.Period = period;
  sample.Cipher = bifid::fixtures::Encipher(sample.Plain, sample.Square, period);
  return sample;
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
}

const std::atomic<bool> never{false};

// Proposals per second of one thread: a search that cannot turn decisive (a wrong period) for a fixed count.
// The searcher is today's or the earlier one.
template <typename Searcher>
double MeasureSpeed(const std::string& text, int letters, std::mt19937& random, Searcher search,
                    std::int64_t steps = 2'000'000) {
  const Sample sample = MakeSample(text, letters, 7, random);
  bifid::SearchRequest request;
  request.CipherText = sample.Cipher;
  request.Period = 8;
  std::fill(request.Fixed, request.Fixed + 25, bifid::EmptyCell);
  request.MaxSteps = steps;
  const double start = CpuSeconds();
  const bifid::SearchResult result = search(request, never);
  return double(result.Steps) / (CpuSeconds() - start);
}

double MeasureSpeed(const std::string& text, int letters, std::mt19937& random) {
  return MeasureSpeed(
      text, letters, random,
      [](const bifid::SearchRequest& r, const std::atomic<bool>& s) { return bifid::SearchSquare(r, s); },
      std::int64_t(1'500'000) * 150 / (letters + 50) * 4 / 3);
}

// Proposals per second of one thread at a text length, measured once per length in a run.
class Speeds {
 public:
  Speeds(const std::string& text, std::uint64_t seed) : text_(text), random_(unsigned(seed)) {}
  double At(int letters) {
    for (const auto& [length, speed] : known_) {
      if (length == letters) return speed;
    }
    const char* given = std::getenv("KESTRUNE_SEARCH_SPEED");
    // The median of three measurements: the machine is shared, and one slow measurement would halve a
    // length's budget.
    double speed = 0;
    if (given != nullptr) {
      speed = std::atof(given);
    } else {
      std::vector<double> measured;
      for (int k = 0; k < 3; ++k) measured.push_back(MeasureSpeed(text_, letters, random_));
      speed = Median(measured);
    }
    std::printf("Speed: %.0f proposals per second on one core (%d letters)\n", speed, letters);
    std::fflush(stdout);
    known_.emplace_back(letters, speed);
    return speed;
  }

 private:
  std::string text_;
  std::mt19937 random_;
  std::vector<std::pair<int, double>> known_;
};

// Today's search against the earlier one, in turns on the same texts so that the machine's other work falls
// on both alike: the median of rounds.
void SpeedSideBySide(const std::string& text, int rounds, std::uint64_t seed) {
  std::printf(
      "Proposals per second on one core, median of %d rounds (a text of each length a round), the %s "
      "scoring pass:\n",
      rounds, bifid::WideScoring() ? "wide (AVX2)" : "portable");
  for (int letters : {80, 150, 300, 800}) {
    std::vector<double> now, earlier;
    std::mt19937 random(unsigned(seed * 17 + std::uint64_t(letters)));
    const std::int64_t steps = 300'000'000 / (letters + 50);
    for (int round = 0; round < rounds; ++round) {
      std::mt19937 same = random;
      now.push_back(MeasureSpeed(
          text, letters, random,
          [](const bifid::SearchRequest& r, const std::atomic<bool>& s) { return bifid::SearchSquare(r, s); },
          steps));
      earlier.push_back(MeasureSpeed(
          text, letters, same,
          [](const bifid::SearchRequest& r, const std::atomic<bool>& s) {
            return before::SearchSquare(r, s);
          },
          steps));
    }
    std::printf("  %3d letters: today %9.0f, earlier %9.0f, ratio %.2f\n", letters, Median(now),
                Median(earlier), Median(now) / Median(earlier));
    std::fflush(stdout);
  }
}

struct Outcome {
  bool Solved = false;
  bool Decisive = false;       // a thread returned a decisive square
  bool WrongDecisive = false;  // a decisive square that reads under 90 % right
  double Steps = 0;            // proposals until solved on the quicker thread (the budget when unsolved)
  double Score = 0;
};

// One search, its best square watched: the proposals after which it first read at least 90 % right (-1 for
// never), and the result.
std::pair<double, bifid::SearchResult> Watched(const Sample& sample, const bifid::SearchRequest& request) {
  if (std::getenv("KESTRUNE_SEARCH_BEFORE") != nullptr) {
    // The earlier search, for comparison: it has no progress to watch, so solved counts at its end.
    const bifid::SearchResult result = before::SearchSquare(request, never);
    const bool solved = RightShare(sample.Cipher, sample.Period, result.Square, sample.Plain) >= SolvedShare;
    return {solved ? double(result.Steps) : -1, result};
  }
  double solvedAt = -1;
  double lastScore = NAN;
  // Under 100 letters nothing turns decisive and a search runs to its budget: once solved, it is stopped,
  // which changes none of the figures and saves most of the time.
  std::atomic<bool> solvedStop{false};
  const bool stopWhenSolved = sample.Cipher.size() < 100;
  const bifid::SearchResult result =
      bifid::SearchSquare(request, solvedStop, [&](const bifid::SearchResult& best) {
        if (solvedAt >= 0 || best.Score == lastScore) return;
        lastScore = best.Score;
        if (RightShare(sample.Cipher, sample.Period, best.Square, sample.Plain) >= SolvedShare) {
          solvedAt = double(best.Steps);
          if (stopWhenSolved) solvedStop = true;
        }
      });
  if (solvedAt < 0 && RightShare(sample.Cipher, sample.Period, result.Square, sample.Plain) >= SolvedShare)
    solvedAt = double(result.Steps);
  return {solvedAt, result};
}

// Two searches of different seeds, as the search view runs them: solved when either's best square reads 90 %
// right, after as many proposals as the quicker needed.
Outcome SolveOnThreads(const Sample& sample, const char* fixed, const std::vector<bifid::PlacedCrib>& cribs,
                       std::int64_t budget, std::uint64_t seed, int threads = Threads) {
  Outcome outcome;
  outcome.Steps = double(budget);
  outcome.Score = -99;
  for (int thread = 0; thread < threads; ++thread) {
    bifid::SearchRequest request;
    request.CipherText = sample.Cipher;
    request.Period = sample.Period;
    std::copy(fixed, fixed + 25, request.Fixed);
    request.Cribs = cribs;
    request.Seed = seed * 7919 + std::uint64_t(thread);
    request.MaxSteps = budget;
    const auto [solvedAt, result] = Watched(sample, request);
    const double right = RightShare(sample.Cipher, sample.Period, result.Square, sample.Plain);
    outcome.Score = std::max(outcome.Score, result.Score);
    outcome.Decisive = outcome.Decisive || result.Decisive;
    if (result.Decisive && right < SolvedShare) {
      outcome.WrongDecisive = true;
      std::printf(
          "  decisive at %.3f with %.0f %% right after %lld steps (period %d, %zu letters; the true "
          "plaintext "
          "scores %.3f)\n  %s %d %s\n",
          result.Score, right * 100, (long long)result.Steps, sample.Period, sample.Cipher.size(),
          bifid::TetragramScore(sample.Plain), sample.Cipher.c_str(), sample.Period, sample.Square.c_str());
    }
    if (solvedAt >= 0) {
      outcome.Solved = true;
      outcome.Steps = std::min(outcome.Steps, solvedAt);
    }
  }
  return outcome;
}

// The 95 % interval of a rate (Wilson's).
std::pair<double, double> Interval(int hits, int trials) {
  if (trials == 0) return {NAN, NAN};
  const double z = 1.96, n = trials, p = hits / n;
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

void SolveTable(const std::string& text, Speeds& speeds, int trials, std::uint64_t seed, int letters,
                double seconds, int fixedCells, int cribLetters = 0, int threads = Threads) {
  std::mt19937 random(unsigned(seed * 1000 + std::uint64_t(letters) + std::uint64_t(fixedCells) +
                               std::uint64_t(cribLetters) * 7));
  const double speed = speeds.At(letters);
  const auto budget = std::int64_t(seconds * speed);
  int solved = 0, wrong = 0, decisive = 0;
  int scoringLimit = 0, searchLimit = 0;  // failed texts: best square above the truth's score, or below
  std::vector<double> times;
  for (int t = 0; t < trials; ++t) {
    const Sample sample = MakeSample(text, letters, 5 + t % 7, random);
    char fixed[26];
    std::fill(fixed, fixed + 25, bifid::EmptyCell);
    fixed[25] = 0;
    // Cells of the letters of one stretch of plaintext, as a crib would give them.
    for (int placed = 0, i = int(random() % std::size_t(letters)); placed < fixedCells;
         i = (i + 1) % letters) {
      const std::size_t cell = sample.Square.find(sample.Plain[std::size_t(i)]);
      if (cell < 25 && fixed[cell] == bifid::EmptyCell) {
        fixed[cell] = sample.Square[cell];
        ++placed;
      }
    }
    std::vector<bifid::PlacedCrib> cribs;
    if (cribLetters > 0) {
      const auto offset = std::int32_t(random() % std::size_t(letters - cribLetters + 1));
      cribs.push_back({sample.Plain.substr(std::size_t(offset), std::size_t(cribLetters)), offset});
    }
    const Outcome outcome = SolveOnThreads(sample, fixed, cribs, budget, seed + std::uint64_t(t), threads);
    solved += outcome.Solved;
    if (!outcome.Solved) {
      const double truth = bifid::TetragramScore(sample.Plain);
      (outcome.Score >= truth ? scoringLimit : searchLimit) += 1;
      if (std::getenv("KESTRUNE_SEARCH_VERBOSE") != nullptr)
        std::printf("  unsolved: period %d, best %.3f, true plaintext %.3f\n", sample.Period, outcome.Score,
                    truth);
    }
    wrong += outcome.WrongDecisive;
    decisive += outcome.Decisive && outcome.Solved;
    times.push_back(outcome.Solved ? outcome.Steps / speed : INFINITY);
  }
  const auto [low, high] = Interval(solved, trials);
  std::printf(
      "%4d letters, %2d cells fixed, %2d-letter crib, %d thread%s, within %4.1f s: solved %5.1f %% of %d "
      "(95 %% interval %.1f-%.1f; median %.2f s, 90th pct %.2f s); solved and decisive %d; decisive but "
      "wrong: %d\n",
      letters, fixedCells, cribLetters, threads, threads > 1 ? "s" : "", seconds, 100.0 * solved / trials,
      trials, 100 * low, 100 * high, Median(times), Quantile(times, 0.9), decisive, wrong);
  std::printf(
      "  unsolved %d: best square scored at or above the true plaintext %d (the scoring's limit), below "
      "it %d (the search's)\n",
      trials - solved, scoringLimit, searchLimit);
  // How the share grows with the time given: what a quicker search would reach within the full time.
  std::printf("  solved within");
  for (const double share : {0.125, 0.25, 0.5, 1.0}) {
    const auto within =
        std::count_if(times.begin(), times.end(), [&](double time) { return time <= share * seconds; });
    std::printf(" %.2g s: %.0f %%%s", share * seconds, 100.0 * double(within) / trials,
                share < 1 ? ";" : "\n");
  }
  std::fflush(stdout);
}

// The decisive test on runs that may end anywhere: at the true period, one search each, texts of 80 to 150
// letters; how many decisive squares read under 90 % right, and how many solved runs turned decisive.
void DecisiveTable(const std::string& text, Speeds& speeds, int trials, std::uint64_t seed, double seconds,
                   const std::vector<int>& lengths) {
  std::mt19937 random(unsigned(seed * 113 + 5));
  int runs = 0, wrong = 0, decisiveAll = 0, solvedLong = 0, decisiveLong = 0;
  std::printf("Decisive on wrong squares: one search of %.1f s a text, true period, %d texts a length\n",
              seconds, trials);
  for (int letters : lengths) {
    const auto budget = std::int64_t(seconds * speeds.At(letters));
    int solved = 0, decisive = 0, wrongHere = 0;
    for (int t = 0; t < trials; ++t) {
      const Sample sample = MakeSample(text, letters, 5 + t % 7, random);
      bifid::SearchRequest request;
      request.CipherText = sample.Cipher;
      request.Period = sample.Period;
      std::fill(request.Fixed, request.Fixed + 25, bifid::EmptyCell);
      request.Seed = seed * 31337 + std::uint64_t(runs);
      request.MaxSteps = budget;
      const bifid::SearchResult result = bifid::SearchSquare(request, never);
      const double right = RightShare(sample.Cipher, sample.Period, result.Square, sample.Plain);
      ++runs;
      solved += right >= SolvedShare;
      decisive += result.Decisive;
      if (result.Decisive && right < SolvedShare) {
        ++wrongHere;
        std::printf("  decisive at %.3f with %.0f %% right (period %d)\n", result.Score, right * 100,
                    sample.Period);
      }
      if (letters >= 100 && right >= SolvedShare) {
        ++solvedLong;
        decisiveLong += result.Decisive;
      }
    }
    wrong += wrongHere;
    decisiveAll += decisive;
    std::printf("%4d letters: solved %d of %d, decisive %d, decisive but under 90 %% right %d\n", letters,
                solved, trials, decisive, wrongHere);
    std::fflush(stdout);
  }
  const auto [low, high] = Interval(decisiveLong, solvedLong);
  std::printf(
      "All: %d runs, %d decisive, %d of them under 90 %% right; solved runs at 100 letters and more turned "
      "decisive: %d of %d (%.1f %%, 95 %% interval %.1f-%.1f)\n",
      runs, decisiveAll, wrong, decisiveLong, solvedLong, 100.0 * decisiveLong / std::max(solvedLong, 1),
      100 * low, 100 * high);
  std::fflush(stdout);
}

// Scores of the best squares where no solution exists: a wrong period, random letters, shuffled English.
void FalsePositives(const std::string& text, Speeds& speeds, int trials, std::uint64_t seed, double seconds) {
  std::mt19937 random(unsigned(seed * 31 + 7));
  std::printf("Decisive false positives, one search of %.1f s each, %d texts a cell:\n", seconds, trials);
  std::printf("%7s  %-30s %-30s %-30s\n", "letters", "wrong period", "random letters", "shuffled English");
  for (int letters : {80, 100, 150, 200, 300}) {
    const auto budget = std::int64_t(seconds * speeds.At(letters));
    std::printf("%7d", letters);
    for (int kind = 0; kind < 3; ++kind) {
      int decisive = 0;
      double highest = -99;
      for (int t = 0; t < trials; ++t) {
        const std::int32_t period = 5 + t % 7;
        Sample sample = MakeSample(text, letters, period, random);
        std::int32_t searched = period;
        if (kind == 0) {
          // A wrong period among the ranking's candidates 2 to 20, nearest the true one half the time.
          do {
            searched = random() % 2 ? period + int(random() % 5) - 2 : 2 + int(random() % 19);
          } while (searched == period);
        } else if (kind == 1) {
          for (char& c : sample.Cipher) c = "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
        } else {
          std::string shuffled = sample.Plain;
          for (std::size_t i = shuffled.size() - 1; i > 0; --i)
            std::swap(shuffled[i], shuffled[random() % (i + 1)]);
          sample.Cipher = bifid::fixtures::Encipher(shuffled, sample.Square, period);
        }
        bifid::SearchRequest request;
        request.CipherText = sample.Cipher;
        request.Period = searched;
        std::fill(request.Fixed, request.Fixed + 25, bifid::EmptyCell);
        request.Seed = seed + std::uint64_t(t);
        request.MaxSteps = budget;
        const bifid::SearchResult result = bifid::SearchSquare(request, never);
        decisive += result.Decisive;
        highest = std::max(highest, result.Score);
      }
      std::printf("  %d decisive, highest %6.2f (threshold %5.2f)", decisive, highest,
                  bifid::DecisiveScore(letters));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

// The period settled by search on one core, as SettlePeriod settles it: candidates 2 to 20, a budget of
// seconds at the measured speed.
void SettleTable(const std::string& text, Speeds& speeds, int trials, std::uint64_t seed, int letters,
                 double seconds) {
  std::mt19937 random(unsigned(seed * 977 + std::uint64_t(letters)));
  const double speed = speeds.At(letters);
  int settled = 0, wrong = 0;
  std::vector<double> times;
  for (int t = 0; t < trials; ++t) {
    const Sample sample = MakeSample(text, letters, 5 + t % 7, random);
    const std::vector<bifid::PeriodEvidence> ranked = bifid::RankPeriods(sample.Cipher, 2, 20);
    const std::vector<bifid::PeriodSearch> searched = bifid::SettlePeriod(
        sample.Cipher, 2, 20, seed * 104729 + std::uint64_t(t), std::int64_t(seconds * speed), never);
    std::int64_t steps = 0;
    for (const bifid::PeriodSearch& entry : searched) steps += entry.Best.Steps;
    const bool decisive = !searched.empty() && searched.front().Best.Decisive;
    const std::int32_t found = decisive ? searched.front().Period : 0;
    if (found == sample.Period) {
      ++settled;
      times.push_back(double(steps) / speed);  // a lower bound: each period's best search only
    } else {
      if (found != 0) ++wrong;
      times.push_back(INFINITY);
      if (std::getenv("KESTRUNE_SEARCH_VERBOSE") != nullptr) {
        // Where the true period stood among the candidates, and how near its best square came.
        const auto rank = std::find_if(ranked.begin(), ranked.end(), [&](const bifid::PeriodEvidence& e) {
          return e.Period == sample.Period;
        });
        const auto entry = std::find_if(searched.begin(), searched.end(), [&](const bifid::PeriodSearch& e) {
          return e.Period == sample.Period;
        });
        std::printf("  unsettled: period %d ranked %d, its best %.3f (%.0f %% right), true plaintext %.3f\n",
                    sample.Period, int(rank - ranked.begin()) + 1,
                    entry == searched.end() ? NAN : entry->Best.Score,
                    entry == searched.end()
                        ? NAN
                        : 100 * RightShare(sample.Cipher, sample.Period, entry->Best.Square, sample.Plain),
                    bifid::TetragramScore(sample.Plain));
      }
    }
  }
  const auto [low, high] = Interval(settled, trials);
  std::printf(
      "%4d letters, periods 5-11, candidates 2-20, within %.0f s on one core: true period settled in %5.1f "
      "%% "
      "of %d (95 %% interval %.1f-%.1f); a wrong period settled: %d\n",
      letters, seconds, 100.0 * settled / trials, trials, 100 * low, 100 * high, wrong);
  std::fflush(stdout);
}

// Scores of the true plaintexts, for setting the threshold: the lowest and a low quantile per length.
void Calibrate(const std::string& text, int trials, std::uint64_t seed) {
  std::mt19937 random{unsigned(seed)};
  std::printf("True plaintext scores (%d texts a length): lowest, 1st percentile, median\n", trials);
  for (int letters : {40, 60, 80, 100, 120, 150, 200, 300}) {
    std::vector<double> scores;
    for (int t = 0; t < trials; ++t) {
      const std::size_t offset = random() % (text.size() - std::size_t(letters) + 1);
      scores.push_back(bifid::TetragramScore(text.substr(offset, std::size_t(letters))));
    }
    std::printf("%4d: %6.2f %6.2f %6.2f  (threshold %5.2f)\n", letters, Quantile(scores, 0),
                Quantile(scores, 0.01), Median(scores), bifid::DecisiveScore(letters));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "all";
  const int trials = argc > 2 ? std::atoi(argv[2]) : 40;
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const char* path =
      std::getenv("KESTRUNE_SEARCH_TEXT") ? std::getenv("KESTRUNE_SEARCH_TEXT") : KESTRUNE_TEST_TEXT;
  const std::string text = LoadPlain(path);
  std::printf("Text: %s (%zu letters), seed %llu\n", path, text.size(),
              static_cast<unsigned long long>(seed));
  Speeds speed(text, seed);
  const bool all = part == "all";
  if (part == "speed") SpeedSideBySide(text, trials, seed);
  if (part == "calibrate") Calibrate(text, trials * 25, seed);
  if (all || part == "solve" || part == "solve300") SolveTable(text, speed, trials, seed, 300, 1, 0);
  if (all || part == "solve" || part == "solve200") SolveTable(text, speed, trials, seed, 200, 2, 0);
  if (all || part == "solve" || part == "solve150") SolveTable(text, speed, trials, seed, 150, 10, 0);
  if (all || part == "short" || part == "short150") SolveTable(text, speed, trials, seed, 150, 2, 0, 0, 1);
  for (int letters : {120, 100, 80, 60}) {
    if (all || part == "short" || part == "short" + std::to_string(letters))
      SolveTable(text, speed, trials, seed, letters, 10, 0, 0, 1);
  }
  // The 60-letter texts of short60 given four times the time: how much quicker the search would have to be.
  if (part == "long60") SolveTable(text, speed, trials, seed, 60, 40, 0, 0, 1);
  if (all || part == "fixed") SolveTable(text, speed, trials, seed, 80, 2, 8);
  if (all || part == "cribs" || part == "cribs80") SolveTable(text, speed, trials, seed, 80, 2, 0, 10, 1);
  if (all || part == "cribs" || part == "cribs60") SolveTable(text, speed, trials, seed, 60, 10, 0, 10, 1);
  if (all || part == "decisive") DecisiveTable(text, speed, trials, seed, 2, {80, 100, 120, 150});
  for (int letters : {80, 100, 120, 150}) {
    if (part == "decisive" + std::to_string(letters)) DecisiveTable(text, speed, trials, seed, 2, {letters});
  }
  if (all || part == "period" || part == "period150") SettleTable(text, speed, trials, seed, 150, 30);
  if (all || part == "period" || part == "period100") SettleTable(text, speed, trials, seed, 100, 60);
  if (all || part == "false") FalsePositives(text, speed, trials, seed, 2);
  return 0;
}
