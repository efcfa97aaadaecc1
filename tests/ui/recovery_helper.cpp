// The program as the recovery test kills it: a window with its session, a series of edits, then "ready"
// on standard output once its recovery copy holds them all, and nothing more until it is killed.
// Usage: recovery_helper RECOVERY_FOLDER EDITS
// SPDX-License-Identifier: MIT
#include <QDeadlineTimer>
#include <cstdio>

#include "recovery_script.h"
#include "session_test_support.h"
#include "ui/session/session_controller.h"

namespace {

// Whether the program's own copy holds the session (another run's copy may hold the same for a moment).
bool CopyHolds(const QString& copy, const kestrune::Session& session) {
  try {
    return kestrune_test::SessionDifference(session, kestrune::ReadSessionFile(copy)).isEmpty();
  } catch (const kestrune::SessionError&) {
    return false;  // not written yet, or being replaced
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) return 2;
  kestrune_test::SetUpApplication();
  TBifid_GUI form;
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  kestrune::SessionController session(form, folder.path());
  form.show();
  if (!QTest::qWaitForWindowActive(&form)) return 3;
  kestrune_test::PlayRecoveryScript(form, std::atoi(argv[2]));
  // The copy follows the window within about a second, later on a loaded machine: wait for it rather than
  // for a fixed time, so that the kill comes only once there is something to lose.
  const kestrune::Session edited{form.State(), form.Cribs(), form.Notes()};
  const QDeadlineTimer deadline(60000);
  while (!CopyHolds(session.RecoveryCopyPath(), edited)) {
    if (deadline.hasExpired()) return 4;
    QTest::qWait(20);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QApplication::exec();
}
