// Snapshot steps of the undo history.
// SPDX-License-Identifier: MIT
#include "ui/session/state_step.h"

#include <utility>

namespace kestrune {

StateStep::StateStep(const QString& text, SolveSnapshot before, SolveSnapshot after, Restore restore,
                     MergeKey mergeKey)
    : QUndoCommand(text),
      before_(std::move(before)),
      after_(std::move(after)),
      restore_(std::move(restore)),
      mergeKey_(mergeKey) {
  sinceLastChange_.start();
}

void StateStep::undo() {
  done_ = false;
  restore_(before_);
}

void StateStep::redo() {
  if (std::exchange(done_, false)) return;  // pushed after the change was made
  restore_(after_);
}

bool StateStep::mergeWith(const QUndoCommand* other) {
  // The stack asks only about a step of the same key that was just pushed, on top of this one.
  const auto* next = static_cast<const StateStep*>(other);
  if (sinceLastChange_.elapsed() > MergePause) return false;
  after_ = next->after_;
  sinceLastChange_.restart();
  return true;
}

}  // namespace kestrune
