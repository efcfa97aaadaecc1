// How well keyword squares are found from a word list: English plaintexts from the held-out text, each
// enciphered with the keyword square of a word drawn from the list along a random route under a random
// period 5 to 11; the whole list tried under all four routes and periods 5 to 11. Prints the share of texts
// whose true square and period come first, the time of a whole run and the squares tried per second, and
// how the decisive test fares on these texts and on texts from random squares (where every word is wrong).
// Usage: keyword_accuracy [TRIALS] [SEED] [WORDLIST] [LETTERS,...]
//        (defaults: 200, 1, /usr/share/dict/american-english, 40,30,25,50,60)
// KESTRUNE_KEYWORD_DEBUG=1 names the texts whose true square was not first.
// Times are processor times of the searching thread: the machine this runs on is shared.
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/keyword_search.h"
#include "core/keyword_square.h"
#include "bench/accuracy_support.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters

namespace {

using kestrune::bench::CpuSeconds;
using kestrune::bench::LoadPlain;

std::vector<std::string> LoadWords(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) words.push_back(line);
  return words;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
}

const std::atomic<bool> never{false};
constexpr bifid::KeyRoute Routes[] = {bifid::KeyRoute::Rows, bifid::KeyRoute::Columns,
                                      bifid::KeyRoute::Diagonals, bifid::KeyRoute::Spiral};
constexpr std::size_t Listed = 10;

struct Figures {
  int Texts = 0, First = 0, Decisive = 0, DecisiveOfFirst = 0, WrongDecisive = 0;
  std::vector<double> Seconds;
  double Squares = 0;
  std::vector<double> TrueScore, WrongBest, Lead;  // true first: its score and its lead; else the wrong top
};

