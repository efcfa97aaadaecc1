// Opens the real window, works the example through it (paste, period 5, key letters with one letter
// twice) with real mouse and key events, and saves a picture of the window to the path given. Given a
// second path, it goes on to a longer ciphertext in the bench, mid-solve (period chosen, part of the
// square typed, a crib placed), and saves a picture of the bench there. With --dark first, both are taken
// in the Fusion style with a dark palette, as a dark desktop shows them.
// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>
#include <string>

#include "core/key_square.h"
#include "tests/core/encipher.h"  // Encipher, PlainLetters
#include "tests/shared/dark_palette.h"
#include "tests/shared/shared_fixtures.h"
#include "ui/bench/bench_window.h"
#include "ui/main_form.h"

namespace {

void ClickCell(QPlainTextEdit* square, int cell) {
  QTextCursor cursor(square->document());
  cursor.setPosition(bifid::fixtures::DocumentPosition(bifid::OffsetAfterCell(cell)));  // just after it
  QTest::mouseClick(square->viewport(), Qt::LeftButton, {}, square->cursorRect(cursor).center());
}

// The bench's example: prose written for the picture, enciphered with the keyword square LANTERN
// (along rows) at period 7.
const char* const Prose =
    "The lighthouse keeper wrote every evening in a small brown book, noting the wind, the colour of the "
    "sea and the ships that passed the headland before dark. When the storms came in autumn he kept the "
    "lamp burning through the night and counted the hours by the turning of the great lens above him. In "
    "the morning he walked along the shore to gather driftwood and to see what the tide had carried in "
    "from distant harbours.";
const std::string Square = "LANTERBCDFGHIKMOPQSUVWXYZ";
constexpr int Period = 7;

// The ciphertext in groups of five, as it is usually written out.
QString Ciphertext() {
  const std::string cipher = bifid::fixtures::Encipher(bifid::fixtures::PlainLetters(Prose), Square, Period);
  QString text;
  for (std::size_t i = 0; i < cipher.size(); ++i) {
    text += QLatin1Char(cipher[i]);
    if (i % 5 == 4) text += u' ';
  }
  return text;
}

// Types into the bench, as the keyboard does: to whatever has the focus there.
void Type(QWidget* window, const QString& text) {
  for (QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}

bool ShootBench(TBifid_GUI& form, const QString& path) {
  QGuiApplication::clipboard()->setText(Ciphertext());
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Paste")), Qt::LeftButton);
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Bench")), Qt::LeftButton);
  QMainWindow* bench = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1StringView("BenchWindow")) bench = static_cast<QMainWindow*>(window);
  if (bench == nullptr || !QTest::qWaitForWindowExposed(bench)) return false;
  bench->move(0, 0);
  bench->activateWindow();
  if (!QTest::qWaitForWindowActive(bench)) qWarning("the bench did not become active");

  // The period the chart points at, typed in its field.
  auto* period = bench->findChild<QSpinBox*>(QStringLiteral("PeriodSpin"));
  QTest::mouseClick(period, Qt::LeftButton);
  QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
  Type(bench, QString::number(Period));
  QTest::keyClick(bench->windowHandle(), Qt::Key_Return);

  // A fresh square (Edit > Clear square), then its first letters typed in the grid.
  auto* edit = bench->findChild<QMenu*>(QStringLiteral("EditMenu"));
  auto* clear = bench->findChild<QAction*>(QStringLiteral("ClearSquareAction"));
  QTest::mouseClick(bench->menuBar(), Qt::LeftButton, {},
                    bench->menuBar()->actionGeometry(edit->menuAction()).center());
  if (!QTest::qWaitForWindowExposed(edit)) return false;
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(clear).center());
  QTest::qWait(100);
  auto* grid = bench->findChild<QTableWidget*>(QStringLiteral("KeyGridCells"));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
  Type(bench, QStringLiteral("lanterb"));

  // A crib, and its one placement chosen.
  QTest::keyClick(bench->windowHandle(), Qt::Key_4, Qt::ControlModifier);  // the cribs
  Type(bench, QStringLiteral("lighthousekeeper"));
  auto* placements = bench->findChild<QTreeView*>(QStringLiteral("CribPlacements"));
  QTest::qWait(200);
  if (placements == nullptr || placements->model()->rowCount() == 0) {
    qCritical("no crib placement listed");
    return false;
  }
  QTest::mouseClick(placements->viewport(), Qt::LeftButton, {},
                    placements->visualRect(placements->model()->index(0, 2)).center());
  // A line in the notes.
  QTest::keyClick(bench->windowHandle(), Qt::Key_5, Qt::ControlModifier);
  Type(bench, QStringLiteral("Period 7 (chart). LIGHTHOUSE KEEPER at 3?"));
  QTest::qWait(300);
  return bench->screen()->grabWindow(bench->winId()).save(path);
}

}  // namespace


int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrune"));
  if (argc > 1 && QByteArray(argv[1]) == "--dark") {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(kestrune_test::DarkPalette());
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    qCritical("usage: screenshot [--dark] OUTPUT.png [BENCH.png]");
    return 2;
  }
  TBifid_GUI form;
  kestrune::AttachBench(form);
  kestrune::FitOnScreen(form);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;

  auto* square = form.findChild<QPlainTextEdit*>(QStringLiteral("Square"));
  auto* period = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  const std::string_view example = bifid::fixtures::ExampleClipboard;
  QGuiApplication::clipboard()->setText(QString::fromLatin1(example.data(), qsizetype(example.size())));
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Paste")), Qt::LeftButton);

  period->showPopup();
  QAbstractItemView* list = period->view();
  if (!QTest::qWaitForWindowExposed(list->window())) return 1;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 0)).center());
  QTest::qWait(100);

  // The first three rows of the alphabetical square, then "E" once more in the last row.
  const QString letters = QStringLiteral("abcdefghiklmnop");
  for (int cell = 0; cell < letters.size(); ++cell) {
    ClickCell(square, cell);
    QTest::keyClick(form.windowHandle(), letters[cell].toLatin1());
  }
  ClickCell(square, 22);
  QTest::keyClick(form.windowHandle(), 'e');
  QTest::qWait(300);

  const QPixmap picture = form.screen()->grabWindow(form.winId());
  if (!picture.save(QString::fromLocal8Bit(argv[1]))) return 1;
  if (argc == 3 && !ShootBench(form, QString::fromLocal8Bit(argv[2]))) return 1;
  return 0;
}
