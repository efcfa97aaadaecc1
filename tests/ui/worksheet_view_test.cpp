// The bench's worksheet view as its user sees it, on small texts built to show a fault: the positions a
// picked coordinate letter marks, a short last group included, and a crib's letters against the fixed
// ones, read as colours off the drawn view.
// SPDX-License-Identifier: MIT
#include "ui/bench/worksheet_view.h"

#include <QScrollBar>
#include <QSet>
#include <QTest>

#include "ui_test_support.h"
#include "view_test_support.h"

using namespace kestrune_test;
using kestrune::WorksheetView;

namespace {

// Seventeen letters: at period 5 three whole groups and a last group of two, at period 4 four whole groups
// and a last group of one. Either way the view shows one block of groups.
constexpr std::string_view Example = "VIGDQORDIPRHCRLOC";
// The square that reads the example at period 5 as "waitforthesignals".
constexpr std::string_view AlphabetSquare = "ABCDEFGHIKLMNOPQRSTUVWXYZ";

// The colours the view draws with, by what they tell the user.
const QColor Paper = Qt::white;
const QColor PickPaper(0xff, 0xe0, 0x66);     // a position the picked letter feeds, and its symbols
const QColor PreviewPaper(0xdc, 0xf2, 0xdf);  // a crib's letter in place
const QColor ConflictPaper(0xc6, 0x28, 0x28);
const QColor FixedInk(0x0b, 0x3d, 0x91);  // a letter the square fixes
const QColor OpenInk(0xa0, 0xa0, 0xa0);   // the dot of an open position
const QColor PreviewInk(0x1b, 0x6e, 0x2f);

// Of the given colours, the one nearest to colour.
int NearestOf(const QColor& colour, std::initializer_list<QColor> choices) {
  int best = 0, index = 0, bestDistance = 1 << 30;
  for (const QColor& choice : choices) {
    const int distance = std::abs(colour.red() - choice.red()) + std::abs(colour.green() - choice.green()) +
                         std::abs(colour.blue() - choice.blue());
    if (distance < bestDistance) {
      bestDistance = distance;
      best = index;
    }
    ++index;
  }
  return best;
}

// Where plaintext position p stands on screen in a worksheet of one block: in the block's plaintext line
// (the third row) when it lies in a whole group, and always in the whole plaintext (the fifth row).
QList<QPoint> PlainCells(int position, int period, int letters) {
  QList<QPoint> cells;
  const int group = position / period;
  if ((group + 1) * period <= letters) cells << QPoint(group * (period + 1) + position % period, 2);
  cells << QPoint(position, 4);
  return cells;
}

struct ViewFixture {
  WorksheetView view;
  QImage picture;
  void Grab() { picture = view.viewport()->grab().toImage(); }
  CellColours At(QPoint cell) const { return ColoursIn(picture, view.characterRect(cell.y(), cell.x())); }
};

}  // namespace

class WorksheetViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }

  // Picking a coordinate letter marks its symbols and exactly the plaintext positions whose row or column
  // it gives: in a group of n letters, letter k gives the row of positions 2k and 2k + 1 and the column of
  // positions 2k - n and 2k + 1 - n. The short last group is read with its own length.
  void pickMarksExactlyThePositionsItFeeds_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("square");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QList<int>>("fed");
    // C is letter 2 of the group at 10 (row of 14, column of 10) and letter 1 of the last group "OC" (the
    // column of both its positions).
    QTest::newRow("C, into a last group of two")
        << 5 << Latin1(AlphabetSquare) << 'C' << QList<int>{10, 14, 15, 16};
    QTest::newRow("C, open square") << 5 << QString(25, u'.') << 'C' << QList<int>{10, 14, 15, 16};
    // O gives the rows of the last group and of positions 5 and 6.
    QTest::newRow("O, rows only") << 5 << Latin1(AlphabetSquare) << 'O' << QList<int>{5, 6, 15, 16};
    QTest::newRow("R, three times in whole groups")
        << 5 << Latin1(AlphabetSquare) << 'R' << QList<int>{7, 8, 10, 11, 12};
    // At period 4 the last group is C alone, its own row and column.
    QTest::newRow("C, a last group of one") << 4 << Latin1(AlphabetSquare) << 'C' << QList<int>{12, 13, 16};
  }
  void pickMarksExactlyThePositionsItFeeds() {
    QFETCH(int, period);
    QFETCH(QString, square);
    QFETCH(char, letter);
    QFETCH(QList<int>, fed);
    ViewFixture fixture;
    WorksheetView& view = fixture.view;
    QVERIFY(ShowView(view, {700, 300}));
    view.refresh(CipherState(Example, period, square.toStdString()));
    QCOMPARE(view.rowCount(), 5);  // one block of three lines, an empty line, the whole plaintext
    QCOMPARE(view.rowText(4).size(), qsizetype(Example.size()));

    // Click the letter's first symbol in the block's first two rows.
    QPoint symbol(-1, -1);
    for (int row = 0; row < 2 && symbol.x() < 0; ++row) {
      const qsizetype column = view.rowText(row).indexOf(QChar(row == 0 ? letter : letter + ('a' - 'A')));
      if (column >= 0) symbol = QPoint(int(column), row);
    }
    QVERIFY(symbol.x() >= 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.characterRect(symbol.y(), symbol.x()).center());
    QCOMPARE(view.pickedLetter(), letter);
    view.clearFocus();  // the caret's frame would hide the paper of the clicked symbol
    fixture.Grab();

    for (int position = 0; position < int(Example.size()); ++position) {
      for (const QPoint& cell : PlainCells(position, period, int(Example.size()))) {
        const bool marked = NearestOf(fixture.At(cell).paper, {Paper, PickPaper}) == 1;
        QVERIFY2(marked == fed.contains(position), qPrintable(QStringLiteral("position %1 (row %2) is %3")
                                                                  .arg(position)
                                                                  .arg(cell.y())
                                                                  .arg(marked ? "marked" : "not marked")));
      }
    }
    // Every symbol of the letter is marked, and no other.
    for (int row = 0; row < 2; ++row) {
      const QString text = view.rowText(row);
      for (int column = 0; column < text.size(); ++column) {
        if (text[column] == u' ') continue;
        const bool marked = NearestOf(fixture.At({column, row}).paper, {Paper, PickPaper}) == 1;
        QVERIFY2(marked == (text[column].toUpper() == QChar(letter)),
                 qPrintable(QStringLiteral("symbol %1 in row %2").arg(text[column]).arg(row)));
      }
    }

    // Escape drops the pick: nothing is marked any more.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(view.pickedLetter(), '\0');
    fixture.Grab();
    for (int position = 0; position < int(Example.size()); ++position) {
      for (const QPoint& cell : PlainCells(position, period, int(Example.size())))
        QCOMPARE(NearestOf(fixture.At(cell).paper, {Paper, PickPaper}), 0);
    }
  }

  // A crib in place: where the square already fixes a letter, the crib's letter agrees (the fixed letter on
  // the preview's paper) or conflicts (white on red); where the position is open, the crib's letter shows
  // in the preview's ink. Positions outside the crib keep their look.
  void cribLettersAgreeOrConflict_data() {
    QTest::addColumn<QString>("square");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("crib");
    // One character per plaintext position: F fixed, O open, A agrees, C conflicts, P crib on an open one.
    QTest::addColumn<QString>("looks");
    const QString full = Latin1(AlphabetSquare);
    QTest::newRow("agrees throughout") << full << 0 << "wait"
                                       << "AAAAFFFFFFFFFFFFF";
    QTest::newRow("one letter differs") << full << 3 << "xfor"
                                        << "FFFCAAAFFFFFFFFFF";
    QTest::newRow("capitals agree as well") << full << 13 << "NALS"
                                            << "FFFFFFFFFFFFFAAAA";
    QTest::newRow("differs at the last letter") << full << 13 << "nalx"
                                                << "FFFFFFFFFFFFFAAAC";
    QTest::newRow("open square: the crib shows") << QString(25, u'.') << 5 << "orthe"
                                                 << "OOOOOPPPPPOOOOOOO";
  }
  void cribLettersAgreeOrConflict() {
    QFETCH(QString, square);
    QFETCH(int, offset);
    QFETCH(QString, crib);
    QFETCH(QString, looks);
    ViewFixture fixture;
    WorksheetView& view = fixture.view;
    QVERIFY(ShowView(view, {700, 300}));
    view.refresh(CipherState(Example, 5, square.toStdString()));
    view.setPreview(5, offset, crib, QString(25, u'.'));
    fixture.Grab();

    for (int position = 0; position < int(Example.size()); ++position) {
      for (const QPoint& cell : PlainCells(position, 5, int(Example.size()))) {
        const CellColours colours = fixture.At(cell);
        const int paper = NearestOf(colours.paper, {Paper, PreviewPaper, ConflictPaper});
        const int ink = NearestOf(colours.ink, {FixedInk, OpenInk, PreviewInk, Qt::white});
        QChar seen = u'?';
        if (paper == 0 && ink == 0) seen = u'F';
        if (paper == 0 && ink == 1) seen = u'O';
        if (paper == 1 && ink == 0) seen = u'A';
        if (paper == 2 && ink == 3) seen = u'C';
        if (paper == 1 && ink == 2) seen = u'P';
        QVERIFY2(seen == looks[position], qPrintable(QStringLiteral("position %1 (row %2) looks %3, not %4")
                                                         .arg(position)
                                                         .arg(cell.y())
                                                         .arg(seen)
                                                         .arg(looks[position])));
      }
    }
  }
};

QTEST_MAIN(WorksheetViewTest)
#include "worksheet_view_test.moc"
