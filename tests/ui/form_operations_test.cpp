// The form's operations for the other views, and the undo history: every change one step, each
// operation one change notification, undo and redo from the keyboard restoring exactly what was there.
// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QUndoStack>

#include "core/decipher.h"
#include "ui_test_support.h"

using namespace kestrune_test;

namespace {

const QString ExamplePaste = Latin1(bifid::fixtures::ExampleClipboard);
const std::string AlphabetSquare(bifid::fixtures::AlphabetSquare);

QString Cells(const TBifid_GUI& form) { return QString::fromLatin1(form.State().KeySquare, 25); }

// What the window must show for a state taken over whole: plaintext recomputed from square and period.
bifid::SolverState Deciphered(bifid::SolverState state) {
  if (state.Period >= 1) bifid::Decipher(state);
  return state;
}

}  // namespace

class FormOperationsTest : public QObject, public FormDriver {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() {
    Open();
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
  }
  void cleanup() { Close(); }

  // Each operation that changes something is one step and one notification, and shows in the main
  // window at once; one that changes nothing is neither.
  void operationsAreOneStepEach_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("steps");
    QTest::newRow("cell") << "cell"
                          << "Q........................" << 5 << 1;
    QTest::newRow("cell lower case") << "cell lower"
                                     << "Q........................" << 5 << 1;
    QTest::newRow("cell non-letter stays empty") << "cell digit"
                                                 << "........................." << 5 << 0;
    QTest::newRow("square") << "square" << QString::fromStdString(AlphabetSquare) << 5 << 1;
    QTest::newRow("short square empties the rest") << "short square"
                                                   << "AB......................." << 5 << 1;
    QTest::newRow("period outside the list") << "period 13"
                                             << "........................." << 13 << 1;
    QTest::newRow("same period") << "period 5"
                                 << "........................." << 5 << 0;
    QTest::newRow("period zero refused") << "period 0"
                                         << "........................." << 5 << 0;
    QTest::newRow("clear an empty square") << "clear"
                                           << "........................." << 5 << 0;
  }
  void operationsAreOneStepEach() {
    QFETCH(QString, operation);
    QFETCH(QString, cells);
    QFETCH(int, period);
    QFETCH(int, steps);
    QSignalSpy changes(form.get(), &TBifid_GUI::StateChanged);
    const int before = form->UndoStack()->count();
    if (operation == "cell") form->SetCell(0, 'Q');
    if (operation == "cell lower") form->SetCell(0, 'q');
    if (operation == "cell digit") form->SetCell(0, '7');
    if (operation == "square") form->SetSquare(AlphabetSquare, "fill");
    if (operation == "short square") form->SetSquare("AB", "fill");
    if (operation == "period 13") form->SetAnyPeriod(13);
    if (operation == "period 5") form->SetAnyPeriod(5);
    if (operation == "period 0") form->SetAnyPeriod(0);
    if (operation == "clear") form->ClearSquare();
    QCOMPARE(Cells(*form), cells);
    QCOMPARE(form->State().Period, period);
    QCOMPARE(form->UndoStack()->count() - before, steps);
    QCOMPARE(changes.count(), steps);
    QCOMPARE(SquareMismatch(*form, *ui), QString());
    QCOMPARE(ui->display->toPlainText(), Joined(bifid::WorksheetLines(form->State())));
  }

  // A cell set from outside deciphers like a typed one.
  void settingTheSquareDeciphers() {
    form->SetSquare(AlphabetSquare, "fill");
    QCOMPARE(QByteArray(form->State().PlainText), QByteArray("waitforthesignals"));
  }

  void periodOutsideTheListShowsAsText() {
    form->SetAnyPeriod(17);
    QCOMPARE(ui->period->currentIndex(), -1);
    QCOMPARE(ui->period->currentText(), "17");
    form->SetAnyPeriod(7);
    QCOMPARE(ui->period->currentText(), "7");
    QCOMPARE(ui->period->currentIndex(), ui->period->findText("7"));
    QVERIFY(TakeMessages().empty());  // the list's own change handler never ran
  }

  void relabelKeepsThePlaintext() {
    form->SetSquare(AlphabetSquare, "fill");
    const QByteArray plain(form->State().PlainText);
    form->Relabel({4, 2, 0, 1, 3});
    QVERIFY(Cells(*form) != QString::fromStdString(AlphabetSquare));
    QCOMPARE(QByteArray(form->State().PlainText), plain);
    const QString relabelled = Cells(*form);
    form->Relabel({0, 0, 1, 2, 3});  // no permutation: refused with a message, nothing changes
    QCOMPARE(TakeMessages().size(), 1u);
    QCOMPARE(Cells(*form), relabelled);
  }

  // Ctrl+Z and the redo keys, typed with the focus in the square: the solve's history moves, the square's
  // own text undo does not run, and no key release afterwards stores anything or adds a step.
  void undoAndRedoFromTheSquare_data() {
    QTest::addColumn<QKeyCombination>("redo");
    QTest::newRow("Ctrl+Shift+Z") << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << QKeyCombination(Qt::CTRL, Qt::Key_Y);
  }
  void undoAndRedoFromTheSquare() {
    QFETCH(QKeyCombination, redo);
    const bifid::SolverState start = form->State();
    TypeInCell(0, 'a');
    TypeInCell(7, 'h');
    const bifid::SolverState typed = form->State();
    const int steps = form->UndoStack()->count();
    QVERIFY(ui->square->hasFocus());

    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cells(*form), QString("A........................"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(form->State() == Deciphered(start));
    QCOMPARE(SquareMismatch(*form, *ui), QString());
    QCOMPARE(ui->display->toPlainText(), Joined(bifid::WorksheetLines(form->State())));

    Key(redo.key(), redo.keyboardModifiers());
    Key(redo.key(), redo.keyboardModifiers());
    QVERIFY(form->State() == typed);
    QCOMPARE(form->UndoStack()->count(), steps);
    QCOMPARE(form->UndoStack()->index(), steps);
  }

  // Paste and period picks are steps too; undoing them brings back the text, period and list.
  void pasteAndPeriodUndo() {
    PickPeriod("7");
    SetClipboard("ABCDE FGHIK");
    ClickPaste();
    QCOMPARE(form->State().CipherLen, 10);
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QByteArray(form->State().CipherText, form->State().CipherLen), QByteArray("VIGDQORDIPRHCRLOC"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->State().Period, 5);
    QCOMPARE(ui->period->currentText(), "5");
  }

  void newPuzzleIsUndoable() {
    form->SetSquare(AlphabetSquare, "fill");
    const bifid::SolverState solved = form->State();
    form->NewPuzzle();
    QCOMPARE(form->State().CipherLen, 0);
    QCOMPARE(form->State().Period, 0);
    QCOMPARE(Cells(*form), QString(25, u'.'));
    QCOMPARE(ui->period->currentText(), "Period");
    QCOMPARE(ui->display->toPlainText(), QString());
    form->UndoStack()->undo();
    QVERIFY(form->State() == solved);
  }

  // A key release that changes nothing is no step: a letter typed on the empty line below the square.
  void keyThatChangesNothingIsNoStep() {
    const int steps = form->UndoStack()->count();
    ui->square->setFocus();
    ui->square->moveCursor(QTextCursor::End);
    Type("q");  // the first decipherment fills the plaintext: a change, but of nothing the user set
    QCOMPARE(form->UndoStack()->count(), steps);
    QSignalSpy changes(form.get(), &TBifid_GUI::StateChanged);
    Type("q");
    QCOMPARE(form->UndoStack()->count(), steps);
    QCOMPARE(changes.count(), 0);
  }
};

QTEST_MAIN(FormOperationsTest)
#include "form_operations_test.moc"
