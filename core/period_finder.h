// Ranking candidate periods of a Bifid ciphertext by how strongly its letters show each period's grouping.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bifid {

struct PeriodEvidence {
  std::int32_t Period = 0;
  double Score = 0;          // evidence that the text was enciphered with this period; higher is stronger
  std::int32_t Samples = 0;  // letter pairs the score rests on
};

// One entry for every period from max(minPeriod, 1) to min(maxPeriod, number of letters), strongest first;
// equal scores keep the smaller period first. Bytes other than "A".."Z" are skipped.
// Empty when the range is empty: no letters, maxPeriod below 1, or minPeriod above the capped maxPeriod.
// A huge maxPeriod costs nothing extra: the range never runs past the letter count. Scores are finite and
// roughly standard scores (about 0 for a period the text does not carry); period 1 and any period whose
// groups hold no letter pairs get score 0 and Samples 0.
std::vector<PeriodEvidence> RankPeriods(std::string_view cipherText, std::int32_t minPeriod,
                                        std::int32_t maxPeriod);

}  // namespace bifid
