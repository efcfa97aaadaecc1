// Keystroke-to-redraw latency of the main square with the bench open (every view shown) against the same
// keystroke with the bench closed, offscreen, 800 letters. Two windows take the same keystrokes in turn,
// so that both figures see the same moments of a shared machine; the thread's processor time is given
// beside the wall-clock time, since other programs on a busy machine stretch only the latter.
// Usage: bench_window_bench [KEYSTROKES] [period|cribs|search]   (default 2000 per period, every panel)
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "bench/latency.h"
#include "core/crib.h"
#include "core/crib_board.h"
#include "core/key_square.h"
#include "ui/bench/bench_window.h"
#include "ui/main_form.h"

namespace {

using kestrune::bench::Ciphertext;
using kestrune::bench::Figures;
using kestrune::bench::Summarise;

double ThreadMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Counts paints of a widget, to show that the bench's worksheet was redrawn within the time taken.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

void Prepare(TBifid_GUI& form, const QString& ciphertext, int period) {
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "the form never showed\n");
    std::abort();
  }
  QGuiApplication::clipboard()->setText(ciphertext);
  QTest::mouseClick(form.findChild<QPushButton*>("Paste"), Qt::LeftButton);  // main() answers the "cut" note
  form.SetAnyPeriod(period);
}

struct Stroke {
  double wall = 0;  // microseconds
  double processor = 0;
};

// Types key just after the cell's character in the form's square and waits for every window's redraw.
Stroke Keystroke(TBifid_GUI& form, int cell, char key) {
  auto* square = form.findChild<QPlainTextEdit*>("Square");
  QTextCursor cursor(square->document());
  cursor.setPosition(12 * (cell / 5) + 2 + 2 * (cell % 5));  // the document counts one character a line break
  QTest::mouseClick(square->viewport(), Qt::LeftButton, {}, square->cursorRect(cursor).center());
  QApplication::processEvents();
  const double processor = ThreadMicroseconds();
  QElapsedTimer clock;
  clock.start();
  QTest::keyPress(form.windowHandle(), key);
  QTest::keyRelease(form.windowHandle(), key);
  QApplication::processEvents();  // the repaints of every window
  return {clock.nsecsElapsed() / 1000.0, ThreadMicroseconds() - processor};
}

enum Front { Chart, Cribs, Board, Search };

// Up to three cribs placed where the random text lets them stand together (the first placement of each word
// that keeps the board consistent), for the board panel to read at every keystroke. Random text takes
// few long cribs together, so these are six and seven letters long.
kestrune::PlacedCribList PlacedCribs(const bifid::SolverState& state, int period) {
  kestrune::PlacedCribList placed;
  std::vector<bifid::PlacedCrib> cribs;
  for (const char* word :
       {"KEEPER", "HARBOUR", "WINTER", "SIGNALS", "LANTERN", "STORMY", "ISLAND", "WEATHER", "CHANNEL"}) {
    for (const bifid::CribPlacement& p : bifid::PlaceCrib(state, word, period, period)) {
      std::vector<bifid::PlacedCrib> trial = cribs;
      trial.push_back({word, p.Offset});
      if (!bifid::ReadBoard(state, trial, 0).Consistent) continue;
      cribs = trial;
      placed.append({QString::fromLatin1(word), period, p.Offset});
      break;
    }
    if (cribs.size() == 3) break;
  }
  return placed;
}

