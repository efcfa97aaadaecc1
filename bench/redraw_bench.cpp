// Keystroke-to-redraw latency of the real window, offscreen, against the toolkit's floor: the same
// texts written into the same two text boxes the way the redraw writes them, without the solver. Then
// undo and redo against the keystroke, and the cost of writing the recovery copy.
// Usage: redraw_bench [KEYSTROKES]   (default 2000 per period)
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/latency.h"
#include "core/decipher.h"
#include "core/key_square.h"
#include "core/worksheet.h"
#include "tests/shared/shared_fixtures.h"
#include "ui/main_form.h"
#include "ui/session/session_file.h"

namespace {

using kestrune::bench::Ciphertext;
using kestrune::bench::Figures;
using kestrune::bench::Summarise;

void Run(int period, int keystrokes) {
  std::mt19937 random(period);
  TBifid_GUI form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) std::abort();
  auto* square = form.findChild<QPlainTextEdit*>("Square");
  auto* display = form.findChild<QPlainTextEdit*>("Display");
  auto* periods = form.findChild<QComboBox*>("ComboBox1");

  QGuiApplication::clipboard()->setText(Ciphertext(random));
  QTest::mouseClick(form.findChild<QPushButton*>("Paste"), Qt::LeftButton);  // main() answers the "cut" note
  periods->setCurrentIndex(periods->findText(QString::number(period)));
  form.ComboBox1Change();

  // The floor is measured on a second window of the same kind, right after each keystroke, so that both
  // figures see the same moment of a shared machine.
  TBifid_GUI floorForm;
  floorForm.move(form.pos() + QPoint(0, 20));
  floorForm.show();
  if (!QTest::qWaitForWindowExposed(&floorForm)) std::abort();
  auto* floorSquare = floorForm.findChild<QPlainTextEdit*>("Square");
  auto* floorDisplay = floorForm.findChild<QPlainTextEdit*>("Display");
  kestrune::ReplaceText(floorSquare, square->toPlainText());
  kestrune::ReplaceText(floorDisplay, display->toPlainText());
  QApplication::processEvents();

  const char* letters = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  std::vector<double> real, floor, pairRatio;
  std::vector<std::pair<int, char>> strokes;
  for (int i = -200; i < keystrokes; ++i) {  // the first 200 warm up
    const int cell = int(random() % 25);
    const char key = bifid::ToPlainLetter(letters[random() % 25]);
    const int position = bifid::fixtures::DocumentPosition(bifid::OffsetAfterCell(cell));
    QTextCursor cursor(square->document());
    cursor.setPosition(position);
    QTest::mouseClick(square->viewport(), Qt::LeftButton, {}, square->cursorRect(cursor).center());
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    QTest::keyPress(form.windowHandle(), key);
    QTest::keyRelease(form.windowHandle(), key);
    QApplication::processEvents();  // the repaint of both boxes
    const double keystroke = clock.nsecsElapsed() / 1000.0;

    // The floor: the same texts written the same way with nothing computed, starting, as the keystroke
    // did, from a square that holds the typed character (put in untimed).
    QTextCursor typed(floorSquare->document());
    typed.setPosition(position);
    typed.insertText(QString(QChar(key)));
    const QString squareText = square->toPlainText(), worksheetText = display->toPlainText();
    const QColor colour = square->palette().color(QPalette::Text);
    clock.restart();
    QPalette palette = floorSquare->palette();
    if (palette.color(QPalette::Text) != colour) {
      palette.setColor(QPalette::Text, colour);
      floorSquare->setPalette(palette);
    }
    kestrune::ReplaceText(floorSquare, squareText);
    kestrune::ReplaceText(floorDisplay, worksheetText);
    QApplication::processEvents();
    const double written = clock.nsecsElapsed() / 1000.0;

    if (i < 0) continue;
    real.push_back(keystroke);
    floor.push_back(written);
    pairRatio.push_back(keystroke / written);
    strokes.emplace_back(bifid::OffsetAfterCell(cell), key);  // the offset the window hands over
  }

  // The solver's share: the same keystrokes through the solver alone.
  bifid::SolverState state = form.State();
  std::vector<double> core;
  for (const auto& [offset, key] : strokes) {
    QElapsedTimer clock;
    clock.start();
    if (bifid::ApplyKeystroke(state, offset, key)) bifid::Decipher(state);
    const bool duplicate = bifid::HasDuplicate(state.KeySquare);
    const auto squareLines = bifid::SquareLines(state.KeySquare);
    const auto worksheet = bifid::WorksheetLines(state);
    core.push_back(clock.nsecsElapsed() / 1000.0);
    if (duplicate && squareLines.empty() && worksheet.empty()) std::abort();  // keeps the work
  }

  const Figures r = Summarise(real), f = Summarise(floor), c = Summarise(core), p = Summarise(pairRatio);
  std::printf("period %2d, %d keystrokes at 800 letters (microseconds)\n", period, keystrokes);
  std::printf("  keystroke to redraw   median %8.1f   p99 %8.1f\n", r.median, r.p99);
  std::printf("  toolkit floor         median %8.1f   p99 %8.1f\n", f.median, f.p99);
  std::printf("  ratio real/floor      median %8.2f   p99 %8.2f   (target <= 1.25)\n", r.median / f.median,
              r.p99 / f.p99);
  std::printf("  keystroke by keystroke real/floor, median %.2f\n", p.median);
  std::printf("  solver share          median %8.2f   = %.2f %% of the keystroke (target <= 5 %%)\n",
              c.median, 100.0 * c.median / r.median);
}

