// How well the square search solves: English plaintexts from the held-out text, random key squares. Prints
// the search's speed on one core, the share of texts solved within a time on two threads, with cells fixed,
// the period settled by search, and the decisive test's false positives.
// Usage: search_accuracy [PART] [TRIALS] [SEED]   (PART: all, speed, solve, solve150, solve200, solve300,
//        fixed, period, period150, period200, false, calibrate; defaults: all, 40, 1)
// Times are CPU times of one thread: the machine this runs on is shared, so wall-clock times would measure
// the other work. A run "on two threads" is two independent searches of different seeds, as the bench's
// search view runs them, and takes as long as the quicker of the two to turn decisive; its time is its
// proposals divided by the proposals per second measured on one core.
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
#include <vector>

#include "core/decipher.h"
#include "core/period_finder.h"
#include "core/square_search.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

constexpr int Threads = 2;
constexpr double SolvedShare = 0.9;  // letters right for a text to count as solved

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string LoadPlain(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return bifid::fixtures::PlainLetters(text.str());
}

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
double MeasureSpeed(const std::string& text, int letters, std::mt19937& random) {
  const Sample sample = MakeSample(text, letters, 7, random);
  bifid::SearchRequest request;
  request.CipherText = sample.Cipher;
  request.Period = 8;
  std::fill(request.Fixed, request.Fixed + 25, bifid::EmptyCell);
  request.MaxSteps = 2'000'000;
  const double start = CpuSeconds();
  const bifid::SearchResult result = bifid::SearchSquare(request, never);
  return double(result.Steps) / (CpuSeconds() - start);
}

struct Outcome {
  bool Solved = false;
  bool WrongDecisive = false;  // a decisive square that reads under 90 % right
  double Steps = 0;            // proposals until solved on the quicker thread (the budget when unsolved)
  double Score = 0;
};

// Two searches of different seeds, the second stopped where the first turned decisive and solved.
Outcome SolveOnThreads(const Sample& sample, const char* fixed, std::int64_t budget, std::uint64_t seed) {
  Outcome outcome;
  outcome.Steps = double(budget);
  std::int64_t limit = budget;
  for (int thread = 0; thread < Threads; ++thread) {
    bifid::SearchRequest request;
    request.CipherText = sample.Cipher;
    request.Period = sample.Period;
    std::copy(fixed, fixed + 25, request.Fixed);
    request.Seed = seed * 7919 + std::uint64_t(thread);
    request.MaxSteps = limit;
    const bifid::SearchResult result = bifid::SearchSquare(request, never);
    const double right = RightShare(sample.Cipher, sample.Period, result.Square, sample.Plain);
    outcome.Score = std::max(outcome.Score == 0 ? -99 : outcome.Score, result.Score);
    if (result.Decisive && right < SolvedShare) {
      outcome.WrongDecisive = true;
      if (std::getenv("KS_DEBUG"))
        std::printf("  decisive at %.2f with %.0f %% right after %lld steps\n", result.Score, right * 100,
                    (long long)result.Steps);
    }
    if (right >= SolvedShare) {
      outcome.Solved = true;
      outcome.Steps = std::min(outcome.Steps, double(result.Steps));
      if (result.Decisive) limit = std::min(limit, result.Steps);
    }
  }
  return outcome;
}

void SolveTable(const std::string& text, double speed, int trials, std::uint64_t seed, int letters,
                double seconds, int fixedCells) {
  std::mt19937 random(unsigned(seed * 1000 + std::uint64_t(letters) + std::uint64_t(fixedCells)));
  const auto budget = std::int64_t(seconds * speed);
  int solved = 0, wrong = 0;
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
    const Outcome outcome = SolveOnThreads(sample, fixed, budget, seed + std::uint64_t(t));
    solved += outcome.Solved;
    wrong += outcome.WrongDecisive;
    times.push_back(outcome.Solved ? outcome.Steps / speed : INFINITY);
  }
  std::printf(
      "%4d letters, %2d cells fixed, within %4.1f s: solved %5.1f %% of %d (median %.2f s, 90th pct %.2f s); "
      "decisive but wrong: %d\n",
      letters, fixedCells, seconds, 100.0 * solved / trials, trials, Median(times), Quantile(times, 0.9),
      wrong);
  std::fflush(stdout);
}

