// Snapshot steps of the undo history.
// SPDX-License-Identifier: MIT
#include "ui/session/state_step.h"

#include <utility>

namespace kestrune {

StateStep::StateStep(const QString& text, const bifid::SolverState& before, const bifid::SolverState& after,
                     Restore restore)
    : QUndoCommand(text), before_(before), after_(after), restore_(std::move(restore)) {}

void StateStep::undo() {
  done_ = false;
  restore_(before_);
}

void StateStep::redo() {
  if (std::exchange(done_, false)) return;  // pushed after the change was made
  restore_(after_);
}

}  // namespace kestrune
