// The bench's worksheet view: the worksheet's lines with fixed and open plaintext told apart, the crib
// preview in place, and the positions a picked coordinate letter feeds.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/solver_state.h"

namespace kestrune {

// Shows the lines the main window's worksheet shows (bifid::WorksheetLines), recomputed from a
// deciphered copy of the state on every refresh, so the plaintext is never stale. The last line, the
// whole plaintext, is wrapped into rows of the blocks' width. Fixed plaintext letters are bold, open
// positions dim dots; a crib preview shows in place (italic, green; red where it contradicts a fixed
// letter). Clicking a coordinate letter, or Space or Enter on it, picks it: its symbols and every
// plaintext position it feeds are marked, and letterClicked is emitted. The scroll position stays while
// the state changes. Arrows, Home, End and the page keys move a caret; Escape drops the pick; Ctrl+C
// copies the lines.
class WorksheetView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit WorksheetView(QWidget* parent = nullptr);

  void refresh(const bifid::SolverState& state);

  // The crib placement to preview: the crib (letters, any case) at text position offset, and the cells
  // it forces (25 characters, a letter or '.') under period. Period 0 shows none. The forced cells'
  // plaintext shows only while period is the state's period; the crib's letters show under any.
  void setPreview(std::int32_t period, std::int32_t offset, const QString& crib, const QString& forcedCells);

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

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
  };
  // How a plaintext position differs from what the square alone gives.
  enum Preview : std::uint8_t { NoPreview, Forced, Crib, CribAgrees, Conflict };

  Place PlaceAt(int row, int column) const;
  void BuildRows();
  void ComputePreview();
  void ComputeFed();
  void UpdateScrollBars();
  void Pick(int row, int column);
  void MoveCaret(int row, int column);
  QString Note() const;

  // The state as last refreshed, deciphered; everything below is derived from it.
  bifid::SolverState shown_;
  std::vector<std::string> lines_;
  std::vector<Row> rows_;
  int columns_ = 0;  // the widest row

  std::int32_t previewPeriod_ = 0;
  std::int32_t previewOffset_ = 0;
  std::string previewCrib_;    // lower case
  std::string previewForced_;  // 25 cells
  std::vector<std::uint8_t> preview_;  // per plaintext position
  std::string previewLetters_;         // per plaintext position: the letter the preview shows, or 0

  char picked_ = 0;
  std::vector<bool> fed_;  // per plaintext position: fed by the picked letter

  int caretRow_ = 0;
  int caretColumn_ = 0;

  QFont font_, boldFont_, italicFont_;
  double charWidth_ = 8;
  int lineHeight_ = 16;
  int ascent_ = 12;
};

}  // namespace kestrune
