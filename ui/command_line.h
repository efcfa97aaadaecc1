// The command line: a session to open at start-up, --print, --help and --version.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

#include "ui/session/session_file.h"

namespace kestrune {

// Call first in main: opens what is closed of standard input, output and error on the null device, so
// that no file the program opens later takes their place. Output is opened for reading only, so that
// writing to a standard output that was closed still fails, and is reported.
void GuardStandardStreams();

// True when the arguments ask for something done without a window (--print, --help, --version and their
// short forms, alone or together as in -hv), so that no display is needed: the caller then makes a
// QCoreApplication, not a QApplication, and calls RunWithoutWindow.
bool WantsNoWindow(int argc, char* argv[]);

// Prints the worksheet of a session, the help or the version to standard output and returns 0; for an
// unreadable or refused session file, or arguments it cannot use, writes one line to standard error and
// returns 2; when standard output cannot take it all (closed, a full disk), one line and 1. argc and argv
// are main's after the application object took its own options out: a file is opened by its name as
// given, bytes that are not UTF-8 included. Needs a QCoreApplication.
int RunWithoutWindow(int argc, char* argv[]);

// What the window starts with: the session named on the command line, read (none when no file is named).
struct StartRequest {
  std::optional<Session> session;
  QString path;
  int exitCode = 0;  // 2 when the program must end before showing its window
};

// Reads the window's command line (argc and argv as for RunWithoutWindow). An unknown option, more than
// one file, a file that cannot be read or is refused, or one whose name is not UTF-8 (a session is saved
// under the name it came from, which the program could not spell) gives one line on standard error (also
// shown in a message box when standard error goes nowhere a user looks, as when a file manager starts the
// program) and exit code 2. Needs a QApplication.
StartRequest ReadStartRequest(int argc, char* argv[]);

}  // namespace kestrune
