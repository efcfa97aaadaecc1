// The bench's worksheet view: the worksheet's lines with fixed and open plaintext told apart, the crib
// preview in place, the positions a picked coordinate letter feeds, and a word guessed in place.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/solver_state.h"
#include "ui/bench/worksheet_guess.h"
#include "ui/session/placed_crib.h"

namespace kestrune {

// Shows the lines the main window's worksheet shows (bifid::WorksheetLines), recomputed from a
// deciphered copy of the state on every refresh, so the plaintext is never stale. The last line, the
// whole plaintext, is wrapped into rows of the blocks' width. Fixed plaintext letters are bold, open
// positions dim dots; a crib preview shows in place (italic, green; red where it contradicts a fixed
// letter). Clicking a coordinate letter, or Space or Enter on it, picks it: its symbols and every
// plaintext position it feeds are marked, and letterClicked is emitted. The scroll position stays while
// the state changes. Arrows, Home, End and the page keys move a caret; Escape drops the pick; Ctrl+C
// copies the lines.
//
// A word is guessed in place by typing it on a plaintext position (chosen by a click or the arrows): its
// letters show there as a crib's do, and the board (the cribs placed under the period, the filled cells
// and the guess, read together on a worker thread) tells at once the cells it forces, which show in the
// plaintext they fix, or why it cannot stand; a line at the foot of the view says which. Backspace takes
// the last letter back, Left and Right move the word along the text, a click on a plaintext position moves
// it there; Enter asks for it to be placed on the board (placeRequested) once the board has read it and it
// contradicts nothing, and Escape drops it. A change of the text or the period drops it too.
class WorksheetView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit WorksheetView(QWidget* parent = nullptr);

  void refresh(const bifid::SolverState& state);

  // The crib placement to preview: the crib (letters, any case) at text position offset, and the cells
  // it forces (25 characters, a letter or '.') under period. Period 0 shows none. The forced cells'
  // plaintext shows only while period is the state's period; the crib's letters show under any.
  void setPreview(std::int32_t period, std::int32_t offset, const QString& crib, const QString& forcedCells);

  // Marks plaintext positions for the board: those a placed crib covers (underlined) and those the
  // board's previewed cells fix (underlined thicker, in the preview's colour). Positions beyond either
  // list are not marked; empty lists mark nothing.
  void setBoardMarks(const std::vector<bool>& covered, const std::vector<bool>& fixed);

  // The cribs placed on the board; those placed under the shown period are read with a guess.
  void setPlacedCribs(const PlacedCribList& placed);

  // The word being guessed, upper case ("J" typed as "I", as the square holds it), and its first
  // plaintext position; empty and -1 when none.
  QString guess() const {
    return QString::fromLatin1(guess_->Word().data(), qsizetype(guess_->Word().size()));
  }
  std::int32_t guessOffset() const { return guess_->Offset(); }
  // What the foot of the view says about the guess; empty when there is none.
  QString guessNote() const { return guess_->Note(); }

  // The lines as shown (whole plaintext unwrapped), each followed by a line break; a note when there is
  // nothing to show.
  QString text() const;

  // The picked coordinate letter ("A".."Z"), or 0.
  char pickedLetter() const { return picked_; }

  // Display rows, for finding a character on screen: their count, text, and the rectangle of the
  // character at (row, column) in viewport coordinates.
  int rowCount() const { return int(rows_.size()); }
  QString rowText(int row) const;
  QRect characterRect(int row, int column) const;

 signals:
  // The user picked the coordinate letter ("A".."Z"), or dropped the pick ('\0').
  void letterClicked(char letter);
  // The user placed the guessed word: crib (upper case) at offset under period, the shown one.
  void placeRequested(const QString& crib, std::int32_t period, std::int32_t offset);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // What stands at a character of the display.
  struct Place {
    enum Kind { None, Symbol, Plain } kind = None;
    std::int32_t position = 0;  // the plaintext position, for Plain
    char letter = 0;            // the ciphertext letter, for Symbol
  };
  // A display row: a part of one line.
  struct Row {
    int line = 0;
    int start = 0;
    int length = 0;
    int top = 0;  // pixels below the first row's top
  };
  // How a plaintext position differs from what the square alone gives.
  enum Preview : std::uint8_t { NoPreview, Forced, Crib, CribAgrees, Conflict };

  // A way of drawing a character; see the table in the source.
  enum StyleId : std::uint8_t {
    Symbol,
    SymbolPicked,
    Fixed,
    FixedFed,
    Open,
    OpenFed,
    Previewed,
    Agrees,
    Conflicts,
    StyleCount
  };

  // Works out what stands at a character from the worksheet's layout; PlaceAt reads what this gave.
  Place LocatePlace(int row, int column) const;
  Place PlaceAt(int row, int column) const;
  // The display row at a height below the first row's top (the nearest one above or below the rows).
  int RowAt(int y) const;
  void BuildRows();
  void ComputePreview();
  void ComputeFed();
  void UpdateScrollBars();
  // Works out what every row shows and draws what changed into the canvas, asking for those parts to be
  // painted again; relayout draws every row.
  void Restyle(bool relayout);
  // Fills a row's characters and styles into chars and styles.
  void Classify(int row, std::string& chars, std::string& styles) const;
  // Copies the picture of a character in a style into the canvas at (row, column).
  void Blit(int row, int column, char c, std::uint8_t style);
  // The picture of a character in a style, one cell in size, made the first time it is asked for.
  const QImage& CellImage(char c, std::uint8_t style);
  void RenderAll();
  void Pick(int row, int column);
  void MoveCaret(int row, int column);
  QString Note() const;

  // The guess or its reading changed: the caret follows a word that moved, and the preview shows it.
  void GuessChanged(bool moved);
  void CaretToPosition(std::int32_t position);

  // The state as last refreshed, deciphered; everything below is derived from it.
  bifid::SolverState shown_;
  std::vector<std::string> lines_;
  std::vector<Row> rows_;
  bool laidOut_ = false;
  std::vector<std::vector<Place>> places_;  // what stands at each character of each row
  int columns_ = 0;                         // the widest row

  std::int32_t previewPeriod_ = 0;
  std::int32_t previewOffset_ = 0;
  std::string previewCrib_;            // lower case
  std::string previewForced_;          // 25 cells
  std::vector<std::uint8_t> preview_;  // per plaintext position
  std::string previewLetters_;         // per plaintext position: the letter the preview shows, or 0

  std::vector<bool> boardCovered_;  // per plaintext position
  std::vector<bool> boardFixed_;

  PlacedCribList placed_;
  WordGuess* guess_;               // reads shown_ and placed_
  bool guessInWholeLine_ = false;  // typed in the whole plaintext rather than a block: the caret stays there

  char picked_ = 0;
  std::vector<bool> fed_;  // per plaintext position: fed by the picked letter

  int caretRow_ = 0;
  int caretColumn_ = 0;

  // What each row shows, as last drawn into the canvas: its characters and a StyleId each.
  std::vector<std::string> rowChars_;
  std::vector<std::string> rowStyles_;
  std::vector<bool> rowHasPlain_;  // rows with plaintext, whose look changes with the square
  char pickedDrawn_ = 0;           // the pick the coordinate rows were drawn with

  QImage canvas_;              // every row as drawn, in device pixels
  std::vector<QImage> cells_;  // CellImage's pictures, by style and character
  QFont font_;
  int charWidth_ = 8;  // every character's cell, in pixels
  int lineHeight_ = 16;
  int ascent_ = 12;
};

}  // namespace kestrune
