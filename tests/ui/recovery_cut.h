// The sessions the recovery cut helper writes, and a way to run it.
// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>

#include "session_test_support.h"

namespace kestrune_test {

// The nth session the helper writes: the example's text under period n + 4, one crib "n".
inline kestrune::Session CutSession(int n) {
  return {MakeState("VIGDQ ORDIP RHCRL OC", n + 4, "AB"), {QString::number(n)}, {}};
}

#ifdef KESTRUNE_RECOVERY_CUT_HELPER
// Runs the helper on folder until it is killed at the rename of write cut of writes. False when it ended
// any other way.
inline bool RunCutHelper(const QString& folder, int writes, int cut) {
  QProcess helper;
  helper.setProcessChannelMode(QProcess::ForwardedChannels);
  helper.start(QStringLiteral(KESTRUNE_RECOVERY_CUT_HELPER),
               {folder, QString::number(writes), QString::number(cut)});
  return helper.waitForFinished(60000) && helper.exitStatus() == QProcess::CrashExit;
}
#endif

}  // namespace kestrune_test
