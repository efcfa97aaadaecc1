// How long the Paste button holds the window for long clipboard texts of three shapes: one line with no
// place to break it, spaced words, and many short lines. Each figure runs from the click until the
// window has painted the result, the note about the cut answered at once; and from the click until that
// note shows, which is the work done before it.
// Usage: paste_bench [MEGABYTES...]   (default 1 20)
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>  // the process's processor time
#include <vector>

#include "ui/main_form.h"

namespace {

struct Shape {
  const char* name;
  QString piece;  // repeated to the size wanted
};

QString Repeated(const QString& piece, qsizetype size) {
  QString text;
  text.reserve(size);
  while (text.size() + piece.size() <= size) text += piece;
  return text;
}

struct Figures {
  double toNote = -1;  // from the click until the note about the cut shows: the work before it
  double total = 0;    // from the click until the window has painted, the note answered at once
  double cpu = 0;      // processor time of the whole, which others' load on a shared machine spares
};

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Times one paste. The note is answered by a timer that runs while the note waits for the user.
Figures TimePaste(const QString& text) {
  TBifid_GUI form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) std::abort();
  QGuiApplication::clipboard()->setText(text);
  QApplication::processEvents();
  Figures figures;
  QElapsedTimer clock;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (figures.toNote < 0) figures.toNote = clock.nsecsElapsed() / 1e6;
    box->accept();
  });
  answer.start(0);
  const double cpuStart = CpuMilliseconds();
  clock.start();
  QTest::mouseClick(form.findChild<QPushButton*>("Paste"), Qt::LeftButton);
  QApplication::processEvents();  // the repaint
  figures.total = clock.nsecsElapsed() / 1e6;
  figures.cpu = CpuMilliseconds() - cpuStart;
  return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kestrune");
  std::vector<int> megabytes;
  for (int i = 1; i < argc; ++i) megabytes.push_back(std::max(1, std::atoi(argv[i])));
  if (megabytes.empty()) megabytes = {1, 20};

  QString letters;
  for (int i = 0; i < 26 * 37; ++i) letters += QChar(char16_t(u'A' + (i * 7) % 26));
  const Shape shapes[] = {{"one unbroken line", letters},
                          {"spaced text", QStringLiteral("VIGDQ ORDIP RHCRL ")},
                          {"many lines", QStringLiteral("VIGDQ ORDIP RHCRL\n")}};
  std::printf(
      "Paste, in milliseconds: click to the note about the cut, click to the painted window, and the\n");
  std::printf("processor time of the latter\n");
  std::printf("(goal: under 1000 for 20 MB of any shape)\n");
  for (int size : megabytes) {
    for (const Shape& shape : shapes) {
      const QString text = Repeated(shape.piece, qsizetype(size) << 20);
      const Figures figures = TimePaste(text);
      std::printf("  %3d MB  %-18s  to note %8.1f   painted %8.1f   processor %8.1f\n", size, shape.name,
                  figures.toNote, figures.total, figures.cpu);
      std::fflush(stdout);
    }
  }
  return 0;
}
