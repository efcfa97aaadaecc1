// Helpers for tests that drive the bench beside the main window: finding the bench and its views, a
// known encipherment to solve, and the check that both windows show the one solver state.
#pragma once

#include <QAbstractBarSeries>
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDockWidget>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/crib.h"
#include "core/decipher.h"
#include "core/period_finder.h"
#include "core/square_facts.h"
#include "tests/core/encipher.h"
#include "ui/bench/worksheet_view.h"
#include "ui_test_support.h"

namespace kestrune_test {

// The letters in groups of five, as a solver types a ciphertext.
inline QString Spaced(const std::string& letters) {
  QString text;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    text += QLatin1Char(letters[i]);
    if (i % 5 == 4) text += u' ';
  }
  return text;
}

// The letter a caption's access key is, upper case, or a null character when it has none.
inline QChar AccessKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

// True when widget lies in a dock whose panel is a tab behind another (the bench disables that panel).
inline bool BehindAnotherTab(const QWidget* widget) {
  for (const QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
    if (const auto* dock = qobject_cast<const QDockWidget*>(up)) return !dock->widget()->isEnabled();
  }
  return false;
}

// The bench window of the program, or nullptr before the first request.
inline QMainWindow* FindBench() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1StringView("BenchWindow")) return static_cast<QMainWindow*>(window);
  }
  return nullptr;
}

// Calls visit once for every combination of front tabs of the bench's panels: each tab bar that stacks
// panels has each of its tabs in front in turn, with every choice of the others. front names the tabs in
// front ("Period+Notes").
inline void ForEveryFrontTab(QMainWindow* bench, const std::function<void(const QString& front)>& visit) {
  QList<QTabBar*> bars;
  for (QTabBar* bar : bench->findChildren<QTabBar*>()) {
    if (bar->isVisibleTo(bench) && bar->count() > 1) bars << bar;
  }
  std::function<void(qsizetype, QStringList)> walk = [&](qsizetype at, QStringList names) {
    if (at == bars.size()) {
      QApplication::processEvents();
      visit(names.join(u'+'));
      return;
    }
    for (int tab = 0; tab < bars[at]->count(); ++tab) {
      bars[at]->setCurrentIndex(tab);
      walk(at + 1, names << bars[at]->tabText(tab).remove(u'&'));
      names.removeLast();
    }
  };
  walk(0, {});
}

// English prose written for the bench tests, and a keyword square (LANTERN along rows) to encipher it.
inline const char* const BenchProse =
    "The lighthouse keeper wrote every evening in a small brown book, noting the wind, the colour of the "
    "sea and the ships that passed the headland before dark. When the storms came in autumn he kept the "
    "lamp burning through the night and counted the hours by the turning of the great lens above him.";
inline const std::string LanternSquare = "LANTERBCDFGHIKMOPQSUVWXYZ";

using bifid::fixtures::Encipher;
using bifid::fixtures::PlainLetters;

// The cell's text as a screen reader hears it ("row 1 column 2: A, ...").
inline QString SpokenCell(QTableWidget* grid, int cell) {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
  QAccessibleInterface* item = table->tableInterface()->cellAt(cell / 5, cell % 5);
  return item != nullptr ? item->text(QAccessible::Name) : QString();
}

// Reading the period view (objectName "PeriodView") as its user does: its chart, the labels of its bars,
// the bar a mark stands beside, and the rows whose note holds a word.
inline QChart* ChartOf(const QWidget& view) { return view.findChild<QChartView*>("PeriodChart")->chart(); }

// The chart's label of each bar, top to bottom as categories are counted.
inline QStringList BarLabels(const QWidget& view) {
  return qobject_cast<QBarCategoryAxis*>(ChartOf(view)->axes(Qt::Vertical).front())->categories();
}

// The label of the bar a mark of the chart ("best", "current") stands beside, or "" when it is hidden.
inline QString MarkedBar(const QWidget& view, const QString& word) {
  QChart* chart = ChartOf(view);
  QGraphicsSimpleTextItem* mark = nullptr;
  for (QGraphicsItem* item : chart->childItems()) {
    auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
    if (text != nullptr && text->text().contains(word)) mark = text;
  }
  if (mark == nullptr || !mark->isVisible()) return {};
  const qreal middle = mark->pos().y() + mark->boundingRect().height() / 2;
  const QStringList labels = BarLabels(view);
  int nearest = -1;
  qreal distance = 1e9;
  for (int category = 0; category < labels.size(); ++category) {
    const qreal y = chart->mapToPosition(QPointF(0, category), chart->series().front()).y();
    if (std::abs(y - middle) < distance) {
      distance = std::abs(y - middle);
      nearest = category;
    }
  }
  return labels.value(nearest);
}

// The periods of the list's rows whose note holds word, top to bottom.
inline QList<int> Noted(const QWidget& view, const QString& word) {
  QList<int> periods;
  auto* list = view.findChild<QTreeWidget*>("PeriodCandidates");
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    if (list->topLevelItem(row)->text(2).contains(word))
      periods << list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
  }
  return periods;
}

