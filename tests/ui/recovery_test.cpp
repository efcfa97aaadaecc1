// Recovery copies without a window: every copy of a run that has ended stays listed, whatever other runs
// come and go, until it is taken over, discarded or removed by its own run; a running program's copy is
// never offered to another.
// SPDX-License-Identifier: MIT
#include "ui/session/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "recovery_cut.h"
#include "session_test_support.h"

using namespace kestrune;
using namespace kestrune_test;

namespace {

Session Numbered(int n) { return {MakeState("VIGDQ ORDIP RHCRL OC", n, "AB"), {QString::number(n)}, {}}; }

// Puts a copy's time back, so that which is newest does not hang on the clock's resolution.
void Age(const QString& path, int seconds) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(
      file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

QStringList Paths(const std::vector<RecoveryCopy>& copies) {
  QStringList paths;
  for (const RecoveryCopy& copy : copies) paths << copy.path;
  return paths;
}

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs that start and end do not clear each other's copies away; the list is newest first and says
  // what each holds.
  void everyEndedRunIsListed() {
    QTemporaryDir folder;
    QStringList written;  // oldest first
    for (int n = 1; n <= 3; ++n) {
      RecoveryStore run(folder.path());
      run.Write(Numbered(n + 4), n == 2 ? folder.filePath("named.kestrune") : QString());
      written << run.OwnCopy();
      Age(run.OwnCopy(), 100 - n);
    }
    { RecoveryStore idle(folder.path()); }  // a run that wrote nothing
    RecoveryStore current(folder.path());
    current.Write(Numbered(9), {});  // its own copy is never offered to itself
    const std::vector<RecoveryCopy> copies = current.EndedCopies();
    QCOMPARE(Paths(copies), (QStringList{written[2], written[1], written[0]}));
    QCOMPARE(copies[1].file, folder.filePath("named.kestrune"));
    QCOMPARE(copies[0].file, QString());
    QCOMPARE(copies[0].cipherStart, QString("VIGDQORDIPRH"));
    QCOMPARE(copies[0].period, 7);
    QCOMPARE(copies[0].cells, 2);
    QCOMPARE(copies[0].fault, QString());
    QCOMPARE(ReadSessionFile(copies[2].path).cribs, QStringList{"5"});  // the file member is skipped
  }

  // A copy taken over is gone once released; a discarded one too; one that cannot be read is listed with
  // the reason.
  void claimDiscardAndDamage() {
    QTemporaryDir folder;
    QString first, second;
    {
      RecoveryStore run(folder.path());
      run.Write(Numbered(5), folder.filePath("a.kestrune"));
      first = run.OwnCopy();
    }
    {
      RecoveryStore run(folder.path());
      run.Write(Numbered(6), {});
      second = run.OwnCopy();
    }
    QFile damaged(folder.filePath("recovery-damaged.kestrune"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"format\": ");
    damaged.close();

    RecoveryStore current(folder.path());
    QString file;
    QCOMPARE(current.Claim(first, &file).cribs, QStringList{"5"});
    QCOMPARE(file, folder.filePath("a.kestrune"));
    RecoveryStore other(folder.path());
    QVERIFY(!Paths(other.EndedCopies()).contains(first));  // claimed: not offered meanwhile
    current.Release(first);
    QVERIFY(!QFile::exists(first));

    QVERIFY(RecoveryStore::Discard(second));
    QVERIFY(!QFile::exists(second));
    const std::vector<RecoveryCopy> left = current.EndedCopies();
    QCOMPARE(left.size(), 1u);
    QVERIFY(left[0].fault.contains("unterminated"));
  }

  // Posted sessions are written behind the caller's back, the last one winning, and all of them before
  // the store goes; a session written directly is never overtaken by an older posted one; Remove drops
  // what waits and the copy.
  void postedSessionsAreWritten() {
    QTemporaryDir folder;
    QString copy;
    {
      RecoveryStore store(folder.path());
      copy = store.OwnCopy();
      for (int n = 1; n <= 50; ++n) store.Post(Numbered(n), {});
      store.Flush();
      QCOMPARE(ReadSessionFile(copy).cribs, QStringList{"50"});
      store.Post(Numbered(51), {});
      store.Write(Numbered(52), {});
      QCOMPARE(ReadSessionFile(copy).cribs, QStringList{"52"});
      store.Post(Numbered(53), {});
      store.Remove();
      QVERIFY(!QFile::exists(copy));
      store.Flush();
      QVERIFY(!QFile::exists(copy));
      store.Post(Numbered(54), {});
    }
    QCOMPARE(ReadSessionFile(copy).cribs, QStringList{"54"});
  }

  // A program still running keeps its copy to itself, however long ago it was written, and a write of its
  // in progress too, however it reads.
  void runningProgramsAreLeftAlone() {
    QTemporaryDir folder;
    RecoveryStore running(folder.path());
    running.Write(Numbered(1), {});
    Age(running.OwnCopy(), 3600);
    const QString writing = running.OwnCopy() + ".unfinished-save-Ab12Cd";
    QFile half(writing);
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.write("{\"format\": ");
    half.close();
    RecoveryStore other(folder.path());
    QVERIFY(other.EndedCopies().empty());
    QVERIFY(!RecoveryStore::Discard(running.OwnCopy()));
    QVERIFY_THROWS_EXCEPTION(SessionError, other.Claim(running.OwnCopy(), nullptr));
    QVERIFY(QFile::exists(running.OwnCopy()));
    QVERIFY(QFile::exists(writing));
  }

  // A run killed as a recovery write renames its file into place leaves that file beside its copy (or
  // alone, on its first write) holding its newest state: listed first and marked, and taking it over takes
  // the older copy with it. One killed in the middle of the write leaves a file that does not read: it is
  // removed, and the run's older copy, if any, is offered. Either way no lock of the dead run stays.
  void cutWritesAreRecovered_data() {
    QTest::addColumn<int>("cut");      // the write killed at its rename
    QTest::addColumn<bool>("halved");  // its file then cut in half, as a kill inside the write leaves it
    QTest::addColumn<QStringList>("listed");  // the crib of each copy listed, newest first
    QTest::addColumn<QList<bool>>("unfinished");
    QTest::newRow("first write cut at its rename") << 1 << false << QStringList{"1"} << QList<bool>{true};
    QTest::newRow("third write cut at its rename")
        << 3 << false << QStringList{"3", "2"} << QList<bool>{true, false};
    QTest::newRow("first write cut inside") << 1 << true << QStringList{} << QList<bool>{};
    QTest::newRow("third write cut inside") << 3 << true << QStringList{"2"} << QList<bool>{false};
  }
  void cutWritesAreRecovered() {
    QFETCH(int, cut);
    QFETCH(bool, halved);
    QFETCH(QStringList, listed);
    QFETCH(QList<bool>, unfinished);
    QTemporaryDir folder;
    QVERIFY(RunCutHelper(folder.path(), cut + 1, cut));
    const QDir dir(folder.path());
    const QStringList left = dir.entryList({"*.unfinished-save-*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    QCOMPARE(dir.entryList({"*.lock"}, QDir::Files | QDir::Hidden).size(), 1);  // the dead run's
    if (halved) {
      QFile file(dir.filePath(left[0]));
      QVERIFY(file.resize(file.size() / 2));
    }

    RecoveryStore current(folder.path());
    const std::vector<RecoveryCopy> copies = current.EndedCopies();
    QStringList cribs;
    QList<bool> marks;
    for (const RecoveryCopy& copy : copies) {
      QCOMPARE(copy.fault, QString());
      cribs << ReadSessionFile(copy.path).cribs;
      marks << copy.unfinished;
    }
    QCOMPARE(cribs, listed);
    QCOMPARE(marks, unfinished);
    QCOMPARE(dir.entryList({"*.lock"}, QDir::Files | QDir::Hidden), QStringList());
    if (!copies.empty()) {
      QCOMPARE(SessionDifference(CutSession(cut - (halved ? 1 : 0)), current.Claim(copies[0].path, nullptr)),
               QString());
      current.Release(copies[0].path);
    }
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(current.EndedCopies().empty());
  }

  void nothingToRecover() {
    QTemporaryDir folder;
    RecoveryStore first(folder.path());
    QVERIFY(first.EndedCopies().empty());
    RecoveryStore missingFolder(folder.filePath("made/when/needed"));
    QVERIFY(!QFileInfo::exists(folder.filePath("made")));  // a run that changes nothing leaves nothing
    missingFolder.Write(Numbered(1), {});
    QVERIFY(QFileInfo::exists(missingFolder.OwnCopy()));
  }

  // A session larger than the reader takes is not written as a copy either: the last one that reads stays.
  void tooLargeForACopy() {
    QTemporaryDir folder;
    RecoveryStore store(folder.path());
    store.Write(Numbered(1), {});
    Session large = Numbered(2);
    large.notes = QString(int(SessionSizeLimit), u'n');
    try {
      store.Write(large, {});
      QFAIL("written");
    } catch (const SessionError& error) {
      QVERIFY2(error.Message().startsWith("Cannot save \"" + store.OwnCopy() + "\": The session would take "),
               qPrintable(error.Message()));
    }
    store.Post(large, {});  // refused by the writer, which keeps the fault for the window to say
    store.Flush();
    QVERIFY(store.TakeWriteFault().contains("The session would take "));
    QCOMPARE(ReadSessionFile(store.OwnCopy()).cribs, QStringList{"1"});
  }

  // A folder that cannot be made: writes fail with a message that says why, and nothing else goes wrong.
  void unusableFolder() {
    QTemporaryDir folder;
    QFile blocker(folder.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    RecoveryStore store(folder.filePath("file/state/recovery"));
    QVERIFY(store.EndedCopies().empty());
    try {
      store.Write(Numbered(1), {});
      QFAIL("written");
    } catch (const SessionError& error) {
      QCOMPARE(error.Message(), "Cannot keep a recovery copy in \"" + folder.filePath("file/state/recovery") +
                                    "\": \"" + folder.filePath("file") + "\" is a file, not a folder.");
    }
  }

  // A write that fails on the store's own thread is kept for the window to report, once.
  void failedPostIsReported() {
    QTemporaryDir folder;
    RecoveryStore store(folder.path());
    store.Write(Numbered(1), {});
    QVERIFY(QFile::remove(store.OwnCopy()));
    QVERIFY(QDir().mkdir(store.OwnCopy()));  // a folder where the copy goes
    store.Post(Numbered(2), {});
    store.Flush();
    QVERIFY(!store.TakeWriteFault().isEmpty());
    QCOMPARE(store.TakeWriteFault(), QString());
  }
};

QTEST_GUILESS_MAIN(RecoveryTest)
#include "recovery_test.moc"
