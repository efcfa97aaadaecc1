// The one record of solver data, and the two operations that load a ciphertext and set the period.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bifid {

// Marks an unfilled key cell, and a plaintext letter that the square cannot tell yet.
inline constexpr char EmptyCell = '.';

// Cells of the key square, row by row: cell = row * 5 + column.
inline constexpr int CellCount = 25;

// Capacities of the record. Text beyond them is dropped, never written past the arrays.
inline constexpr std::size_t PasteCapacity = 999;       // characters of pasted text
inline constexpr std::int32_t CipherCapacity = 800;     // ciphertext letters
inline constexpr std::int32_t WorksheetCapacity = 499;  // letters shown in the worksheet blocks
// PlainText holds one letter per ciphertext letter; the room beyond CipherCapacity is slack that no
// operation writes, kept so that the record's size stays what it always was.
inline constexpr std::size_t PlainTextSize = CipherCapacity + 25;

// All solver data. A new record is all zero bytes: no text, no period, an empty (not yet dotted) square.
struct SolverState {
  char PasteBuffer[PasteCapacity + 1]{};  // the pasted text, zero-terminated
  char CipherText[CipherCapacity]{};      // only "A".."Z"; CipherLen tells how many
  char PlainText[PlainTextSize]{};        // deciphered letter or EmptyCell per letter; zero where unwritten
  char KeySquare[CellCount + 1]{};        // cells 0..24 row by row, then a zero byte
  std::int32_t CipherLen{};               // letters in CipherText
  std::int32_t Period{};                  // 0 until one is chosen

  bool operator==(const SolverState&) const = default;
};

// Raised when a text is not an integer; what() is "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(std::string_view text);
};

// Raised when a keystroke finds no character to take; what() is "Range check error".
class ERangeError : public std::runtime_error {
 public:
  ERangeError();
};

// True for the 26 upper-case letters "A".."Z"; bytes of 128 and above compare as negative and are never
// letters.
constexpr bool IsCipherLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Key and ciphertext letters are upper case, plaintext letters their lower-case forms.
inline constexpr char CaseShift = 'a' - 'A';
constexpr char ToPlainLetter(char keyLetter) { return static_cast<char>(keyLetter + CaseShift); }
constexpr char ToKeyLetter(char plainLetter) { return static_cast<char>(plainLetter - CaseShift); }

// What LoadCipherText kept of a text.
struct IntakeSummary {
  std::size_t TextLength = 0;      // characters offered
  std::size_t TextKept = 0;        // characters kept in PasteBuffer
  std::size_t LettersOffered = 0;  // ciphertext letters in the whole offered text
  std::int32_t LettersKept = 0;    // ciphertext letters kept: CipherLen after the paste
  std::int32_t LettersShown = 0;   // of those, the letters the worksheet blocks can show

  // True when anything was dropped or the worksheet cannot show every kept letter.
  bool WasCut() const {
    return TextKept < TextLength || LettersKept < static_cast<std::int64_t>(LettersOffered) ||
           LettersShown < LettersKept;
  }
};

// Takes a pasted text in: keeps its first 999 characters in PasteBuffer (zero-terminated), and the upper-case
// letters among them, in order, in CipherText until 800 are held. Everything else is dropped. Clears
// PlainText, so that nothing deciphered from an earlier ciphertext shows against this one. KeySquare and
// Period stay. Returns what was kept of the text, so that the user can be told when a paste was cut;
// callers with no one to tell may ignore it.
IntakeSummary LoadCipherText(SolverState& state, std::string_view text);

// Stores the integer written in text in Period. Accepts an optional sign and decimal digits, nothing else
// (no spaces); raises EConvertError for any other text, the empty text included, and for values outside
// 32 bits, leaving Period unchanged.
void SetPeriod(SolverState& state, std::string_view text);

}  // namespace bifid
