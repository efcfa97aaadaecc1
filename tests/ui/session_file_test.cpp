// Session files without a window: the written format, round trips of every kind of state, the refusal
// of damaged, hostile and newer files, each with its message, and writes that fail on a full disk or are
// cut short by a kill.
// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "session_test_support.h"
#include "ui/session/worksheet_text.h"

#ifdef Q_OS_UNIX
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

using namespace kestrune;
using namespace kestrune_test;

namespace {

const QString Name = QStringLiteral("t.kestrune");

// A session file with each member given as JSON text; a null member is left out.
QByteArray Document(const char* format, const char* version, const char* period, const char* square,
                    const char* pasted, const char* cribs, const char* notes) {
  QByteArrayList members;
  const auto add = [&members](const char* name, const char* value) {
    if (value != nullptr) members << QByteArray("\"") + name + "\": " + value;
  };
  add("format", format);
  add("version", version);
  add("period", period);
  add("square", square);
  add("pasted", pasted);
  add("cribs", cribs);
  add("notes", notes);
  return "{" + members.join(", ") + "}";
}

// The example file with one member replaced (or, with a null value, left out).
QByteArray WithMember(const char* member, const char* value) {
  const char* format = "\"kestrune-session\"";
  const char* version = "1";
  const char* period = "5";
  const char* square = "\"ABCDEFGHIK...............\"";
  const char* pasted = "\"VIGDQ ORDIP\\nRHCRL OC\\n\"";
  const char* cribs = "[\"THE\"]";
  const char* notes = "\"\"";
  const std::string_view name = member;
  if (name == "format") format = value;
  if (name == "version") version = value;
  if (name == "period") period = value;
  if (name == "square") square = value;
  if (name == "pasted") pasted = value;
  if (name == "cribs") cribs = value;
  if (name == "notes") notes = value;
  return Document(format, version, period, square, pasted, cribs, notes);
}

// The example file with a "placedCribs" member of the given JSON text added at the end.
QByteArray WithPlaced(const char* placed) {
  return WithMember("notes", "\"\"").chopped(1) + ", \"placedCribs\": " + placed + "}";
}

QString Damaged(const QString& member, const QString& expected) {
  return QStringLiteral("\"t.kestrune\" is damaged: expected \"%1\" to be %2.").arg(member, expected);
}

const QString PlacedForm = QStringLiteral(
    "a list of cribs, each with a \"crib\" of letters A to Z, a \"period\" of 1 or more and an \"offset\" "
    "from 0 to 799");
const QString PeriodRange = QStringLiteral("a whole number from 0 (none chosen) to 2147483647");
const QString SquareCells = QStringLiteral("25 characters, each a capital A to Z or \".\"");
const QString NotJson =
    QStringLiteral("\"t.kestrune\" is not a Kestrune session: expected JSON text, but near byte ");
const QString NoFormat = QStringLiteral(
    "\"t.kestrune\" is not a Kestrune session: expected an object with \"format\": \"kestrune-session\".");

QString NotUtf8(int byte) {
  return QStringLiteral("\"t.kestrune\" is not a Kestrune session: expected UTF-8 text, but byte %1 is not.")
      .arg(byte);
}

// A JSON text of count line breaks.
QByteArray LineBreaks(int count) { return "\"" + QByteArray("\\n").repeated(count) + "\""; }

// What a paste hands the solver for a text with line feeds: each line break CR LF.
std::string Pasted(std::string text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Puts a file's time back, as if it were written that long ago.
void Age(const QString& path, int seconds) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(
      file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// A session whose file takes about size bytes.
Session OfSize(int size) { return {MakeState("VIGDQ ORDIP", 5, "AB"), {"WAIT"}, QString(size, u'n')}; }

#ifdef Q_OS_UNIX
// How a write in a child process went: refused with a message, done, or the child killed.
struct ChildWrite {
  bool refused = false;
  bool killed = false;
  QString message;
};

// Runs write in a child process in which no file may grow beyond limit bytes (RLIMIT_FSIZE), the real write
// path against a disk that fills up. With killedAtLimit the child dies at the first byte past it (the
// default action of SIGXFSZ), as a program killed in the middle of a write; otherwise the write fails.
ChildWrite WriteInChild(std::int64_t limit, bool killedAtLimit, const std::function<void()>& write) {
  int channel[2];
  if (::pipe(channel) != 0) qFatal("no pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (!killedAtLimit) ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{rlim_t(limit), rlim_t(limit)};
    ::setrlimit(RLIMIT_FSIZE, &size);
    QByteArray report = "written";
    int code = 0;
    try {
      write();
    } catch (const SessionError& error) {
      report = error.what();
      code = 3;
    }
    [[maybe_unused]] const auto sent = ::write(channel[1], report.constData(), std::size_t(report.size()));
    ::_exit(code);
  }
  ::close(channel[1]);
  QByteArray report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 3, WIFSIGNALED(status), QString::fromUtf8(report)};
}
#endif

}  // namespace

Q_DECLARE_METATYPE(std::string)

class SessionFileTest : public QObject {
  Q_OBJECT

