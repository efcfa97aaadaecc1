// One undoable step of a solve: the solver state before and after a change, restored through a callback.
// SPDX-License-Identifier: MIT
#pragma once

#include <QUndoCommand>
#include <functional>

#include "core/solver_state.h"

namespace kestrune {

// A snapshot step. The change it records has already been made when the step is pushed, so its first
// redo does nothing; later undo and redo hand the saved state to restore.
class StateStep : public QUndoCommand {
 public:
  using Restore = std::function<void(const bifid::SolverState&)>;

  StateStep(const QString& text, const bifid::SolverState& before, const bifid::SolverState& after,
            Restore restore);

  void undo() override;
  void redo() override;

  const bifid::SolverState& Before() const { return before_; }
  const bifid::SolverState& After() const { return after_; }

 private:
  bifid::SolverState before_;
  bifid::SolverState after_;
  Restore restore_;
  bool done_ = true;
};

}  // namespace kestrune
