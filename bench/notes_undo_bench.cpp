// What the notes' undo history costs: prose pasted into the bench's notes in runs with a pause after
// each (so that each run is an undo step of its own, as a pause in typing makes one), with the program
// as a user runs it (recovery copy included). Prints the resident memory before and after, the steps
// kept and what they hold, and what each step costs on average. Offscreen.
// Usage: notes_undo_bench [CHARACTERS [PAUSES [PAUSE_MS]]]   (default 200000 300 1600: some eight minutes)
// SPDX-License-Identifier: MIT
#include <malloc.h>  // malloc_trim: what the allocator keeps but no longer uses is given back first

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <cstdio>
#include <cstdlib>

#include "ui/bench/bench_window.h"
#include "ui/main_form.h"
#include "ui/session/session_controller.h"
#include "ui/session/state_step.h"

namespace {

// The resident memory of the process, in MiB, from the system's own account.
double ResidentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

double Settled() {
  QApplication::processEvents();
  malloc_trim(0);
  return ResidentMiB();
}

// Prose-like text: words of two to nine letters, a line break every seventy characters or so.
QString Prose(qsizetype size, unsigned seed) {
  QString text;
  text.reserve(size);
  unsigned state = seed;
  qsizetype line = 0;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    const int length = 2 + int((state >> 16) % 8);
    for (int i = 0; i < length && text.size() < size; ++i) {
      state = state * 1103515245u + 12345u;
      text += QChar(u'a' + int((state >> 16) % 26));
    }
    if (text.size() >= size) break;
    text += (text.size() - line > 70) ? u'\n' : u' ';
    if (text.back() == u'\n') line = text.size();
  }
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const qsizetype characters = argc > 1 ? std::atoll(argv[1]) : 200000;
  const int pauses = argc > 2 ? std::atoi(argv[2]) : 300;
  const int pauseMs = argc > 3 ? std::atoi(argv[3]) : 1600;
  if (characters < 1 || pauses < 1 || pauseMs < 0) return 2;

  QTemporaryDir recovery;
  TBifid_GUI form;
  kestrune::SessionController controller(form, recovery.path());
  kestrune::AttachBench(form, [&controller](QMainWindow& bench) { controller.Furnish(bench); });
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 3;
  emit form.BenchRequested();
  QMainWindow* bench = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "BenchWindow") bench = static_cast<QMainWindow*>(window);
  if (bench == nullptr || !QTest::qWaitForWindowExposed(bench)) return 3;
  auto* box = bench->findChild<QPlainTextEdit*>(QStringLiteral("BenchNotes"));
  box->setFocus();

  const QString text = Prose(characters, 1);
  const double before = Settled();
  QElapsedTimer clock;
  clock.start();
  for (int run = 0; run < pauses; ++run) {
    const qsizetype from = text.size() * run / pauses;
    const qsizetype to = text.size() * (run + 1) / pauses;
    QGuiApplication::clipboard()->setText(text.mid(from, to - from));
    QApplication::processEvents();  // the clipboard takes the text
    box->paste();                   // as Ctrl+V in the box does
    if (form.Notes().size() != to) {
      std::printf("box %lld form %lld to %lld\n", (long long)box->toPlainText().size(),
                  (long long)form.Notes().size(), (long long)to);
      return 4;
    }
    QTest::qWait(pauseMs);
  }
  const double after = Settled();
  if (form.Notes() != text) {
    std::fprintf(stderr, "the notes are not what was pasted\n");
    return 4;
  }
  const int steps = form.UndoStack()->count();
  std::printf("%lld characters pasted in %d runs, %d ms apart (%.0f s)\n", static_cast<long long>(characters),
              pauses, pauseMs, double(clock.elapsed()) / 1000);
  qsizetype kept = 0;
  for (int i = 0; i < steps; ++i) {
    if (const auto* step = dynamic_cast<const kestrune::StateStep*>(form.UndoStack()->command(i)))
      kept += step->StoredBytes();
  }
  std::printf("undo steps kept: %d, holding %.1f KiB in all\n", steps, double(kept) / 1024);
  std::printf("resident memory: %.1f MiB before, %.1f MiB after: %+.1f MiB, %.1f KiB a step\n", before, after,
              after - before, (after - before) * 1024 / std::max(steps, 1));
  // Undone to the start and redone, the notes come back whole.
  form.UndoStack()->setIndex(0);
  const bool emptied = form.Notes().isEmpty();
  form.UndoStack()->setIndex(steps);
  std::printf("undone to the start and redone: %s\n", emptied && form.Notes() == text ? "exact" : "WRONG");
  return 0;
}
