// Recovery copies without a window: the last session is the newest copy of a run that has ended, never a
// running program's, and older ended copies are cleared away.
// SPDX-License-Identifier: MIT
#include "ui/session/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "session_test_support.h"

using namespace kestrune;
using namespace kestrune_test;

namespace {

Session Numbered(int n) { return {MakeState("ABC", n, ""), {QString::number(n)}, {}}; }

// Puts a copy's time back, so that which is newest does not hang on the clock's resolution.
void Age(const QString& path, int seconds) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(
      file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

QStringList Copies(const QString& folder) { return QDir(folder).entryList({"*.kestrune"}, QDir::Files); }

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  void lastSessionIsTheNewestEndedRun() {
    QTemporaryDir folder;
    QString older, newer;
    {
      RecoveryStore run(folder.path());
      run.Write(Numbered(1));
      older = run.OwnCopy();
    }
    {
      RecoveryStore run(folder.path());
      run.Write(Numbered(2));
      newer = run.OwnCopy();
    }
    Age(older, 120);
    Age(newer, 60);
    RecoveryStore current(folder.path());  // clears the older copy away
    QCOMPARE(current.LastSession(), newer);
    QCOMPARE(Copies(folder.path()), QStringList{QFileInfo(newer).fileName()});
    QCOMPARE(ReadSessionFile(current.LastSession()).cribs, QStringList{"2"});

    current.Write(Numbered(3));  // this run's own copy is never offered to itself
    QCOMPARE(current.LastSession(), newer);
  }

  // Posted sessions are written behind the caller's back, the last one winning, and all of them before
  // the store goes; a session written directly is never overtaken by an older posted one.
  void postedSessionsAreWritten() {
    QTemporaryDir folder;
    QString copy;
    {
      RecoveryStore store(folder.path());
      copy = store.OwnCopy();
      for (int n = 1; n <= 50; ++n) store.Post(Numbered(n));
      store.Flush();
      QCOMPARE(ReadSessionFile(copy).cribs, QStringList{"50"});
      store.Post(Numbered(51));
      store.Write(Numbered(52));
      QCOMPARE(ReadSessionFile(copy).cribs, QStringList{"52"});
      store.Post(Numbered(53));
    }
    QCOMPARE(ReadSessionFile(copy).cribs, QStringList{"53"});
  }

  // A program still running keeps its copy to itself, however long ago it was written.
  void runningProgramsAreLeftAlone() {
    QTemporaryDir folder;
    RecoveryStore running(folder.path());
    running.Write(Numbered(1));
    Age(running.OwnCopy(), 3600);
    RecoveryStore other(folder.path());
    QCOMPARE(other.LastSession(), QString());
    QVERIFY(QFile::exists(running.OwnCopy()));
  }

  void nothingToRecover() {
    QTemporaryDir folder;
    RecoveryStore first(folder.path());
    QCOMPARE(first.LastSession(), QString());
    RecoveryStore missingFolder(folder.filePath("made/when/needed"));
    QVERIFY(!QFileInfo::exists(folder.filePath("made")));  // a run that changes nothing leaves nothing
    missingFolder.Write(Numbered(1));
    QVERIFY(QFileInfo::exists(missingFolder.OwnCopy()));
  }

  // A session larger than the reader takes is not written as a copy either: the last one that reads stays.
  void tooLargeForACopy() {
    QTemporaryDir folder;
    RecoveryStore store(folder.path());
    store.Write(Numbered(1));
    Session large = Numbered(2);
    large.notes = QString(int(SessionSizeLimit), u'n');
    try {
      store.Write(large);
      QFAIL("written");
    } catch (const SessionError& error) {
      QVERIFY2(error.Message().startsWith("Cannot save \"" + store.OwnCopy() + "\": The session would take "),
               qPrintable(error.Message()));
    }
    store.Post(large);  // refused by the writer, which only logs it
    store.Flush();
    QCOMPARE(ReadSessionFile(store.OwnCopy()).cribs, QStringList{"1"});
  }

  // A folder that cannot be made: writes fail with a message, and nothing else goes wrong.
  void unusableFolder() {
    QTemporaryDir folder;
    QFile blocker(folder.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    RecoveryStore store(folder.filePath("file/recovery"));
    QCOMPARE(store.LastSession(), QString());
    try {
      store.Write(Numbered(1));
      QFAIL("written");
    } catch (const SessionError& error) {
      QCOMPARE(error.Message(),
               "Cannot keep a recovery copy in \"" + folder.filePath("file/recovery") + "\".");
    }
  }
};

QTEST_GUILESS_MAIN(RecoveryTest)
#include "recovery_test.moc"
