// The bench's worksheet view as its user sees it, on small texts built to show a fault: the positions a
// picked coordinate letter marks, a short last group included, and a crib's letters against the fixed
// ones, read as colours off the drawn view.
// SPDX-License-Identifier: MIT
#include "ui/bench/worksheet_view.h"

#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "ui/bench/bench_window.h"
#include "ui/main_form.h"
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
  // How each position of the whole plaintext looks, one character each: F fixed, O open, A a crib letter
  // that agrees with a fixed one, C one that conflicts, P a previewed letter on an open position.
  QString Looks() {
    view.clearFocus();  // the caret's frame would hide a cell's paper
    Grab();
    view.setFocus();
    QString looks;
    for (int position = 0; position < int(Example.size()); ++position) {
      const CellColours colours = At(QPoint(position, 4));
      const int paper = NearestOf(colours.paper, {Paper, PreviewPaper, ConflictPaper});
      const int ink = NearestOf(colours.ink, {FixedInk, OpenInk, PreviewInk, Qt::white});
      QChar seen = u'?';
      if (paper == 0 && ink == 0) seen = u'F';
      if (paper == 0 && ink == 1) seen = u'O';
      if (paper == 1 && ink == 0) seen = u'A';
      if (paper == 2 && ink == 3) seen = u'C';
      if (paper == 1 && ink == 2) seen = u'P';
      looks += seen;
    }
    return looks;
  }
  // Clicks the position in the whole plaintext.
  void ClickPosition(int position) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.characterRect(4, position).center());
  }
};

