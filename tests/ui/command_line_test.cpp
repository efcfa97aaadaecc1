// The built program run from the command line: --print against the worksheet the core lays out, --help,
// --version, the exit codes and one-line messages of every refusal, and a session opened at start-up.
// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/worksheet.h"
#include "session_test_support.h"

using namespace kestrune_test;

namespace {

struct Run {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

QString Joined(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines)
    text += QString::fromLatin1(line.data(), qsizetype(line.size())) + u'\n';
  return text;
}

// The example session as a user would save it: a partial square, cribs and notes that --print leaves out.
const QByteArray Example = R"({
    "format": "kestrune-session",
    "version": 1,
    "period": 5,
    "square": "ABCDEFGHIKLM.............",
    "pasted": "VIGDQ ORDIP\nRHCRL OC, p=5\n",
    "cribs": ["WAIT"],
    "notes": "not printed"
})";

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder;

  QString PathOf(const QString& name) const { return folder.filePath(name); }

  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(PathOf(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // The program's environment: its own state and settings folders, and a display only when asked for.
  QProcessEnvironment Environment(bool display) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    if (display) environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_STATE_HOME", folder.filePath("state"));
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
    return environment;
  }

  Run Start(const QStringList& arguments, bool display) {
    QProcess program;
    program.setProcessEnvironment(Environment(display));
    program.start(KESTRUNE_PROGRAM, arguments);
    Run run;
    if (!program.waitForFinished(120000)) {
      program.kill();
      program.waitForFinished();
      return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
  }

 private slots:
  void initTestCase() {
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(folder.filePath("runtime")));
    QVERIFY(QFile::setPermissions(folder.filePath("runtime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Write("example.kestrune", Example);
  }

  // --print writes exactly the lines the window shows after deciphering the session, and needs no display.
  void printsTheWorksheet() {
    const Run run = Start({"--print", PathOf("example.kestrune")}, false);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const bifid::SolverState state = MakeState("VIGDQ ORDIP\r\nRHCRL OC, p=5\r\n", 5, "ABCDEFGHIKLM");
    QCOMPARE(QString::fromUtf8(run.out), Joined(bifid::WorksheetLines(state)));
    QVERIFY(run.out.startsWith("VvIiG OoRrD RrHhC \ngDdQq dIiPp cRrLl \n"));
  }

  // Without a period there is no worksheet: the window shows the pasted text, and so does --print.
  void printsThePastedTextWithoutAPeriod() {
    Write("unset.kestrune",
          QByteArray(Example).replace("\"period\": 5", "\"period\": 0").replace("p=5\\n", "caf\u00e9"));
    const Run run = Start({"--print", PathOf("unset.kestrune")}, false);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), QString("VIGDQ ORDIP\nRHCRL OC, caf\u00e9\n"));
  }

  void answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // a leading "^" asks only for the start
    QTest::addColumn<QString>("err");
    const QString missing = folder.filePath("missing.kestrune");
    const QString damaged = folder.filePath("damaged.kestrune");
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << "Kestrune 1.0.0\n"
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << false << 0 << "Kestrune 1.0.0\n"
                        << "";
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << "^Usage: "
                            << "";
    QTest::newRow("-h after a file") << QStringList{"x.kestrune", "-h"} << false << 0 << "^Usage: "
                                     << "";
    QTest::newRow("print a missing file")
        << QStringList{"--print", missing} << false << 2 << ""
        << "kestrune: Cannot read \"" + missing + "\": No such file or directory.\n";
    QTest::newRow("print a folder") << QStringList{"--print", folder.path()} << false << 2 << ""
                                    << "^kestrune: Cannot read \"" + folder.path() + "\": ";
    QTest::newRow("print a damaged file")
        << QStringList{"--print", damaged} << false << 2 << ""
        << "kestrune: \"" + damaged +
               "\" is damaged: expected \"period\" to be a whole number from 0 (none chosen) "
               "to 2147483647.\n";
    QTest::newRow("print nothing") << QStringList{"--print"} << false << 2 << ""
                                   << "kestrune: --print needs one session file.\n";
    QTest::newRow("print two files") << QStringList{"--print", "a", "b"} << false << 2 << ""
                                     << "kestrune: --print needs one session file.\n";
    QTest::newRow("unknown option with --print") << QStringList{"--print", "--bogus", "a"} << false << 2 << ""
                                                 << "kestrune: Unknown option 'bogus'.\n";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << ""
                                    << "kestrune: Unknown option 'bogus'.\n";
    QTest::newRow("open a missing file")
        << QStringList{missing} << true << 2 << ""
        << "kestrune: Cannot read \"" + missing + "\": No such file or directory.\n";
    QTest::newRow("open a damaged file")
        << QStringList{damaged} << true << 2 << ""
        << "kestrune: \"" + damaged +
               "\" is damaged: expected \"period\" to be a whole number from 0 (none chosen) "
               "to 2147483647.\n";
    QTest::newRow("open two files") << QStringList{"a", "b"} << true << 2 << ""
                                    << "kestrune: Give one session file at most.\n";
    QTest::newRow("-- then --print, a file name") << QStringList{"--", "--print"} << true << 2 << ""
                                                  << "kestrune: Cannot read \"--print\": No such file or directory.\n";
  }
  void answers() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    Write("damaged.kestrune", QByteArray(Example).replace("\"period\": 5", "\"period\": -5"));
    const Run run = Start(arguments, display);
    QCOMPARE(run.exitCode, exitCode);
    const auto matches = [](const QByteArray& actual, const QString& expected) {
      return expected.startsWith(u'^') ? actual.startsWith(expected.mid(1).toUtf8())
                                       : actual == expected.toUtf8();
    };
    QVERIFY2(matches(run.out, out), run.out.constData());
    QVERIFY2(matches(run.err, err), run.err.constData());
    QVERIFY(run.err.count('\n') <= 1);
  }

  // kestrune FILE opens the session at start-up (it goes first in the recent files), a name after "--"
  // being a file's whatever it looks like; with nothing unsaved no recovery copy is made, so a start that
  // only opens a file, or does nothing, leaves none.
  void opensAtStartUp_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("opened");  // the file among the recent files afterwards; empty for none
    QTest::newRow("a file") << QStringList{PathOf("example.kestrune")} << PathOf("example.kestrune");
    QTest::newRow("a file named --print") << QStringList{"--", "--print"} << PathOf("--print");
    QTest::newRow("no arguments") << QStringList() << QString();
  }
  void opensAtStartUp() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, opened);
    QDir(folder.filePath("state")).removeRecursively();
    QDir(folder.filePath("config")).removeRecursively();
    Write("--print", Example);
    QProcess program;
    program.setProcessEnvironment(Environment(true));
    program.setWorkingDirectory(folder.path());
    program.start(KESTRUNE_PROGRAM, arguments);
    QVERIFY(program.waitForStarted());
    const auto recent = [this] {
      return QSettings(folder.filePath("config/Kestrune/Kestrune.conf"), QSettings::IniFormat)
          .value("RecentSessions")
          .toStringList();
    };
    if (!opened.isEmpty()) {
      QTRY_COMPARE_WITH_TIMEOUT(recent(), QStringList{opened}, 60000);
    } else {
      QTest::qWait(1500);
      QCOMPARE(recent(), QStringList());
    }
    QTest::qWait(1500);  // past the moment a recovery copy would be written
    QVERIFY(!QFileInfo::exists(folder.filePath("state")));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
  }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