 private slots:
  // The format as a user would find it in the file, members in this order.
  void writtenFormat() {
    const Session session{MakeState(Pasted("VIGDQ ORDIP\nRHCRL OC, p=5\n"), 5, "ABCDEFGHIK"),
                          {"THE", "SIGNAL"},
                          "Row 2: \"KLMNO\"?"};
    QCOMPARE(SessionBytes(session), QByteArray("{\n"
                                               "    \"format\": \"kestrune-session\",\n"
                                               "    \"version\": 1,\n"
                                               "    \"period\": 5,\n"
                                               "    \"square\": \"ABCDEFGHIK...............\",\n"
                                               "    \"pasted\": \"VIGDQ ORDIP\\nRHCRL OC, p=5\\n\",\n"
                                               "    \"cribs\": [\"THE\",\"SIGNAL\"],\n"
                                               "    \"notes\": \"Row 2: \\\"KLMNO\\\"?\"\n"
                                               "}\n"));
  }

  // Written and read back, every kind of state comes back as it was, and writes the same bytes again.
  void roundTrip_data() {
    QTest::addColumn<std::string>("pasted");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QStringList>("cribs");
    QTest::addColumn<QString>("notes");
    QTest::newRow("new puzzle") << std::string() << 0 << QString() << QStringList() << QString();
    QTest::newRow("worked example") << Pasted("VIGDQ ORDIP\nRHCRL OC, p=5\n") << 5
                                    << "ABCDEFGHIKLMNOPQRSTUVWXYZ" << QStringList{"WAIT"} << "done";
    QTest::newRow("pasted without a period")
        << Pasted("VIGDQ ORDIP\n") << 0 << "AB......................." << QStringList() << QString();
    QTest::newRow("Latin-1, lone CR, CR before CR LF")
        << std::string("Caf\xE9 \xBF AB\rCD\r\r\nEF\t\x7F") << 7 << "QWERTYUIOPASDFGHKLZXCVBNM"
        << QStringList() << QString();
    QTest::newRow("cut to 999, ending in a lone CR")
        << Pasted(std::string(997, 'A') + "\nBC") << 11 << "" << QStringList() << QString();
    QTest::newRow("more than 800 letters") << std::string(990, 'Q') << 9 << "Q" << QStringList() << QString();
    QTest::newRow("zero bytes in the paste")
        << std::string("AB\0CD\0\0E", 8) << 5 << "ABCDE" << QStringList() << QString();
    QTest::newRow("largest period") << std::string("ABCDEFG") << 2147483647 << "ABC" << QStringList()
                                    << QString();
    QTest::newRow("repeated letters in the square")
        << std::string("EEEE") << 5 << "EEEEE" << QStringList() << QString();
    QTest::newRow("cribs and notes in any script")
        << std::string("AB") << 6 << "" << QStringList{"ÄÖ", "😀", "", "\"\\"}
        << QStringLiteral("line 1\nline 2\t\"quoted\" \\ \u2028 \u0000 end");
    // The JSON reader would drop a byte order mark standing as a character inside a text.
    QTest::newRow("byte order marks in cribs and notes")
        << std::string("AB") << 6 << "" << QStringList{QStringLiteral("\uFEFF"), QStringLiteral("A\uFEFFB")}
        << QStringLiteral("\uFEFF\u00E9 \uFEFF");
  }
  void roundTrip() {
    QFETCH(std::string, pasted);
    QFETCH(int, period);
    QFETCH(QString, cells);
    QFETCH(QStringList, cribs);
    QFETCH(QString, notes);
    const Session session{MakeState(pasted, period, cells.toStdString()), cribs, notes};
    const QByteArray bytes = SessionBytes(session);
    const Session read = ParseSession(bytes, Name);
    QCOMPARE(SessionDifference(session, read), QString());
    QVERIFY(read.state == Deciphered(read.state));  // plaintext recomputed on reading
    QCOMPARE(SessionBytes(read), bytes);
  }

