// The command line, parsed with QCommandLineParser; the session is read by the session file's one reader.
// SPDX-License-Identifier: MIT
#include "ui/command_line.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "ui/session/worksheet_text.h"

#ifdef Q_OS_UNIX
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

void Write(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
  std::fflush(stream);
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

bool WantsNoWindow(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--") == 0) return false;  // what follows is files
    for (const char* option : {"--print", "--help", "--help-all", "-h", "-?", "--version", "-v"}) {
      if (std::strcmp(argument, option) == 0) return true;
    }
  }
  return false;
}

int RunWithoutWindow() {
  QCommandLineParser parser;
  Describe(parser);
  if (!parser.parse(QCoreApplication::arguments())) {
    Complain(parser.errorText());
    return 2;
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    Write(stdout, parser.helpText());
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    Write(stdout,
          QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) {
    Complain(Tr("--print needs one session file."));
    return 2;
  }
  try {
    QString text = ShownText(ReadSessionFile(files.constFirst()).state);
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    Write(stdout, text);
  } catch (const SessionError& error) {
    Complain(error.Message());
    return 2;
  }
  return 0;
}

StartRequest ReadStartRequest() {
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
    try {
      request.session = ReadSessionFile(request.path);
    } catch (const SessionError& error) {
      fault = error.Message();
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
