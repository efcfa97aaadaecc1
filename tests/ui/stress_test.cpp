// Hostile clipboard contents and awkward keyboard use: the window keeps working, the key square holds
// only letters and dots, and what the window shows agrees with the solver.
// SPDX-License-Identifier: MIT
#include <QLineEdit>

#include "ui_test_support.h"

using namespace kestrune_test;

class StressTest : public QObject, public FormDriver {
  Q_OBJECT

  void VerifySquare() {
    const QString mismatch = SquareMismatch(*form, *ui);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() { Open(); }
  void cleanup() { Close(); }

  void clipboardContents_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("reported");
    QString megabyte;
    while (megabyte.size() < (1 << 20)) megabyte += "VIGDQ ORDIP rhcrl\n";
    QTest::newRow("empty") << QString("") << 0 << false;
    QTest::newRow("one megabyte") << megabyte << 530 << true;  // the letters within its first 999 characters
    QTest::newRow("NUL characters") << QString::fromLatin1("AB\0CD\0\0E", 8) << 5 << false;
    QTest::newRow("only non-ASCII") << QString::fromUtf8("Ééàü Ωψ Щжы 😀🎉 ÀÉÎ") << 0 << false;
    QTest::newRow("old Mac line breaks") << "VIGDQ\rORDIP\rRHCRL\r" << 15 << false;
    QTest::newRow("over every capacity") << QString(300, u' ') + QString(700, u'K') << 699 << true;
  }

  // Each paste is taken in and the window works on: a period, a letter, the worksheet.
  void clipboardContents() {
    QFETCH(QString, clipboard);
    QFETCH(int, letters);
    QFETCH(bool, reported);
    SetClipboard(clipboard);
    ClickPaste();
    QCOMPARE(form->State().CipherLen, letters);
    QCOMPARE(TakeMessages().size(), size_t(reported ? 1 : 0));
    PickPeriod("5");
    TypeInCell(6, 'g');
    VerifySquare();
    QCOMPARE(ui->display->toPlainText(), Joined(bifid::WorksheetLines(form->State())));
  }

