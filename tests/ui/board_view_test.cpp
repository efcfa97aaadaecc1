// The bench's board view on its own, driven with real keys and clicks: placed cribs of a known
// encipherment read together, clashes said in words with nothing to apply, deductions previewed, explained
// and applied, cribs of another period left out, and Delete taking a crib off the board.
// SPDX-License-Identifier: MIT
#include "ui/bench/board_view.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <cstring>
#include <string>

#include "core/crib_board.h"
#include "tests/core/encipher.h"
#include "ui_test_support.h"

using kestrune::BoardMarks;
using kestrune::BoardView;
using kestrune::PlacedCribEntry;
using kestrune::PlacedCribList;

namespace {

// English prose written for these tests.
const char* const Prose =
    "At the end of the pier the old keeper mended his nets while the gulls argued over the harbour wall. "
    "He had watched the light for forty winters and knew every rock of the channel by the sound the water "
    "made on it, and when the fog came in from the east he would stand at the rail with his pipe and "
    "count the bells of the boats feeling their way home along the shore past the lighthouse.";

const std::string TrueSquare = "LIGHTOUSEKPRABCDFMNQVWXYZ";

std::string Plain() { return bifid::fixtures::PlainLetters(Prose); }

bifid::SolverState Enciphered(int period, const std::string& known = std::string(25, bifid::EmptyCell)) {
  bifid::SolverState state;
  const std::string cipher = bifid::fixtures::Encipher(Plain().substr(0, 240), TrueSquare, period);
  std::memcpy(state.CipherText, cipher.data(), cipher.size());
  state.CipherLen = std::int32_t(cipher.size());
  std::memcpy(state.KeySquare, known.data(), 25);
  state.Period = period;
  return state;
}

PlacedCribEntry TrueCrib(int offset, int length, int period) {
  return {QString::fromStdString(Plain().substr(std::size_t(offset), std::size_t(length))), period, offset};
}

// The first offset at which the letters of the true crib at 'from' clash: with the filled cells alone when
// withSquare, else with the true crib at 'other' and not alone.
int ClashingOffset(const bifid::SolverState& state, int from, int length, int other, bool withSquare) {
  const std::string word = Plain().substr(std::size_t(from), std::size_t(length));
  const bifid::PlacedCrib partner{Plain().substr(std::size_t(other), 10), other};
  for (int offset = 0; offset + length <= state.CipherLen; ++offset) {
    if (Plain().substr(std::size_t(offset), std::size_t(length)) == word) continue;
    const bool alone = bifid::ReadBoard(state, {{word, offset}}, 0).Consistent;
    if (withSquare ? !alone : alone && !bifid::ReadBoard(state, {partner, {word, offset}}, 0).Consistent)
      return offset;
  }
  return -1;
}

}  // namespace

class BoardViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { kestrune_test::SetUpApplication(); }

  // True cribs on an empty square: the note says they hold, starts come with their plaintext, the first is
  // previewed when chosen with the keyboard and Enter asks for it as "Apply start"; the worksheet marks
  // cover both cribs.
  void trueCribsGiveStarts() {
    BoardView view;
    view.show();
    QSignalSpy marks(&view, &BoardView::marksChanged);
    QSignalSpy apply(&view, &BoardView::applyRequested);
    view.refresh(Enciphered(6));
    view.setPlacedCribs({TrueCrib(10, 10, 6), TrueCrib(150, 10, 6)});
    auto* starts = view.findChild<QTreeWidget*>("BoardStarts");
    QTRY_VERIFY_WITH_TIMEOUT(starts->topLevelItemCount() > 0, 30000);
    QVERIFY2(view.note().startsWith("2 placed cribs hold together"), qPrintable(view.note()));
    QVERIFY(view.deductionLines().isEmpty());  // an empty square can still be relabelled
    QVERIFY(!view.findChild<QPlainTextEdit*>("BoardEquations")->toPlainText().isEmpty());
    QVERIFY(!marks.isEmpty());
    const BoardMarks covered = marks.back().front().value<BoardMarks>();
    QVERIFY(covered.Cells.isEmpty());
    QVERIFY(covered.Covered[10] && covered.Covered[159] && covered.Covered[150] && !covered.Covered[160]);

    starts->setFocus();
    QTest::keyClick(starts, Qt::Key_Down);
    QTRY_VERIFY(!marks.back().front().value<BoardMarks>().Cells.isEmpty());
    const BoardMarks chosen = marks.back().front().value<BoardMarks>();
    QVERIFY(std::count(chosen.Fixed.begin(), chosen.Fixed.end(), true) > 0);
    QTest::keyClick(starts, Qt::Key_Return);
    QCOMPARE(apply.size(), 1);
    QCOMPARE(apply.front().at(0).toString(), chosen.Cells);
    QCOMPARE(apply.front().at(1).toString(), "Apply start");
  }

  // A wrong placement among true ones: the note names the clashing cribs (or the crib and the square) and
  // says nothing is written; no start, no deduction, both Apply buttons off.
  void clashesAreSaidInWords_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("square");
    QTest::newRow("empty square, period 5") << 5 << QString(25, '.');
    QTest::newRow("empty square, period 8") << 8 << QString(25, '.');
    QTest::newRow("two rows filled, period 7")
        << 7 << QString::fromStdString(TrueSquare.substr(0, 10) + std::string(15, '.'));
  }
  void clashesAreSaidInWords() {
    QFETCH(int, period);
    QFETCH(QString, square);
    const bifid::SolverState state = Enciphered(period, square.toStdString());
    const bool withSquare = square.count('.') < 25;
    const int wrong = ClashingOffset(state, 100, 7, 20, withSquare);
    QVERIFY(wrong >= 0);
    BoardView view;
    view.show();
    view.refresh(state);
    const PlacedCribEntry clash{QString::fromStdString(Plain().substr(100, 7)), period, wrong};
    view.setPlacedCribs({TrueCrib(20, 10, period), clash});
    QTRY_VERIFY_WITH_TIMEOUT(view.note().contains("nothing is written"), 30000);
    const QString wrongName = clash.Crib + " at " + QString::number(wrong);
    const QString expected = withSquare ? wrongName + " and the square"
                                        : TrueCrib(20, 10, period).Crib + " at 20 and " + wrongName;
    QVERIFY2(view.note().startsWith(expected), qPrintable(view.note()));
    QVERIFY(view.startLines().isEmpty());
    QVERIFY(view.deductionLines().isEmpty());
    QVERIFY(!view.findChild<QPushButton*>("BoardApplyStart")->isEnabled());
    QVERIFY(!view.findChild<QPushButton*>("BoardApplyDeductions")->isEnabled());
  }

  // With the first two rows filled, the cells that follow are listed by row and column (1-5), previewed,
  // explained when chosen, and asked for as one "Apply deductions".
  void deductionsArePreviewedExplainedAndApplied() {
    const std::string known = TrueSquare.substr(0, 10) + std::string(15, '.');
    BoardView view;
    view.show();
    QSignalSpy marks(&view, &BoardView::marksChanged);
    QSignalSpy apply(&view, &BoardView::applyRequested);
    view.refresh(Enciphered(5, known));
    view.setPlacedCribs({TrueCrib(4, 10, 5), TrueCrib(60, 10, 5)});
    QTRY_VERIFY_WITH_TIMEOUT(!view.deductionLines().isEmpty(), 30000);
    const QString cells = marks.back().front().value<BoardMarks>().Cells;
    QCOMPARE(cells.size(), 25);
    for (int q = 0; q < 25; ++q) {
      if (cells[q] != '.') QCOMPARE(cells[q].toLatin1(), TrueSquare[std::size_t(q)]);
    }
    const QString first = view.deductionLines().front();
    const int q = cells.indexOf(first.front());
    QCOMPARE(first,
             QStringLiteral("%1 in row %2, column %3").arg(first.front()).arg(q / 5 + 1).arg(q % 5 + 1));
    auto* deductions = view.findChild<QListWidget*>("BoardDeductions");
    QTest::mouseClick(deductions->viewport(), Qt::LeftButton, {},
                      deductions->visualItemRect(deductions->item(0)).center());
    const QString why = view.findChild<QLabel*>("BoardWhy")->text();
    QVERIFY2(why.startsWith("Why: ") && why.contains(QStringLiteral("row %1").arg(first.front())),
             qPrintable(why));
    QTest::mouseClick(view.findChild<QPushButton*>("BoardApplyDeductions"), Qt::LeftButton);
    QCOMPARE(apply.size(), 1);
    QCOMPARE(apply.front().at(0).toString(), cells);
    QCOMPARE(apply.front().at(1).toString(), "Apply deductions");
  }

  // A why longer than three lines scrolls in three lines of its own, so that the panel's buttons keep their
  // place; an empty why takes no room.
  void aLongWhyScrollsInThreeLines() {
    const std::string known = TrueSquare.substr(0, 10) + std::string(15, '.');
    BoardView view;
    view.resize(420, 400);  // a narrow panel: the why wraps to many lines
    view.show();
    view.refresh(Enciphered(5, known));
    view.setPlacedCribs({TrueCrib(4, 10, 5), TrueCrib(60, 10, 5)});
    QTRY_VERIFY_WITH_TIMEOUT(!view.deductionLines().isEmpty(), 30000);
    auto* area = view.findChild<QScrollArea*>("BoardWhyArea");
    auto* why = view.findChild<QLabel*>("BoardWhy");
    QCOMPARE(area->height(), 0);
    auto* deductions = view.findChild<QListWidget*>("BoardDeductions");
    QTest::mouseClick(deductions->viewport(), Qt::LeftButton, {},
                      deductions->visualItemRect(deductions->item(0)).center());
    const int line = why->fontMetrics().lineSpacing();
    QVERIFY2(why->heightForWidth(area->viewport()->width()) > 3 * line, qPrintable(why->text()));
    QTRY_COMPARE(area->height(), 3 * line);
    QVERIFY(area->verticalScrollBar()->isVisible());
    const QPushButton* apply = view.findChild<QPushButton*>("BoardApplyDeductions");
    QTRY_VERIFY(apply->mapTo(&view, QPoint(0, 0)).y() >= area->mapTo(&view, QPoint(0, area->height())).y());
  }

  // A reading made for an earlier state offers nothing: from the change until the new reading comes, the note
  // says the board is being read, neither Apply is on, and the marks last announced carry the earlier state
  // (so the bench previews none of them); the new reading then offers its own.
  void aReadingUnderWayOffersNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a cell filled") << "cell";
    QTest::newRow("a crib removed") << "crib";
    QTest::newRow("another period") << "period";
  }
  void aReadingUnderWayOffersNothing() {
    QFETCH(QString, change);
    const std::string known = TrueSquare.substr(0, 10) + std::string(15, '.');
    BoardView view;
    view.show();
    QSignalSpy marks(&view, &BoardView::marksChanged);
    const PlacedCribList placed{TrueCrib(4, 10, 5), TrueCrib(60, 10, 5), TrueCrib(120, 10, 5)};
    bifid::SolverState state = Enciphered(5, known);
    view.refresh(state);
    view.setPlacedCribs(placed);
    auto* starts = view.findChild<QTreeWidget*>("BoardStarts");
    auto* applyStart = view.findChild<QPushButton*>("BoardApplyStart");
    auto* applyDeductions = view.findChild<QPushButton*>("BoardApplyDeductions");
    QTRY_VERIFY_WITH_TIMEOUT(!view.deductionLines().isEmpty(), 30000);
    starts->setCurrentItem(starts->topLevelItem(0));
    QVERIFY(applyStart->isEnabled() && applyDeductions->isEnabled());
    QVERIFY(kestrune::Holds(marks.back().front().value<BoardMarks>().From,
                            kestrune::DerivedFrom::Of(state, placed)));

    PlacedCribList now = placed;
    if (change == "cell") {
      state.KeySquare[10] = TrueSquare[10];
    } else if (change == "crib") {
      now.removeLast();
    } else {
      state.Period = 6;
      for (PlacedCribEntry& entry : now) entry.Period = 6;
    }
    view.refresh(state);
    view.setPlacedCribs(now);
    QVERIFY2(view.note().startsWith("Reading the board"), qPrintable(view.note()));
    QVERIFY(!applyStart->isEnabled());
    QVERIFY(!applyDeductions->isEnabled());
    QVERIFY(!kestrune::Holds(marks.back().front().value<BoardMarks>().From,
                             kestrune::DerivedFrom::Of(state, now)));
    QTRY_VERIFY_WITH_TIMEOUT(!view.note().startsWith("Reading the board"), 30000);
    QVERIFY(kestrune::Holds(marks.back().front().value<BoardMarks>().From,
                            kestrune::DerivedFrom::Of(state, now)));
  }

  // A crib placed under another period is listed, greyed, and left out until that period returns; Delete
  // takes the chosen crib off the board and says so.
  void otherPeriodsAndDelete() {
    BoardView view;
    view.show();
    QSignalSpy changed(&view, &BoardView::placedCribsChanged);
    view.refresh(Enciphered(5));
    const PlacedCribList placed{TrueCrib(4, 10, 7), TrueCrib(60, 10, 5)};
    view.setPlacedCribs(placed);
    auto* list = view.findChild<QListWidget*>("PlacedCribs");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), placed[0].Crib + " at 4 (period 7)");
    QTRY_VERIFY_WITH_TIMEOUT(view.note().startsWith("1 placed crib holds"), 30000);
    QVERIFY(changed.isEmpty());  // taking the form's list over says nothing back

    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.front().front().value<PlacedCribList>(), PlacedCribList{placed[0]});
    QTRY_VERIFY_WITH_TIMEOUT(view.note() == "No placed crib counts under period 5.", 30000);
  }
};

QTEST_MAIN(BoardViewTest)
#include "board_view_test.moc"
