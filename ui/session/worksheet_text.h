// The session's text as the window shows it, for the command line, the clipboard, a text file and the
// printer.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "core/solver_state.h"

namespace kestrune {

// What the large text box shows once a whole state is taken over (opened, recovered, undone to): with a
// period of 1 or more, the worksheet of the state deciphered afresh, each line followed by a line break;
// without one, the pasted text as the window shows it.
QString ShownText(const bifid::SolverState& state);

// The worksheet to keep outside the program: "Period N" (left out when none is chosen), an empty line,
// the shown text, an empty line and the five lines of the square. Each line ends with a line break.
QString ExportText(const bifid::SolverState& state);

}  // namespace kestrune
