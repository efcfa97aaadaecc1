// A word guessed in place: the board read with it on a worker thread, and the words for what it gives.
// SPDX-License-Identifier: MIT
#include "ui/bench/worksheet_guess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <stdexcept>

#include "core/crib_board.h"
#include "ui/bench/worker_priority.h"

namespace kestrune {

namespace {

// Follows one guessed word from keystroke to placement. WordGuess keeps the word and its offset;
// each edit goes through Changed, which has ReadGuess read the board on the pool's thread from a
// self-contained GuessInputs. ReadingDone stores the answer, or starts again when the guess has
// moved on meanwhile. A reading carries the inputs it was made from, and it counts only while
// these equal Wanted(), so late answers do no harm. DescribeGuess turns guess and reading into the
// note, whose contradiction flag decides whether Place goes ahead.
QString Tr(const char* text) { return QCoreApplication::translate("kestrune::WorksheetView", text); }

// The plaintext positions of the guess that meet a fixed letter of another.
std::vector<std::int32_t> Clashes(const bifid::SolverState& shown, const std::string& guess,
                                  std::int32_t offset) {
  std::vector<std::int32_t> clashes;
  for (std::size_t t = 0; t < guess.size(); ++t) {
    // Added in 64 bits, so a large offset cannot overflow. The offset must not be negative, since
    // p indexes PlainText; DescribeGuess checks that before calling.
    const std::int64_t p = std::int64_t(offset) + std::int64_t(t);
    if (p >= shown.CipherLen) break;
    const char fixed = shown.PlainText[p];
    if (fixed != bifid::EmptyCell && fixed != bifid::ToPlainLetter(guess[t]))
      clashes.push_back(std::int32_t(p));
  }
  return clashes;
}

}  // namespace

// Gathers by value what a reading depends on, so that the worker shares nothing with the window
// and two guesses can be compared for equality.
GuessInputs GuessInputsOf(const bifid::SolverState& shown, const PlacedCribList& placed,
                          const std::string& guess, std::int32_t offset) {
  GuessInputs wanted;
  const std::int32_t letters = std::clamp(shown.CipherLen, 0, bifid::CipherCapacity);
  wanted.cipher.assign(shown.CipherText, std::size_t(letters));
  wanted.square.assign(shown.KeySquare, std::size_t(bifid::CellCount));
  wanted.period = shown.Period;
  for (const PlacedCribEntry& entry : placed) {
    // Cribs of another period, without letters or reaching outside the text are left out. With 174
    // letters, a crib of 5 at 169 ends at 174 and stays; at 170 it would end at 175 and is
    // skipped.
    const std::string crib = bifid::BoardLetters(entry.Crib.toStdString());
    if (entry.Period != shown.Period || crib.empty() || entry.Offset < 0 ||
        entry.Offset + std::int64_t(crib.size()) > letters)
      continue;
    wanted.placed.emplace_back(crib, entry.Offset);
  }
  wanted.guess = guess;
  wanted.offset = offset;
  return wanted;
}

// Runs on the worker thread and touches only its argument and locals. The board is read twice,
// without and with the guess, and the difference is what the guess forces.
GuessReading ReadGuess(const GuessInputs& inputs) {
  YieldToTheWindow();
  GuessReading reading;
  // Set before anything can fail: a reading that ends in an error or a conflict still matches its
  // inputs, so ReadingDone accepts it instead of asking for the same one again.
  reading.For = inputs;
  reading.Forced.assign(std::size_t(bifid::CellCount), bifid::EmptyCell);
  bifid::SolverState state;
  std::copy(inputs.cipher.begin(), inputs.cipher.end(), state.CipherText);
  state.CipherLen = std::int32_t(inputs.cipher.size());
  std::copy(inputs.square.begin(), inputs.square.end(), state.KeySquare);
  state.Period = inputs.period;
  std::vector<bifid::PlacedCrib> cribs;
  for (const auto& [crib, offset] : inputs.placed) cribs.push_back({crib, offset});
  try {
    // The board without the guess, for what the guess adds to it.
    bifid::BoardReading before;
    if (!cribs.empty()) before = bifid::ReadBoard(state, cribs, 0);
    cribs.push_back({inputs.guess, inputs.offset});
    const bifid::BoardDetails with = bifid::ReadBoardDetails(state, cribs, 0);
    reading.Consistent = with.Reading.Consistent;
    if (!reading.Consistent) {
      // Tells a board that was contradictory before the guess from one the guess breaks; the note
      // words the two differently.
      reading.Already = !before.Consistent;
      reading.Conflict = QString::fromStdString(with.Conflict);
      return reading;
    }
    for (int cell = 0; cell < bifid::CellCount; ++cell) {
      const char deduced = with.Reading.Deduced[cell];
      // A cell the placed cribs alone already deduce with the same letter is not credited to the
      // guess.
      if (bifid::IsCipherLetter(deduced) && before.Deduced[cell] != deduced)
        reading.Forced[std::size_t(cell)] = deduced;
    }
  } catch (const std::invalid_argument& error) {
    reading.Error = QString::fromStdString(error.what());
  }
  return reading;
}

// The order of the cases matters: a clash with fixed plaintext is found here at once, so it is
// reported without waiting for the board, and a null reading means the board's answer is still
// due.
GuessNote DescribeGuess(const bifid::SolverState& shown, const std::string& guess, std::int32_t offset,
                        const GuessReading* reading, bool placing) {
  QString note;
  bool contradicts = false;
  if (offset >= 0) {
    const QString word = QString::fromLatin1(guess.data(), qsizetype(guess.size()));
    const QString head = Tr("%1 at %2").arg(word).arg(offset);
    const QString keys = Tr("Enter places it on the board, Esc drops it.");
    const std::vector<std::int32_t> clashes = Clashes(shown, guess, offset);
    if (guess.empty()) {
      note = Tr("Type a word to guess at %1; Esc drops it.").arg(offset);
    } else if (!clashes.empty()) {
      contradicts = true;
      QStringList where;
      for (const std::int32_t p : clashes) where << Tr("%1 at %2").arg(QChar(shown.PlainText[p])).arg(p);
      note = Tr("%1 contradicts the plaintext the square fixes: %2. Esc drops it.")
                 .arg(head, where.join(Tr(", ")));
    } else if (reading == nullptr) {
      note = placing ? Tr("%1: reading the board, then placing it…").arg(head)
                     : Tr("%1: reading the board…").arg(head);
    } else if (!reading->Error.isEmpty()) {
      contradicts = true;
      note = Tr("%1 cannot be read: %2. Esc drops it.").arg(head, reading->Error);
    } else if (!reading->Consistent) {
      contradicts = true;
      note = reading->Already
                 ? Tr("%1: the board contradicts itself already: %2.").arg(head, reading->Conflict)
                 : Tr("%1 contradicts the board: %2. Esc drops it.").arg(head, reading->Conflict);
    } else {
      QStringList cells;
      for (int cell = 0; cell < bifid::CellCount; ++cell) {
        const char letter = reading->Forced[std::size_t(cell)];
        // Rows and columns count from 1: cell 7 gives 7 / 5 + 1 = row 2 and 7 % 5 + 1 = column 3.
        if (bifid::IsCipherLetter(letter))
          cells << Tr("%1 in row %2 column %3").arg(QChar(letter)).arg(cell / 5 + 1).arg(cell % 5 + 1);
      }
      note = cells.isEmpty() ? Tr("%1 fits the board and fixes no cell yet. %2").arg(head, keys)
                             : Tr("%1 fixes %2. %3").arg(head, cells.join(Tr(", ")), keys);
    }
  }
  return {note, contradicts};
}

WordGuess::WordGuess(const bifid::SolverState& shown, const PlacedCribList& placed, QObject* parent)
    : QObject(parent), shown_(shown), placed_(placed) {
  pool_ = new QThreadPool(this);
  // One thread, so readings run one after another.
  pool_->setMaxThreadCount(1);
  watcher_ = new QFutureWatcher<GuessReading>(this);
  // The watcher delivers this in its own thread, not the worker's, so ReadingDone can use the
  // fields without a lock.
  connect(watcher_, &QFutureWatcher<GuessReading>::finished, this, &WordGuess::ReadingDone);
}

// The pointer leads into reading_, whose contents the next accepted reading replaces: use it at
// once and don't keep it.
const std::string* WordGuess::Forced() const {
  return Active() && reading_.For == Wanted() ? &reading_.Forced : nullptr;
}

void WordGuess::Start(std::int32_t position) {
  word_.clear();
  offset_ = position;
  // An Enter still waiting for an earlier word must not place this one; every edit below clears it
  // for the same reason.
  placeWhenRead_ = false;
}

bool WordGuess::Type(char letter) {
  // The word must end within the text: with 174 letters and offset 170, four letters fit and the
  // fifth is refused, as 170 + 4 is not below 174.
  if (offset_ + std::int64_t(word_.size()) >= std::int64_t(shown_.CipherLen)) return false;
  word_ += letter == 'J' ? 'I' : letter;  // the square has no J
  placeWhenRead_ = false;
  Changed();
  return true;
}

void WordGuess::Back() {
  if (word_.empty()) {
    Drop();
    return;
  }
  word_.pop_back();
  placeWhenRead_ = false;
  Changed();
}

void WordGuess::Move(std::int32_t offset) {
  // An empty word counts as one letter, so its offset stays on a real position. For 174 letters
  // and a word of 5 the last offset is 169; a word longer than the text gives a negative value,
  // which the clamp turns into 0.
  const std::int32_t last = shown_.CipherLen - std::int32_t(std::max<std::size_t>(word_.size(), 1));
  offset = std::clamp(offset, 0, std::max(0, last));
  if (offset == offset_) return;
  offset_ = offset;
  placeWhenRead_ = false;
  Changed();
}

void WordGuess::Drop() {
  if (offset_ < 0) return;
  word_.clear();
  // -1 stands for no guess; Changed then starts no reading and UpdateNote empties the note.
  offset_ = -1;
  placeWhenRead_ = false;
  Changed();
}

void WordGuess::Place() {
  if (offset_ < 0 || word_.empty()) return;
  if (!(reading_.For == Wanted())) {
    placeWhenRead_ = true;  // placed when the board has read it, if it stands
    UpdateNote();
    return;
  }
  placeWhenRead_ = false;
  // contradicts_ belongs to the current reading here, because UpdateNote runs before Place, also
  // when ReadingDone calls it for a waiting Enter.
  if (contradicts_) {
    QApplication::beep();
    return;
  }
  // Word and offset are copied first because Drop clears both; the guess is gone before the owner
  // hears of the request.
  const QString crib = QString::fromLatin1(word_.data(), qsizetype(word_.size()));
  const std::int32_t offset = offset_;
  Drop();
  emit placeRequested(crib, offset);
}

void WordGuess::Reread() {
  // Unlike an edit, this keeps a waiting Enter, which then depends on the new reading.
  if (Active()) Changed();
}

GuessInputs WordGuess::Wanted() const { return GuessInputsOf(shown_, placed_, word_, offset_); }

void WordGuess::Changed() {
  if (offset_ >= 0 && !word_.empty()) {
    GuessInputs wanted = Wanted();
    // No reading is needed when the answer is at hand or already asked for. While another one
    // runs, only requested_ is replaced, so several quick keystrokes cost one further reading, of
    // the latest guess.
    if (!(wanted == reading_.For) && !(readingRunning_ && wanted == requested_)) {
      requested_ = std::move(wanted);
      if (!readingRunning_) {
        readingRunning_ = true;
        watcher_->setFuture(QtConcurrent::run(pool_, &ReadGuess, requested_));
      }
    }
  }
  UpdateNote();
  // true tells listeners that the guess or its inputs may have changed; ReadingDone sends false,
  // when only the answer is new.
  emit changed(true);
}

void WordGuess::ReadingDone() {
  readingRunning_ = false;
  GuessReading result = watcher_->future().result();
  const GuessInputs wanted = Wanted();
  // A reading of an earlier guess never replaces one of the guess in front (typed and taken back).
  if (result.For == wanted || !(reading_.For == wanted)) reading_ = std::move(result);
  // The guess was dropped or emptied during the reading: there is nothing to announce or place.
  if (offset_ < 0 || word_.empty()) return;
  if (!(reading_.For == wanted)) {
    requested_ = wanted;  // the guess changed while it was read
    readingRunning_ = true;
    watcher_->setFuture(QtConcurrent::run(pool_, &ReadGuess, requested_));
    return;
  }
  UpdateNote();
  emit changed(false);
  // Last, since Place relies on the reading and the contradiction flag just updated, and may drop
  // the guess.
  if (placeWhenRead_) Place();
}

void WordGuess::UpdateNote() {
  GuessNote said;
  if (offset_ >= 0) {
    const bool read = reading_.For == Wanted();
    said = DescribeGuess(shown_, word_, offset_, read ? &reading_ : nullptr, placeWhenRead_);
  }
  // Listeners hear only of real changes, though this runs at every edit and every answer.
  if (said.Text == note_ && said.Contradicts == contradicts_) return;
  note_ = said.Text;
  contradicts_ = said.Contradicts;
  emit noteChanged();
}

}  // namespace kestrune