  // Placed cribs are written right after the kept cribs and come back in their order; a file written before
  // the board (no "placedCribs") opens with none, and a session with none writes no such member.
  void placedCribs() {
    Session session{MakeState(Pasted("VIGDQ ORDIP\nRHCRL OC\n"), 5, "ABCDEFGHIK"), {"THE"}, "n"};
    session.placedCribs = {{"KEEPER", 7, 40}, {"THE", 5, 0}, {"LIGHTHOUSE", 2147483647, 799}};
    const QByteArray bytes = SessionBytes(session);
    QVERIFY2(
        bytes.contains("    \"cribs\": [\"THE\"],\n    \"placedCribs\": [{\"crib\":\"KEEPER\",\"offset\":40,"
                       "\"period\":7},{\"crib\":\"THE\",\"offset\":0,\"period\":5},"),
        bytes.constData());
    const Session read = ParseSession(bytes, Name);
    QCOMPARE(SessionDifference(session, read), QString());
    QCOMPARE(SessionBytes(read), bytes);

    const Session earlier = ParseSession(WithMember("notes", "\"\""), Name);
    QVERIFY(earlier.placedCribs.isEmpty());
    QCOMPARE(ParseSession(WithPlaced("[]"), Name).placedCribs.size(), 0);
    QVERIFY(!SessionBytes(earlier).contains("placedCribs"));
  }

  // A period typed with a minus acts as none; it is written as none.
  void negativePeriodIsWrittenAsNone() {
    const Session session{MakeState("AB", -4, ""), {}, {}};
    QCOMPARE(ParseSession(SessionBytes(session), Name).state.Period, 0);
  }

  // After a long paste and a short one, PasteBuffer still holds the long one's tail beyond the zero byte.
  void keptPasteLeavesAnEarlierPasteOut() {
    bifid::SolverState state;
    bifid::LoadCipherText(state, "ABCDEFGHIJKLMNOP");
    bifid::LoadCipherText(state, "XY");
    QCOMPARE(KeptPaste(state), std::string_view("XY"));
    bifid::LoadCipherText(state, std::string_view("X\0Y", 3));
    QCOMPARE(KeptPaste(state), std::string_view("X\0Y", 3));
  }

  // A file saved by hand in an editor: a byte order mark, spacing, unknown members and 5.0 for 5.
  void lenientWhereHarmless() {
    const QByteArray bytes =
        "\xEF\xBB\xBF  {\"notes\": \"n\", \"written by\": \"hand\", \"period\": 5.0, "
        "\"cribs\": [], \"square\": \"A........................\", \"pasted\": \"AB\", "
        "\"version\": 1, \"format\": \"kestrune-session\"}\r\n";
    const Session session = ParseSession(bytes, Name);
    QCOMPARE(session.state.Period, 5);
    QCOMPARE(session.notes, QString("n"));
    QCOMPARE(session.state.CipherLen, 2);
  }

