// How often the period ranking puts the true period first: English plaintexts from the held-out text,
// random key squares, candidates 2 to 20. Prints a table per statistic; the group-aligned pair coincidence
// index is printed beside it as the baseline. Then, for short texts, where the first place stops being
// right half the time, and how far the strongest period's lead can be trusted at each length: the figures
// the bench's period view quotes (core/period_trust.h).
// Usage: period_accuracy [TEXT] [TRIALS] [SEED]   (defaults: bench/texts/test.txt, 200, 1)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/period_finder.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

constexpr int FirstCandidate = 2;
constexpr int LastCandidate = 20;
constexpr int Lengths[] = {100, 150, 200, 300};
// Short texts, where the ranking gives out, and the lengths the lead table is printed for.
constexpr int ShortLengths[] = {20, 25, 30, 40, 50, 60, 65, 70, 75, 80, 90, 100};
constexpr int LeadLengths[] = {50, 60, 70, 80, 100, 125, 150, 200, 300};
constexpr int NoiseLengths[] = {20, 30, 40, 50, 60, 70, 80, 100, 125, 150, 200, 300, 400, 600, 800};
constexpr int FirstPeriod = 5;
constexpr int LastPeriod = 11;

// Rank (1 = first) of the true period among the candidates, ties counting against it.
using Ranker = std::function<int(const std::string& cipher, int truePeriod)>;

int RankOfRankPeriods(const std::string& cipher, int truePeriod) {
  const std::vector<bifid::PeriodEvidence> ranking =
      bifid::RankPeriods(cipher, FirstCandidate, LastCandidate);
  for (std::size_t i = 0; i < ranking.size(); ++i)
    if (ranking[i].Period == truePeriod) return static_cast<int>(i + 1);
  return static_cast<int>(ranking.size()) + 1;
}

// The baseline: over full groups only, the pairs (k, k + m) of an even period 2m or (k, k + m + 1) of an odd
// period 2m + 1, k < m; coincidence index times 625.
double AlignedIndex(const std::string& cipher, int period) {
  std::vector<int> count(26 * 26, 0);
  const int m = period / 2;
  const int distance = period % 2 == 0 ? m : m + 1;
  double pairs = 0;
  double coincidences = 0;
  for (std::size_t s = 0; s + period <= cipher.size(); s += period) {
    for (int k = 0; k < m; ++k) {
      coincidences += count[(cipher[s + k] - 'A') * 26 + cipher[s + k + distance] - 'A']++;
      ++pairs;
    }
  }
  return pairs < 2 ? 0 : 625 * coincidences / (pairs * (pairs - 1) / 2);
}

int RankOfAlignedIndex(const std::string& cipher, int truePeriod) {
  const double own = AlignedIndex(cipher, truePeriod);
  int rank = 1;
  for (int p = FirstCandidate; p <= LastCandidate; ++p)
    if (p != truePeriod && AlignedIndex(cipher, p) >= own) ++rank;
  return rank;
}

void PrintTable(const char* title, const Ranker& rank, const std::string& plain, int trials, unsigned seed) {
  std::printf("%s\nletters", title);
  for (int p = FirstPeriod; p <= LastPeriod; ++p) std::printf("        p=%-2d", p);
  std::printf("\n");
  std::mt19937 random(seed);
  for (const int length : Lengths) {
    std::printf("%7d", length);
    for (int p = FirstPeriod; p <= LastPeriod; ++p) {
      int first = 0;
      double rankSum = 0;
      for (int t = 0; t < trials; ++t) {
        const std::string square = bifid::fixtures::RandomSquare(random);
        const std::size_t offset = random() % (plain.size() - length + 1);
        const std::string cipher = bifid::fixtures::Encipher(plain.substr(offset, length), square, p);
        const int r = rank(cipher, p);
        first += r == 1;
        rankSum += r;
      }
      std::printf("  %.2f (%.1f)", static_cast<double>(first) / trials, rankSum / trials);
    }
    std::printf("\n");
  }
}

// How far the strongest period's lead over the runner-up can be trusted, for the bench's "close behind"
// hint: texts whose lead is at least `lead`, and how often their strongest period is the true one; the
// rest, and how often the true period is first or among the first three there.
void PrintLeadTable(double lead, const std::string& plain, int trials, unsigned seed) {
  std::printf("Lead of the strongest over the runner-up, periods %d to %d, threshold %.1f\n", FirstPeriod,
              LastPeriod, lead);
  std::printf("letters  lead at least: share, true first   less: share, true first, true in first three\n");
  std::mt19937 random(seed);
  for (const int length : LeadLengths) {
    int clear = 0, clearRight = 0, close = 0, closeFirst = 0, closeTop3 = 0;
    for (int p = FirstPeriod; p <= LastPeriod; ++p) {
      for (int t = 0; t < trials; ++t) {
        const std::string square = bifid::fixtures::RandomSquare(random);
        const std::size_t offset = random() % (plain.size() - length + 1);
        const std::string cipher = bifid::fixtures::Encipher(plain.substr(offset, length), square, p);
        const std::vector<bifid::PeriodEvidence> ranking =
            bifid::RankPeriods(cipher, FirstCandidate, LastCandidate);
        const int rank = RankOfRankPeriods(cipher, p);
        if (ranking[0].Score - ranking[1].Score >= lead) {
          ++clear;
          clearRight += rank == 1;
        } else {
          ++close;
          closeFirst += rank == 1;
          closeTop3 += rank <= 3;
        }
      }
    }
    const auto share = [](int part, int whole) { return whole > 0 ? double(part) / whole : 0.0; };
    std::printf("%7d  %19.2f  %10.3f   %11.2f  %10.3f  %22.3f\n", length, share(clear, clear + close),
                share(clearRight, clear), share(close, clear + close), share(closeFirst, close),
                share(closeTop3, close));
  }
}