// The best score the list reaches on a text whose square is no keyword square, and its lead.
struct Noise {
  int Texts = 0, Decisive = 0;
  std::vector<double> Best, Lead;
};

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const char* listPath = argc > 3 ? argv[3] : "/usr/share/dict/american-english";
  const std::string text = LoadPlain(KESTRUNE_TEST_TEXT);
  const std::vector<std::string> words = LoadWords(listPath);
  std::vector<std::size_t> usable;  // words with a letter, the ones a setter could have taken
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (!bifid::KeywordSequence(words[w]).empty()) usable.push_back(w);
  }
  std::set<std::string> distinct;
  for (const std::string& word : words) distinct.insert(bifid::KeywordSequence(word));
  std::printf("word list %s: %zu lines, %zu distinct keyword squares per route\n", listPath, words.size(),
              distinct.size() - (distinct.count("") ? 1 : 0));
  std::printf("%d texts a length, seed %llu, periods 5-11 tried and drawn, routes drawn\n\n", trials,
              (unsigned long long)seed);

  std::printf(
      "| letters | true square and period first | decisive, of those first | wrong decisive | time per "
      "run, median / max (s) | squares tried per second (readings of a square under a period) "
      "|\n|---|---|---|---|---|---|\n");
  std::vector<int> lengths = {40, 30, 25, 50, 60};
  if (argc > 4) {
    lengths.clear();
    std::stringstream list(argv[4]);
    for (std::string item; std::getline(list, item, ',');) lengths.push_back(std::atoi(item.c_str()));
  }
  for (const int letters : lengths) {
    std::mt19937 random(std::uint32_t(seed * 1000 + std::uint64_t(letters)));
    Figures f;
    Noise noise;
    for (int t = 0; t < trials; ++t) {
      const std::string& word = words[usable[random() % usable.size()]];
      const bifid::KeyRoute route = Routes[random() % 4];
      const std::int32_t period = std::int32_t(5 + random() % 7);
      const std::size_t offset = random() % (text.size() - std::size_t(letters) + 1);
      const std::string plain = text.substr(offset, std::size_t(letters));
      const std::string square = bifid::KeywordSquare(word, route);
      const std::string cipher = bifid::fixtures::Encipher(plain, square, period);

      const double start = CpuSeconds();
      const std::vector<bifid::KeywordMatch> matches =
          bifid::SearchKeywords(cipher, 5, 11, words, Listed, never);
      f.Seconds.push_back(CpuSeconds() - start);
      ++f.Texts;
      const auto isTrue = [&](const bifid::KeywordMatch& m) {
        return m.Period == period && square == m.Square;
      };
      const bool first = !matches.empty() && isTrue(matches[0]);
      f.First += first;
      for (const bifid::KeywordMatch& m : matches) {
        if (m.Decisive && !isTrue(m)) ++f.WrongDecisive;
        f.Decisive += m.Decisive;
      }
      if (first) {
        f.DecisiveOfFirst += matches[0].Decisive;
        f.TrueScore.push_back(matches[0].Score);
        if (matches.size() > 1) f.Lead.push_back(matches[0].Score - matches[1].Score);
      } else if (!matches.empty()) {
        f.WrongBest.push_back(matches[0].Score);
        if (std::getenv("KESTRUNE_KEYWORD_DEBUG") != nullptr) {
          std::printf("    %s/%d/p%d first %s/%d/p%d %.2f%s; true at", word.c_str(), int(route), period,
                      matches[0].Keyword.c_str(), int(matches[0].Route), matches[0].Period, matches[0].Score,
                      matches[0].Decisive ? " DECISIVE" : "");
          for (std::size_t m = 0; m < matches.size(); ++m)
            if (isTrue(matches[m])) std::printf(" %zu (%.2f)", m + 1, matches[m].Score);
          std::printf("\n");
        }
      }

      // The same plaintext from a random square: no word of the list is right.
      const std::string randomSquare = bifid::fixtures::RandomSquare(random);
      const std::string noiseCipher = bifid::fixtures::Encipher(plain, randomSquare, period);
      const std::vector<bifid::KeywordMatch> wrong =
          bifid::SearchKeywords(noiseCipher, 5, 11, words, 2, never);
      ++noise.Texts;
      if (!wrong.empty()) {
        noise.Decisive += wrong[0].Decisive;
        noise.Best.push_back(wrong[0].Score);
        if (wrong.size() > 1) noise.Lead.push_back(wrong[0].Score - wrong[1].Score);
      }
    }
    // Squares tried: every distinct sequence under 4 routes, each read under the 7 periods.
    const double squares = double(distinct.size() - 1) * 4;
    const double median = Quantile(f.Seconds, 0.5);
    std::printf(
        "| %d | %.3f (%d of %d) | %d of %d | %d, and %d of %d random-square texts | %.2f / %.2f | %.2f "
        "million (%.1f million) |\n",
        letters, double(f.First) / f.Texts, f.First, f.Texts, f.DecisiveOfFirst, f.First, f.WrongDecisive,
        noise.Decisive, noise.Texts, median, Quantile(f.Seconds, 1.0), squares / median / 1e6,
        7 * squares / median / 1e6);
    std::printf(
        "    true first: score min %.2f, 10%% %.2f, median %.2f; lead over the next min %.2f, 10%% %.2f, "
        "median %.2f\n",
        Quantile(f.TrueScore, 0), Quantile(f.TrueScore, 0.1), Quantile(f.TrueScore, 0.5), Quantile(f.Lead, 0),
        Quantile(f.Lead, 0.1), Quantile(f.Lead, 0.5));
    std::printf(
        "    wrong first (%zu texts): score max %.2f; random squares: best score max %.2f, 90%% %.2f, "
        "median %.2f; lead max %.2f, 90%% %.2f\n",
        f.WrongBest.size(), Quantile(f.WrongBest, 1.0), Quantile(noise.Best, 1.0), Quantile(noise.Best, 0.9),
        Quantile(noise.Best, 0.5), Quantile(noise.Lead, 1.0), Quantile(noise.Lead, 0.9));
    std::printf("    decisive threshold at this length %.2f, lead %.2f\n",
                bifid::DecisiveKeywordScore(letters), bifid::KeywordLead);
    std::fflush(stdout);
  }
  return 0;
}
