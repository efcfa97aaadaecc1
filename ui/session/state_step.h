// One undoable step of a solve: everything the solve holds before and after a change, restored through a
// callback.
// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUndoCommand>
#include <functional>

#include "core/solver_state.h"
#include "ui/session/placed_crib.h"

namespace kestrune {

// What a solve keeps beside the solver state, all of it saved with the session and all of it in the undo
// history: the cribs kept, the user's notes and the cribs placed on the board. A new kind of extra is one more member here (compared by
// the defaulted ==); every step then snapshots it without further work.
struct SolveExtras {
  QStringList cribs;
  QString notes;
  PlacedCribList placed;

  friend bool operator==(const SolveExtras&, const SolveExtras&) = default;
};

// The whole of a solve at one moment.
struct SolveSnapshot {
  bifid::SolverState state;
  SolveExtras extras;
};

// A snapshot step. The change it records has already been made when the step is pushed, so its first
// redo does nothing; later undo and redo hand the saved snapshot to restore. A step made with a merge key
// takes in the next step of the same key that follows within MergePause of its last change, so that
// typing in the notes undoes one pause's worth at a time, as in a text editor.
class StateStep : public QUndoCommand {
 public:
  using Restore = std::function<void(const SolveSnapshot&)>;
  static constexpr qint64 MergePause = 1500;  // milliseconds
  enum MergeKey { NoMerge = -1, NotesTyping = 1 };

  StateStep(const QString& text, SolveSnapshot before, SolveSnapshot after, Restore restore,
            MergeKey mergeKey = NoMerge);

  void undo() override;
  void redo() override;
  int id() const override { return mergeKey_; }
  bool mergeWith(const QUndoCommand* other) override;

  const SolveSnapshot& Before() const { return before_; }
  const SolveSnapshot& After() const { return after_; }

 private:
  SolveSnapshot before_;
  SolveSnapshot after_;
  Restore restore_;
  MergeKey mergeKey_;
  QElapsedTimer sinceLastChange_;
  bool done_ = true;
};

}  // namespace kestrune
