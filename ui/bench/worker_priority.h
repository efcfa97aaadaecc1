// The priority of the bench's worker threads, below the window's, and pools let go without waiting.
// SPDX-License-Identifier: MIT
#pragma once

class QThreadPool;

namespace kestrune {

// Lowers the calling thread below the window's priority, once per thread (the views' pools keep their
// threads). Crib placement and the square search can take both cores; where they compete for them, the
// window goes first, so that typing and redrawing stay quick while the work waits a little longer. Does
// nothing where the system has no per-thread priority.
void YieldToTheWindow();

// Lets a view's pool go without waiting for work that cannot be stopped (a board read on thousands of
// cribs): the pool is taken from its parent and goes when its work is done, so that closing a window
// never waits for a reading. Only the program's exit waits for such work, before the core's tables go.
// Call from the view's destructor, after asking its work to stop; nullptr does nothing.
void LetFinish(QThreadPool* pool);

}  // namespace kestrune
