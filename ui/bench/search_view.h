// The bench's search view: the key square searched for in the background, the best squares found, and the
// period settled by search.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/crib_board.h"
#include "core/solver_state.h"
#include "ui/bench/derived_from.h"
#include "ui/session/placed_crib.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThreadPool;
class QTimer;
class QTreeWidget;

namespace kestrune {

// The cells a search must keep, 25 characters (a letter, or '.' for a free cell), for a state: the square's
// filled cells and the cells the board of placed cribs (under state's period) deduces from them. The one
// place where knowledge from other views joins the search. Cribs that contradict each other or the square,
// or that the board refuses, add nothing. With cribs it reads the board, which can take seconds: call it
// off the window's thread (a debug build checks).
std::string FixedCellsForSearch(const bifid::SolverState& state,
                                const std::vector<bifid::PlacedCrib>& cribs = {});

// Searches squares on worker threads (every core but one, at least one) while the solver goes on working,
// keeping every filled cell of the square. A progress bar, the best plaintext so far and the best squares
// found follow it; Stop ends it at once; it stops by itself when a square reads as English beyond doubt
// (the core's decisive test), or when its time is up. Choosing a listed square previews it; the solver takes
// the whole square or the chosen cells. The view never changes the solver state itself: it asks its owner.
// A search under one period keeps to the cribs placed under it (their letters read at their places), and
// nothing it lists breaks one. Settling the period searches the candidate periods 2 to 20, the strongest
// evidence first (bifid::SettlePeriod), without keeping the filled cells; each square it lists is shown with
// its rows moved together with its columns (which reads every text alike) to agree with them where some
// order does.
//
// Every square listed carries the state it was found for (DerivedFrom): the text, the period and the placed
// cribs of a search under one period, the text alone when settling. A square whose state is no longer the
// one in front, or that disagrees with the filled cells, is greyed and can be neither previewed nor taken,
// and the verdict says what changed. While a search runs, a change of the cells, the placed cribs or the
// period starts it again from the new state, keeping the squares that still hold; a new ciphertext stops it.
class SearchView : public QWidget {
  Q_OBJECT

 public:
  explicit SearchView(QWidget* parent = nullptr);
  // Stops a search under way and waits for its threads, which end within a few milliseconds.
  ~SearchView() override;

  // Takes the state searches start from (a copy, replaced by every call). A search under way that read a
  // part that changed starts again, or stops for a new text; listed squares that no longer hold are greyed.
  void refresh(const bifid::SolverState& state);

  // Takes the cribs placed on the board: a search under the current period keeps to them. Like a
  // change of the state, a change of the current period's cribs starts a search under way again.
  void setPlacedCribs(const PlacedCribList& placed);

  bool running() const;
  // The seed of the next search; by default each search takes a fresh one. For reproducible runs.
  void setSeed(std::uint64_t seed);

 public slots:
  // Searches squares under the current period for up to the time limit.
  void start();
  // Searches the candidate periods 2 to 20, the strongest evidence first and given the most, until one
  // turns decisive or the time is up.
  void settlePeriod();
  // Ends a search under way at once, keeping what it found.
  void stop();

 signals:
  // The chosen square to preview: its period, 25 letters and the state it was found for, or period 0, ""
  // and a key made from nothing for none.
  void previewChanged(std::int32_t period, const QString& cells, const kestrune::DerivedFrom& from);
  // The solver asked to take cells (25 characters: a letter, or '.' to leave the cell as it is) under
  // period, found for the state from.
  void takeRequested(std::int32_t period, const QString& cells, const kestrune::DerivedFrom& from);
  // A period search ended: the settled period and a sentence saying so, or period 0 and which were tried,
  // for the text of from.
  void periodSettled(std::int32_t period, const QString& note, const kestrune::DerivedFrom& from);
  // A search started or ended.
  void runningChanged(bool running);

 private:
  struct Run;  // one search's threads and what they found, shared with them

  PlacedCribList placed_;

  // Starts a search from the state in front. again: the search under way is replaced by this one (the
  // state it read changed), keeping the squares found that still hold, and why names the change.
  void Begin(bool settle, bool again = false, const QString& why = {});
  // Follows a change of the state in front: starts a search under way again, or stops it, and greys what
  // no longer holds.
  void Follow();
  void Poll();
  void ShowFindings();
  void Finish();
  // Greys the listed squares that no longer hold and says why, and shows the chosen one.
  void ShowHolding();
  void ShowChosen();
  // The chosen row's square, or "" when none is chosen or it no longer holds.
  QString ChosenSquare() const;
  void TakeAll();
  void TakeChosenCells();
  void SetNote(const QString& text);

  bifid::SolverState input_{};
  DerivedFrom now_;       // the state in front, read whole
  DerivedFrom listFrom_;  // what the listed squares were found for
  QString verdict_;       // how the last search ended, while its state is the one in front
  QString shownCells_;    // the preview last announced, and its period
  std::int32_t shownPeriod_ = 0;
  std::uint64_t seed_ = 0;
  bool seedGiven_ = false;
  std::shared_ptr<Run> run_;
  std::int64_t shownVersion_ = -1;  // the run's list version last shown
  QString stopNote_;                // why the search under way was stopped, when not by the user
  QString tableCells_;              // the square the chosen-cells table shows

  QThreadPool* pool_;
  QTimer* timer_;
  QPushButton* search_;
  QPushButton* settle_;
  QPushButton* stop_;
  QSpinBox* limit_;
  QProgressBar* progress_;
  QLabel* note_;
  QPlainTextEdit* plaintext_;
  QTreeWidget* results_;
  QTableWidget* cells_;
  QPushButton* takeAll_;
  QPushButton* takeChosen_;
};

}  // namespace kestrune
