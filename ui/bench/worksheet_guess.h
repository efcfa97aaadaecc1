// A word guessed in place in the worksheet: what the board is read from, what the reading gives, and what
// the view says about it.
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/solver_state.h"
#include "ui/session/placed_crib.h"

template <typename T>
class QFutureWatcher;
class QThreadPool;

namespace kestrune {

// What the board is read from for a guess.
struct GuessInputs {
  std::string cipher;
  std::string square;
  std::int32_t period = 0;
  std::vector<std::pair<std::string, std::int32_t>> placed;  // letters and offset, under period
  std::string guess;                                         // upper case
  std::int32_t offset = 0;
  bool operator==(const GuessInputs&) const = default;
};

// What the board read with a guess gives.
struct GuessReading {
  GuessInputs For;
  bool Consistent = true;
  bool Already = false;  // inconsistent without the guess too
  QString Conflict;      // why not, in words, when not consistent
  QString Error;         // why the board refuses to read the guess, in words
  std::string Forced;    // 25 cells: the letters the guess adds to what the board deduces, else EmptyCell
};

// The inputs for guess (upper case) at offset in the text shown: its ciphertext, period and square, and
// of the placed cribs those under its period that fit in the text, as the board reads them.
GuessInputs GuessInputsOf(const bifid::SolverState& shown, const PlacedCribList& placed,
                          const std::string& guess, std::int32_t offset);

// Reads the board with and without the guess (for a worker thread: it can take long on a large board).
// A guess the board refuses (one that does not fit, a period below 1) gives Error.
GuessReading ReadGuess(const GuessInputs& inputs);

// The line the worksheet shows about a guess at offset in the deciphered state shown: what to do while it
// has no letter; a contradiction with the letters the square fixes (said before the board is read); that
// the board is being read (reading null; placing: and that it is then placed); the board's contradiction
// or refusal; else the cells it fixes, or that it fixes none, with the keys. Contradicts is true for the
// lines that say it cannot stand.
struct GuessNote {
  QString Text;
  bool Contradicts = false;
};
GuessNote DescribeGuess(const bifid::SolverState& shown, const std::string& guess, std::int32_t offset,
                        const GuessReading* reading, bool placing);

// The word being guessed and its place, read by the board on a worker thread (one reading at a time: a
// guess changed meanwhile is read next, and a reading of an earlier guess never replaces a newer one).
// It reads against the state shown and the placed cribs it is given by reference, which the owner keeps
// and tells of every change (Reread).
class WordGuess : public QObject {
  Q_OBJECT

 public:
  WordGuess(const bifid::SolverState& shown, const PlacedCribList& placed, QObject* parent = nullptr);

  bool Active() const { return offset_ >= 0; }
  const std::string& Word() const { return word_; }  // upper case, J as I
  std::int32_t Offset() const { return offset_; }    // -1 when no guess
  // The line for the foot of the worksheet, and whether it says that the guess cannot stand.
  const QString& Note() const { return note_; }
  bool Contradicts() const { return contradicts_; }
  // The cells the board says the guess forces, when the reading in hand is of the guess as it stands.
  const std::string* Forced() const;

  // A guess at a position, with no letter yet.
  void Start(std::int32_t position);
  // Adds a letter; false (nothing changes) where the text ends.
  bool Type(char letter);
  // Takes the last letter back; a guess without letters is dropped.
  void Back();
  // Moves the word to offset, kept inside the text.
  void Move(std::int32_t offset);
  void Drop();
  // Asks for the word to be placed: at once when the board has read it and it stands (placeRequested),
  // once the reading comes back when it is still being read, never when it contradicts (a beep).
  void Place();
  // The state shown or the placed cribs changed: a guess in progress is read again.
  void Reread();

 signals:
  // The word or its place changed (moved true), or its reading came back (moved false).
  void changed(bool moved);
  // What Note or Contradicts say changed.
  void noteChanged();
  void placeRequested(const QString& crib, std::int32_t offset);

 private:
  GuessInputs Wanted() const;
  void Changed();
  void ReadingDone();
  void UpdateNote();

  const bifid::SolverState& shown_;
  const PlacedCribList& placed_;
  std::string word_;
  std::int32_t offset_ = -1;
  QString note_;
  bool contradicts_ = false;
  bool placeWhenRead_ = false;  // Place came before the reading
  GuessReading reading_;        // the last reading that came back
  GuessInputs requested_;       // what is being read
  bool readingRunning_ = false;
  QFutureWatcher<GuessReading>* watcher_;
  QThreadPool* pool_;
};

}  // namespace kestrune
