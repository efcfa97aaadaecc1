// Bifid encipherment for tests and benchmarks: the coordinate rule run forwards, and random key squares.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bifid::fixtures {

// The letters of text upper-cased, everything else dropped, J written as I: plaintext for a square
// without J.
inline std::string PlainLetters(std::string_view text) {
  std::string letters;
  for (char ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') continue;
    letters += ch == 'J' ? 'I' : ch;
  }
  return letters;
}

// Enciphers plainLetters with the 25-letter square (row by row) and period: for each group of n letters
// (n = period, or fewer for the last group) the stream rows-then-columns is read back two entries per
// ciphertext letter. A period below 1 gives "". Throws std::invalid_argument for a letter not in the square.
inline std::string Encipher(std::string_view plainLetters, std::string_view square25, int period) {
  if (period < 1) return {};
  std::string cipher(plainLetters.size(), '?');
  std::vector<int> stream;
  for (std::size_t s = 0; s < plainLetters.size(); s += static_cast<std::size_t>(period)) {
    const std::size_t n = std::min(static_cast<std::size_t>(period), plainLetters.size() - s);
    stream.assign(2 * n, 0);
    for (std::size_t u = 0; u < n; ++u) {
      const std::size_t found = square25.find(plainLetters[s + u]);
      if (found >= 25) throw std::invalid_argument("plaintext letter not in the square");
      const int cell = static_cast<int>(found);
      stream[u] = cell / 5;
      stream[n + u] = cell % 5;
    }
    for (std::size_t j = 0; j < n; ++j) cipher[s + j] = square25[stream[2 * j] * 5 + stream[2 * j + 1]];
  }
  return cipher;
}

// A key square of the 25 letters without J in an order drawn from random. Fisher-Yates on the raw draws
// rather than std::shuffle, whose draws differ between standard libraries: a seed gives one square
// everywhere.
inline std::string RandomSquare(std::mt19937& random) {
  std::string square = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  for (std::size_t i = square.size() - 1; i > 0; --i) std::swap(square[i], square[random() % (i + 1)]);
  return square;
}

}  // namespace bifid::fixtures
