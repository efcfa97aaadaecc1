// The bench's status line on the texts at its edges: no ciphertext, every ciphertext letter in a cell,
// letters at the end of the alphabet, and the letter counts following a new paste.
// SPDX-License-Identifier: MIT
#include "ui/bench/status_line.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "session_test_support.h"
#include "ui_test_support.h"
#include "view_test_support.h"

using namespace kestrune_test;
using kestrune::StatusLine;

// Drives a StatusLine on its own, without the main window: a SolverState built by MakeState goes
// in through refresh(), and the texts are read back from child widgets found by object name. One
// test walks a table of pasted texts and squares, the other sends several ciphertexts through the
// same widget. Both click the counts button, which toggles the letter counts, so whether the
// counts are visible depends on how many clicks came before.
class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }

  // Qt Test pairs this with edgeTexts() by the _data suffix and runs that once per row. Values
  // streamed into a row must follow the column order and types.
  void edgeTexts_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("square");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("fixed");  // "*": as many as the square deciphers
    QTest::addColumn<QString>("counts");
    const QString empty(25, u'.');
    // J is left out, which makes 25 letters for the 25 cells.
    const QString alphabet = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
    QTest::newRow("no ciphertext") << "" << 0 << empty << "No ciphertext"
                                   << ""
                                   << "No ciphertext letters.";
    // With no letters, "every letter has a cell" would hold trivially, so the empty text has to
    // win even over a full square. The fixed text stays empty too, although period 0 otherwise
    // gives "No period chosen".
    QTest::newRow("no ciphertext, the square full") << "" << 0 << alphabet << "No ciphertext"
                                                    << ""
                                                    << "No ciphertext letters.";
    QTest::newRow("only lower case pasted") << "vigdq" << 0 << alphabet << "No ciphertext"
                                            << ""
                                            << "No ciphertext letters.";
    // The counts add up to the 17 letters; spaces are not counted. Period 5 leaves a last group of
    // two, which must be deciphered as well.
    QTest::newRow("every letter placed, square full")
        << "VIGDQ ORDIP RHCRL OC" << 5 << alphabet << "Every ciphertext letter has a cell"
        << "Fixed: 17 of 17"
        << "Letter counts: C 2 · D 2 · G 1 · H 1 · I 2 · L 1 · O 2 · P 1 · Q 1 · R 3 · V 1";
    QTest::newRow("every letter placed, square partial")
        << "VIGDQ ORDIP RHCRL OC" << 5 << "C.DG..HI.L..OPQR....V...."
        << "Every ciphertext letter has a cell"
        << "*"
        << "Letter counts: C 2 · D 2 · G 1 · H 1 · I 2 · L 1 · O 2 · P 1 · Q 1 · R 3 · V 1";
    QTest::newRow("one letter not placed")
        << "VIGDQ ORDIP RHCRL OC" << 0 << "C.DG..HI.L..OPQR........."
        << "Not in the square: V"
        << "No period chosen"
        << "Letter counts: C 2 · D 2 · G 1 · H 1 · I 2 · L 1 · O 2 · P 1 · Q 1 · R 3 · V 1";
    QTest::newRow("Z counted and missing") << "ZEBRA ZZ" << 2 << empty << "Not in the square: A B E R Z"
                                           << "Fixed: 0 of 7"
                                           << "Letter counts: A 1 · B 1 · E 1 · R 1 · Z 3";
    // Period 2 splits the text into ZE, BR, AZ and Z, so BR is the one group that does not need
    // the missing letter.
    QTest::newRow("Z the only letter missing") << "ZEBRA ZZ" << 2 << "ABCDEFGHIKLMNOPQRSTUVWXY."
                                               << "Not in the square: Z"
                                               << "*"
                                               << "Letter counts: A 1 · B 1 · E 1 · R 1 · Z 3";
    // A group of one letter takes both row and column from itself, so Z deciphers to Z.
    QTest::newRow("Z alone") << "Z" << 1 << alphabet << "Every ciphertext letter has a cell"
                             << "Fixed: 1 of 1"
                             << "Letter counts: Z 1";
  }
  void edgeTexts() {
    QFETCH(QString, pasted);
    QFETCH(int, period);
    QFETCH(QString, square);
    QFETCH(QString, missing);
    QFETCH(QString, fixed);
    QFETCH(QString, counts);
    StatusLine status;
    // The widget must be on screen first: isVisible() is false for any child of a hidden parent,
    // which would make the hidden check below meaningless.
    QVERIFY(ShowView(status, {900, 60}));
    // What the line showed before must not linger: it starts from another text.
    status.refresh(MakeState("QQQ", 3, "........................."));
    const bifid::SolverState state = MakeState(pasted.toStdString(), period, square.toStdString());
    status.refresh(state);
    // QFETCH made a local copy, so replacing the "*" leaves the table untouched.
    if (fixed == "*") {
      // Counting stops at CipherLen, so the rest of the buffer plays no part.
      const auto letters = std::count_if(state.PlainText, state.PlainText + state.CipherLen,
                                         [](char c) { return c != bifid::EmptyCell; });
      fixed = QStringLiteral("Fixed: %1 of %2").arg(letters).arg(state.CipherLen);
    }
    QCOMPARE(status.findChild<QLabel*>("StatusMissing")->text(), missing);
    QCOMPARE(status.findChild<QLabel*>("StatusFixed")->text(), fixed);
    auto* countsLabel = status.findChild<QLabel*>("StatusCounts");
    QVERIFY(!countsLabel->isVisible());
    QTest::mouseClick(status.findChild<QToolButton*>("StatusCountsButton"), Qt::LeftButton);
    QVERIFY(countsLabel->isVisible());
    QCOMPARE(countsLabel->text(), counts);
  }

  // While shown, the counts follow each new ciphertext at once; hidden, they are taken up when shown.
  void countsFollowTheCiphertext() {
    StatusLine status;
    QVERIFY(ShowView(status, {900, 60}));
    auto* counts = status.findChild<QLabel*>("StatusCounts");
    auto* button = status.findChild<QToolButton*>("StatusCountsButton");
    status.refresh(MakeState("ZZ", 0, "........................."));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(counts->text(), "Letter counts: Z 2");
    // No click comes between this refresh and the check, so the visible label must update by
    // itself.
    status.refresh(MakeState("AZ", 0, "........................."));
    QCOMPARE(counts->text(), "Letter counts: A 1 · Z 1");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!counts->isVisible());
    // The counts are hidden here; their text is checked only after the next click shows them.
    status.refresh(MakeState("YYY", 0, "........................."));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(counts->text(), "Letter counts: Y 3");
  }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"
