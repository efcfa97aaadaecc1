// The square search's scoring pass, portable and with AVX2 chosen at run time.
// SPDX-License-Identifier: MIT
#include "core/search_scoring.h"

#include <algorithm>

#include "core/tetragrams.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRUNE_WIDE_SCORING 1
#include <immintrin.h>  // AVX2, compiled for that target alone and used only where the CPU has it
#endif

namespace bifid {
namespace {

#ifdef KESTRUNE_WIDE_SCORING

// A table of up to 64 bytes, looked up for 32 indices at once: each 16-byte part answers the indices that
// fall in it and gives zero for the rest, since a byte shuffle gives zero where an index has its top bit set.
// No gathers: they are slow on some processors (on an AMD EPYC a gather pass lost to the portable one).
struct ByteTable {
  __m256i Part[4];
};

__attribute__((target("avx2"))) ByteTable Broadcast(const std::uint8_t* bytes, int parts) {
  ByteTable table{};
  for (int part = 0; part < parts; ++part)
    table.Part[part] =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part)));
  return table;
}

__attribute__((target("avx2"))) inline __m256i LookUp(const ByteTable& table, int parts, __m256i index) {
  // Adding 0x70 with saturation keeps 0..15 below 0x80 and takes 16 and more (and what wrapped below zero)
  // to 0x80 or above.
  const __m256i top = _mm256_set1_epi8(0x70);
  __m256i found = _mm256_shuffle_epi8(table.Part[0], _mm256_adds_epu8(index, top));
  for (int part = 1; part < parts; ++part) {
    const __m256i within = _mm256_sub_epi8(index, _mm256_set1_epi8(char(16 * part)));
    found = _mm256_or_si256(found, _mm256_shuffle_epi8(table.Part[part], _mm256_adds_epu8(within, top)));
  }
  return found;
}