// Undo and redo of one step at 800 letters, each paired with the keystroke just before it: Ctrl+Z and
// Ctrl+Y into the real window, from the key press to the end of the repaint, as the keystroke is timed.
void RunUndo(int period, int rounds) {
  std::mt19937 random(period + 100);
  TBifid_GUI form;
  form.show();
  if (!QTest::qWaitForWindowActive(&form)) std::abort();  // shortcuts act in the active window only
  auto* square = form.findChild<QPlainTextEdit*>("Square");
  auto* periods = form.findChild<QComboBox*>("ComboBox1");
  QGuiApplication::clipboard()->setText(Ciphertext(random));
  QTest::mouseClick(form.findChild<QPushButton*>("Paste"), Qt::LeftButton);
  periods->setCurrentIndex(periods->findText(QString::number(period)));
  form.ComboBox1Change();
  form.activateWindow();  // again: the note about the cut paste took the activation with it
  if (!QTest::qWaitForWindowActive(&form)) std::abort();

  const auto timed = [](const auto& action) {
    QElapsedTimer clock;
    clock.start();
    action();
    QApplication::processEvents();  // the repaint of both boxes
    return clock.nsecsElapsed() / 1000.0;
  };
  const char* letters = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
  std::vector<double> keystroke, undo, redo, undoRatio, redoRatio;
  for (int i = -100; i < rounds; ++i) {  // the first 100 warm up
    const int cell = int(random() % 25);
    const char key = bifid::ToPlainLetter(letters[random() % 25]);
    QTextCursor cursor(square->document());
    cursor.setPosition(12 * (cell / 5) + 2 + 2 * (cell % 5));
    QTest::mouseClick(square->viewport(), Qt::LeftButton, {}, square->cursorRect(cursor).center());
    QApplication::processEvents();
    const int indexBefore = form.UndoStack()->index();
    const double k = timed([&] {
      QTest::keyPress(form.windowHandle(), key);
      QTest::keyRelease(form.windowHandle(), key);
    });
    const int indexTyped = form.UndoStack()->index();
    const double u = timed([&] { QTest::keyClick(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier); });
    const int indexUndone = form.UndoStack()->index();
    const double r = timed([&] { QTest::keyClick(form.windowHandle(), Qt::Key_Y, Qt::ControlModifier); });
    if (indexUndone != indexTyped - 1 || form.UndoStack()->index() != indexTyped ||
        indexBefore > indexTyped) {
      std::fprintf(stderr, "undo and redo did not take their step\n");  // the figures would be of nothing
      std::abort();
    }
    if (i < 0) continue;
    keystroke.push_back(k);
    undo.push_back(u);
    redo.push_back(r);
    undoRatio.push_back(u / k);
    redoRatio.push_back(r / k);
  }
  const Figures k = Summarise(keystroke), u = Summarise(undo), r = Summarise(redo);
  std::printf("period %2d, %d undo and redo rounds at 800 letters (microseconds)\n", period, rounds);
  std::printf("  keystroke to redraw   median %8.1f   p99 %8.1f\n", k.median, k.p99);
  std::printf("  undo (Ctrl+Z)         median %8.1f   p99 %8.1f\n", u.median, u.p99);
  std::printf("  redo (Ctrl+Y)         median %8.1f   p99 %8.1f\n", r.median, r.p99);
  std::printf("  undo/keystroke, paired median %.2f   redo/keystroke %.2f   (target <= 1.25)\n",
              Summarise(undoRatio).median, Summarise(redoRatio).median);
}

// The recovery copy, at most twice a second while the user works: the session turned into its file's
// bytes on the window's thread, then saved atomically (with the flush to disk that QSaveFile makes) on a
// thread of its own.
void RunRecoveryWrite(int writes) {
  std::mt19937 random(7);
  kestrune::Session session;
  const std::string text = Ciphertext(random).toStdString();
  bifid::LoadCipherText(session.state, text);
  session.state.Period = 7;
  std::memcpy(session.state.KeySquare, "ABCDEFGHIKLMNOPQRSTUVWXYZ", 26);
  session.notes = QString(2000, u'n');
  QTemporaryDir folder;
  const QString path = folder.filePath("recovery.kestrune");
  std::vector<double> encode, write;
  for (int i = 0; i < writes; ++i) {
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes = kestrune::SessionBytes(session);
    encode.push_back(clock.nsecsElapsed() / 1000.0);
    clock.restart();
    kestrune::WriteFileAtomically(path, bytes);
    write.push_back(clock.nsecsElapsed() / 1000.0);
  }
  const Figures e = Summarise(encode), w = Summarise(write);
  std::printf("recovery copy, 800 letters and 2000 characters of notes, %d writes (microseconds)\n", writes);
  std::printf("  session to bytes, on the window's thread   median %8.1f   p99 %8.1f\n", e.median, e.p99);
  std::printf("  atomic write to disk, on its own thread    median %8.1f   p99 %8.1f\n", w.median, w.p99);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kestrune");
  const int keystrokes = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;

  const auto answer = kestrune::bench::AnswerMessages();

  for (int period : {5, 11}) Run(period, keystrokes);
  for (int period : {5, 11}) RunUndo(period, std::max(100, keystrokes / 2));
  RunRecoveryWrite(200);
  return 0;
}
