// Bifid decipherment by period with a full or partial key square.
// SPDX-License-Identifier: MIT
#pragma once

#include "core/solver_state.h"

namespace bifid {

// Recomputes PlainText[0..CipherLen-1] from the ciphertext, the period and the key square, group by
// group; the last group may be short and splits its coordinates at its own length. A plaintext letter
// is EmptyCell when its row letter or column letter is in no cell, or the cell they name is empty.
// A letter standing in several cells takes the lowest-numbered one. Writes nothing else: positions at
// and beyond CipherLen keep their bytes. With Period below 1 it writes nothing at all.
void Decipher(SolverState& state);

}  // namespace bifid
