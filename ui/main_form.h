// The main window: the Designer form, its handlers, and the redraw from the solver state.
// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/solver_state.h"
#include "ui/session/state_step.h"

class QPlainTextEdit;
class QUndoStack;
namespace Ui {
class TBifid_GUI;  // generated from main_form.ui
}

class TBifid_GUI : public QWidget {
  Q_OBJECT

 public:
  explicit TBifid_GUI(QWidget* parent = nullptr);
  ~TBifid_GUI() override;

  // The solver state, read-only, for tests and tools that compare the window with it.
  const bifid::SolverState& State() const { return state_; }

  // Fills the key square with empty cells.
  void FormCreate();
  // Replaces the worksheet's text with the clipboard's and takes its ciphertext in; redraws nothing.
  // A very long text is shown by its start with a line that says how much of it that is. Tells the user
  // when the text did not fit.
  void PasteClick();
  // Takes the selected period (none while the user types) and redraws; a text that is no number is
  // reported and changes nothing.
  void ComboBox1Change();
  // Stores the character just before the caret into the cell it stands by, recomputes the plaintext
  // when the character counts, and redraws. Runs for a key released in the square whose press the square
  // also had.
  void SquareKeyUp();
  // Rewrites the square (red when a letter repeats) and the worksheet from the solver state.
  void Redraw();

  // Operations for the program's other views (the bench, undo, session files). The form stays the one
  // owner of the solver state: each operation stores, deciphers when the square changed, redraws this
  // window as Redraw does, records one undoable step when something changed and emits StateChanged once.
  // Letters are "A".."Z" (lower case taken as upper) or EmptyCell; anything else empties the cell.
  void SetCell(int cell, char letter);
  // Sets cells 0..24 from the first 25 characters of cells (fewer: the rest is emptied).
  void SetSquare(std::string_view cells, const QString& stepName);
  // Any period of 1 or more; the period list shows it, selected when it is one of its entries.
  void SetAnyPeriod(std::int32_t period);
  // Moves rows and columns together (see bifid::RelabelSquare); a bad order changes nothing.
  void Relabel(const std::array<int, 5>& order);
  void ClearSquare();
  // Clears the text, the period and the square, as at start-up.
  void NewPuzzle();
  // Takes a whole state over (an opened or recovered session) as one step, plaintext recomputed.
  void ReplaceState(const bifid::SolverState& state, const QString& stepName);

  // What a solve keeps beside the solver state: the cribs kept and the user's notes. Kept here so that
  // they live as long as the state, whether or not a view that edits them is open. Each change is an undo
  // step like a change of the state (notes typed without a pause merge into one) and emits ExtrasChanged;
  // setting what is already there changes nothing.
  const kestrune::SolveExtras& Extras() const { return extras_; }
  const QStringList& Cribs() const { return extras_.cribs; }
  void SetCribs(const QStringList& cribs);
  const QString& Notes() const { return extras_.notes; }
  void SetNotes(const QString& notes);
  // Replaces every extra at once, as one step named stepName.
  void SetExtras(const kestrune::SolveExtras& extras, const QString& stepName);
  // The cribs placed on the bench's board, each with the period and offset it was placed under: extras
  // like the cribs, so each change is an undo step too.
  const kestrune::PlacedCribList& PlacedCribs() const { return extras_.placed; }
  void SetPlacedCribs(const kestrune::PlacedCribList& placed);

  // Every change of the solve, one step each: the solver state and the extras beside it.
  QUndoStack* UndoStack() const { return undoStack_; }

  // Keys down in the square are forgotten: their releases, wherever they land, are no keystrokes. For the
  // window's shortcuts, whose keys belong to them (the undo keys here, the session's actions).
  void ForgetKeysDown();

 signals:
  // After every change of the solver state, from this window's handlers or the operations above.
  void StateChanged();
  // After the cribs or the notes changed.
  void ExtrasChanged();
  // NewPuzzle ran: views drop what they held for the old puzzle outside the solve (a crib being typed).
  void PuzzleStarted();
  // The user asked for the bench (its button or F2).
  void BenchRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void RedrawSquare();
  void PeriodEdited();
  // Records the change from before to the current state as one step named stepName (none when only the
  // plaintext differs) and tells the other views.
  void Record(const bifid::SolverState& before, const QString& stepName);
  // The solve as it is, for an undo step to put its change back into.
  kestrune::SolveSnapshot Snapshot() const;
  // Puts a saved snapshot back (undo, redo): when the state differs, plaintext recomputed, both boxes and
  // the period list redrawn.
  void Restore(const kestrune::SolveSnapshot& snapshot);
  // Records the change of the extras to after as one step (merged as mergeKey says) and tells the views.
  void ChangeExtras(kestrune::SolveExtras after, const QString& stepName,
                    kestrune::StateStep::MergeKey mergeKey = kestrune::StateStep::NoMerge);
  // Changes the square through change(), then deciphers when it changed, redraws and records.
  template <typename Change>
  void ChangeSquare(const QString& stepName, Change change);
  void ShowPeriodInList();
  // Redraws both boxes and the period list for a state taken over whole, plaintext recomputed.
  void ShowWholeState();

  std::unique_ptr<Ui::TBifid_GUI> ui;
  bifid::SolverState state_;
  QUndoStack* undoStack_;
  kestrune::SolveExtras extras_;
  std::vector<quint64> keysDownInSquare_;  // keys whose press the square had and whose release it awaits
  bool compositionAwaitsRelease_ = false;  // an input method put a character in; its key is not up yet
  bool shownOnce_ = false;
};

namespace kestrune {

// Shows an error's message the way the program reports every failure: a stop icon, one OK button, the
// application's name as caption, and a full stop added when the message ends in a character after ".".
void ShowException(QWidget* parent, const std::exception& error);

// Places the main window inside the available area of its screen, the window manager's frame included:
// where the form was made to open when that fits, else moved as little as it takes. On a screen smaller
// than the form the window fills the area and its contents scroll, each control where the form puts it.
// Call before the window is first shown, and again once the window manager has framed it.
void FitOnScreen(TBifid_GUI& form);

// Shows text in a text box the way every redraw does: the text replaced whole (skipped when it is already
// there) and the caret put after it.
void ReplaceText(QPlainTextEdit* box, const QString& text);

}  // namespace kestrune