// Empty when the status line says what the state plainly holds: the ciphertext letters in no cell, the
// fixed positions of all, the letter counts (while shown) and the lower-case letters of the paste.
inline QString StatusMismatch(const bifid::SolverState& state, QMainWindow* bench) {
  const int letters = std::clamp(state.CipherLen, 0, bifid::CipherCapacity);
  const std::string_view cipher(state.CipherText, std::size_t(letters));
  const std::string_view square(state.KeySquare, 25);
  QStringList missing;
  std::array<int, 26> counts{};
  for (char c : cipher) {
    if (c < 'A' || c > 'Z') continue;
    ++counts[std::size_t(c - 'A')];
    if (square.find(c) == std::string_view::npos && !missing.contains(QChar(c))) missing << QString(QChar(c));
  }
  std::sort(missing.begin(), missing.end());
  const QString missingText = letters == 0        ? QStringLiteral("No ciphertext")
                              : missing.isEmpty() ? QStringLiteral("Every ciphertext letter has a cell")
                                                  : "Not in the square: " + missing.join(u' ');
  if (const QString shown = bench->findChild<QLabel*>("StatusMissing")->text(); shown != missingText)
    return QStringLiteral("\"%1\", not \"%2\"").arg(shown, missingText);

  QString fixedText;
  if (state.Period >= 1) {
    bifid::SolverState deciphered = state;
    bifid::Decipher(deciphered);
    const auto fixed = std::count_if(deciphered.PlainText, deciphered.PlainText + letters,
                                     [](char c) { return c != bifid::EmptyCell; });
    fixedText = QStringLiteral("Fixed: %1 of %2").arg(fixed).arg(letters);
  } else if (letters > 0) {
    fixedText = QStringLiteral("No period chosen");
  }
  if (const QString shown = bench->findChild<QLabel*>("StatusFixed")->text(); shown != fixedText)
    return QStringLiteral("\"%1\", not \"%2\"").arg(shown, fixedText);

  if (auto* countsLabel = bench->findChild<QLabel*>("StatusCounts"); countsLabel->isVisible()) {
    QStringList parts;
    for (int i = 0; i < 26; ++i) {
      if (counts[std::size_t(i)] > 0)
        parts << QStringLiteral("%1 %2").arg(QChar(u'A' + i)).arg(counts[std::size_t(i)]);
    }
    const QString countsText =
        parts.isEmpty() ? QStringLiteral("No ciphertext letters.") : "Letter counts: " + parts.join(" · ");
    if (countsLabel->text() != countsText)
      return QStringLiteral("\"%1\", not \"%2\"").arg(countsLabel->text(), countsText);
  }

  const std::string_view paste(state.PasteBuffer);
  const bool lowerCase = std::any_of(paste.begin(), paste.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (bench->findChild<QLabel*>("StatusPasteNote")->isVisible() != lowerCase)
    return lowerCase ? QStringLiteral("no note of the lower-case letters")
                     : QStringLiteral("a note of lower case");
  return {};
}

// Empty when the period view (while it can be seen) marks the state's period plainly: the "current" mark
// and note on its bar and row (periods 2 to 20 below the length, and the whole message), the summary's
// words and the field's number, and the "best" mark on the strongest of the evidence.
inline QString PeriodViewMismatch(const bifid::SolverState& state, QMainWindow* bench) {
  auto* view = bench->findChild<QWidget*>("PeriodView");
  if (!view->isVisible() || view->visibleRegion().isEmpty()) return {};
  const int letters = std::clamp(state.CipherLen, 0, bifid::CipherCapacity);
  if (letters < 2) return {};
  const int period = state.Period;
  const bool charted = period == letters || (period >= 2 && period <= 20 && period < letters);
  const QString bar = !charted            ? QString()
                      : period == letters ? QStringLiteral("whole")
                                          : QString::number(period);
  if (const QString marked = MarkedBar(*view, "current"); marked != bar)
    return QStringLiteral("\"current\" beside bar \"%1\", the period is %2").arg(marked).arg(period);
  if (const QList<int> noted = Noted(*view, "current");
      noted != (charted ? QList<int>{period} : QList<int>{}))
    return QStringLiteral("\"current\" noted on %1 rows, the period is %2").arg(noted.size()).arg(period);
  const QString summary = view->findChild<QLabel*>("PeriodSummary")->text();
  const QString words = period < 1 ? QStringLiteral("No period chosen yet.")
                                   : QStringLiteral("Current period: %1,").arg(period);
  if (!summary.contains(words)) return QStringLiteral("the summary \"%1\" lacks \"%2\"").arg(summary, words);
  if (period >= 1 && period <= letters && view->findChild<QSpinBox*>("PeriodSpin")->value() != period)
    return QStringLiteral("the field shows %1, the period is %2")
        .arg(view->findChild<QSpinBox*>("PeriodSpin")->value())
        .arg(period);

  const std::string_view cipher(state.CipherText, std::size_t(letters));
  std::vector<bifid::PeriodEvidence> evidence = bifid::RankPeriods(cipher, 2, std::min(20, letters - 1));
  evidence.push_back(bifid::RankPeriods(cipher, letters, letters).front());
  std::stable_sort(evidence.begin(), evidence.end(),
                   [](const auto& a, const auto& b) { return a.Score > b.Score; });
  const bifid::PeriodEvidence& strongest = evidence.front();
  const QString best = strongest.Samples == 0        ? QString()
                       : strongest.Period == letters ? QStringLiteral("whole")
                                                     : QString::number(strongest.Period);
  if (const QString marked = MarkedBar(*view, "best"); marked != best)
    return QStringLiteral("\"best\" beside bar \"%1\", the strongest is \"%2\"").arg(marked, best);
  return {};
}

// Empty when the bench shows exactly the form's state (grid, worksheet view, status line, period view) and
// the main window's square does too; otherwise what differs. Views that cannot be seen are not compared: they
// are brought up to date when shown.
inline QString BenchMismatch(const TBifid_GUI& form, const Controls& ui, QMainWindow* bench) {
  if (const QString main = SquareMismatch(form, ui); !main.isEmpty()) return "main window: " + main;
  if (bench == nullptr || !bench->isVisible()) return {};
  const bifid::SolverState& state = form.State();

  auto* grid = bench->findChild<QTableWidget*>("KeyGridCells");
  if (grid->isVisible()) {
    for (int cell = 0; cell < 25; ++cell) {
      const char letter = state.KeySquare[cell];
      const QString spoken = SpokenCell(grid, cell);
      const QString expected =
          QStringLiteral("row %1 column %2: ").arg(cell / 5 + 1).arg(cell % 5 + 1) +
          (letter == bifid::EmptyCell ? QStringLiteral("empty") : QString(QChar(letter)));
      if (!spoken.startsWith(expected))
        return QStringLiteral("grid cell %1 says \"%2\"").arg(cell).arg(spoken);
      const QString text = grid->item(cell / 5, cell % 5)->text();
      if (letter != bifid::EmptyCell && !text.startsWith(QChar(letter)))
        return QStringLiteral("grid cell %1 shows \"%2\"").arg(cell).arg(text);
    }
  }

  auto* worksheet = bench->findChild<kestrune::WorksheetView*>("WorksheetView");
  if (worksheet->isVisible() && state.Period >= 1 && state.CipherLen > 0) {
    bifid::SolverState deciphered = state;
    bifid::Decipher(deciphered);
    if (worksheet->text() != Joined(bifid::WorksheetLines(deciphered)))
      return QStringLiteral("the bench worksheet differs from the solver's");
  }

  if (const QString status = StatusMismatch(state, bench); !status.isEmpty()) return "status line: " + status;
  if (const QString period = PeriodViewMismatch(state, bench); !period.isEmpty())
    return "period view: " + period;
  return {};
}

// Empty when the grid previews exactly the cells that the crib view's chosen placement forces, read plainly:
// the crib in the field placed again at the chosen period and offset on the state as it is now; otherwise
// what differs. Nothing is compared while the crib view is out of sight. A new list is computed off the
// window's thread, so the two agree only once it has arrived: wait for this with QTRY_.
inline QString CribPreviewMismatch(const TBifid_GUI& form, QMainWindow* bench) {
  if (bench == nullptr || !bench->isVisible()) return {};
  auto* list = bench->findChild<QAbstractItemView*>("CribPlacements");
  auto* grid = bench->findChild<QTableWidget*>("KeyGridCells");
  if (!list->isVisible() || list->visibleRegion().isEmpty() || !grid->isVisible()) return {};
  const bifid::SolverState& state = form.State();
  std::string forced(25, bifid::EmptyCell);
  const QModelIndex chosen = list->currentIndex();
  if (chosen.isValid()) {
    const int period = chosen.siblingAtColumn(0).data().toInt();
    const int offset = chosen.siblingAtColumn(1).data().toInt();
    std::string crib;  // the field's letters A to Z, upper case; J stays J
    for (QChar c : bench->findChild<QLineEdit*>("CribField")->text().toUpper()) {
      if (c >= u'A' && c <= u'Z') crib += char(c.unicode());
    }
    for (const bifid::CribPlacement& placement : bifid::PlaceCrib(state, crib, period, period)) {
      if (placement.Offset != offset) continue;
      for (int cell = 0; cell < 25; ++cell) {
        if (bifid::IsCipherLetter(placement.ForcedCells[cell]))
          forced[std::size_t(cell)] = placement.ForcedCells[cell];
      }
    }
  }
  for (int cell = 0; cell < 25; ++cell) {
    if (state.KeySquare[cell] != bifid::EmptyCell) continue;  // a filled cell shows its own letter
    const QString spoken = SpokenCell(grid, cell);
    const char letter = forced[std::size_t(cell)];
    const QString expected =
        letter == bifid::EmptyCell ? QString() : QStringLiteral("the crib would put %1").arg(QChar(letter));
    if (expected.isEmpty() ? spoken.contains("the crib would put") : !spoken.contains(expected))
      return QStringLiteral("grid cell %1 says \"%2\", the placement forces %3")
          .arg(cell)
          .arg(spoken)
          .arg(letter == bifid::EmptyCell ? QStringLiteral("nothing") : QString(QChar(letter)));
  }
  return {};
}

}  // namespace kestrune_test
