// Helpers for tests that drive the bench beside the main window: finding the bench and its views, a
// known encipherment to solve, and the check that both windows show the one solver state.
#pragma once

#include <QAbstractBarSeries>
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QTreeWidget>
#include <string>

#include "core/decipher.h"
#include "core/square_facts.h"
#include "tests/core/encipher.h"
#include "ui/bench/worksheet_view.h"
#include "ui_test_support.h"

namespace kestrune_test {

// The bench window of the program, or nullptr before the first request.
inline QMainWindow* FindBench() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1StringView("BenchWindow")) return static_cast<QMainWindow*>(window);
  }
  return nullptr;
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

// Empty when the bench shows exactly the form's state (grid, worksheet view, status line) and the main
// window's square does too; otherwise what differs. Views that cannot be seen are not compared: they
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

  auto* fixed = bench->findChild<QLabel*>("StatusFixed");
  if (state.Period >= 1 && fixed->text() != QStringLiteral("Fixed: %1 of %2")
                                                .arg(bifid::FixedPositions(state))
                                                .arg(std::clamp(state.CipherLen, 0, bifid::CipherCapacity)))
    return "status line says " + fixed->text();
  return {};
}

}  // namespace kestrune_test
