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

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

  // Runs the program, or with a shell command line (a script given "$0" as the program) the shell, in the
  // test's folder.
  Run Start(const QStringList& arguments, bool display, const QString& script = {}) {
    QProcess program;
    program.setProcessEnvironment(Environment(display));
    program.setWorkingDirectory(folder.path());
    if (script.isEmpty())
      program.start(KESTRUNE_PROGRAM, arguments);
    else
      program.start("/bin/sh", QStringList{"-c", script, KESTRUNE_PROGRAM} + arguments);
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
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(PathOf("pipe")).constData(), 0600) == 0);
    // A name that is not UTF-8, as an older system or another encoding may have left one.
    const QByteArray latin1Name = QFile::encodeName(folder.path()) + "/caf\xE9.kestrune";
    const int file = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(file >= 0);
    QCOMPARE(::write(file, Example.constData(), std::size_t(Example.size())), ssize_t(Example.size()));
    ::close(file);
#endif
  }

  void cleanupTestCase() {
#ifdef Q_OS_UNIX
    ::unlink((QFile::encodeName(folder.path()) + "/caf\xE9.kestrune").constData());  // a name Qt cannot spell
#endif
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
    // Short options together, as the parser reads them: the help wins.
    QTest::newRow("-hv") << QStringList{"-hv"} << false << 0 << "^Usage: "
                         << "";
    QTest::newRow("-vh") << QStringList{"-vh"} << false << 0 << "^Usage: "
                         << "";
    QTest::newRow("print a missing file")
        << QStringList{"--print", missing} << false << 2 << ""
        << "kestrune: Cannot read \"" + missing + "\": No such file or directory.\n";
    QTest::newRow("print a folder") << QStringList{"--print", folder.path()} << false << 2 << ""
                                    << "^kestrune: Cannot read \"" + folder.path() + "\": ";
#ifdef Q_OS_UNIX
    // Special files are refused at once: a named pipe would otherwise be waited on for ever.
    const QString pipe = folder.filePath("pipe");
    QTest::newRow("print a named pipe") << QStringList{"--print", pipe} << false << 2 << ""
                                        << "kestrune: Cannot read \"" + pipe + "\": It is a named pipe, not a file.\n";
    QTest::newRow("open a named pipe") << QStringList{pipe} << true << 2 << ""
                                       << "kestrune: Cannot read \"" + pipe + "\": It is a named pipe, not a file.\n";
    QTest::newRow("print a device") << QStringList{"--print", "/dev/null"} << false << 2 << ""
                                    << "kestrune: Cannot read \"/dev/null\": It is a device, not a file.\n";
#endif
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

#ifdef Q_OS_UNIX
  // Output that does not arrive is an error: one line on standard error and exit code 1, not silence.
  void standardOutputFails_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QString>("reason");
    const QStringList print{"--print", "example.kestrune"};
    QTest::newRow("print to a full disk") << print << "> /dev/full" << "The disk is full";
    QTest::newRow("print, output closed") << print << ">&-" << "It is closed";
    QTest::newRow("version to a full disk") << QStringList{"--version"} << "> /dev/full" << "The disk is full";
    QTest::newRow("help, output closed") << QStringList{"--help"} << ">&-" << "It is closed";
  }
  void standardOutputFails() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, redirection);
    QFETCH(QString, reason);
    if (redirection.contains("/dev/full") && !QFileInfo::exists("/dev/full")) QSKIP("no /dev/full here");
    const Run run = Start(arguments, false, "exec \"$0\" \"$@\" " + redirection);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), "kestrune: Cannot write to standard output: " + reason + ".\n");
  }

  // A file whose name is not UTF-8 is printed; the window refuses it with the reason, since it would save
  // the session under another name.
  void nameNotInUtf8() {
    const QString named = "exec \"$0\" \"$@\" \"$(printf 'caf\\351.kestrune')\"";
    const Run printed = Start({"--print"}, false, named);
    QCOMPARE(printed.err, QByteArray());
    QCOMPARE(printed.exitCode, 0);
    QVERIFY(printed.out.startsWith("VvIiG OoRrD RrHhC \n"));
    const Run opened = Start({}, true, named);
    QCOMPARE(opened.exitCode, 2);
    QCOMPARE(QString::fromUtf8(opened.err),
             "kestrune: Cannot open \"caf\\xE9.kestrune\": Its name is not valid UTF-8, so the session "
             "could not be saved under it again. Rename the file and open it once more.\n");
  }
#endif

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
