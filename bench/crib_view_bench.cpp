// Keystroke latency of the crib view, offscreen: cribs typed letter by letter and rubbed out again over a
// ciphertext of 800 letters of English, placed in every period from 2 to 20 (and, for comparison, in the
// current period only). Two figures per keystroke: the key handled and the field redrawn (placement runs off
// the window's thread, so typing never waits for it), and the key to the list refreshed with the placements
// of the new crib.
// Usage: crib_view_bench [KEYSTROKES]   (default 1000 per scope)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/latency.h"
#include "core/crib.h"
#include "core/key_square.h"
#include "tests/core/encipher.h"  // Encipher, RandomSquare, PlainLetters
#include "ui/bench/crib_view.h"

namespace {

using kestrune::bench::Figures;
using kestrune::bench::Summarise;

// The first 800 letters of the held-out English text enciphered with a random square and period 7, the
// square's first row known; empty when the text cannot be read.
std::string Plaintext() {
  std::ifstream file(KESTRUNE_TEST_TEXT);
  const std::string plain =
      bifid::fixtures::PlainLetters(std::string(std::istreambuf_iterator<char>(file), {})).substr(0, 800);
  return plain.size() == 800 ? plain : std::string();
}

bifid::SolverState Puzzle(const std::string& plain) {
  std::mt19937 random(7);
  const std::string square = bifid::fixtures::RandomSquare(random);
  bifid::SolverState state;
  bifid::LoadCipherText(state, bifid::fixtures::Encipher(plain, square, 7));
  bifid::ClearKeySquare(state);
  std::copy_n(square.begin(), 5, state.KeySquare);
  state.Period = 7;
  return state;
}

// The keys of a solver trying cribs: each typed out, then rubbed out letter by letter. The cribs are
// stretches of the plaintext of 6 to 12 letters, as a probable word would be.
std::vector<char> Keystrokes(const std::string& plain, int count) {
  std::vector<char> keys;
  for (std::size_t crib = 0; int(keys.size()) < count; ++crib) {
    const std::string word = plain.substr(37 + 97 * (crib % 8), 6 + 2 * (crib % 4));
    for (char c : word) keys.push_back(bifid::ToPlainLetter(c));
    keys.insert(keys.end(), word.size(), '\b');
  }
  keys.resize(std::size_t(count));
  return keys;
}

void Run(const std::string& plain, bool allPeriods, int count) {
  const bifid::SolverState state = Puzzle(plain);
  kestrune::CribView view;
  view.resize(900, 600);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::abort();
  view.refresh(state);
  view.findChild<QComboBox*>("CribScope")->setCurrentIndex(allPeriods ? 1 : 0);
  auto* field = view.findChild<QLineEdit*>("CribField");
  field->setFocus();
  QApplication::processEvents();

  const std::vector<char> keys = Keystrokes(plain, count + 100);
  const auto* note = view.findChild<QLabel*>("CribNote");
  const auto* list = view.findChild<QTreeView*>("CribPlacements");
  std::vector<double> handled, refreshed, placedRefreshed, core;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {  // the first 100 warm up
    QElapsedTimer clock;
    clock.start();
    if (keys[i] == '\b') {
      QTest::keyClick(view.windowHandle(), Qt::Key_Backspace);
    } else {
      QTest::keyClick(view.windowHandle(), keys[i]);
    }
    QApplication::processEvents();  // the field redrawn
    const double typed = clock.nsecsElapsed() / 1000.0;
    while (note->text().startsWith(QStringLiteral("Placing")))
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);  // woken by the finished placement
    QApplication::processEvents();                                 // the list redrawn
    const double listed = clock.nsecsElapsed() / 1000.0;
    if (i < 100) continue;
    handled.push_back(typed);
    refreshed.push_back(listed);
    rows = std::max(rows, std::size_t(list->model()->rowCount()));

    // Keys whose crib the view placed (in all periods it asks for four letters or more), and for those the
    // core's share: the same placement alone, on this thread, over the whole range at once.
    const std::string crib = field->text().toUpper().toStdString();
    if (crib.empty() || (allPeriods && crib.size() < 4)) continue;
    placedRefreshed.push_back(listed);
    clock.restart();
    const auto placements = bifid::PlaceCrib(state, crib, allPeriods ? 2 : 7, allPeriods ? 20 : 7);
    core.push_back(clock.nsecsElapsed() / 1000.0);
    if (placements.size() > 1000000) std::abort();  // keeps the work
  }

  const Figures h = Summarise(handled), r = Summarise(refreshed), p = Summarise(placedRefreshed),
                c = Summarise(core);
  std::printf("%s, %d keystrokes at 800 letters (microseconds; list capped at %zu rows)\n",
              allPeriods ? "all periods 2 to 20" : "current period 7", count, rows);
  std::printf("  keystroke handled, field redrawn      median %8.1f   p99 %8.1f\n", h.median, h.p99);
  std::printf("  keystroke to refreshed list           median %8.1f   p99 %8.1f   (target: median < 16700)\n",
              r.median, r.p99);
  std::printf("    the %3zu keys whose crib is placed   median %8.1f   p99 %8.1f\n", placedRefreshed.size(),
              p.median, p.p99);
  std::printf("    PlaceCrib alone for those, 1 thread median %8.1f   p99 %8.1f\n", c.median, c.p99);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kestrune");
  const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;
  const std::string plain = Plaintext();
  if (plain.empty()) {
    std::fprintf(stderr, "cannot read the English test text %s\n", KESTRUNE_TEST_TEXT);
    return 1;
  }
  Run(plain, true, count);
  Run(plain, false, count);
  return 0;
}
