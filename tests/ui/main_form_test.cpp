// The window driven as a user drives it: real clicks and keys into the real controls, the real
// clipboard, offscreen.
// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <memory>

#include "ui_test_support.h"

using namespace kestrune_test;

namespace {

const QString ExamplePaste = Latin1(bifid::fixtures::ExampleClipboard);
const QString ExampleCipher = Latin1(bifid::fixtures::ExampleCipher);
const QString AlphabetSquare = Latin1(bifid::fixtures::AlphabetSquare);
const QString DottedSquare =
    QStringLiteral(" . . . . . \n . . . . . \n . . . . . \n . . . . . \n . . . . . \n");

QString Square(const TBifid_GUI& form) { return QString::fromLatin1(form.State().KeySquare, 25); }

// Whether the faces the form names come out as their Liberation twins: where fontconfig supplies the
// Liberation fonts and the named faces themselves are not installed. Elsewhere (macOS, Windows, or a
// system with those faces) they come out as themselves or as another stand-in.
bool LiberationStandsIn() {
  const QStringList families = QFontDatabase::families();
  for (const char* twin : {"Liberation Serif", "Liberation Sans", "Liberation Mono"}) {
    if (!families.contains(twin)) return false;
  }
  return !families.contains("Times New Roman") && !families.contains("Courier New");
}

// A text box's text as the solver counts it: one byte a character (US-ASCII as it is, others 128 and
// above), every line break a carriage return and a line feed.
QByteArray SolverBytes(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    if (c == u'\n') {
      bytes += "\r\n";
    } else {
      bytes += char(c.unicode() < 256 ? c.unicode() : 0xBF);
    }
  }
  return bytes;
}

// A box's text for a long pasted text: a start of it, at least as long as what the solver reads and far
// shorter than the whole, then on a line of its own the note of how much that is.
void ExpectStartAndNote(const QString& text, const QString& clipboard) {
  const qsizetype noteStart = text.lastIndexOf(u'\n');
  QVERIFY(noteStart > 0);
  const QString shown = text.left(noteStart);
  QVERIFY2(shown.size() >= 999 && shown.size() < clipboard.size() / 2,
           qPrintable(QString::number(shown.size())));
  QVERIFY(clipboard.startsWith(shown));
  QCOMPARE(text.mid(noteStart + 1),
           QStringLiteral("[Only the first %1 of the %2 pasted characters are shown here.]")
               .arg(SolverBytes(shown).size())
               .arg(SolverBytes(clipboard).size()));
}

}  // namespace

