// A run whose recovery write is cut at its rename, as a kill or a power cut there would leave it: writes
// the sessions numbered 1 to WRITES to its copy and is killed (SIGKILL) as write CUT renames its finished
// file into place. The write path is the program's own; only the system's rename is watched.
// Usage: recovery_cut_helper RECOVERY_FOLDER WRITES CUT
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // rename, declared as it is defined here
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>

#include "recovery_cut.h"
#include "ui/session/recovery.h"

namespace {

int renames = 0;
int cutAt = 0;

}  // namespace

// Every rename of the process comes here, the standard library's included: the executable's own
// definition comes before the C library's.
extern "C" int rename(const char* from, const char* to) noexcept {
  if (++renames == cutAt) kill(getpid(), SIGKILL);
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc != 4) return 2;
  const int writes = std::atoi(argv[2]);
  cutAt = std::atoi(argv[3]);
  kestrune::RecoveryStore store(QString::fromLocal8Bit(argv[1]));
  for (int n = 1; n <= writes; ++n) store.Write(kestrune_test::CutSession(n), {});
  return 0;
}