  // Several characters enter the square before one release; cells beyond the square are never written.
  void severalCharactersBeforeOneRelease_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("typed");
    QTest::newRow("three after cell 0") << 2 << "abc";
    QTest::newRow("ten at the end of line 3") << 50 << "abcdefghik";
    QTest::newRow("forty on line 4") << 54 << QString(40, u'z');
    QTest::newRow("twenty on the sixth line") << 65 << QString(20, u'q');
  }

  void severalCharactersBeforeOneRelease() {
    QFETCH(int, offset);
    QFETCH(QString, typed);
    PickPeriod("5");
    ClickAt(ui->square, DocumentPosition(offset));
    for (QChar c : typed) QTest::keyPress(form->windowHandle(), c.toLatin1());
    bifid::SolverState expected = form->State();
    const int last = offset + int(typed.size()) - 1;  // solver offset of the last character typed
    bifid::ApplyKeystroke(expected, last, typed.back().toLatin1());
    for (QChar c : typed) QTest::keyRelease(form->windowHandle(), c.toLatin1());
    QCOMPARE(QByteArray(form->State().KeySquare, 26), QByteArray(expected.KeySquare, 26));
    VerifySquare();
  }

  // Ctrl+V into the square: the pasted text lands in the text box, the release stores what precedes
  // the caret, and the redraw puts the square back.
  void pasteIntoTheSquare_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("letters") << "XYZ";
    QTest::newRow("lines") << "A\nB\nC\n";
    QTest::newRow("a long text") << QString(5000, u'w');
    QTest::newRow("non-ASCII") << QString::fromUtf8("😀");
  }

  void pasteIntoTheSquare() {
    QFETCH(QString, clipboard);
    PickPeriod("5");
    SetClipboard(clipboard);
    ClickAt(ui->square, DocumentPosition(15));
    Key(Qt::Key_V, Qt::ControlModifier);
    VerifySquare();
    QCOMPARE(ui->square->toPlainText().size(), 60);
  }

  // After the whole text is deleted by hand, every kind of key either types the first character of a
  // new square (cell 0) or reports the empty square; the window goes on working.
  void keysIntoTheEmptiedSquare_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reports");
    QTest::newRow("letter") << int(Qt::Key_M) << "m" << false;
    QTest::newRow("space") << int(Qt::Key_Space) << " " << false;
    QTest::newRow("digit") << int(Qt::Key_7) << "7" << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "" << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "" << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << "" << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << "" << true;
    QTest::newRow("End") << int(Qt::Key_End) << "" << true;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << "" << true;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << "" << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "" << true;
    QTest::newRow("F5") << int(Qt::Key_F5) << "" << true;
  }

  void keysIntoTheEmptiedSquare() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, reports);
    PickPeriod("5");
    TypeInCell(3, 'd');
    DeleteSquareByDragging();
    QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key(key), text, Qt::NoModifier);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(reports ? 1 : 0));
    QCOMPARE(ui->square->toPlainText().isEmpty(), reports);
    VerifySquare();
    // Still working: with the square empty the next letter goes to cell 0, once redrawn to its cell.
    if (reports) {
      Type("z");
      QCOMPARE(form->State().KeySquare[0], 'Z');
    } else {
      TypeInCell(24, 'z');
      QCOMPARE(form->State().KeySquare[24], 'Z');
    }
    QCOMPARE(ui->square->toPlainText().size(), 60);
    VerifySquare();
  }

  // Navigation keys at every line of the square, with and without Shift: whatever character precedes
  // the caret is stored, and the square stays letters and dots, shown as the solver holds it.
  void navigationAtEveryLine_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const std::pair<const char*, Qt::Key> keys[] = {
        {"Home", Qt::Key_Home},         {"End", Qt::Key_End},      {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right},       {"Up", Qt::Key_Up},        {"Down", Qt::Key_Down},
        {"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp}};
    for (int line = 0; line <= 5; ++line) {
      for (const auto& [name, key] : keys) {
        for (int shift = 0; shift < 2; ++shift) {
          // Just after the line's second letter, or (with Shift) just before its fifth.
          const int offset = line == 5    ? bifid::SquareLineStride * 5
                             : shift == 0 ? bifid::OffsetAfterCell(5 * line + 1)
                                          : bifid::OffsetAfterCell(5 * line + 3) + 1;
          QTest::addRow("%s%s line %d", shift ? "Shift+" : "", name, line)
              << offset << int(key) << int(shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
      }
    }
  }

  void navigationAtEveryLine() {
    QFETCH(int, offset);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    PickPeriod("5");
    FillSquare(Latin1(bifid::fixtures::AlphabetSquare));
    ClickAt(ui->square, DocumentPosition(offset));
    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    VerifySquare();
    QVERIFY(!ui->square->textCursor().hasSelection());  // the redraw leaves a plain caret
    QCOMPARE(SolverOffset(ui->square), 65);
  }

  // A redraw while part of the square is selected: the selection's start decides, and the redraw
  // replaces the text whole. The selection ends just after the space before "C", so reading the caret
  // instead would empty cell 2.
  void redrawWithASelection() {
    PickPeriod("5");
    FillSquare("ABCDE....................");
    ClickAt(ui->square, DocumentPosition(2));
    QTest::keyPress(form->windowHandle(), Qt::Key_Shift);
    for (int i = 0; i < 5; ++i) QTest::keyPress(form->windowHandle(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(ui->square->textCursor().selectedText(), " B C ");
    QTest::keyRelease(form->windowHandle(), Qt::Key_Right, Qt::ShiftModifier);
    // The selection starts at offset 2, so the character at offset 1, "A", is stored back into cell 0.
    QCOMPARE(QString::fromLatin1(form->State().KeySquare, 25), "ABCDE....................");
    QVERIFY(!ui->square->textCursor().hasSelection());
    VerifySquare();
    QTest::keyRelease(form->windowHandle(), Qt::Key_Shift);
    VerifySquare();
  }

  // Typing into the period list: each edit reports that no entry is selected, nothing else changes.
  void typingIntoThePeriodList_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("a number") << "9";
    QTest::newRow("letters") << "ab";
    QTest::newRow("spaces") << "  ";
  }

  void typingIntoThePeriodList() {
    QFETCH(QString, typed);
    PickPeriod("8");
    const QString worksheet = ui->display->toPlainText();
    QTest::mouseClick(ui->period->lineEdit(), Qt::LeftButton);
    Type(typed);
    Key(Qt::Key_Backspace);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(typed.size() + 1));
    QCOMPARE(form->State().Period, 8);
    QCOMPARE(ui->period->count(), 7);
    QCOMPARE(ui->period->currentIndex(), -1);
    QCOMPARE(ui->display->toPlainText(), worksheet);
    PickPeriod("10");  // picking still works afterwards
    QCOMPARE(form->State().Period, 10);
  }
};

QTEST_MAIN(StressTest)
#include "stress_test.moc"