// Placed cribs written "WAIT@0", under period 5.
kestrune::PlacedCribList Placed(const QStringList& cribs) {
  kestrune::PlacedCribList placed;
  for (const QString& crib : cribs)
    placed.append({crib.section(u'@', 0, 0), 5, crib.section(u'@', 1).toInt()});
  return placed;
}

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

  // A word typed on a plaintext position is a guess: its letters show in place at once, the board read
  // with it says what cells it forces (their plaintext previewed) or what it contradicts, and Enter places
  // it only when it stands.
  void guessSaysWhatItForces_data() {
    QTest::addColumn<QString>("square");
    QTest::addColumn<QStringList>("placed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");   // how the note at the foot starts
    QTest::addColumn<QString>("looks");  // the whole plaintext once the board has read the guess
    QTest::addColumn<bool>("placed_");   // Enter places it
    const QString open(25, u'.');
    const QString full = Latin1(AlphabetSquare);
    const QString lastRowOpen = full.left(20) + ".....";
    const QString sOpen = QString(full).replace(u'S', u'.');  // only the two s of the text are open
    QTest::newRow("open square: fits, fixes nothing") << open << QStringList{} << 7 << "the"
                                                      << "THE at 7 fits the board and fixes no cell yet."
                                                      << "OOOOOOOPPPOOOOOOO" << true;
    QTest::newRow("fixes a cell, whose letters show") << sOpen << QStringList{} << 10 << "si"
                                                      << "SI at 10 fixes S in row 4 column 3."
                                                      << "FFFFFFFFFFPAFFFFP" << true;
    QTest::newRow("fixes two cells") << lastRowOpen << QStringList{} << 0 << "wa"
                                     << "WA at 0 fixes V in row 5 column 1, W in row 5 column 2."
                                     << "PPFFFFFFFFFFFFFFF" << true;
    QTest::newRow("meets a fixed letter") << full << QStringList{} << 1 << "xit"
                                          << "XIT at 1 contradicts the plaintext the square fixes: a at 1."
                                          << "FCAAFFFFFFFFFFFFF" << false;
    QTest::newRow("contradicts a placed crib") << open << QStringList{"WAIT@0"} << 0 << "wbit"
                                               << "WBIT at 0 contradicts the board: "
                                               << "PPPPOOOOOOOOOOOOO" << false;
    QTest::newRow("fits beside a placed crib") << open << QStringList{"WAIT@0"} << 7 << "the"
                                               << "THE at 7 fits the board"
                                               << "OOOOOOOPPPOOOOOOO" << true;
  }
  void guessSaysWhatItForces() {
    QFETCH(QString, square);
    QFETCH(QStringList, placed);
    QFETCH(int, position);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(QString, looks);
    QFETCH(bool, placed_);
    ViewFixture fixture;
    WorksheetView& view = fixture.view;
    view.refresh(CipherState(Example, 5, square.toStdString()));
    view.setPlacedCribs(Placed(placed));
    QVERIFY(ShowView(view, {700, 300}));
    QSignalSpy placements(&view, &WorksheetView::placeRequested);
    fixture.ClickPosition(position);
    ViewType(view, typed);
    QCOMPARE(view.guess(), typed.toUpper());
    QCOMPARE(view.guessOffset(), position);
    QTRY_VERIFY2(view.guessNote().startsWith(note), qPrintable(view.guessNote()));
    QCOMPARE(fixture.Looks(), looks);

    ViewKey(view, Qt::Key_Return);
    if (placed_) {
      QCOMPARE(placements.size(), 1);
      QCOMPARE(placements[0], (QVariantList{typed.toUpper(), 5, position}));
      QCOMPARE(view.guess(), QString());
      QCOMPARE(view.guessNote(), QString());
    } else {
      QCOMPARE(placements.size(), 0);
      QCOMPARE(view.guess(), typed.toUpper());
      ViewKey(view, Qt::Key_Escape);
      QCOMPARE(view.guess(), QString());
      QCOMPARE(view.guessNote(), QString());
      QCOMPARE(placements.size(), 0);
    }
    QCOMPARE(fixture.Looks().count(u'P') + fixture.Looks().count(u'C'), 0);
  }

  // The keys shape a guess: Backspace takes a letter back (and, on none, the guess), Left and Right move
  // it along the text, a click moves it, the text's end takes no more letters, J is the square's I, and a
  // letter on a coordinate letter starts no guess.
  void keysShapeTheGuess() {
    ViewFixture fixture;
    WorksheetView& view = fixture.view;
    view.refresh(CipherState(Example, 5));
    QVERIFY(ShowView(view, {700, 300}));
    ViewType(view, "a");  // the caret starts on the first coordinate letter
    QCOMPARE(view.guessOffset(), -1);
    fixture.ClickPosition(12);
    ViewType(view, "signal");
    QCOMPARE(view.guess(), QString("SIGNA"));  // five positions are left from 12
    ViewKey(view, Qt::Key_Backspace);
    QCOMPARE(view.guess(), QString("SIGN"));
    ViewKey(view, Qt::Key_Left);
    ViewKey(view, Qt::Key_Left);
    QCOMPARE(view.guessOffset(), 10);
    ViewKey(view, Qt::Key_Right);
    QCOMPARE(view.guessOffset(), 11);
    fixture.ClickPosition(2);
    QCOMPARE(view.guessOffset(), 2);
    for (int i = 0; i < 4; ++i) ViewKey(view, Qt::Key_Backspace);
    QCOMPARE(view.guess(), QString());
    QVERIFY(view.guessNote().startsWith("Type a word to guess at 2"));
    ViewType(view, "j");
    QCOMPARE(view.guess(), QString("I"));
    ViewKey(view, Qt::Key_Backspace);
    ViewKey(view, Qt::Key_Backspace);
    QCOMPARE(view.guessOffset(), -1);
    QCOMPARE(view.guessNote(), QString());
    // A guess belongs to its text and period: a new period drops it.
    ViewType(view, "wa");
    QCOMPARE(view.guess(), QString("WA"));
    view.refresh(CipherState(Example, 4));
    QCOMPARE(view.guessOffset(), -1);
  }

  // In the bench, a guess placed with Enter goes on the board as the crib view places one: one undo step
  // that the board then holds.
  void guessPlacedInTheBench() {
    TBifid_GUI form;
    kestrune::BenchWindow bench(form);
    form.ReplaceState(CipherState(Example, 5), "Paste");
    bench.show();
    QVERIFY(QTest::qWaitForWindowActive(&bench));
    auto* view = bench.findChild<WorksheetView*>("WorksheetView");
    view->setFocus();
    const int steps = form.UndoStack()->count();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->characterRect(4, 7).center());
    for (char c : std::string("the")) QTest::keyClick(bench.windowHandle(), c);
    QTest::keyClick(bench.windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(form.PlacedCribs(), (kestrune::PlacedCribList{{"THE", 5, 7}}));
    QCOMPARE(form.UndoStack()->count(), steps + 1);
    // A second guess is read with the first on the board.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->characterRect(4, 7).center());
    for (char c : std::string("tx")) QTest::keyClick(bench.windowHandle(), c);
    QTRY_VERIFY2(view->guessNote().startsWith("TX at 7 contradicts the board"),
                 qPrintable(view->guessNote()));
    QTest::keyClick(bench.windowHandle(), Qt::Key_Escape);
    form.UndoStack()->undo();
    QCOMPARE(form.PlacedCribs(), kestrune::PlacedCribList{});
  }
};

QTEST_MAIN(WorksheetViewTest)
#include "worksheet_view_test.moc"