  void refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // a message ending in "byte " is a prefix: the rest is Qt's
    QTest::newRow("too large")
        << QByteArray(SessionSizeLimit + 1, ' ')
        << "\"t.kestrune\" is too large for a Kestrune session, which has at most 1048576 bytes.";
    const QByteArray latin1 = WithMember("notes", "\"caf\xE9\"");
    QTest::newRow("Latin-1 byte") << latin1 << NotUtf8(int(latin1.indexOf('\xE9')) + 1);
    QTest::newRow("counted from the byte order mark")
        << QByteArray("\xEF\xBB\xBF{\"a\": \"\xFF\"}") << NotUtf8(11);
    QTest::newRow("overlong slash") << QByteArray("{\"a\": \"\xC0\xAF\"}") << NotUtf8(8);
    QTest::newRow("encoded surrogate") << QByteArray("{\"a\": \"\xED\xA0\x80\"}") << NotUtf8(8);
    QTest::newRow("beyond U+10FFFF") << QByteArray("{\"a\": \"\xF4\x90\x80\x80\"}") << NotUtf8(8);
    QTest::newRow("cut inside a character") << QByteArray("{\"a\": \"\xE2\x82") << NotUtf8(8);
    QTest::newRow("empty file")
        << QByteArray()
        << "\"t.kestrune\" is not a Kestrune session: expected JSON text, but the file is empty.";
    QTest::newRow("only spaces")
        << QByteArray("\xEF\xBB\xBF \r\n")
        << "\"t.kestrune\" is not a Kestrune session: expected JSON text, but the file is empty.";
    QTest::newRow("truncated") << WithMember("notes", "\"\"").chopped(20) << NotJson;
    QTest::newRow("trailing text") << WithMember("notes", "\"\"") + " {}" << NotJson;
    QTest::newRow("nested too deep") << QByteArray(100000, '[') << NotJson;
    QTest::newRow("a list, not an object") << QByteArray("[1, 2]") << NoFormat;
    QTest::newRow("no format") << WithMember("format", nullptr) << NoFormat;
    QTest::newRow("another format") << WithMember("format", "\"kestrune-settings\"") << NoFormat;
    QTest::newRow("newer version")
        << WithMember("version", "2")
        << "\"t.kestrune\" was saved by a newer version of Kestrune (session format 2); "
           "this version reads format 1.";
    QTest::newRow("newer version, other members changed")
        << Document("\"kestrune-session\"", "7", nullptr, nullptr, nullptr, nullptr, nullptr)
        << "\"t.kestrune\" was saved by a newer version of "
           "Kestrune (session format 7); this version reads format 1.";
    QTest::newRow("no version") << WithMember("version", nullptr)
                                << "\"t.kestrune\" is damaged: \"version\" is missing.";
    QTest::newRow("version 0") << WithMember("version", "0")
                               << Damaged("version", "a whole number, 1 or more");
    QTest::newRow("version as text") << WithMember("version", "\"1\"")
                                     << Damaged("version", "a whole number, 1 or more");
    QTest::newRow("version 1.5") << WithMember("version", "1.5")
                                 << Damaged("version", "a whole number, 1 or more");
    QTest::newRow("no period") << WithMember("period", nullptr)
                               << "\"t.kestrune\" is damaged: \"period\" is missing.";
    QTest::newRow("negative period") << WithMember("period", "-1") << Damaged("period", PeriodRange);
    QTest::newRow("period beyond 32 bits")
        << WithMember("period", "2147483648") << Damaged("period", PeriodRange);
    QTest::newRow("huge period") << WithMember("period", "1e300") << Damaged("period", PeriodRange);
    QTest::newRow("fractional period") << WithMember("period", "5.5") << Damaged("period", PeriodRange);
    QTest::newRow("period as text") << WithMember("period", "\"5\"") << Damaged("period", PeriodRange);
    QTest::newRow("period null") << WithMember("period", "null") << Damaged("period", PeriodRange);
    QTest::newRow("square of 24") << WithMember("square", "\"ABCDEFGHIK..............\"")
                                  << Damaged("square", SquareCells);
    QTest::newRow("square of 26") << WithMember("square", "\"ABCDEFGHIK................\"")
                                  << Damaged("square", SquareCells);
    QTest::newRow("square in lower case")
        << WithMember("square", "\"abcdefghik...............\"") << Damaged("square", SquareCells);
    QTest::newRow("square with a digit")
        << WithMember("square", "\"ABCDEFGHI1...............\"") << Damaged("square", SquareCells);
    QTest::newRow("square with a space")
        << WithMember("square", "\"ABCDEFGHI ...............\"") << Damaged("square", SquareCells);
    QTest::newRow("square with an accent")
        << WithMember("square", "\"ABCDEFGHI\xC3\x89...............\"") << Damaged("square", SquareCells);
    QTest::newRow("square as a list") << WithMember("square", "[\"A\"]") << Damaged("square", "a text");
    QTest::newRow("no square") << WithMember("square", nullptr)
                               << "\"t.kestrune\" is damaged: \"square\" is missing.";
    QTest::newRow("pasted as a number") << WithMember("pasted", "12") << Damaged("pasted", "a text");
    QTest::newRow("pasted with an emoji")
        << WithMember("pasted", "\"AB\xF0\x9F\x98\x80\"")
        << "\"t.kestrune\" is damaged: expected \"pasted\" to hold only characters "
           "the program keeps (up to U+00FF), but character 3 is U+1F600.";
    QTest::newRow("pasted with U+0100")
        << WithMember("pasted", "\"\\u0100\"")
        << "\"t.kestrune\" is damaged: expected \"pasted\" to hold only characters "
           "the program keeps (up to U+00FF), but character 1 is U+0100.";
    const QString tooLong =
        Damaged("pasted", "a text of at most 999 characters, each line break counting as two");
    QTest::newRow("pasted of 1000") << WithMember("pasted", ("\"" + std::string(1000, 'A') + "\"").c_str())
                                    << tooLong;
    QTest::newRow("500 line breaks pasted") << WithMember("pasted", LineBreaks(500).constData()) << tooLong;
    QTest::newRow("no pasted") << WithMember("pasted", nullptr)
                               << "\"t.kestrune\" is damaged: \"pasted\" is missing.";
    QTest::newRow("cribs as text") << WithMember("cribs", "\"THE\"") << Damaged("cribs", "a list of texts");
    QTest::newRow("a crib as a number")
        << WithMember("cribs", "[\"THE\", 3]") << Damaged("cribs", "a list of texts");
    QTest::newRow("a crib as a list")
        << WithMember("cribs", "[[\"THE\"]]") << Damaged("cribs", "a list of texts");
    QTest::newRow("no cribs") << WithMember("cribs", nullptr)
                              << "\"t.kestrune\" is damaged: \"cribs\" is missing.";
    QTest::newRow("placed cribs as text") << WithPlaced("\"KEEPER\"") << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib as text")
        << WithPlaced("[\"KEEPER\"]") << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib without a period")
        << WithPlaced("[{\"crib\": \"KEEPER\", \"offset\": 4}]") << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib in lower case")
        << WithPlaced("[{\"crib\": \"keeper\", \"period\": 7, \"offset\": 4}]")
        << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib without letters")
        << WithPlaced("[{\"crib\": \"\", \"period\": 7, \"offset\": 4}]")
        << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib under period 0")
        << WithPlaced("[{\"crib\": \"THE\", \"period\": 0, \"offset\": 4}]")
        << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib at offset 800")
        << WithPlaced("[{\"crib\": \"THE\", \"period\": 7, \"offset\": 800}]")
        << Damaged("placedCribs", PlacedForm);
    QTest::newRow("a placed crib at a negative offset")
        << WithPlaced("[{\"crib\": \"THE\", \"period\": 7, \"offset\": -1}]")
        << Damaged("placedCribs", PlacedForm);
    QTest::newRow("notes as a number") << WithMember("notes", "5") << Damaged("notes", "a text");
    QTest::newRow("no notes") << WithMember("notes", nullptr)
                              << "\"t.kestrune\" is damaged: \"notes\" is missing.";
  }
  void refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
      ParseSession(bytes, Name);
      QFAIL("the file was taken");
    } catch (const SessionError& error) {
      if (message.endsWith(QLatin1StringView("byte ")))
        QVERIFY2(error.Message().startsWith(message), qPrintable(error.Message()));
      else
        QCOMPARE(error.Message(), message);
    }
  }

  // The example's members each at the edge they may reach, taken.
  void edgesTaken() {
    const QByteArray fullPaste = LineBreaks(499).chopped(1) + "A\"";  // 998 characters and one letter
    QCOMPARE(ParseSession(WithMember("pasted", fullPaste.constData()), Name).state.CipherLen, 1);
    QCOMPARE(ParseSession(WithMember("pasted", "\"\\u00ff\\u0000\""), Name).state.CipherLen, 0);
    QCOMPARE(ParseSession(WithMember("period", "0"), Name).state.Period, 0);
    QCOMPARE(ParseSession(WithMember("period", "2147483647"), Name).state.Period, 2147483647);
    QCOMPARE(ParseSession(WithMember("square", "\"JJJJJJJJJJJJJJJJJJJJJJJJJ\""), Name).state.KeySquare[24],
             'J');
  }

  void fileErrors() {
    QTemporaryDir folder;
    const QString missing = folder.filePath("missing.kestrune");
    const auto messageOf = [](const auto& action) {
      try {
        action();
      } catch (const SessionError& error) {
        return error.Message();
      }
      return QString();
    };
    QVERIFY(messageOf([&] { ReadSessionFile(missing); }).startsWith("Cannot read \"" + missing + "\": "));
    QCOMPARE(messageOf([&] { ReadSessionFile(folder.path()); }),
             "Cannot read \"" + folder.path() + "\": It is a folder, not a file.");
#ifdef Q_OS_UNIX
    QCOMPARE(messageOf([&] { ReadSessionFile("/dev/null"); }),
             QString("Cannot read \"/dev/null\": It is a device, not a file."));
#endif

    const QString large = folder.filePath("large.kestrune");
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(3 * SessionSizeLimit));
    file.close();
    QCOMPARE(messageOf([&] { ReadSessionFile(large); }),
             "\"" + large + "\" is too large for a Kestrune session, which has at most 1048576 bytes.");

    const QString nowhere = folder.filePath("no folder/x.kestrune");
    QVERIFY(
        messageOf([&] { WriteSessionFile(nowhere, {}); }).startsWith("Cannot save \"" + nowhere + "\": "));
    QVERIFY(!QFile::exists(nowhere));
    QCOMPARE(messageOf([&] { WriteSessionFile(folder.path(), {}); }),
             "Cannot save \"" + folder.path() + "\": It is a folder.");
  }

  // One limit for writing and reading: a session the reader would refuse is not written, and says so.
  void largestSessionReadsBack() {
    QTemporaryDir folder;
    const QString path = folder.filePath("large.kestrune");
    Session largest = OfSize(0);
    largest.notes = QString(int(SessionSizeLimit - SessionBytes(largest).size()), u'n');
    QCOMPARE(SessionBytes(largest).size(), SessionSizeLimit);
    WriteSessionFile(path, largest);
    QCOMPARE(SessionDifference(largest, ReadSessionFile(path)), QString());

    Session larger = largest;
    larger.notes += u'\u00e9';  // two bytes in UTF-8
    try {
      WriteSessionFile(path, larger);
      QFAIL("written");
    } catch (const SessionError& error) {
      QCOMPARE(error.Message(), "Cannot save \"" + path +
                                    "\": The session would take 1048578 bytes, more than the 1048576 a "
                                    "session file may have. Shorten the notes or remove some cribs.");
    }
    QCOMPARE(SessionDifference(largest, ReadSessionFile(path)), QString());
  }

