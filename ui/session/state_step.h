// One undoable step of a solve: what a change altered, kept as small as the change, and restored through
// callbacks.
// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUndoCommand>
#include <functional>
#include <memory>
#include <optional>

#include "core/solver_state.h"
#include "ui/session/placed_crib.h"

namespace kestrune {

// What a solve keeps beside the solver state, all of it saved with the session and all of it in the undo
// history: the cribs kept, the user's notes and the cribs placed on the board. A new kind of extra is one
// more member here (compared by the defaulted ==) and one more in StateStep's record of a change.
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

// A change of a text as one stretch replaced: at At, Removed gave way to Inserted. Any change of a text
// can be put so; typing, deleting and pasting change one stretch, and cost what that stretch holds.
struct TextChange {
  qsizetype At = 0;
  QString Removed;
  QString Inserted;
  // For a text only inserted or only removed, how many places further left the same change could stand:
  // "l" typed into "hello" at 3 or 4 makes the same text. Zero otherwise.
  qsizetype Slack = 0;

  // The change from before to after: what lies between their longest common start and their longest
  // common end (which never overlap), with the slack it has. No change gives empty texts at the end of
  // the common start.
  static TextChange Between(const QString& before, const QString& after);
  // The text before the change, from the text after it; and the reverse. The text must be the one the
  // change was made from or to (checked in debug builds).
  QString Undone(const QString& after) const;
  QString Redone(const QString& before) const;
  // This change and then next (made on the text this one left) as one change, when next's stretch touches
  // or overlaps the text this one inserted, as when typing goes on or is taken back, the slack of either
  // taken where it brings them together; nullopt when the two lie apart. What the two leave as it was is
  // trimmed off the ends.
  std::optional<TextChange> FollowedBy(const TextChange& next) const;

  friend bool operator==(const TextChange&, const TextChange&) = default;
};

// A step of the history. The change it records has already been made when the step is pushed, so its
// first redo does nothing; later undo and redo take the solve as it is (current) and put back what the
// change altered, handing the result to restore. It keeps only what the change altered: the states when
// they differ, the cribs or the placed cribs when they differ, and of the notes the stretch changed, so
// that a step of typing costs what was typed, not a copy of the notes.
//
// A step made with a merge key takes in the next step of the same key that follows within MergePause of
// its last change, so that typing in the notes undoes one pause's worth at a time, as in a text editor;
// as there, typing somewhere else in the notes starts a step of its own.
class StateStep : public QUndoCommand {
 public:
  using Restore = std::function<void(const SolveSnapshot&)>;
  using Current = std::function<SolveSnapshot()>;
  static constexpr qint64 MergePause = 1500;  // milliseconds
  enum MergeKey { NoMerge = -1, NotesTyping = 1 };

  StateStep(const QString& text, const SolveSnapshot& before, const SolveSnapshot& after, Restore restore,
            Current current, MergeKey mergeKey = NoMerge);
  ~StateStep() override;

  void undo() override;
  void redo() override;
  int id() const override { return mergeKey_; }
  bool mergeWith(const QUndoCommand* other) override;

  // The bytes the step holds, itself and what it keeps of the change, for telling what a step costs.
  qsizetype StoredBytes() const;
  // The notes' change the step records.
  const TextChange& NotesChange() const { return notes_; }

 private:
  struct States;  // the solver states before and after, kept only when they differ
  template <typename T>
  using Pair = std::optional<std::pair<T, T>>;

  // The solve as current is, with what this step altered set to how it was before (or after) the change.
  SolveSnapshot Side(bool before) const;

  std::unique_ptr<States> states_;
  Pair<QStringList> cribs_;
  Pair<PlacedCribList> placed_;
  TextChange notes_;
  Restore restore_;
  Current current_;
  MergeKey mergeKey_;
  QElapsedTimer sinceLastChange_;
  bool done_ = true;
};

}  // namespace kestrune