// The text in chunks. Each chunk's letters are deciphered 32 at a time into bytes, after the three letters
// before the chunk; its windows' table indices are made 8 at a time from pairs of letters; then the costs
// are summed by plain loads, the one part no vector instruction does quicker here.
__attribute__((target("avx2"))) std::int64_t ScorePlainWide(const std::uint8_t* rows,
                                                            const std::uint8_t* columns, std::size_t length,
                                                            const ScoringTables& tables,
                                                            std::int32_t* plain) {
  const ByteTable coordinates = Broadcast(tables.Coordinate, 4);
  const ByteTable letters = Broadcast(tables.PlainOfCell, 2);
  constexpr std::size_t Chunk = 256;
  // Left unset: the lanes past a chunk's end are computed from whatever is there and never summed.
  alignas(32) std::uint8_t text[3 + Chunk + 32];  // text[3 + k]: the chunk's letter k
  alignas(32) std::uint16_t pairs[Chunk + 32];    // pairs[k] = text[k] * 25 + text[k + 1]
  alignas(32) std::uint32_t index[Chunk + 8];     // index[k]: the window that ends at text[k + 3]
  std::int64_t total = 0;
  for (std::size_t from = 0; from < length; from += Chunk) {
    const std::size_t n = std::min(Chunk, length - from);
    for (std::size_t k = 0; k < n; k += 32) {
      // A chunk of 32 letters or more ends on its last 32, some of them deciphered a second time, rather
      // than on a short part copied in letter by letter (at 60 letters the copying cost some 6 % of a
      // proposal).
      if (k + 32 > n && n >= 32) k = n - 32;
      __m256i r, c;
      if (k + 32 <= n) {
        r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + from + k));
        c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + from + k));
      } else {
        alignas(32) std::uint8_t lastRows[32] = {}, lastColumns[32] = {};
        for (std::size_t j = 0; j < n - k; ++j) {
          lastRows[j] = rows[from + k + j];
          lastColumns[j] = columns[from + k + j];
        }
        r = _mm256_load_si256(reinterpret_cast<const __m256i*>(lastRows));
        c = _mm256_load_si256(reinterpret_cast<const __m256i*>(lastColumns));
      }
      const __m256i row = LookUp(coordinates, 4, r), column = LookUp(coordinates, 4, c);
      // 5 * row + column, bytewise: shifting 16-bit lanes by two carries nothing across bytes under 64.
      const __m256i cell = _mm256_add_epi8(_mm256_add_epi8(_mm256_slli_epi16(row, 2), row), column);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(text + 3 + k), LookUp(letters, 2, cell));
    }
    if (plain != nullptr) {
      std::size_t k = 0;
      for (; k + 8 <= n; k += 8)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(plain + from + k),
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + 3 + k))));
      for (; k < n; ++k) plain[from + k] = text[3 + k];
    }

    const __m256i k25 = _mm256_set1_epi16(25);
    for (std::size_t p = 0; p < n + 2; p += 16) {
      const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p)));
      const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + 1)));
      _mm256_store_si256(reinterpret_cast<__m256i*>(pairs + p),
                         _mm256_add_epi16(_mm256_mullo_epi16(a, k25), b));
    }
    const __m256i k625 = _mm256_set1_epi32(625);
    for (std::size_t w = 0; w < n; w += 8) {
      const __m256i front =
          _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(pairs + w)));
      const __m256i back =
          _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + w + 2)));
      _mm256_store_si256(reinterpret_cast<__m256i*>(index + w),
                         _mm256_add_epi32(_mm256_mullo_epi32(front, k625), back));
    }
    // The text's first three letters end no window. Four sums, so that the loads overlap.
    std::size_t w = from == 0 ? 3 : 0;
    std::uint32_t sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
    for (; w + 4 <= n; w += 4) {
      sum0 += TetragramCost[index[w]];
      sum1 += TetragramCost[index[w + 1]];
      sum2 += TetragramCost[index[w + 2]];
      sum3 += TetragramCost[index[w + 3]];
    }
    for (; w < n; ++w) sum0 += TetragramCost[index[w]];
    total += std::int64_t(sum0) + sum1 + sum2 + sum3;
    // The chunk's last three letters come before the next chunk's first.
    text[0] = text[n];
    text[1] = text[n + 1];
    text[2] = text[n + 2];
  }
  return total;
}

bool HasAvx2() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

#endif

// Deciphering and scoring in one loop, the last letters kept in registers: a window's index is the pair two
// letters back times 625 plus the pair that ends here. The letters are written to plain only when wanted.
template <bool WritePlain>
std::int64_t ScorePortable(const std::uint8_t* rows, const std::uint8_t* columns, std::size_t length,
                           const ScoringTables& tables, std::int32_t* plain) {
  const auto letter = [&](std::size_t i) {
    const std::uint32_t now =
        tables.PlainOfCell[5u * tables.Coordinate[rows[i]] + tables.Coordinate[columns[i]]];
    if constexpr (WritePlain) plain[i] = std::int32_t(now);
    return now;
  };
  if (length < 4) {
    for (std::size_t i = 0; i < length; ++i) letter(i);
    return 0;
  }
  const std::uint32_t first = letter(0), second = letter(1), third = letter(2);
  std::uint32_t pairBack2 = first * 25u + second, pairBack1 = second * 25u + third, last = third;
  std::int64_t total = 0;
  for (std::size_t i = 3; i < length; ++i) {
    const std::uint32_t now = letter(i);
    const std::uint32_t pair = last * 25u + now;
    total += TetragramCost[pairBack2 * 625u + pair];
    pairBack2 = pairBack1;
    pairBack1 = pair;
    last = now;
  }
  return total;
}

}  // namespace

std::int64_t ScorePlainPortable(const std::uint8_t* rows, const std::uint8_t* columns, std::size_t length,
                                const ScoringTables& tables, std::int32_t* plain) {
  return plain != nullptr ? ScorePortable<true>(rows, columns, length, tables, plain)
                          : ScorePortable<false>(rows, columns, length, tables, plain);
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