class MainFormTest : public QObject, public FormDriver {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }

  void init() { Open(); }
  void cleanup() { Close(); }

  void labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::newRow("Label1") << "Label1" << QPoint(40, 8)
                            << "1. Before you begin, copy ciphertext to Clipboard"
                            << "Times New Roman" << 16;
    QTest::newRow("Label2") << "Label2" << QPoint(40, 56) << "2.  Click Paste Button"
                            << "Times New Roman" << 16;
    QTest::newRow("Label3") << "Label3" << QPoint(40, 104) << "3.  Select a Period"
                            << "Times New Roman" << 16;
    QTest::newRow("Label4") << "Label4" << QPoint(472, 144) << "4.  Insert key  letters "
                            << "Times New Roman" << 16;
    QTest::newRow("Label5") << "Label5" << QPoint(624, 80) << " Red means 2 letters are the same"
                            << "MS Sans Serif" << 11;
    QTest::newRow("Label7") << "Label7" << QPoint(624, 40) << "Spacebar to delete a letter"
                            << "MS Sans Serif" << 11;
  }

  void labels() {
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, caption);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    auto* label = form->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), topLeft);
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pixelSize(), pixels);
    QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(caption), "caption clipped");
    QVERIFY(label->height() >= label->fontMetrics().height());
    // The named faces resolve to their metric twins, and the old sans to a narrow one.
    if (!LiberationStandsIn()) QSKIP("the Liberation fonts do not stand in for the named faces here");
    QVERIFY2(QFontInfo(label->font()).family().startsWith("Liberation"),
             qPrintable(QFontInfo(label->font()).family()));
  }

  void form_layout() {
    QCOMPARE(form->objectName(), "Bifid_GUI");
    QCOMPARE(form->windowTitle(), "Kestrune");
    QCOMPARE(form->size(), QSize(819, 492));
    QCOMPARE(form->pos(), QPoint(123, 183));
    QCOMPARE(form->font().family(), "MS Sans Serif");
    QCOMPARE(form->font().pixelSize(), 11);

    QCOMPARE(ui->square->geometry(), QRect(464, 8, 129, 121));
    QCOMPARE(ui->display->geometry(), QRect(8, 176, 801, 273));
    QCOMPARE(ui->period->geometry(), QRect(200, 104, 73, 21));
    QCOMPARE(ui->paste->geometry(), QRect(200, 48, 75, 25));
    QCOMPARE(ui->paste->text(), "Paste");
    for (QPlainTextEdit* box : {ui->square, ui->display}) {
      QCOMPARE(box->font().family(), "Courier New");
      QCOMPARE(box->font().pixelSize(), 16);
      QVERIFY(QFontInfo(box->font()).fixedPitch());
      QVERIFY(!box->isReadOnly());
      QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      QCOMPARE(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
      QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QVERIFY(box->toPlainText().isEmpty());
    }
    QCOMPARE(ui->square->accessibleName(), "Key square");
    QCOMPARE(ui->display->accessibleName(), "Worksheet");
    QCOMPARE(ui->period->accessibleName(), "Period");
    QCOMPARE(form->findChild<QLabel*>("Label2")->buddy(), ui->paste);
    QCOMPARE(form->findChild<QLabel*>("Label3")->buddy(), ui->period);
    QCOMPARE(form->findChild<QLabel*>("Label4")->buddy(), ui->square);
  }

  void periodListAtStart() {
    QStringList items;
    for (int i = 0; i < ui->period->count(); ++i) items << ui->period->itemText(i);
    QCOMPARE(items, QStringList({"5", "6", "7", "8", "9", "10", "11"}));
    QCOMPARE(ui->period->currentIndex(), -1);
    QCOMPARE(ui->period->currentText(), "Period");
    QVERIFY(ui->period->isEditable());
  }

  void focusAndTabOrder() {
    QCOMPARE(QApplication::focusWidget(), ui->square);
    for (QWidget* next : std::initializer_list<QWidget*>{ui->display, ui->period, ui->paste}) {
      Key(Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus == next || focus->parentWidget() == next);
    }
    // Back in the square, still empty before the first redraw. The Tab was pressed on the button, so
    // its release in the square is no keystroke there and reports nothing.
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui->square);
    QCOMPARE(TakeMessages().size(), size_t(0));
    Key(Qt::Key_Left);  // a key pressed in the square still is
    QCOMPARE(TakeMessages().size(), size_t(1));
  }

  // A keyboard user closes the message with a key whose press the box takes and whose release lands in
  // the still empty square: that release must not bring the message back.
  void keyThatClosedTheMessageIsNoKeystroke_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
  }

  void keyThatClosedTheMessageIsNoKeystroke() {
    QFETCH(int, key);
    watcher->answerKey = Qt::Key(key);
    Key(Qt::Key_Left);
    form->activateWindow();  // as the window manager does when the box closes
    QTRY_COMPARE(QApplication::focusWidget(), ui->square);
    QTest::keyRelease(form->windowHandle(), Qt::Key(key));
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(1));  // the Left's alone
    QCOMPARE(messages[0].text, "Range check error.");
    watcher->answerKey = Qt::Key_unknown;
    Type("k");  // typing goes on as before: the first letter lands in cell 0
    QCOMPARE(Square(*form), "K........................");
  }

  // A key pressed in the worksheet and released after a click into the square stores nothing there;
  // as a keystroke it would take the space before the caret and empty cell 0.
  void keyPressedElsewhereStoresNothing() {
    PickPeriod("5");
    TypeInCell(0, 'a');
    QTest::mouseClick(ui->display->viewport(), Qt::LeftButton);
    QTest::keyPress(form->windowHandle(), Qt::Key_Right);
    ClickAt(ui->square, DocumentPosition(3));  // just before the dot of cell 1
    QTest::keyRelease(form->windowHandle(), Qt::Key_Right);
    QCOMPARE(Square(*form), "A........................");
    QCOMPARE(SolverOffset(ui->square), 3);  // not redrawn: the caret stays where it was put
  }

  // A character that an input method composes reaches the square without a key press of its own; the
  // release of the key that finished it is that character's keystroke.
  void composedCharacterIsAKeystroke_data() {
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("accented letter") << QString::fromUtf8("é") << "A.CDE";
    QTest::newRow("plain letter") << "q"
                                  << "AQCDE";
  }

  void composedCharacterIsAKeystroke() {
    QFETCH(QString, composed);
    QFETCH(QString, firstRow);
    PickPeriod("5");
    FillSquare("ABCDE....................");
    ClickAt(ui->square, DocumentPosition(bifid::OffsetAfterCell(1)));
    QInputMethodEvent commit;
    commit.setCommitString(composed);
    QApplication::sendEvent(ui->square, &commit);
    QTest::keyRelease(form->windowHandle(), Qt::Key_E);
    QCOMPARE(Square(*form).left(5), firstRow);
    QCOMPARE(ui->square->toPlainText().size(), 60);
  }

  void paste_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<QByteArray>("buffer");  // what the solver was handed: one byte a character, CR LF breaks
    QTest::newRow("empty clipboard") << QString() << "" << QByteArray();
    QTest::newRow("worked example") << ExamplePaste << ExampleCipher
                                    << QByteArray::fromStdString(bifid::fixtures::ExamplePaste);
    QTest::newRow("lower case") << "vigdq"
                                << "" << QByteArray("vigdq");
    QTest::newRow("non-ASCII dropped") << QString::fromUtf8("É Ω AB") << "AB" << QByteArray("\xC9 \xBF AB");
    QTest::newRow("old Mac line breaks") << "AB\rCD\r"
                                         << "ABCD" << QByteArray("AB\r\nCD\r\n");
  }

  void paste() {
    QFETCH(QString, clipboard);
    QFETCH(QString, cipher);
    QFETCH(QByteArray, buffer);
    if (!clipboard.isNull()) SetClipboard(clipboard);
    ClickPaste();
    const auto& state = form->State();
    QCOMPARE(QString::fromLatin1(state.CipherText, state.CipherLen), cipher);
    QCOMPARE(QByteArray(state.PasteBuffer), buffer);
    QString shown = clipboard;
    shown.replace(u'\r', u'\n');
    QCOMPARE(ui->display->toPlainText(), shown);  // the pasted text itself, not a worksheet
    QVERIFY(ui->square->toPlainText().isEmpty());
    QCOMPARE(Square(*form), QString(25, u'.'));
  }

  void pasteTwiceKeepsOnlyTheSecond() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    SetClipboard("second TEXT");
    ClickPaste();
    QCOMPARE(ui->display->toPlainText(), "second TEXT");
    QCOMPARE(QString::fromLatin1(form->State().CipherText, form->State().CipherLen), "TEXT");
  }

  void pickingAPeriodDraws_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("worksheet");
    QTest::newRow("new state") << QString() << "5"
                               << "\n\n\n\n\n";
    QTest::newRow("worked example") << ExamplePaste << "5"
                                    << "VvIiG OoRrD RrHhC \ngDdQq dIiPp cRrLl \n\n\n\n";
    QTest::newRow("period 11") << ExamplePaste << "11"
                               << "VvIiGgDdQqO \noRrDdIiPpRr \n\n\n\n";
  }

  void pickingAPeriodDraws() {
    QFETCH(QString, clipboard);
    QFETCH(QString, period);
    QFETCH(QString, worksheet);
    if (!clipboard.isNull()) {
      SetClipboard(clipboard);
      ClickPaste();
    }
    PickPeriod(period);
    QCOMPARE(form->State().Period, period.toInt());
    QCOMPARE(ui->period->currentText(), period);
    QCOMPARE(ui->square->toPlainText(), DottedSquare);
    QCOMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(ui->display->toPlainText(), worksheet);
  }

  // The user clicks just after the dot of cell (2, 3) and types "q".
  void roadOfOneEdit() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    ClickAt(ui->square, DocumentPosition(bifid::OffsetAfterCell(13)));
    Type("q");
    QCOMPARE(form->State().KeySquare[13], 'Q');
    QCOMPARE(ui->square->toPlainText().split(u'\n')[2], " . . . Q . ");
    QCOMPARE(SolverOffset(ui->square), 65);  // the caret rests on the empty sixth line
    QCOMPARE(ui->display->toPlainText(),
             "VvIiG OoRrD RrHhC \ngDdQq dIiPp cRrLl \n..... ..... ..... \n\n.................\n");
  }

  void fullSquareDeciphersTheExample() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    FillSquare(AlphabetSquare);
    QCOMPARE(Square(*form), AlphabetSquare);
    QCOMPARE(ui->display->toPlainText(),
             "VvIiG OoRrD RrHhC \ngDdQq dIiPp cRrLl \nwaitf orthe signa \n\nwaitforthesignals\n");
    QCOMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::black));

    // Period 6 regroups at once; the plaintext stays as deciphered under 5 until the next keystroke.
    PickPeriod("6");
    QCOMPARE(ui->display->toPlainText(),
             "VvIiGg RrDdIi \nDdQqOo PpRrHh \nwaitfo rthesi \n\nwaitforthesignals\n");
    TypeInCell(0, 'a');
    QCOMPARE(QString::fromLatin1(form->State().PlainText), "vdiqhiskdrgsantfn");
  }

  // Where a character typed at solver offset t lands; -1 for outside the square.
  void keystrokePlacement_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("cell");
    for (const bifid::fixtures::OffsetCase& c : bifid::fixtures::SquareOffsets())
      QTest::newRow(c.name.c_str()) << c.offset << c.cell;
  }

  void keystrokePlacement() {
    QFETCH(int, offset);
    QFETCH(int, cell);
    PickPeriod("5");
    ClickAt(ui->square, DocumentPosition(offset));
    QCOMPARE(SolverOffset(ui->square), offset);
    Type("q");
    QString expected(25, u'.');
    if (cell >= 0) expected[cell] = u'Q';
    QCOMPARE(Square(*form), expected);
    QCOMPARE(ui->square->toPlainText().size(), 60);  // redrawn, the typed character gone
  }

  // Keys that insert nothing store what already precedes the caret.
  void keysWithoutCharacter_data() {
    QTest::addColumn<int>("clickOffset");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("Left stops before C") << 6 << int(Qt::Key_Left) << "A.CDE";
    QTest::newRow("Home on first line") << 6 << int(Qt::Key_Home) << ".BCDE";
    QTest::newRow("Right over D") << 7 << int(Qt::Key_Right) << "ABCDE";
    QTest::newRow("Shift alone") << 4 << int(Qt::Key_Shift) << "ABCDE";
  }

  void keysWithoutCharacter() {
    QFETCH(int, clickOffset);
    QFETCH(int, key);
    QFETCH(QString, firstRow);
    PickPeriod("5");
    FillSquare("ABCDE....................");
    ClickAt(ui->square, DocumentPosition(clickOffset));
    Key(Qt::Key(key));
    QCOMPARE(Square(*form).left(5), firstRow);
  }

  void homeOnLaterLineEmptiesFirstCellOfThatLine() {
    PickPeriod("5");
    FillSquare("ABCDEFGHIK...............");
    ClickAt(ui->square, DocumentPosition(13 + 6));
    Key(Qt::Key_Home);
    // The character before the caret is then the line break, which empties cell 5.
    QCOMPARE(Square(*form).left(10), "ABCDE.GHIK");
  }

  void repeatedLetterTurnsSquareRed() {
    PickPeriod("5");
    TypeInCell(4, 'e');
    QCOMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::black));
    TypeInCell(12, 'e');
    QCOMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::red));
    TypeInCell(12, ' ');
    QCOMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(Square(*form), "....E....................");
  }

  void typingAfterRedrawChangesNoCell() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    FillSquare(AlphabetSquare);
    const QString before = ui->display->toPlainText();
    Type("z");  // the caret is still on the empty sixth line
    QCOMPARE(Square(*form), AlphabetSquare);
    QCOMPARE(ui->square->toPlainText().size(), 60);
    QCOMPARE(ui->display->toPlainText(), before);
  }

  // A redraw that changes nothing leaves the text boxes' documents alone (no relayout), caret at the end.
  void unchangedTextIsNotRewritten() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    TypeInCell(0, 'a');
    const int squareRevision = ui->square->document()->revision();
    const int displayRevision = ui->display->document()->revision();
    ClickAt(ui->square, DocumentPosition(3));
    Key(Qt::Key_Right);  // moves over the dot of cell 1 and stores it back: nothing changes
    QCOMPARE(ui->square->document()->revision(), squareRevision);
    QCOMPARE(ui->display->document()->revision(), displayRevision);
    QCOMPARE(SolverOffset(ui->square), 65);
    FillSquare(AlphabetSquare);  // real changes are written
    QVERIFY(ui->square->document()->revision() != squareRevision);
    QVERIFY(ui->display->document()->revision() != displayRevision);
  }

  void invalidCharacterEmptiesCellKeepsPlaintext() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    FillSquare(AlphabetSquare);
    // Cell 0 held "A", which the example's plaintext uses: deciphered again, its "a"s would turn to dots.
    TypeInCell(0, '3');
    QCOMPARE(form->State().KeySquare[0], '.');
    QCOMPARE(ui->square->toPlainText().split(u'\n')[0], " . B C D E ");
    QCOMPARE(QString::fromLatin1(form->State().PlainText), "waitforthesignals");
    QVERIFY(ui->display->toPlainText().endsWith("waitforthesignals\n"));
  }

  void keyReleaseInEmptySquareReportsRangeError() {
    Key(Qt::Key_Left);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(1));
    const Message& message = messages[0];
    QCOMPARE(message.icon, QMessageBox::Critical);
    QCOMPARE(message.title, "Kestrune");
    QCOMPARE(message.text, "Range check error.");
    QCOMPARE(message.buttons, 1);
    QVERIFY(ui->square->toPlainText().isEmpty());
    QCOMPARE(Square(*form), QString(25, u'.'));
  }

  // A second paste shows the pasted text; picking the period the list already shows lays the new text
  // out, because a pick counts even when it changes nothing in the list.
  void samePeriodPickedAfterASecondPasteRedraws() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    SetClipboard("QRSTU VWXYZ");
    ClickPaste();
    QCOMPARE(ui->display->toPlainText(), "QRSTU VWXYZ");
    PickPeriod("5");
    QCOMPARE(ui->period->currentText(), "5");
    QCOMPARE(ui->display->toPlainText(), "QqRrS VvWwX \nsTtUu xYyZz \n\n\n\n");
  }

  // The first edit after a pick unselects the list's entry, which rewrites the edit text: the caret
  // must stay where the user typed.
  void typingInThePeriodFieldKeepsTheCaret() {
    PickPeriod("7");
    QTest::mouseClick(ui->period->lineEdit(), Qt::LeftButton);
    Key(Qt::Key_Home);
    Type("1");
    QCOMPARE(ui->period->currentText(), "17");
    QCOMPARE(ui->period->lineEdit()->cursorPosition(), 1);
    Type("2");
    QCOMPARE(ui->period->currentText(), "127");
    QCOMPARE(ui->period->lineEdit()->cursorPosition(), 2);
    QCOMPARE(TakeMessages().size(), size_t(2));  // each edit reports that no entry is selected
    QCOMPARE(form->State().Period, 7);
  }

  void typingIntoPeriodListReportsConversionError() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("7");
    const QString worksheet = ui->display->toPlainText();
    QTest::mouseClick(ui->period->lineEdit(), Qt::LeftButton);
    ui->period->lineEdit()->selectAll();
    Type("11");
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(2));  // one per typed character
    for (const Message& message : messages) {
      QCOMPARE(message.icon, QMessageBox::Critical);
      QCOMPARE(message.title, "Kestrune");
      QCOMPARE(message.text, "'' is not a valid integer value.");
    }
    QCOMPARE(form->State().Period, 7);
    QCOMPARE(ui->period->currentIndex(), -1);
    QCOMPARE(ui->period->currentText(), "11");
    QCOMPARE(ui->period->count(), 7);
    QCOMPARE(ui->display->toPlainText(), worksheet);  // nothing redrawn
  }

  // Whatever is typed into the period field, and however the field is then left, no entry is picked:
  // the period stays, nothing is redrawn, and each typed character is reported.
  void typedPeriodIsNeverAPick_data() {
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave");
    for (const char* leave : {"stay", "Return", "Enter", "Tab", "click", "list"}) {
      QTest::addRow("7 over 5, %s", leave) << "5"
                                           << "7" << leave;
      QTest::addRow("5 over 5, %s", leave) << "5"
                                           << "5" << leave;
      QTest::addRow("10 over 7, %s", leave) << "7"
                                            << "10" << leave;
    }
  }

  void typedPeriodIsNeverAPick() {
    QFETCH(QString, picked);
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod(picked);
    const QString worksheet = ui->display->toPlainText();
    QTest::mouseClick(ui->period->lineEdit(), Qt::LeftButton);
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(typed);
    if (leave == "Return") Key(Qt::Key_Return);
    if (leave == "Enter") Key(Qt::Key_Enter, Qt::KeypadModifier);
    if (leave == "Tab") Key(Qt::Key_Tab);
    if (leave == "click") QTest::mouseClick(ui->square->viewport(), Qt::LeftButton);
    if (leave == "list") {
      ui->period->showPopup();
      QVERIFY(QTest::qWaitForWindowExposed(ui->period->view()->window()));
      Key(Qt::Key_Escape);
      QTRY_VERIFY(!ui->period->view()->window()->isVisible());
    }
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(typed.size()));
    for (const Message& message : messages) QCOMPARE(message.text, "'' is not a valid integer value.");
    QCOMPARE(form->State().Period, picked.toInt());
    QCOMPARE(ui->period->currentIndex(), -1);
    QCOMPARE(ui->period->currentText(), typed);
    QCOMPARE(ui->display->toPlainText(), worksheet);
    PickPeriod("6");  // the list still picks
    QCOMPARE(form->State().Period, 6);
  }

  // A character of two text units (outside the Basic Multilingual Plane) counts as one, and the line
  // break that Shift+Enter makes counts as two, like Enter's: each lands where any character would.
  void wideCharactersAndLineBreaks_data() {
    QTest::addColumn<int>("cell");  // typed just after this cell's letter
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("emptied");
    const QString emoji = QString::fromUtf8("😀");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
    QTest::newRow("emoji after A") << 0 << emoji << int(Qt::Key_unknown) << none << 0;
    QTest::newRow("emoji after G") << 6 << emoji << int(Qt::Key_unknown) << none << 6;
    QTest::newRow("emoji after K") << 9 << emoji << int(Qt::Key_unknown) << none << 9;
    QTest::newRow("emoji after Z") << 24 << emoji << int(Qt::Key_unknown) << none << 24;
    QTest::newRow("Enter after B") << 1 << "\r" << int(Qt::Key_Return) << none << 2;
    QTest::newRow("Shift+Enter after B") << 1 << "\r" << int(Qt::Key_Return) << shift << 2;
    QTest::newRow("Enter after K") << 9 << "\r" << int(Qt::Key_Return) << none << 10;
    QTest::newRow("Shift+Enter after K") << 9 << "\r" << int(Qt::Key_Return) << shift << 10;
    QTest::newRow("Shift+Enter after T") << 18 << "\r" << int(Qt::Key_Return) << shift << 19;
  }

  void wideCharactersAndLineBreaks() {
    QFETCH(int, cell);
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, emptied);
    PickPeriod("5");
    FillSquare(AlphabetSquare);
    ClickAt(ui->square, DocumentPosition(bifid::OffsetAfterCell(cell)));
    QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QString expected = AlphabetSquare;
    expected[emptied] = u'.';
    QCOMPARE(Square(*form), expected);
    QCOMPARE(ui->square->toPlainText().size(), 60);
  }

  // Clipboard texts far longer than the program reads: the window shows their start with a note of how
  // much that is, reads the first 999 characters as always, and says what was kept.
  void longPasteShowsItsStart_data() {
    QTest::addColumn<QString>("clipboard");
    QString line, spaced, lines;
    for (int i = 0; line.size() < 300000; ++i) line += QChar(char16_t(u'A' + i % 26));
    while (spaced.size() < 300000) spaced += QStringLiteral("VIGDQ ORDIP ");
    while (lines.size() < 300000) lines += QStringLiteral("VIGDQ ORDIP\n");
    QTest::newRow("one unbroken line") << line;
    QTest::newRow("spaced text") << spaced;
    QTest::newRow("many lines") << lines;
  }

  void longPasteShowsItsStart() {
    QFETCH(QString, clipboard);
    SetClipboard(clipboard);
    ClickPaste();
    const QByteArray bytes = SolverBytes(clipboard);  // what the solver reads of it
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(1));
    QVERIFY2(
        messages[0].text.startsWith(
            QStringLiteral("Only the first 999 of the %1 pasted characters were read.").arg(bytes.size())),
        qPrintable(messages[0].text));
    QCOMPARE(QByteArray(form->State().PasteBuffer), bytes.left(999));
    ExpectStartAndNote(ui->display->toPlainText(), clipboard);
  }

  // The worksheet's own paste (its keys, not the Paste button) puts in a long text by its start and the
  // same note, at the caret, and reads nothing; a short text goes in whole. Laying out a whole unbroken
  // line of this size would hold the window for seconds, of a million letters for a minute.
  void textBoxPasteOfALongTextShowsItsStart_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("cut");
    QString line;
    for (int i = 0; line.size() < 300000; ++i) line += QChar(char16_t(u'A' + i % 26));
    QTest::newRow("long line, Ctrl+V") << line << int(Qt::Key_V) << int(Qt::ControlModifier) << true;
    QTest::newRow("long line, Shift+Insert") << line << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << true;
    QTest::newRow("short text, Ctrl+V")
        << QStringLiteral("VIGDQ ORDIP") << int(Qt::Key_V) << int(Qt::ControlModifier) << false;
  }

  void textBoxPasteOfALongTextShowsItsStart() {
    QFETCH(QString, clipboard);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, cut);
    SetClipboard(ExamplePaste);
    ClickPaste();
    const QString before = ui->display->toPlainText();
    const QByteArray read(form->State().PasteBuffer);
    ClickAt(ui->display, 5);
    SetClipboard(clipboard);
    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QString inserted = clipboard;
    if (cut) {
      const QString display = ui->display->toPlainText();
      const qsizetype noteEnd = display.indexOf(u']', 5);
      QVERIFY(noteEnd > 0);
      inserted = display.mid(5, noteEnd + 1 - 5);
      ExpectStartAndNote(inserted, clipboard);
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(ui->display->toPlainText(), before.left(5) + inserted + before.mid(5));
    QCOMPARE(ui->display->textCursor().position(), 5 + inserted.size());
    QCOMPARE(QByteArray(form->State().PasteBuffer), read);  // only the Paste button reads
  }

  // The solver is handed the text as the worksheet's text box would give it back after its own paste:
  // the bytes for every kind of line break and special character stay what they are there.
  void pasteReadsTheTextAsTheTextBoxHoldsIt_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("CR LF") << "AB\r\nCD\r\n";
    QTest::newRow("lone CR and LF") << "A\rB\nC\r\rD";
    QTest::newRow("separators") << QString::fromUtf8("A\u2028B\u2029C");
    QTest::newRow("no-break space") << QString::fromUtf8("A\u00a0B");
    QTest::newRow("frame marks") << QString::fromUtf8("A\ufdd0B\ufdd1C");
    QTest::newRow("NUL") << QString::fromLatin1("A\0B", 3);
    QTest::newRow("emoji") << QString::fromUtf8("😀AB");
    QTest::newRow("Latin-1 and beyond") << QString::fromUtf8("ÀÿĀ€ AB");
  }

  void pasteReadsTheTextAsTheTextBoxHoldsIt() {
    QFETCH(QString, clipboard);
    SetClipboard(clipboard);
    QPlainTextEdit box;  // the text box's own paste, as the window once read the text
    box.paste();
    ClickPaste();
    const QByteArray expected = SolverBytes(box.toPlainText());
    QCOMPARE(QByteArray(form->State().PasteBuffer, expected.size() + 1), expected + '\0');  // NUL included
    QCOMPARE(ui->display->toPlainText(), box.toPlainText());
  }

  void keyBeforeAnyPeriodRedrawsTheSquareOnly() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    QTest::mouseClick(ui->square->viewport(), Qt::LeftButton);
    Type("k");  // the square's text is empty: "k" lands at offset 0, cell 0
    QCOMPARE(Square(*form), "K........................");
    QCOMPARE(ui->square->toPlainText(), " K . . . . \n . . . . . \n . . . . . \n . . . . . \n . . . . . \n");
    QCOMPARE(ui->display->toPlainText(), ExamplePaste);
    QCOMPARE(form->State().PlainText[0], '\0');
    PickPeriod("5");
    QCOMPARE(form->State().Period, 5);
  }

  void cutPasteIsReported_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("says");
    const QString textCut = "Only the first 999 of the 1200 pasted characters were read.";
    const QString lettersCut = "The ciphertext holds 800 of the %1 capital letters pasted.";
    const QString blocksCut =
        "The worksheet blocks show the groups within the first 499 letters; the plaintext line shows all %1.";
    QTest::newRow("long text") << QString(1200, u'x') << 0 << textCut;
    QTest::newRow("many letters") << QString(900, u'A') << 800
                                  << lettersCut.arg(900) + ' ' + blocksCut.arg(800);
    QTest::newRow("beyond the worksheet") << QString(600, u'A') << 600 << blocksCut.arg(600);
    QTest::newRow("every limit") << QString(1200, u'A') << 800
                                 << textCut + ' ' + lettersCut.arg(1200) + ' ' + blocksCut.arg(800);
  }

  void cutPasteIsReported() {
    QFETCH(QString, clipboard);
    QFETCH(int, kept);
    QFETCH(QString, says);
    SetClipboard(clipboard);
    ClickPaste();
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].icon, QMessageBox::Information);
    QCOMPARE(messages[0].title, "Kestrune");
    QCOMPARE(messages[0].text, says);
    QCOMPARE(form->State().CipherLen, kept);
    QCOMPARE(ui->display->toPlainText(), clipboard);
  }

  void selectAllDeleteThenKeys() {
    PickPeriod("5");
    TypeInCell(7, 'm');
    DeleteSquareByDragging();
    Type("b");  // the next character goes to cell 0
    QCOMPARE(Square(*form), "B......M.................");
    QCOMPARE(ui->square->toPlainText().size(), 60);
  }

  void autoRepeatReleasesAreIgnored() {
    PickPeriod("5");
    ClickAt(ui->square, DocumentPosition(2));  // just after the dot of cell 0
    QTest::sendKeyEvent(QTest::Press, ui->square, Qt::Key_X, 'x', Qt::NoModifier);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x", true);
    QApplication::sendEvent(ui->square, &repeatRelease);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", true);
    QApplication::sendEvent(ui->square, &repeatPress);
    QCOMPARE(ui->square->toPlainText().size(), 62);  // not redrawn in between
    QTest::sendKeyEvent(QTest::Release, ui->square, Qt::Key_X, 'x', Qt::NoModifier);
    // One release: the character before the caret is the second "x", at the offset of cell 1.
    QCOMPARE(Square(*form), ".X.......................");
  }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
