// The priority of the bench's worker threads, below the window's.
// SPDX-License-Identifier: MIT
#pragma once

namespace kestrune {

// Lowers the calling thread below the window's priority, once per thread (the views' pools keep their
// threads). Crib placement and the square search can take both cores; where they compete for them, the
// window goes first, so that typing and redrawing stay quick while the work waits a little longer. Does
// nothing where the system has no per-thread priority.
void YieldToTheWindow();

}  // namespace kestrune
