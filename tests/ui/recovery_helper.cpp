// The program as the recovery test kills it: a window with its session, a series of edits, then "ready"
// on standard output once the recovery copy has had time to follow, and nothing more until it is killed.
// Usage: recovery_helper RECOVERY_FOLDER EDITS
// SPDX-License-Identifier: MIT
#include <cstdio>

#include "recovery_script.h"
#include "ui/session/session_controller.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) return 2;
  kestrune_test::SetUpApplication();
  TBifid_GUI form;
  kestrune::SessionController session(form, QString::fromLocal8Bit(argv[1]));
  form.show();
  if (!QTest::qWaitForWindowActive(&form)) return 3;
  kestrune_test::PlayRecoveryScript(form, std::atoi(argv[2]));
  QTest::qWait(1500);  // three times the most the copy may lag
  std::printf("ready\n");
  std::fflush(stdout);
  return QApplication::exec();
}
