// English statistics tables: they are proper distributions and they rank English above letter noise.
// SPDX-License-Identifier: MIT
#include "core/english.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

namespace bifid {
namespace {

int Index(char letter) { return letter - 'A'; }

float Digraph(std::string_view pair) { return EnglishDigraphLog[Index(pair[0])][Index(pair[1])]; }

// Mean digraph log over a run of upper-case letters.
double MeanDigraphLog(std::string_view letters) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < letters.size(); ++i) sum += Digraph(letters.substr(i, 2));
  return sum / static_cast<double>(letters.size() - 1);
}

TEST(EnglishTablesTest, EveryDistributionSumsToOne) {
  double shares = 0;
  double letters = 0;
  for (int a = 0; a < 26; ++a) {
    shares += EnglishLetterShare[a];
    letters += std::exp(EnglishLetterLog[a]);
    double row = 0;
    for (int b = 0; b < 26; ++b) row += std::exp(EnglishDigraphLog[a][b]);
    EXPECT_NEAR(row, 1.0, 1e-4) << "after " << static_cast<char>('A' + a);
  }
  EXPECT_NEAR(shares, 1.0, 1e-4);
  EXPECT_NEAR(letters, 1.0, 1e-4);
}

TEST(EnglishTablesTest, EveryEntryIsFiniteAndBelowZero) {
  for (int a = 0; a < 26; ++a) {
    EXPECT_TRUE(std::isfinite(EnglishLetterLog[a]) && EnglishLetterLog[a] < 0) << a;
    for (int b = 0; b < 26; ++b) {
      EXPECT_TRUE(std::isfinite(EnglishDigraphLog[a][b]) && EnglishDigraphLog[a][b] < 0) << a << ", " << b;
    }
  }
}

TEST(EnglishTablesTest, ETAOLeadTheLettersAndQJZXTrail) {
  std::string order = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::stable_sort(order.begin(), order.end(), [](char x, char y) {
    return EnglishLetterShare[Index(x)] > EnglishLetterShare[Index(y)];
  });
  EXPECT_EQ(order[0], 'E');
  EXPECT_EQ(order[1], 'T');
  for (char rare : std::string_view("QJZX")) EXPECT_GE(order.find(rare), 22u) << rare;
  // The smoothed logs keep the order of the plain shares.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    EXPECT_GE(EnglishLetterLog[Index(order[i])], EnglishLetterLog[Index(order[i + 1])]) << order[i];
  }
}

TEST(EnglishTablesTest, CommonPairsScoreFarAboveImpossibleOnes) {
  for (std::string_view common : {"TH", "HE", "IN", "ER", "AN", "QU"}) {
    for (std::string_view rare : {"QZ", "JX", "XJ", "ZQ", "VQ"}) {
      EXPECT_GT(Digraph(common), Digraph(rare) + 4.0f) << common << " against " << rare;
    }
  }
  // U all but always follows Q.
  EXPECT_GT(Digraph("QU"), std::log(0.5f));
}

TEST(EnglishTablesTest, ProseOutscoresTheSameLettersReversed) {
  // Same letters, so only the digraph table can tell the two apart.
  const std::string prose = "WHENTHEWEATHERTURNEDCOLDWEMOVEDTHECHICKENSINTOTHEOLDSTABLEBEHINDTHEHOUSE";
  const std::string reversed(prose.rbegin(), prose.rend());
  EXPECT_GT(MeanDigraphLog(prose), MeanDigraphLog(reversed) + 0.5);
}

}  // namespace
}  // namespace bifid