// Short texts, every period 5 to 11 together: how often the true period is first and among the first
// three. The first place is worth quoting only down to the length where it is right half the time.
void PrintShortTable(const std::string& plain, int trials, unsigned seed) {
  std::printf("Short texts, periods %d to %d together: true period first, in the first three\n", FirstPeriod,
              LastPeriod);
  std::printf("letters  first  first three\n");
  std::mt19937 random(seed);
  for (const int length : ShortLengths) {
    int first = 0, top3 = 0, all = 0;
    for (int p = FirstPeriod; p <= LastPeriod; ++p) {
      for (int t = 0; t < trials; ++t) {
        const std::string square = bifid::fixtures::RandomSquare(random);
        const std::size_t offset = random() % (plain.size() - length + 1);
        const std::string cipher = bifid::fixtures::Encipher(plain.substr(offset, length), square, p);
        const int rank = RankOfRankPeriods(cipher, p);
        first += rank == 1;
        top3 += rank <= 3;
        ++all;
      }
    }
    std::printf("%7d  %5.3f  %11.3f\n", length, double(first) / all, double(top3) / all);
  }
}

// Random letters carry no period, yet one of twenty candidates always comes first. The strongest score that
// random letters of each length reach in 19 texts of 20 is the ceiling below which a ranking shows nothing
// (NoPeriodBelow in core/period_trust.cpp); beside it, how often English enciphered with periods 5 to 11
// stays under that ceiling, so is called "no period stands out" too.
void PrintNoiseTable(const std::string& plain, int trials, unsigned seed) {
  std::printf("Random letters against Bifid English, periods %d to %d: the strongest score\n", FirstPeriod,
              LastPeriod);
  std::printf("letters  random 95th pct  random 99th pct  Bifid under the 95th pct\n");
  std::mt19937 random(seed);
  const auto strongest = [](const std::string& cipher) {
    const int last = std::min<int>(LastCandidate, int(cipher.size()) - 1);
    const std::vector<bifid::PeriodEvidence> ranking = bifid::RankPeriods(cipher, FirstCandidate, last);
    return ranking.empty() ? 0.0 : ranking.front().Score;
  };
  for (const int length : NoiseLengths) {
    std::vector<double> noise;
    for (int t = 0; t < trials * (LastPeriod - FirstPeriod + 1); ++t) {
      std::string cipher;
      for (int i = 0; i < length; ++i) cipher += "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
      noise.push_back(strongest(cipher));
    }
    std::sort(noise.begin(), noise.end());
    const double p95 = noise[noise.size() * 95 / 100];
    const double p99 = noise[noise.size() * 99 / 100];
    int under = 0, all = 0;
    for (int p = FirstPeriod; p <= LastPeriod; ++p) {
      for (int t = 0; t < trials; ++t) {
        const std::string square = bifid::fixtures::RandomSquare(random);
        const std::size_t offset = random() % (plain.size() - length + 1);
        under += strongest(bifid::fixtures::Encipher(plain.substr(offset, length), square, p)) <= p95;
        ++all;
      }
    }
    std::printf("%7d  %15.2f  %15.2f  %24.3f\n", length, p95, p99, double(under) / all);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : KESTRUNE_TEST_TEXT;
  const int trials = argc > 2 ? std::atoi(argv[2]) : 200;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const std::string plain = bifid::fixtures::PlainLetters(text.str());
  if (plain.size() < 300 || trials < 1) {
    std::fprintf(stderr, "need a text of at least 300 letters (%s has %zu) and at least one trial\n", path,
                 plain.size());
    return 1;
  }
  std::printf("%d trials per cell, seed %u, candidates %d to %d, %zu letters of plaintext to draw from\n",
              trials, seed, FirstCandidate, LastCandidate, plain.size());
  std::printf("cells: share of texts whose true period ranked first (mean rank of the true period)\n\n");
  PrintTable("RankPeriods", RankOfRankPeriods, plain, trials, seed);
  std::printf("\n");
  PrintTable("Baseline: group-aligned pair coincidence index", RankOfAlignedIndex, plain, trials, seed);
  std::printf("\n");
  PrintLeadTable(1.5, plain, trials, seed);
  std::printf("\n");
  PrintShortTable(plain, trials, seed);
  std::printf("\n");
  PrintNoiseTable(plain, trials, seed);
  return 0;
}
