// The program as the recovery test kills it: a window with its session, a series of edits, then "ready"
// on standard output once its recovery copy holds them all, and nothing more until it is killed.
// Usage: recovery_helper RECOVERY_FOLDER EDITS
// SPDX-License-Identifier: MIT
#include <QDeadlineTimer>
#include <QDir>
#include <cstdio>

#include "recovery_script.h"
#include "session_test_support.h"
#include "ui/session/session_controller.h"

namespace {

// Whether a copy in folder holds the session.
bool CopyHolds(const QDir& folder, const kestrune::Session& session) {
  for (const QString& name : folder.entryList({"*.kestrune"}, QDir::Files)) {
    try {
      if (kestrune_test::SessionDifference(session, kestrune::ReadSessionFile(folder.filePath(name))).isEmpty())
        return true;
    } catch (const kestrune::SessionError&) {
      // Another run's copy, or one being replaced: not this one.
    }
  }
  return false;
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
  while (!CopyHolds(folder, edited)) {
    if (deadline.hasExpired()) return 4;
    QTest::qWait(20);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QApplication::exec();
}