// Scores of the best squares where no solution exists: a wrong period, random letters, shuffled English.
void FalsePositives(const std::string& text, double speed, int trials, std::uint64_t seed, double seconds) {
  std::mt19937 random(unsigned(seed * 31 + 7));
  const auto budget = std::int64_t(seconds * speed);
  std::printf("Decisive false positives, one search of %.1f s each, %d texts a cell:\n", seconds, trials);
  std::printf("%7s  %-30s %-30s %-30s\n", "letters", "wrong period", "random letters", "shuffled English");
  for (int letters : {80, 100, 150, 200, 300}) {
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

// The period settled by search, as the search view settles it: the candidates 2 to 20 in the order of the
// period evidence, each stretch of SettleSchedule searched on two threads, until one turns decisive.
void SettleTable(const std::string& text, double speed, int trials, std::uint64_t seed, int letters,
                 double seconds) {
  std::mt19937 random(unsigned(seed * 977 + std::uint64_t(letters)));
  int settled = 0, wrong = 0;
  std::int64_t wrongSearches = 0;
  std::vector<double> times;
  for (int t = 0; t < trials; ++t) {
    const Sample sample = MakeSample(text, letters, 5 + t % 7, random);
    std::vector<std::int32_t> ranked;
    for (const bifid::PeriodEvidence& candidate : bifid::RankPeriods(sample.Cipher, 2, 20))
      ranked.push_back(candidate.Period);
    double elapsed = 0;
    std::int32_t found = 0;
    std::size_t k = 0;
    for (const bifid::SettleSlice& slice : bifid::SettleSchedule(ranked, seconds)) {
      const auto budget = std::int64_t(slice.Seconds * speed);
      double used = double(budget);
      for (int thread = 0; thread < Threads && found == 0; ++thread) {
        bifid::SearchRequest request;
        request.CipherText = sample.Cipher;
        request.Period = slice.Period;
        std::fill(request.Fixed, request.Fixed + 25, bifid::EmptyCell);
        request.Seed = seed * 104729 + std::uint64_t(t) * 1000 + k * 10 + std::uint64_t(thread);
        request.MaxSteps = budget;
        const bifid::SearchResult result = bifid::SearchSquare(request, never);
        if (slice.Period != sample.Period) ++wrongSearches;
        if (result.Decisive) {
          found = slice.Period;
          used = double(result.Steps);
        }
      }
      elapsed += used / speed;
      ++k;
      if (found != 0) break;
    }
    if (found != sample.Period && std::getenv("KS_DEBUG"))
      std::printf("  not settled: true period %d ranked %d, found %d\n", sample.Period,
                  int(std::find(ranked.begin(), ranked.end(), sample.Period) - ranked.begin()) + 1, found);
    if (found == sample.Period) {
      ++settled;
      times.push_back(elapsed);
    } else {
      if (found != 0) ++wrong;
      times.push_back(INFINITY);
    }
  }
  std::printf(
      "%4d letters, periods 5-11, candidates 2-20, within %.0f s on %d threads: true period settled in "
      "%5.1f %% of %d (median %.2f s, 90th pct %.2f s); a wrong period settled: %d (of %lld wrong-period "
      "searches)\n",
      letters, seconds, Threads, 100.0 * settled / trials, trials, Median(times), Quantile(times, 0.9), wrong,
      static_cast<long long>(wrongSearches));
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
  std::mt19937 random{unsigned(seed)};
  const double speed = MeasureSpeed(text, 150, random);
  std::printf("Speed: %.0f proposals per second on one core (150 letters)\n", speed);
  const bool all = part == "all";
  if (part == "speed") {
    for (int letters : {80, 150, 300, 800})
      std::printf("  %d letters: %.0f proposals per second\n", letters, MeasureSpeed(text, letters, random));
  }
  if (part == "calibrate") Calibrate(text, trials * 25, seed);
  if (all || part == "solve" || part == "solve300") SolveTable(text, speed, trials, seed, 300, 1, 0);
  if (all || part == "solve" || part == "solve200") SolveTable(text, speed, trials, seed, 200, 2, 0);
  if (all || part == "solve" || part == "solve150") SolveTable(text, speed, trials, seed, 150, 10, 0);
  if (all || part == "fixed") SolveTable(text, speed, trials, seed, 80, 2, 8);
  if (all || part == "period" || part == "period150") SettleTable(text, speed, trials, seed, 150, 30);
  if (all || part == "period" || part == "period200") SettleTable(text, speed, trials, seed, 200, 30);
  if (all || part == "false") FalsePositives(text, speed, trials, seed, 2);
  return 0;
}