// The panel in front: the period chart, the crib panel with a crib typed, the board with three cribs, or the
// search panel with a search running all along, on every core but one.
void Run(int period, int keystrokes, Front front) {
  std::mt19937 random(period);
  const QString ciphertext = Ciphertext(random);

  TBifid_GUI closed;
  Prepare(closed, ciphertext, period);
  TBifid_GUI open;
  open.move(closed.pos() + QPoint(0, 20));
  kestrune::AttachBench(open);
  Prepare(open, ciphertext, period);
  emit open.BenchRequested();
  QMainWindow* bench = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "BenchWindow" && window->isVisible())
      bench = static_cast<QMainWindow*>(window);
  if (bench == nullptr || !QTest::qWaitForWindowExposed(bench)) {
    std::fprintf(stderr, "no bench\n");
    std::abort();
  }
  for (QDockWidget* dock : bench->findChildren<QDockWidget*>()) {
    if (!dock->isVisible()) {
      std::fprintf(stderr, "%s is hidden\n", qPrintable(dock->objectName()));
      std::abort();  // every view live
    }
  }
  if (front == Cribs) {
    for (QDockWidget* dock : bench->findChildren<QDockWidget*>())
      if (dock->objectName() == "CribDock") dock->raise();
    QTest::keyClicks(bench->findChild<QWidget*>("CribField"), "thereforeitis");
  }
  if (front == Board) {
    for (QDockWidget* dock : bench->findChildren<QDockWidget*>())
      if (dock->objectName() == "BoardDock") dock->raise();
    open.SetPlacedCribs(PlacedCribs(open.State(), period));
    if (open.PlacedCribs().size() < 2) {
      std::fprintf(stderr, "%d cribs placed\n", int(open.PlacedCribs().size()));
      std::abort();
    }
  }
  if (front == Search) {
    for (QDockWidget* dock : bench->findChildren<QDockWidget*>())
      if (dock->objectName() == "SearchDock") dock->raise();
    QApplication::processEvents();
    bench->findChild<QSpinBox*>("SearchLimit")->setValue(3600);  // random letters never settle: it runs on
    QTest::mouseClick(bench->findChild<QPushButton*>("SearchStart"), Qt::LeftButton);
    if (!bench->findChild<QPushButton*>("SearchStop")->isEnabled()) std::abort();
  }
  PaintCounter counter;
  bench->centralWidget()->findChild<QWidget*>("qt_scrollarea_viewport")->installEventFilter(&counter);
  QApplication::processEvents();

  const char* letters = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  std::vector<double> openWall, closedWall, openProcessor, closedProcessor, pairRatio;
  int paints = 0;
  for (int i = -200; i < keystrokes; ++i) {  // the first 200 warm up
    const int cell = int(random() % 25);
    const char key = bifid::ToPlainLetter(letters[random() % 25]);
    // Alternating which window goes first cancels any advantage of going second.
    Stroke a, b;
    const int paintsBefore = counter.paints;
    if (i % 2 == 0) {
      a = Keystroke(open, cell, key);
      b = Keystroke(closed, cell, key);
    } else {
      b = Keystroke(closed, cell, key);
      a = Keystroke(open, cell, key);
    }
    if (i < 0) continue;
    paints += counter.paints - paintsBefore;
    openWall.push_back(a.wall);
    closedWall.push_back(b.wall);
    openProcessor.push_back(a.processor);
    closedProcessor.push_back(b.processor);
    pairRatio.push_back(a.wall / b.wall);
  }
  if (std::memcmp(open.State().KeySquare, closed.State().KeySquare, 25) != 0) {
    std::fprintf(stderr, "the squares differ: %.25s against %.25s\n", open.State().KeySquare,
                 closed.State().KeySquare);
    std::abort();
  }

  if (front == Search && !bench->findChild<QPushButton*>("SearchStop")->isEnabled()) std::abort();

  const Figures ow = Summarise(openWall), cw = Summarise(closedWall), p = Summarise(pairRatio);
  const Figures op = Summarise(openProcessor), cp = Summarise(closedProcessor);
  std::printf(
      "period %2d, %d keystrokes in the main square at 800 letters, %s in front (microseconds)\n", period,
      keystrokes,
      front == Cribs ? "the crib panel with a crib typed"
      : front == Board
          ? qPrintable(QStringLiteral("the board with %1 cribs placed").arg(open.PlacedCribs().size()))
      : front == Search ? "the search panel with a search running"
                        : "the period chart");
  std::printf("  wall clock      bench open   median %8.1f   p99 %8.1f   (target p99 < 16700)\n", ow.median,
              ow.p99);
  std::printf("                  bench closed median %8.1f   p99 %8.1f\n", cw.median, cw.p99);
  std::printf("                  open/closed  median %8.2f   (target <= 1.5); keystroke by keystroke %.2f\n",
              ow.median / cw.median, p.median);
  std::printf("  processor time  bench open   median %8.1f   p99 %8.1f\n", op.median, op.p99);
  std::printf("                  bench closed median %8.1f   p99 %8.1f\n", cp.median, cp.p99);
  std::printf("                  open/closed  median %8.2f\n", op.median / cp.median);
  std::printf("  bench worksheet paints per keystroke %.2f\n", double(paints) / keystrokes);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kestrune");
  const int keystrokes = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;

  const auto answer = kestrune::bench::AnswerMessages();

  // A second argument names one panel: period, cribs, board or search.
  const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
  const std::pair<Front, const char*> fronts[] = {
      {Chart, "period"}, {Cribs, "cribs"}, {Board, "board"}, {Search, "search"}};
  for (const auto& [front, name] : fronts) {
    if (!only.isEmpty() && only != QLatin1StringView(name)) continue;
    for (int period : {5, 11}) Run(period, keystrokes, front);
  }
  return 0;
}
