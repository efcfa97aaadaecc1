// The bench's board view: every placed crib read together with the square, its equations, contradictions,
// deductions and starting squares.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/solver_state.h"
#include "ui/bench/derived_from.h"
#include "ui/session/placed_crib.h"

template <typename T>
class QFutureWatcher;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QThreadPool;
class QTreeWidget;

class QScrollArea;

namespace kestrune {

// What the board asks the grid and the worksheet to show: cells previewed (25 characters, a letter or '.';
// empty for none), and per plaintext position whether a placed crib covers it and whether the previewed
// cells fix its letter, all read from the state From.
struct BoardMarks {
  QString Cells;
  std::vector<bool> Covered;
  std::vector<bool> Fixed;
  DerivedFrom From;
};

// The placed cribs of the current period and the filled cells, read as one board (bifid::ReadBoardDetails)
// on a worker thread after every change, so that typing elsewhere never waits for it. Shows the placed
// cribs (those of another period greyed and left out), a note that says whether the board holds (and
// when it does not, which cribs clash and why, with nothing written), the equations numbered 1-5 as the
// grid numbers rows and columns, the deductions (each with why it follows) and the best starting squares
// with the plaintext each reads. The deductions are previewed until a start is chosen, which previews that
// start instead. Apply deductions and Apply start ask for one step each, only while the reading shown is
// of the state in front: while a reading is under way the note says so and nothing can be applied. Delete
// in the placed cribs, or Remove, takes a crib off the board. It never changes the solver state itself.
class BoardView : public QWidget {
  Q_OBJECT

 public:
  explicit BoardView(QWidget* parent = nullptr);
  ~BoardView() override;

  // Takes the state the board is read on (a copy, replaced by every call); read again only when the
  // ciphertext, the period or the square differ from the last reading, and only while the view is shown.
  void refresh(const bifid::SolverState& state);

  // The placed cribs, in the order shown, every period's.
  const PlacedCribList& placedCribs() const { return placed_; }
  // Replaces the placed cribs (from the form); emits nothing.
  void setPlacedCribs(const PlacedCribList& placed);

  // What is shown, for tests and screen readers: the note, the equations, the deductions' lines and the
  // starts' lines.
  QString note() const;
  QStringList deductionLines() const;
  QStringList startLines() const;
  // True while a reading is under way or waiting to start.
  bool reading() const { return running_ || stale_; }

 signals:
  // The user took a crib off the board.
  void placedCribsChanged(const kestrune::PlacedCribList& placed);
  // Cells to preview and positions to mark changed.
  void marksChanged(const kestrune::BoardMarks& marks);
  // The user asked to write these cells (25 characters, '.' to leave a cell) as one step named stepName.
  void applyRequested(const QString& cells, const QString& stepName);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sizes the why's area to its text at the area's width, up to three lines.
  void FitWhy();
  // A reading is made from the text, the period, the cells and the current period's cribs.
  using Inputs = DerivedFrom;
  struct Result;

  static Result Read(const Inputs& inputs);
  void Changed();
  void Update();
  void Start();
  void Finished();
  void Show(const Result& result);
  void ShowList();
  void ChooseStart();
  void ShowWhy();
  void EmitMarks();
  void Remove();
  void ApplyDeductions();
  void ApplyStart();
  QStringList DeductionTexts() const;  // the deductions' lines for deduced_

  bifid::SolverState input_{};
  PlacedCribList placed_;
  bool stale_ = false;
  QStringList listTexts_;  // the placed cribs' lines as shown
  std::vector<bool> listLeft_;
  bool running_ = false;
  Inputs requested_;
  Inputs shownFor_;
  QFutureWatcher<Result>* watcher_;
  QThreadPool* pool_;

  // The reading shown.
  bool consistent_ = true;
  QString deduced_;              // 25 characters
  std::vector<QString> starts_;  // 25 characters each: the start's new cells, '.' elsewhere
  std::vector<QString> why_;     // per cell
  BoardMarks marks_;

  QLabel* note_;
  QListWidget* list_;
  QPushButton* remove_;
  QPlainTextEdit* equations_;
  QListWidget* deductions_;
  QLabel* whyLabel_;
  QScrollArea* whyArea_;  // the why, as tall as its lines up to three, then scrolling
  QPushButton* applyDeductions_;
  QTreeWidget* startList_;
  QPushButton* applyStart_;
};

}  // namespace kestrune
