// The command line, parsed with QCommandLineParser; the session is read by the session file's one reader.
// SPDX-License-Identifier: MIT
#include "ui/command_line.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/session/worksheet_text.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>  // isatty
#endif

namespace kestrune {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("kestrune::CommandLine", text); }

const QString PrintOption = QStringLiteral("print");

void Describe(QCommandLineParser& parser) {
  QCoreApplication::setApplicationName(QStringLiteral("Kestrune"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KESTRUNE_VERSION));
  parser.setApplicationDescription(Tr("A worksheet for solving periodic Bifid ciphers by hand."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(QCommandLineOption(
      PrintOption,
      Tr("Print the worksheet of the session <file> to standard output and end, without a window.")));
  parser.addPositionalArgument(QStringLiteral("file"), Tr("A Kestrune session (.kestrune) to open."),
                               QStringLiteral("[file]"));
}

// One line on standard error, the program's name first.
void Complain(const QString& message) {
  std::fprintf(stderr, "kestrune: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Writes text to standard output. False, with errno set, when not all of it got there.
bool WriteOut(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  errno = 0;
  const bool all = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
  return std::fflush(stdout) == 0 && all;
}

// Says that standard output failed (errno tells why), for exit code 1.
int CannotWrite() {
  const int error = errno;
  Complain(Tr("Cannot write to standard output: %1.")
               .arg(error == EBADF ? Tr("It is closed") : error == 0 ? Tr("It took only part of the text")
                                                                      : WriteErrorText(error)));
  return 1;
}

// The name a command line gave, as the system spells it: the argument that reads as name, bytes that
// are not UTF-8 included. Qt reads every argument as UTF-8, turning such bytes into U+FFFD, which names
// another file.
QByteArray NativeName(const QString& name, int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (QString::fromLocal8Bit(argv[i]) == name) return QByteArray(argv[i]);
  }
  return QFile::encodeName(name);
}

// A file name as a message shows it: UTF-8 as text, any other byte as \xNN.
QString ShownName(QByteArrayView native) {
  QString shown;
  qsizetype i = 0;
  while (i < native.size()) {
    const auto lead = static_cast<unsigned char>(native[i]);
    const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length <= native.size() && native.sliced(i, length).isValidUtf8()) {
      shown += QString::fromUtf8(native.sliced(i, length));
      i += length;
    } else {
      shown += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
      ++i;
    }
  }
  return shown;
}

// When the program was started from a file manager or a menu, standard error ends in a log nobody reads.
bool ErrorsGoUnseen() {
#ifdef Q_OS_UNIX
  if (isatty(STDERR_FILENO)) return false;
#endif
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1StringView("offscreen") && platform != QLatin1StringView("minimal");
}

}  // namespace

void GuardStandardStreams() {
#ifdef Q_OS_UNIX
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", stream == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (null >= 0 && null != stream) {
      ::dup2(null, stream);
      ::close(null);
    }
  }
#endif
}

bool WantsNoWindow(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--") == 0) return false;  // what follows is files
    if (argument[0] == '-' && argument[1] == '-') {
      for (const char* option : {"--print", "--help", "--help-all", "--version"}) {
        if (std::strcmp(argument, option) == 0) return true;
      }
    } else if (argument[0] == '-') {
      // Short options may come together ("-hv"), as the parser reads them.
      if (std::strpbrk(argument + 1, "hv?") != nullptr) return true;
    }
  }
  return false;
}

int RunWithoutWindow(int argc, char* argv[]) {
  QCommandLineParser parser;
  Describe(parser);
  if (!parser.parse(QCoreApplication::arguments())) {
    Complain(parser.errorText());
    return 2;
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
    return WriteOut(parser.helpText()) ? 0 : CannotWrite();
  if (parser.isSet(QStringLiteral("version"))) {
    return WriteOut(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() +
                    u'\n')
               ? 0
               : CannotWrite();
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) {
    Complain(Tr("--print needs one session file."));
    return 2;
  }
  QString text;
  try {
    const QByteArray native = NativeName(files.constFirst(), argc, argv);
    text = ShownText(ReadSessionFile(native, ShownName(native)).state);
  } catch (const SessionError& error) {
    Complain(error.Message());
    return 2;
  }
  if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
  return WriteOut(text) ? 0 : CannotWrite();
}

StartRequest ReadStartRequest(int argc, char* argv[]) {
  QCommandLineParser parser;
  Describe(parser);
  StartRequest request;
  QString fault;
  if (!parser.parse(QCoreApplication::arguments())) {
    fault = parser.errorText();
  } else if (parser.positionalArguments().size() > 1) {
    fault = Tr("Give one session file at most.");
  } else if (parser.positionalArguments().size() == 1) {
    request.path = parser.positionalArguments().constFirst();
    const QByteArray native = NativeName(request.path, argc, argv);
    if (!QByteArrayView(native).isValidUtf8()) {
      fault = Tr("Cannot open \"%1\": Its name is not valid UTF-8, so the session could not be saved under "
                 "it again. Rename the file and open it once more.")
                  .arg(ShownName(native));
    } else {
      try {
        request.session = ReadSessionFile(native, request.path);
      } catch (const SessionError& error) {
        fault = error.Message();
      }
    }
  }
  if (fault.isEmpty()) return request;

  Complain(fault);
  if (ErrorsGoUnseen()) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), fault, QMessageBox::Ok);
    box.exec();
  }
  request.session.reset();
  request.exitCode = 2;
  return request;
}

}  // namespace kestrune
