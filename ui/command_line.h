// The command line: a session to open at start-up, --print, --help and --version.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

#include "ui/session/session_file.h"

namespace kestrune {

// True when the arguments ask for something done without a window (--print, --help, --version and their
// short forms), so that no display is needed: the caller then makes a QCoreApplication, not a
// QApplication, and calls RunWithoutWindow.
bool WantsNoWindow(int argc, char* argv[]);

// Prints the worksheet of a session, the help or the version to standard output and returns 0; for an
// unreadable or refused session file, or arguments it cannot use, writes one line to standard error and
// returns 2. Needs a QCoreApplication.
int RunWithoutWindow();

// What the window starts with: the session named on the command line, read (none when no file is named).
struct StartRequest {
  std::optional<Session> session;
  QString path;
  int exitCode = 0;  // 2 when the program must end before showing its window
};

// Reads the window's command line. An unknown option, more than one file, or a file that cannot be read or
// is refused gives one line on standard error (also shown in a message box when standard error goes
// nowhere a user looks, as when a file manager starts the program) and exit code 2. Needs a QApplication.
StartRequest ReadStartRequest();

}  // namespace kestrune