#ifdef Q_OS_UNIX
  // A disk that fills up during a write: the old file stays as it was, nothing is left beside it, and the
  // message names the file and the reason.
  void fullDiskKeepsTheOldFile_data() {
    QTest::addColumn<bool>("session");  // else the worksheet's text
    QTest::addColumn<bool>("existing");
    QTest::newRow("session over a session") << true << true;
    QTest::newRow("new session") << true << false;
    QTest::newRow("worksheet text over a file") << false << true;
  }
  void fullDiskKeepsTheOldFile() {
    QFETCH(bool, session);
    QFETCH(bool, existing);
    const auto write = [session](const QString& path) {
      if (session)
        WriteSessionFile(path, OfSize(9000));  // less than Qt's write buffer: its last flush failed unseen
      else
        WriteFileAtomically(path, QByteArray(30000, 't'));
    };
    QTemporaryDir folder;
    const QString path = folder.filePath("a.kestrune");
    if (existing) WriteSessionFile(path, OfSize(100));
    const QByteArray before = Contents(path);
    const ChildWrite result = WriteInChild(4096, false, [&] { write(path); });
    QVERIFY2(result.refused, qPrintable(result.message));
    QCOMPARE(result.message, "Cannot save \"" + path + "\": The file would be larger than the system allows.");
    QCOMPARE(Contents(path), before);
    QCOMPARE(Entries(folder.path()), existing ? QStringList{"a.kestrune"} : QStringList());
  }

  // The same on a real file system that is full (needs root to mount one; skipped otherwise).
  void fullFileSystem() {
    if (::geteuid() != 0) QSKIP("mounting a small file system needs root");
    QTemporaryDir folder;
    const QByteArray mountPoint = QFile::encodeName(folder.path());
    if (::mount("kestrune-test", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
      QSKIP("no small file system could be mounted here");
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    const QString path = folder.filePath("a.kestrune");
    WriteSessionFile(path, OfSize(100));
    const QByteArray before = Contents(path);
    {
      // Fills the disk, then leaves 8 KiB free.
      QFile filler(folder.filePath("filler"));
      QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      while (filler.write(QByteArray(4096, 'f')) == 4096) {
      }
      QVERIFY(filler.resize(filler.size() - 8192));
    }
    try {
      WriteSessionFile(path, OfSize(20000));
      QFAIL("written");
    } catch (const SessionError& error) {
      QCOMPARE(error.Message(), "Cannot save \"" + path + "\": The disk is full.");
    }
    QCOMPARE(Contents(path), before);
    QCOMPARE(Entries(folder.path()), (QStringList{"a.kestrune", "filler"}));
    WriteSessionFile(path, OfSize(2000));  // what fits is still written
    QCOMPARE(ReadSessionFile(path).notes.size(), 2000);
  }

  // A program killed in the middle of a save leaves the old file and a leftover whose name says what it is;
  // a later save of the same file clears such leftovers away once they are old enough not to be another
  // program's save in progress, and nothing else.
  void killedDuringASave() {
    QTemporaryDir folder;
    const QString path = folder.filePath("a.kestrune");
    WriteSessionFile(path, OfSize(100));
    const QByteArray before = Contents(path);
    const ChildWrite result = WriteInChild(4096, true, [&] { WriteSessionFile(path, OfSize(9000)); });
    QVERIFY(result.killed);
    QCOMPARE(Contents(path), before);
    QStringList entries = Entries(folder.path());
    QCOMPARE(entries.size(), 2);
    const QString leftover = entries.value(1);
    QVERIFY2(QRegularExpression("^a\\.kestrune\\.unfinished-save-[A-Za-z0-9]{6}$").match(leftover).hasMatch(),
             qPrintable(leftover));

    const QStringList others{"a.kestrune.backup", "a.kestrune.unfinished-save-abc",
                             "b.kestrune.unfinished-save-Abc123"};
    for (const QString& name : others) {
      QFile file(folder.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      Age(folder.filePath(name), 3600);
    }
    WriteSessionFile(path, OfSize(200));
    QVERIFY(QFile::exists(folder.filePath(leftover)));  // written a moment ago: it may be a save going on
    Age(folder.filePath(leftover), 3600);
    WriteSessionFile(path, OfSize(300));
    QVERIFY(!QFile::exists(folder.filePath(leftover)));
    QCOMPARE(Entries(folder.path()), QStringList{"a.kestrune"} + others);
    QCOMPARE(ReadSessionFile(path).notes.size(), 300);
  }

  // A save replaces the file a link leads to, keeps the link, and keeps the file's permissions.
  void saveKeepsLinksAndPermissions() {
    QTemporaryDir folder;
    const QString real = folder.filePath("real.kestrune"), link = folder.filePath("link.kestrune");
    WriteSessionFile(real, OfSize(10));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link("real.kestrune", link));
    WriteSessionFile(link, OfSize(20));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadSessionFile(real).notes.size(), 20);
    QCOMPARE(QFileInfo(real).permissions() & 0x7077u, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(Entries(folder.path()), (QStringList{"link.kestrune", "real.kestrune"}));
  }
#endif

  // Saving over a session replaces it whole, and reading it gives the new one.
  void saveReplacesTheFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath("a.kestrune");
    const Session first{MakeState(std::string(900, 'A'), 5, "A"), {"LONG CRIB"}, QString(5000, u'n')};
    const Session second{MakeState("BC", 6, "B"), {}, "short"};
    WriteSessionFile(path, first);
    WriteSessionFile(path, second);
    QCOMPARE(SessionDifference(second, ReadSessionFile(path)), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.kestrune"});
  }

  // What the large box shows after opening, and the text kept outside the program.
  void shownAndExportedText() {
    const bifid::SolverState state =
        MakeState(Pasted("VIGDQ ORDIP\nRHCRL OC\n"), 5, "ABCDEFGHIKLMNOPQRSTUVWXYZ");
    QCOMPARE(ShownText(state),
             QString("VvIiG OoRrD RrHhC \ngDdQq dIiPp cRrLl \nwaitf orthe signa \n\nwaitforthesignals\n"));
    QCOMPARE(ExportText(state), "Period 5\n\n" + ShownText(state) +
                                    "\n A B C D E \n F G H I K \n L M N O P \n"
                                    " Q R S T U \n V W X Y Z \n");
    const bifid::SolverState noPeriod = MakeState(Pasted("VIGDQ\nORDIP"), 0, "");
    QCOMPARE(ShownText(noPeriod), QString("VIGDQ\nORDIP"));
    QCOMPARE(ExportText(noPeriod),
             QString("VIGDQ\nORDIP\n\n . . . . . \n . . . . . \n . . . . . \n . . . . . \n"
                     " . . . . . \n"));
  }
};

QTEST_GUILESS_MAIN(SessionFileTest)
#include "session_file_test.moc"
