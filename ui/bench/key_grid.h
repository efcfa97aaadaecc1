// The bench's key grid: the square's 25 cells edited from the keyboard, the letters that stand twice
// named, a square filled from a keyword, and rows moved together with their columns.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "core/solver_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kestrune {

// Shows the key square as a 5 x 5 grid and turns what the user does there into requests; it never
// changes the solver state itself. Keys in the grid: a letter asks for it in the current cell and moves
// on in reading order (after the last cell to the first); Space, Delete and Backspace ask for the cell
// to be emptied; arrows, Tab and Shift+Tab move between cells; Alt+Up and Alt+Down move the current row
// (with the column of the same number); Escape hands the focus on to the next control.
class KeyGrid : public QWidget {
  Q_OBJECT

 public:
  explicit KeyGrid(QWidget* parent = nullptr);

  // Shows the square of state (only KeySquare is read): letters, cells whose letter stands more than
  // once marked, the line naming those letters, and the preview in the empty cells.
  void refresh(const bifid::SolverState& state);

  // Shows a crib's forced cells (25 characters, a letter or '.') in the cells that are empty; anything
  // shorter or an all-dot text shows none.
  void setPreview(const QString& forcedCells);

  // The cell 0..24 that has the grid's cursor.
  int currentCell() const;
  void setCurrentCell(int cell);

 public slots:
  // Marks the cell that holds letter (a coordinate letter the user picked elsewhere); a letter in no
  // cell, or '\0', clears the mark.
  void highlightLetter(char letter);

 signals:
  // The user typed letter ("A".."Z") into a cell, or emptied it (bifid::EmptyCell).
  void cellEdited(int cell, char letter);
  // The user asked for the whole square: 25 cells row by row, from a keyword fill.
  void squareFilled(const QString& cells);
  // The user moved rows: row and column r go to order[r] (a permutation of 0..4).
  void relabelRequested(const std::array<int, 5>& order);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowCell(int cell);
  void ShowRepeats();
  // Asks for the keyword square, or says that it is the square already shown.
  void Fill();
  // Moves the current row one step (-1 up, +1 down) together with its column.
  void MoveRow(int step);
  void RowDragged(int logical, int oldVisual, int newVisual);
  void Relabel(const std::array<int, 5>& order);

  // What the grid shows, rewritten by every refresh: the square's cells and the preview.
  QString cells_ = QString(bifid::CellCount, bifid::EmptyCell);
  QString preview_ = QString(bifid::CellCount, bifid::EmptyCell);
  char highlight_ = 0;
  std::array<QString, bifid::CellCount> looks_;  // what each cell shows, as last drawn

  QTableWidget* table_;
  QLabel* repeats_;
  QLineEdit* keyword_;
  QComboBox* route_;
  QComboBox* omitted_;
  QPushButton* fill_;
  QLabel* fillNote_;  // says when a fill changed nothing
  QPushButton* rowUp_;
  QPushButton* rowDown_;
};

}  // namespace kestrune
