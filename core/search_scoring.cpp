// The square search's scoring pass, portable and with AVX2 chosen at run time.
// SPDX-License-Identifier: MIT
#include "core/search_scoring.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "core/tetragrams.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRUNE_WIDE_SCORING 1
#include <immintrin.h>  // AVX2 gathers, compiled for that target alone and used only where the CPU has it
#endif

namespace bifid {
namespace {

std::int64_t ScoreWindowsPortable(const std::int32_t* plain, std::size_t from, std::size_t length) {
  std::int64_t total = 0;
  // Each window's index on its own, not rolled from the last: the table look-ups then overlap.
  for (std::size_t i = from; i < length; ++i)
    total += TetragramCost[((std::uint32_t(plain[i - 3]) * 25u + std::uint32_t(plain[i - 2])) * 25u +
                            std::uint32_t(plain[i - 1])) *
                               25u +
                           std::uint32_t(plain[i])];
  return total;
}

#ifdef KESTRUNE_WIDE_SCORING

// The tetragram table with three bytes after its end, so that a four-byte gather at its last entry stays
// inside: made once, kept.
const std::uint8_t* PaddedTable() {
  static const std::array<std::uint8_t, TetragramCount + 4> padded = [] {
    std::array<std::uint8_t, TetragramCount + 4> table{};
    for (int i = 0; i < TetragramCount; ++i) table[std::size_t(i)] = TetragramCost[i];
    return table;
  }();
  return padded.data();
}

__attribute__((target("avx2"))) std::int64_t ScorePlainWide(const std::uint8_t* rows,
                                                            const std::uint8_t* columns, std::size_t length,
                                                            const ScoringTables& tables,
                                                            std::int32_t* plain) {
  const std::uint8_t* table = PaddedTable();
  const __m256i five = _mm256_set1_epi32(5);
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const __m256i r = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + i)));
    const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns + i)));
    const __m256i row = _mm256_i32gather_epi32(tables.Coordinate, r, 4);
    const __m256i column = _mm256_i32gather_epi32(tables.Coordinate, c, 4);
    const __m256i cell = _mm256_add_epi32(_mm256_mullo_epi32(row, five), column);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(plain + i),
                        _mm256_i32gather_epi32(tables.PlainOfCell, cell, 4));
  }
  for (; i < length; ++i)
    plain[i] = tables.PlainOfCell[5 * tables.Coordinate[rows[i]] + tables.Coordinate[columns[i]]];
  if (length < 4) return 0;

  const __m256i k25 = _mm256_set1_epi32(25), k625 = _mm256_set1_epi32(625), k15625 = _mm256_set1_epi32(15625);
  const __m256i low = _mm256_set1_epi32(0xFF);
  __m256i sum = _mm256_setzero_si256();
  std::size_t w = 3;
  for (; w + 8 <= length; w += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plain + w - 3));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plain + w - 2));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plain + w - 1));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plain + w));
    const __m256i index =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, k15625), _mm256_mullo_epi32(b, k625)),
                         _mm256_add_epi32(_mm256_mullo_epi32(c, k25), d));
    const __m256i cost =
        _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 1), low);
    sum = _mm256_add_epi32(sum, cost);
  }
  alignas(32) std::int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
  std::int64_t total = 0;
  for (std::int32_t lane : lanes) total += lane;
  return total + ScoreWindowsPortable(plain, w, length);
}

// Gathers are quick on some processors and slow on others (measured on an AMD EPYC: the wide path 10-15 %
// slower than the portable one): the wide path is taken where the processor has it and a trial run on a
// made-up text finds it quicker. Both give the same numbers, so the choice changes only the time.
bool WideIsQuicker() {
  constexpr std::size_t Length = 256;
  std::array<std::uint8_t, Length> rows{}, columns{};
  std::array<std::int32_t, Length> plain{};
  ScoringTables tables{};
  std::uint32_t draw = 12345;
  for (std::size_t i = 0; i < Length; ++i) {
    draw = draw * 1103515245u + 12345u;
    rows[i] = std::uint8_t((draw >> 16) % 52);
    columns[i] = std::uint8_t((draw >> 8) % 52);
  }
  for (int slot = 0; slot < 52; ++slot) tables.Coordinate[slot] = slot % 5;
  for (int cell = 0; cell < 25; ++cell) tables.PlainOfCell[cell] = (cell * 7) % 25;
  const auto time = [&](auto score) {
    std::int64_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 2000; ++round) {
      tables.Coordinate[round % 52] = round % 5;
      sink += score(rows.data(), columns.data(), Length, tables, plain.data());
    }
    const auto took = std::chrono::steady_clock::now() - start;
    return std::make_pair(took, sink);
  };
  auto bestWide = std::chrono::steady_clock::duration::max(), bestPortable = bestWide;
  for (int trial = 0; trial < 3; ++trial) {
    bestWide = std::min(bestWide, time(ScorePlainWide).first);
    bestPortable = std::min(bestPortable, time(ScorePlainPortable).first);
  }
  return bestWide < bestPortable;
}

bool HasAvx2() {
  static const bool wide = __builtin_cpu_supports("avx2") && WideIsQuicker();
  return wide;
}

#endif

}  // namespace

std::int64_t ScorePlainPortable(const std::uint8_t* rows, const std::uint8_t* columns, std::size_t length,
                                const ScoringTables& tables, std::int32_t* plain) {
  for (std::size_t i = 0; i < length; ++i)
    plain[i] = tables.PlainOfCell[5 * tables.Coordinate[rows[i]] + tables.Coordinate[columns[i]]];
  return length < 4 ? 0 : ScoreWindowsPortable(plain, 3, length);
}

std::int64_t ScorePlain(const std::uint8_t* rows, const std::uint8_t* columns, std::size_t length,
                        const ScoringTables& tables, std::int32_t* plain) {
#ifdef KESTRUNE_WIDE_SCORING
  if (HasAvx2()) return ScorePlainWide(rows, columns, length, tables, plain);
#endif
  return ScorePlainPortable(rows, columns, length, tables, plain);
}

bool WideScoring() {
#ifdef KESTRUNE_WIDE_SCORING
  return HasAvx2();
#else
  return false;
#endif
}

}  // namespace bifid
