// The largest sessions the reader takes, opened in the window: the time from Open to the bench shown and
// painted, and a keystroke in notes of a million characters against one in empty notes (key press to the
// end of the repaint, the recovery copy running as in the program). Offscreen; wall clock, and the
// window thread's processor time for the keystrokes.
// Usage: large_session_bench [KEYSTROKES]   (default 400)
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "bench/latency.h"
#include "core/key_square.h"
#include "ui/bench/bench_window.h"
#include "ui/main_form.h"
#include "ui/session/session_controller.h"
#include "ui/session/session_file.h"

namespace {

using kestrune::Session;
using kestrune::bench::Figures;
using kestrune::bench::Summarise;

// A session with the example's ciphertext and whatever notes and cribs, its file as large as asked for
// (up to the reader's limit) by filling one of them.
Session Example() {
  Session session;
  bifid::ClearKeySquare(session.state);
  bifid::LoadCipherText(session.state, "VIGDQ ORDIP RHCRL OC");
  session.state.Period = 5;
  return session;
}

// Letters with no line break and no space, the worst a text box lays out.
QString Unbroken(qsizetype size) {
  QString text(size, u'a');
  for (qsizetype i = 0; i < size; ++i) text[i] = QChar(char16_t(u'a' + i % 26));
  return text;
}

// Fills the session's notes with make(size) as large as the file may be.
Session WithNotes(const std::function<QString(qsizetype)>& make) {
  Session session = Example();
  session.notes = make(kestrune::SessionSizeLimit - kestrune::SessionBytes(session).size());
  return session;
}

// count distinct cribs of upper-case letters ("AAAA", "AAAB", ...), as many as fit when count is 0.
Session WithCribs(int count) {
  Session session = Example();
  const qsizetype room = kestrune::SessionSizeLimit - kestrune::SessionBytes(session).size();
  const int fit = int(room / 7);  // "ABCD", with quotes and a comma
  for (int i = 0; i < (count > 0 ? count : fit); ++i) {
    QString crib;
    for (int n = i, k = 0; k < 4; ++k, n /= 26) crib.prepend(QChar(u'A' + n % 26));
    session.cribs << crib;
  }
  return session;
}

double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QMainWindow* Bench() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "BenchWindow" && window->isVisible()) return static_cast<QMainWindow*>(window);
  return nullptr;
}

// Opens the session's file in a fresh window with the bench open, and gives the milliseconds from Open to
// the bench painted.
double OpenToBench(const QString& path) {
  QTemporaryDir recovery;
  TBifid_GUI form;
  kestrune::SessionController controller(form, recovery.path());
  kestrune::AttachBench(form, [&controller](QMainWindow& bench) { controller.Furnish(bench); });
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) std::abort();
  QElapsedTimer clock;
  clock.start();
  if (!controller.OpenFile(path)) std::abort();
  emit form.BenchRequested();
  QMainWindow* bench = Bench();
  if (bench == nullptr || !QTest::qWaitForWindowExposed(bench)) std::abort();
  bench->repaint();  // every view painted once, not only exposed
  QApplication::processEvents();
  return double(clock.nsecsElapsed()) / 1e6;
}

// Keystrokes typed into the bench's notes, in the middle of notes (the recovery copy follows as in the
// program): median and p99 in milliseconds, key press to the end of the repaint, in wall-clock time and
// in the window thread's processor time (which other programs on a busy machine do not stretch).
struct Typing {
  Figures wall;
  Figures processor;
};
Typing TypeInNotes(const QString& notes, int keystrokes) {
  QTemporaryDir recovery;
  TBifid_GUI form;
  kestrune::SessionController controller(form, recovery.path());
  kestrune::AttachBench(form, [&controller](QMainWindow& bench) { controller.Furnish(bench); });
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) std::abort();
  form.SetNotes(notes);
  emit form.BenchRequested();
  QMainWindow* bench = Bench();
  if (bench == nullptr || !QTest::qWaitForWindowExposed(bench)) std::abort();
  auto* box = bench->findChild<QPlainTextEdit*>("BenchNotes");
  box->setFocus();
  QTextCursor cursor(box->document());
  cursor.setPosition(box->document()->characterCount() / 2);
  box->setTextCursor(cursor);
  box->centerCursor();
  QApplication::processEvents();
  std::mt19937 random(1);
  std::vector<double> wall, processor;
  for (int i = -20; i < keystrokes; ++i) {  // the first 20 warm up
    const auto key = Qt::Key(Qt::Key_A + random() % 26);
    QElapsedTimer clock;
    clock.start();
    const double start = ThreadMilliseconds();
    QTest::keyPress(bench->windowHandle(), key);
    QTest::keyRelease(bench->windowHandle(), key);
    QApplication::processEvents();  // the repaint
    if (i >= 0) {
      wall.push_back(double(clock.nsecsElapsed()) / 1e6);
      processor.push_back(ThreadMilliseconds() - start);
    }
    QTest::qWait(10);  // a typist's pace lets the recovery copy's timer run between keys
  }
  if (form.Notes().size() != notes.size() + keystrokes + 20) std::abort();
  return {Summarise(wall), Summarise(processor)};
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kestrune");
  const int keystrokes = argc > 1 ? std::max(50, std::atoi(argv[1])) : 400;
  QTemporaryDir folder;

  struct Case {
    const char* what;
    Session session;
  };
  const std::vector<Case> cases{
      {"notes, one unbroken line", WithNotes(Unbroken)},
      {"notes, words", WithNotes([](qsizetype size) { return QString("ENEMY AT DAWN ").repeated(size / 14); })},
      {"notes, empty lines (\\n written as two bytes)",
       WithNotes([](qsizetype size) { return QString(size / 2, u'\n'); })},
      {"100,000 distinct cribs", WithCribs(100000)},
      {"cribs, as many as fit", WithCribs(0)},
  };
  std::printf("Open to the bench painted, the largest sessions the reader takes (%lld bytes), ms:\n",
              static_cast<long long>(kestrune::SessionSizeLimit));
  for (const Case& c : cases) {
    const QString path = folder.filePath("large.kestrune");
    kestrune::WriteSessionFile(path, c.session);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) times.push_back(OpenToBench(path));
    const Figures figures = Summarise(times);
    std::printf("  %-46s median %7.1f   worst of 5 %7.1f   (target < 1000)\n", c.what, figures.median,
                *std::max_element(times.begin(), times.end()));
  }

  std::printf("Keystroke in the bench's notes, key press to repaint, %d keys, ms:\n", keystrokes);
  const struct {
    const char* what;
    QString notes;
  } typed[]{{"a million letters, one unbroken line", Unbroken(1'000'000)},
            {"a million characters of words", QString("ENEMY AT DAWN ").repeated(1'000'000 / 14)},
            {"empty notes", QString()}};
  for (const auto& t : typed) {
    const Typing typing = TypeInNotes(t.notes, keystrokes);
    std::printf("  %-38s wall median %6.2f p99 %6.2f   processor median %6.2f p99 %6.2f   (target < 16.7)\n",
                t.what, typing.wall.median, typing.wall.p99, typing.processor.median, typing.processor.p99);
  }
  return 0;
}
