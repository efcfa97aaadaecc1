// The square search's scoring pass: a candidate square's plaintext and its tetragram cost in one dense pass,
// with a portable path and a wide-vector path chosen at run time that give the same numbers.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace bifid {

// Kept between proposals by the search and changed only where a move changes them.
struct ScoringTables {
  // Bytes, with room past the last entry: the wide path loads each table whole, in 16-byte parts.
  alignas(16) std::uint8_t Coordinate[64];   // per slot (2 * ciphertext letter + 0 row, + 1 column): 0..4
  alignas(16) std::uint8_t PlainOfCell[32];  // per cell: the tetragram table index of the letter there
};

// Deciphers length letters (plain[i] = PlainOfCell[5 * Coordinate[rows[i]] + Coordinate[columns[i]]]) and
// returns the sum of TetragramCost over every window of four; 0 for fewer than four letters. rows and
// columns hold slots below 52; plain has room for length entries, or is null when only the sum is wanted
// (writing the letters out costs a long text's pass some 7 %). The portable and the wide path give the same
// plain and the same sum.
std::int64_t ScorePlain(const std::uint8_t* rows, const std::uint8_t* columns, std::size_t length,
                        const ScoringTables& tables, std::int32_t* plain);
std::int64_t ScorePlainPortable(const std::uint8_t* rows, const std::uint8_t* columns, std::size_t length,
                                const ScoringTables& tables, std::int32_t* plain);

// Whether ScorePlain takes the wide path on this machine: where the processor has AVX2. For benchmarks and
// tests to say.
bool WideScoring();

}  // namespace bifid
