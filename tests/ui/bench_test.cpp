// The bench window driven with real keys and clicks beside the main window: opening and raising it, the
// key grid's editing and keys, keyword squares, repeated letters, relabelling, periods outside the main
// list, crib preview and Apply, picking a coordinate letter, undo, accessibility and the tab order, and
// both windows showing the one state after every action.
#include <QAccessible>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>

#include "bench_test_support.h"
#include "core/key_square.h"
#include "ui/bench/bench_window.h"

using namespace kestrune_test;

namespace {

const QString ExamplePaste = QStringLiteral("VIGDQ ORDIP\nRHCRL OC, p=5\n");

}  // namespace

class BenchTest : public QObject, public FormDriver {
  Q_OBJECT

  QMainWindow* bench = nullptr;

  void OpenBench() {
    Key(Qt::Key_F2);
    bench = FindBench();
    QVERIFY(bench != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bench));
  }

  void BenchKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(bench->windowHandle(), key, modifiers);
  }
  void BenchType(const QString& text) {
    for (QChar c : text) QTest::keyClick(bench->windowHandle(), c.toLatin1());
  }

  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = bench->findChild<Widget*>(QLatin1StringView(name));
    if (widget == nullptr) qWarning("no %s in the bench", name);
    return widget;
  }
  QTableWidget* Grid() { return Find<QTableWidget>("KeyGridCells"); }
  kestrune::WorksheetView* Worksheet() { return Find<kestrune::WorksheetView>("WorksheetView"); }

  void ClickCell(int cell) {
    QTableWidget* grid = Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(cell / 5, cell % 5)).center());
  }
  int CurrentCell() { return Grid()->currentRow() * 5 + Grid()->currentColumn(); }
  QString Cells() const { return QString::fromLatin1(form->State().KeySquare, 25); }

  // Opens the named menu of the bench's menu bar with the mouse and clicks the named action in it.
  void ChooseFromMenu(const char* menuName, const char* actionName) {
    auto* menu = Find<QMenu>(menuName);
    auto* action = Find<QAction>(actionName);
    QVERIFY(menu && action);
    QMenuBar* bar = bench->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
  }

  void ShowTab(const char* dockName) {
    auto* dock = Find<QDockWidget>(dockName);
    QVERIFY(dock);
    dock->raise();
    QApplication::processEvents();
  }

  // Pastes an encipherment of the prose and sets its period from the bench's period field.
  void PasteEnciphered(int period, std::size_t letters = 400, const std::string& square = LanternSquare) {
    const std::string cipher = Encipher(PlainLetters(BenchProse).substr(0, letters), square, period);
    SetClipboard(Spaced(cipher));
    ClickPaste();
    ShowTab("PeriodDock");
    auto* spin = Find<QSpinBox>("PeriodSpin");
    QVERIFY(spin);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(period));
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(form->State().Period, period);
  }

  void ExpectAgreement(const QString& after) {
    const QString mismatch = BenchMismatch(*form, *ui, bench);
    QVERIFY2(mismatch.isEmpty(), qPrintable(after + ": " + mismatch));
    QTRY_VERIFY2_WITH_TIMEOUT(CribPreviewMismatch(*form, bench).isEmpty(),
                              qPrintable(after + ": " + CribPreviewMismatch(*form, bench)), 30000);
  }

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() {
    Open();
    kestrune::AttachBench(*form);
  }
  void cleanup() {
    bench = nullptr;
    Close();
    QVERIFY(FindBench() == nullptr);  // the bench goes with its form
  }

  void benchButton() {
    auto* button = form->findChild<QPushButton*>("Bench");
    QVERIFY(button);
    QCOMPARE(button->text(), "Bench");
    QCOMPARE(button->geometry(), QRect(624, 104, 75, 25));
    QCOMPARE(button->font(), ui->paste->font());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(accessible->text(QAccessible::Name), "Bench");
    QVERIFY(accessible->text(QAccessible::Description).contains("F2"));
  }

  // The button follows the four controls in the Tab order, and Space on it opens the bench; the four keep
  // their order.
  void benchButtonInTheTabOrder() {
    auto* button = form->findChild<QPushButton*>("Bench");
    QCOMPARE(QApplication::focusWidget(), ui->square);
    for (QWidget* next :
         std::initializer_list<QWidget*>{ui->display, ui->period, ui->paste, button, ui->square}) {
      Key(Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY2(focus == next || focus->parentWidget() == next, qPrintable(focus->objectName()));
    }
    QVERIFY(TakeMessages().empty());  // the Tab released in the square is no keystroke there
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), button);
    Key(Qt::Key_Space);
    bench = FindBench();
    QVERIFY(bench);
    QVERIFY(QTest::qWaitForWindowActive(bench));
  }

  // Each way of asking opens the one bench, brings it to the front when it is behind the main window,
  // and opens it again after Close with its place and size.
  void openAndRaise_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F2 in the main window") << "F2 main";
    QTest::newRow("Bench button") << "button";
    QTest::newRow("F2 in the bench") << "F2 bench";
  }
  void openAndRaise() {
    QFETCH(QString, how);
    QVERIFY(FindBench() == nullptr);  // made at the first request only
    const auto ask = [&](bool benchOpen) {
      if (how == "button") {
        QTest::mouseClick(form->findChild<QPushButton*>("Bench"), Qt::LeftButton);
      } else if (how == "F2 bench" && benchOpen) {
        QTest::keyClick(FindBench()->windowHandle(), Qt::Key_F2);
      } else {
        Key(Qt::Key_F2);
      }
    };
    ask(false);
    bench = FindBench();
    QVERIFY(bench);
    QVERIFY(QTest::qWaitForWindowActive(bench));
    QCOMPARE(bench->windowTitle(), "Kestrune Bench");

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ask(true);
    QVERIFY(QTest::qWaitForWindowActive(bench));

    const QRect place(140, 90, 1000, 700);
    bench->setGeometry(place);
    BenchKey(Qt::Key_W, Qt::ControlModifier);  // File > Close
    QTRY_VERIFY(!bench->isVisible());
    QVERIFY(form->isVisible());
    form->activateWindow();  // as the window manager does when the bench goes
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    ask(false);
    QCOMPARE(FindBench(), bench);
    QVERIFY(QTest::qWaitForWindowActive(bench));
    QCOMPARE(bench->geometry(), place);
    int benches = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) benches += window->objectName() == "BenchWindow";
    QCOMPARE(benches, 1);
  }

  // Closing the bench loses nothing: what was typed there stays in the state and shows when it opens.
  void closingLosesNothing() {
    OpenBench();
    ClickCell(0);
    BenchType("kw");
    auto* notes = Find<QPlainTextEdit>("BenchNotes");
    notes->setFocus();
    QTest::keyClicks(notes, "try LANTERN");
    BenchKey(Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!bench->isVisible());
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TypeInCell(2, 'q');  // typed in the main window while the bench is closed
    QCOMPARE(form->Notes(), "try LANTERN");
    Key(Qt::Key_F2);
    QVERIFY(QTest::qWaitForWindowActive(bench));
    QCOMPARE(Cells(), "KWQ......................");
    ExpectAgreement("reopened");
    QCOMPARE(notes->toPlainText(), "try LANTERN");
  }

  void gridKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("current");

    QTestEventList letters;
    letters.addKeyClicks("abc");
    QTest::newRow("letters fill and move on") << 0 << letters << "ABC......................" << 3;
    QTestEventList capitals;
    capitals.addKeyClicks("QZ");
    QTest::newRow("capitals too") << 10 << capitals << "..........QZ............." << 12;
    QTestEventList arrows;
    arrows.addKeyClick(Qt::Key_Right);
    arrows.addKeyClick(Qt::Key_Down);
    arrows.addKeyClicks("k");
    QTest::newRow("arrows move") << 0 << arrows << "......K.................." << 7;
    QTestEventList edges;
    edges.addKeyClick(Qt::Key_Up);
    edges.addKeyClick(Qt::Key_Left);
    edges.addKeyClicks("m");
    QTest::newRow("arrows stop at the edges") << 0 << edges << "M........................" << 1;
    QTestEventList tab;
    tab.addKeyClick(Qt::Key_Tab);
    tab.addKeyClicks("z");
    QTest::newRow("Tab wraps at the end") << 24 << tab << "Z........................" << 1;
    QTestEventList backtab;
    backtab.addKeyClick(Qt::Key_Backtab, Qt::ShiftModifier);
    backtab.addKeyClicks("y");
    QTest::newRow("Shift+Tab wraps at the start") << 0 << backtab << "........................Y" << 0;
    QTestEventList wrap;
    wrap.addKeyClicks("xy");
    QTest::newRow("typing wraps at the end") << 24 << wrap << "Y.......................X" << 1;
    for (const auto& [name, key] :
         {std::pair{"Space empties", Qt::Key_Space}, std::pair{"Delete empties", Qt::Key_Delete},
          std::pair{"Backspace empties", Qt::Key_Backspace}}) {
      QTestEventList empty;
      empty.addKeyClicks("ab");
      empty.addKeyClick(Qt::Key_Left);
      empty.addKeyClick(Qt::Key_Left);
      empty.addKeyClick(key);
      QTest::newRow(name) << 5 << empty << "......B.................." << 5;
    }
    QTestEventList others;
    others.addKeyClicks("7.,");
    others.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    others.addKeyClick(Qt::Key_Return);
    QTest::newRow("other keys change nothing") << 3 << others << "........................." << 3;
  }
  void gridKeys() {
    QFETCH(int, start);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, cells);
    QFETCH(int, current);
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    OpenBench();
    ClickCell(start);
    QCOMPARE(QApplication::focusWidget(), Grid());
    keys.simulate(Grid());
    QCOMPARE(Cells(), cells);
    QCOMPARE(CurrentCell(), current);
    ExpectAgreement("after the keys");
    // Every change shows in the main window at once, worksheet included.
    QCOMPARE(ui->display->toPlainText(), Joined(bifid::WorksheetLines(form->State())));
  }

  void escapeLeavesTheGrid() {
    OpenBench();
    ClickCell(6);
    BenchKey(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>("KeyGridRowUp"));
    QCOMPARE(Cells(), QString(25, u'.'));
  }

  // Both ways round: what is typed in the main square shows in the grid at once, and the reverse.
  void bothWindowsAgree() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    OpenBench();
    TypeInCell(0, 'a');
    ExpectAgreement("typed in the main square");
    QVERIFY(SpokenCell(Grid(), 0).startsWith("row 1 column 1: A"));
    ClickCell(1);
    BenchType("bcdefghiklmnopqrstuvwxyz");
    ExpectAgreement("typed in the grid");
    QCOMPARE(ui->square->toPlainText(), Joined(bifid::SquareLines(form->State().KeySquare)));
    QCOMPARE(QByteArray(form->State().PlainText), QByteArray("waitforthesignals"));
    TypeInCell(1, ' ');
    ExpectAgreement("emptied in the main square");
    QVERIFY(SpokenCell(Grid(), 1).contains("empty"));
  }

  // The keyword, the route and the left-out letter chosen from the keyboard, Fill pressed with Space.
  void keywordRoutes_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("route");  // steps down the route list from Rows
    QTest::addColumn<QString>("omitted");
    QTest::addColumn<QString>("cells");
    QTest::newRow("rows") << "lantern" << 0 << "J"
                          << "LANTERBCDFGHIKMOPQSUVWXYZ";
    QTest::newRow("columns") << "lantern" << 1 << "J"
                             << "LRGOVABHPWNCIQXTDKSYEFMUZ";
    QTest::newRow("diagonals") << "lantern" << 2 << "J"
                               << "LATBGNECHORDIPUFKQVXMSWYZ";
    QTest::newRow("clockwise spiral") << "lantern" << 3 << "J"
                                      << "LANTEOPQSRMYZUBKXWVCIHGFD";
    QTest::newRow("Q left out") << "lantern" << 0 << "Q"
                                << "LANTERBCDFGHIJKMOPSUVWXYZ";
    QTest::newRow("J of the keyword read as I") << "jumbo" << 0 << "J"
                                                << "IUMBOACDEFGHKLNPQRSTVWXYZ";
    QTest::newRow("no keyword, spiral") << "" << 3 << "J"
                                        << "ABCDEQRSTFPYZUGOXWVHNMLKI";
  }
  void keywordRoutes() {
    QFETCH(QString, keyword);
    QFETCH(int, route);
    QFETCH(QString, omitted);
    QFETCH(QString, cells);
    OpenBench();
    ClickCell(12);
    BenchType("x");  // an old letter, replaced by the fill
    auto* field = Find<QLineEdit>("KeyGridKeyword");
    QTest::mouseClick(field, Qt::LeftButton);
    BenchType(keyword);
    BenchKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QComboBox>("KeyGridRoute"));
    BenchKey(Qt::Key_Home);
    for (int i = 0; i < route; ++i) BenchKey(Qt::Key_Down);
    BenchKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QComboBox>("KeyGridOmitted"));
    BenchType(omitted);
    BenchKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>("KeyGridFill"));
    const int steps = form->UndoStack()->count();
    BenchKey(Qt::Key_Space);
    QCOMPARE(Cells(), cells);
    QCOMPARE(form->UndoStack()->count(), steps + 1);
    QCOMPARE(form->UndoStack()->undoText(), "Keyword fill");
    ExpectAgreement("filled");
  }

  // Enter in the keyword field fills; a second Enter, which would give the same square, records no step
  // and says so; the note goes once the keyword changes.
  void enterInTheKeywordFieldFills() {
    OpenBench();
    QTest::mouseClick(Find<QLineEdit>("KeyGridKeyword"), Qt::LeftButton);
    BenchType("lantern");
    BenchKey(Qt::Key_Return);
    QCOMPARE(Cells(), "LANTERBCDFGHIKMOPQSUVWXYZ");
    auto* note = Find<QLabel>("KeyGridFillNote");
    QCOMPARE(note->text(), QString());
    const int steps = form->UndoStack()->count();
    BenchKey(Qt::Key_Enter);
    QCOMPARE(form->UndoStack()->count(), steps);
    QCOMPARE(note->text(), "The keyword gives the square already in the grid; nothing changed.");
    QVERIFY(note->isVisible());
    BenchType("s");
    QCOMPARE(note->text(), QString());
  }

  // A letter in two cells: both marked in text (not colour alone), named on the line below, the main
  // square red; the mark goes when one of them is emptied.
  void repeatedLetterMarkedAndNamed() {
    OpenBench();
    ClickCell(0);
    BenchType("a");
    ClickCell(7);
    BenchType("ae");
    QCOMPARE(Grid()->item(0, 0)->text(), "A!");
    QCOMPARE(Grid()->item(1, 2)->text(), "A!");
    QCOMPARE(Grid()->item(1, 3)->text(), "E");
    QVERIFY(SpokenCell(Grid(), 7).contains("more than once"));
    QVERIFY(!SpokenCell(Grid(), 8).contains("more than once"));
    auto* repeats = Find<QLabel>("KeyGridRepeats");
    QCOMPARE(repeats->text(), "Repeated: A");
    QCOMPARE(repeats->toolTip(), "A in row 1 column 1 and row 2 column 3");
    QCOMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::red));
    ExpectAgreement("letter twice");
    TypeInCell(7, ' ');
    QCOMPARE(Grid()->item(0, 0)->text(), "A");
    QCOMPARE(repeats->text(), QString());
  }

  // Moving a row moves its column too; every plaintext letter stays, and the cursor stays on its cell.
  void relabelKeepsThePlaintext_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("Row down button") << "down button" << 1 << QList<int>{0, 2, 1, 3, 4};
    QTest::newRow("Row up button") << "up button" << 4 << QList<int>{0, 1, 2, 4, 3};
    QTest::newRow("Alt+Down") << "Alt+Down" << 0 << QList<int>{1, 0, 2, 3, 4};
    QTest::newRow("Alt+Up") << "Alt+Up" << 2 << QList<int>{0, 2, 1, 3, 4};
    QTest::newRow("Alt+Down onto the bottom row") << "Alt+Down" << 3 << QList<int>{0, 1, 2, 4, 3};
    QTest::newRow("Row up button onto the top row") << "up button" << 1 << QList<int>{1, 0, 2, 3, 4};
    // Nothing lies beyond the square's edges: a row there stays, and no step is recorded.
    QTest::newRow("Alt+Up on the top row does nothing") << "Alt+Up" << 0 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("Alt+Down on the bottom row does nothing") << "Alt+Down" << 4 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("Row up button on the top row does nothing")
        << "up button" << 0 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("Row down button on the bottom row does nothing")
        << "down button" << 4 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("row header dragged") << "drag" << 0 << QList<int>{3, 0, 1, 2, 4};
  }
  void relabelKeepsThePlaintext() {
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QList<int>, order);
    OpenBench();
    PasteEnciphered(7);
    form->SetSquare(LanternSquare, "fill");
    const QByteArray plain(form->State().PlainText);
    QVERIFY(plain.startsWith("thelighthousekeeper"));
    bifid::SolverState expected = form->State();
    bifid::RelabelSquare(expected, {order[0], order[1], order[2], order[3], order[4]});

    ClickCell(row * 5 + 2);
    const int steps = form->UndoStack()->count();
    if (how == "down button") QTest::mouseClick(Find<QPushButton>("KeyGridRowDown"), Qt::LeftButton);
    if (how == "up button") QTest::mouseClick(Find<QPushButton>("KeyGridRowUp"), Qt::LeftButton);
    if (how == "Alt+Down") BenchKey(Qt::Key_Down, Qt::AltModifier);
    if (how == "Alt+Up") BenchKey(Qt::Key_Up, Qt::AltModifier);
    if (how == "drag") {
      // The first row's header dragged below the fourth's.
      QHeaderView* header = Grid()->verticalHeader();
      const QPoint from(header->width() / 2, header->sectionViewportPosition(0) + 10);
      const QPoint to(header->width() / 2, header->sectionViewportPosition(3) + header->sectionSize(3) - 5);
      QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
      for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(header->viewport(), from + (to - from) * step / 8);
      QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
      for (int section = 0; section < 5; ++section) QCOMPARE(header->visualIndex(section), section);
    }
    QCOMPARE(Cells(), QString::fromLatin1(expected.KeySquare, 25));
    QCOMPARE(QByteArray(form->State().PlainText), plain);
    QCOMPARE(CurrentCell(), order[row] * 5 + order[2]);
    const bool moved = order != QList<int>{0, 1, 2, 3, 4};
    QCOMPARE(form->UndoStack()->count(), moved ? steps + 1 : steps);
    ExpectAgreement("relabelled");
    QCOMPARE(ui->display->toPlainText(), Joined(bifid::WorksheetLines(form->State())));
  }

  // A period outside 5 to 11 set from the bench, the whole message included: the main list shows the
  // number without running its change handler (which would report a text that is no number).
  void periodOutsideTheList_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("period");  // 0: the whole message
    QTest::addColumn<bool>("inList");
    QTest::newRow("13 typed in the period field") << "field" << 13 << false;
    QTest::newRow("3 typed in the period field") << "field" << 3 << false;
    QTest::newRow("1 typed in the period field") << "field" << 1 << false;
    QTest::newRow("whole message from the candidate list") << "whole" << 0 << false;
    QTest::newRow("9 from the field, in the list") << "field" << 9 << true;
  }
  void periodOutsideTheList() {
    QFETCH(QString, how);
    QFETCH(int, period);
    QFETCH(bool, inList);
    OpenBench();
    PasteEnciphered(7, 120);
    const int letters = form->State().CipherLen;
    QCOMPARE(letters, 120);
    if (period == 0) period = letters;
    if (how == "field") {
      auto* spin = Find<QSpinBox>("PeriodSpin");
      spin->setFocus();
      QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(spin, QString::number(period));
      QTest::keyClick(spin, Qt::Key_Return);
    } else {
      auto* list = Find<QTreeWidget>("PeriodCandidates");
      QTreeWidgetItem* whole = nullptr;
      for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0).startsWith("whole")) whole = list->topLevelItem(row);
      QVERIFY(whole);
      list->scrollToItem(whole);  // the list may be shorter than its rows on a small screen
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(whole).center());
      QTest::keyClick(list, Qt::Key_Return);
    }
    QCOMPARE(form->State().Period, period);
    QCOMPARE(ui->period->currentText(), QString::number(period));
    QCOMPARE(ui->period->currentIndex(), inList ? ui->period->findText(QString::number(period)) : -1);
    QVERIFY(TakeMessages().empty());
    QCOMPARE(ui->display->toPlainText(), Joined(bifid::WorksheetLines(form->State())));
    ExpectAgreement("period set");
  }

  // A placement of a known crib: its forced cells previewed in the empty cells of the grid, then written
  // by Apply as one step.
  void cribPreviewAndApply() {
    OpenBench();
    PasteEnciphered(7);
    ClickCell(0);
    BenchType("lanterb");
    ShowTab("CribDock");
    auto* field = Find<QLineEdit>("CribField");
    QTest::mouseClick(field, Qt::LeftButton);
    BenchType("lighthousekeeper");
    auto* list = Find<QTreeView>("CribPlacements");
    // The rows of a shorter crib stay listed until the whole crib's arrive; a row chosen among them
    // would be dropped by the new list.
    QTRY_VERIFY_WITH_TIMEOUT(!Find<QLabel>("CribNote")->text().startsWith("Placing"), 30000);
    QVERIFY(list->model()->rowCount() >= 1);
    int row = -1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 1).data().toInt() == 3) row = r;
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 2)).center());
    // The cells the crib forces: F, G, H and K of the true square, among others.
    for (int cell : {9, 10, 11, 13}) {
      QCOMPARE(Grid()->item(cell / 5, cell % 5)->text(), QString(QChar(LanternSquare[std::size_t(cell)])));
      QVERIFY2(SpokenCell(Grid(), cell).contains("the crib would put"), qPrintable(SpokenCell(Grid(), cell)));
    }
    QCOMPARE(Cells(), "LANTERB..................");  // a preview changes nothing
    // The equations number rows and columns as the grid's headers do, from 1: a letter of the filled
    // first row said to be in row 1.
    const QString equations = Find<QPlainTextEdit>("CribEquations")->toPlainText();
    for (const QString& line : equations.split(u'\n')) {
      const QRegularExpressionMatch valued = QRegularExpression("= (\\d)$").match(line);
      if (!valued.hasMatch()) continue;
      const int value = valued.captured(1).toInt();
      QVERIFY2(value >= 1 && value <= 5, qPrintable(line));
      for (const QRegularExpressionMatch& member :
           QRegularExpression("(row|col) ([A-Z])").globalMatch(line)) {
        const int at = int(LanternSquare.find(member.captured(2)[0].toLatin1()));
        if (at < 0 || at >= 7) continue;  // only the cells typed so far are known to the grid
        const int shown = member.captured(1) == "row" ? at / 5 : at % 5;
        QCOMPARE(Grid()
                     ->model()
                     ->headerData(shown, member.captured(1) == "row" ? Qt::Vertical : Qt::Horizontal)
                     .toString(),
                 QString::number(value));
      }
    }
    QVERIFY2(equations.contains(QRegularExpression("= [1-5]$", QRegularExpression::MultilineOption)),
             qPrintable(equations));
    const int steps = form->UndoStack()->count();
    QTest::mouseClick(Find<QPushButton>("CribApply"), Qt::LeftButton);
    QCOMPARE(form->UndoStack()->count(), steps + 1);
    QCOMPARE(form->UndoStack()->undoText(), "Apply crib");
    for (int cell : {9, 10, 11, 13})
      QCOMPARE(form->State().KeySquare[cell], LanternSquare[std::size_t(cell)]);
    ExpectAgreement("applied");
  }

  // A placement's preview belongs to the text it was placed in: with the crib panel behind another (where it
  // is not told of changes), another text pasted, or a letter typed that the placement puts
  // elsewhere, take the preview out of the grid; undoing the letter brings it back.
  void cribPreviewGoesWithItsText_data() {
    QTest::addColumn<bool>("anotherText");
    QTest::newRow("another paste") << true;
    QTest::newRow("a letter the placement puts elsewhere") << false;
  }
  void cribPreviewGoesWithItsText() {
    QFETCH(bool, anotherText);
    OpenBench();
    PasteEnciphered(7);
    ClickCell(0);
    BenchType("lanterb");  // with cells filled, a placement forces others
    ShowTab("CribDock");
    QTest::mouseClick(Find<QLineEdit>("CribField"), Qt::LeftButton);
    BenchType("lighthousekeeper");
    auto* list = Find<QTreeView>("CribPlacements");
    QTRY_VERIFY_WITH_TIMEOUT(!Find<QLabel>("CribNote")->text().startsWith("Placing"), 30000);
    int row = -1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 1).data().toInt() == 3) row = r;
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 2)).center());
    const auto previewed = [this] {
      int cells = 0;
      for (int cell = 0; cell < 25; ++cell) cells += SpokenCell(Grid(), cell).contains("the crib would put");
      return cells;
    };
    QVERIFY(previewed() > 0);
    ShowTab("PeriodDock");
    QVERIFY(previewed() > 0);  // the preview stays while its panel is behind another

    if (anotherText) {
      SetClipboard(Spaced(Encipher(PlainLetters(BenchProse).substr(0, 200), LanternSquare, 5)));
      ClickPaste();
      QCOMPARE(previewed(), 0);
      return;
    }
    // F (cell 9 of the true square, which the placement forces) typed into the empty cell 8.
    QVERIFY(SpokenCell(Grid(), 9).contains("the crib would put F"));
    ClickCell(8);
    BenchType("f");
    QCOMPARE(form->State().KeySquare[8], 'F');
    QCOMPARE(previewed(), 0);
    BenchKey(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(previewed() > 0);
  }

  // A new period, from either window, moves the period view's "current" mark, its note in the list, the
  // summary and the field at once.
  void periodViewFollowsANewPeriod_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("period");
    QTest::newRow("main window's list") << "main list" << 9;
    QTest::newRow("main window's list, the strongest") << "main list" << 6;
    QTest::newRow("bench's period field") << "bench field" << 13;
    QTest::newRow("bench's candidate list") << "bench list" << 11;
    QTest::newRow("undone in the bench") << "undo" << 7;
  }
  void periodViewFollowsANewPeriod() {
    QFETCH(QString, how);
    QFETCH(int, period);
    OpenBench();
    PasteEnciphered(6, 200);  // period 6 the strongest
    auto* view = Find<QWidget>("PeriodView");
    auto* spin = Find<QSpinBox>("PeriodSpin");
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, "7");
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(form->State().Period, 7);
    QCOMPARE(MarkedBar(*view, "best"), "6");
    if (how == "main list") {
      form->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(form.get()));
      PickPeriod(QString::number(period));
    } else if (how == "bench field") {
      spin->setFocus();
      QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(spin, QString::number(period));
      QTest::keyClick(spin, Qt::Key_Return);
    } else if (how == "bench list") {
      auto* list = Find<QTreeWidget>("PeriodCandidates");
      QTreeWidgetItem* item = nullptr;
      for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->data(0, Qt::UserRole).toInt() == period) item = list->topLevelItem(row);
      QVERIFY(item);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      PickPeriod("10");
      QCOMPARE(form->State().Period, 10);
      bench->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(bench));
      Grid()->setFocus();  // the period field would take Ctrl+Z as its own text's undo
      BenchKey(Qt::Key_Z, Qt::ControlModifier);
    }
    QCOMPARE(form->State().Period, period);
    QCOMPARE(MarkedBar(*view, "current"), QString::number(period));
    QCOMPARE(Noted(*view, "current"), QList<int>{period});
    const QString summary = Find<QLabel>("PeriodSummary")->text();
    QVERIFY2(summary.contains(QStringLiteral("Current period: %1,").arg(period)), qPrintable(summary));
    QCOMPARE(spin->value(), period);
    ExpectAgreement("period changed");
  }

  // Apply writes every cell the chosen placement previews, the square's last cell among them.
  void applyWritesEveryForcedCell() {
    // A square whose last row holds common letters, the first four rows known: the crib fixes cells of the
    // last row, the very last one included.
    const std::string square = "ZYXWVUSQPOMKIHGFDCBRETNAL";
    OpenBench();
    PasteEnciphered(7, 400, square);
    form->SetSquare(square.substr(0, 20) + ".....", "fill");
    ShowTab("CribDock");
    QTest::mouseClick(Find<QLineEdit>("CribField"), Qt::LeftButton);
    BenchType("inasmallbrownbook");
    QTRY_VERIFY_WITH_TIMEOUT(!Find<QLabel>("CribNote")->text().startsWith("Placing"), 30000);
    auto* list = Find<QTreeView>("CribPlacements");
    int row = -1;
    const int offset = int(PlainLetters(BenchProse).find("INASMALLBROWNBOOK"));
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 1).data().toInt() == offset) row = r;
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 2)).center());

    // What the grid previews, read cell by cell.
    QString expected = Cells();
    QList<int> previewed;
    for (int cell = 0; cell < 25; ++cell) {
      const QString spoken = SpokenCell(Grid(), cell);
      if (!spoken.contains("the crib would put")) continue;
      previewed << cell;
      expected[cell] = Grid()->item(cell / 5, cell % 5)->text().at(0);
    }
    // The placement fixes the last cell: the grid must preview it with the others.
    QVERIFY2(previewed.size() >= 2 && previewed.contains(24), qPrintable(expected));
    QTest::mouseClick(Find<QPushButton>("CribApply"), Qt::LeftButton);
    QCOMPARE(Cells(), expected);
    for (int cell : previewed) QCOMPARE(form->State().KeySquare[cell], square[std::size_t(cell)]);
    ExpectAgreement("applied");
  }

  // Two true cribs placed from the crib view make one board: its starting squares are listed with their
  // plaintext; choosing one previews it in the grid without writing, Enter writes it as one step that one
  // undo takes back, and the placed cribs stay with the form.
  void boardPlacesCribsAndAppliesAStart() {
    OpenBench();
    PasteEnciphered(7);
    ShowTab("CribDock");
    auto* field = Find<QLineEdit>("CribField");
    auto* list = Find<QTreeView>("CribPlacements");
    const std::string plain = PlainLetters(BenchProse);
    for (const int offset : {3, 150}) {
      QTest::mouseClick(field, Qt::LeftButton);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      BenchType(QString::fromStdString(plain.substr(std::size_t(offset), 10)).toLower());
      QTRY_VERIFY_WITH_TIMEOUT(!Find<QLabel>("CribNote")->text().startsWith("Placing"), 30000);
      int row = -1;
      for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 1).data().toInt() == offset) row = r;
      QVERIFY2(row >= 0, qPrintable(QString::number(offset)));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(row, 2)).center());
      QTRY_VERIFY(Find<QPushButton>("CribPlace")->isEnabled());
      QTest::mouseClick(Find<QPushButton>("CribPlace"), Qt::LeftButton);
    }
    QCOMPARE(form->PlacedCribs().size(), 2);
    QCOMPARE(form->PlacedCribs().front(),
             (kestrune::PlacedCribEntry{QString::fromStdString(plain.substr(3, 10)), 7, 3}));

    ShowTab("BoardDock");
    auto* starts = Find<QTreeWidget>("BoardStarts");
    QTRY_VERIFY_WITH_TIMEOUT(starts->topLevelItemCount() > 0, 30000);
    QVERIFY2(Find<QLabel>("BoardNote")->text().contains("hold together"),
             qPrintable(Find<QLabel>("BoardNote")->text()));
    QTest::mouseClick(starts->viewport(), Qt::LeftButton, {},
                      starts->visualItemRect(starts->topLevelItem(0)).center());
    int previewed = 0;
    for (int cell = 0; cell < 25; ++cell) previewed += !Grid()->item(cell / 5, cell % 5)->text().isEmpty();
    QVERIFY(previewed >= 4);
    QCOMPARE(Cells(), QString(25, '.'));  // a preview writes nothing
    const int steps = form->UndoStack()->count();
    QTest::keyClick(starts, Qt::Key_Return);
    QCOMPARE(form->UndoStack()->count(), steps + 1);
    QCOMPARE(form->UndoStack()->undoText(), "Apply start");
    QCOMPARE(Cells().count('.'), 25 - previewed);
    ExpectAgreement("start applied");
    BenchKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cells(), QString(25, '.'));
    QCOMPARE(form->PlacedCribs().size(), 2);
  }

  // The crib list reads its placements with the cribs placed on the board, as the bench hands them on.
  void cribListReadsTheBoard() {
    OpenBench();
    PasteEnciphered(7);
    ShowTab("CribDock");
    auto* field = Find<QLineEdit>("CribField");
    auto* list = Find<QTreeView>("CribPlacements");
    const std::string plain = PlainLetters(BenchProse);
    const auto typeCrib = [&](const std::string& crib) {
      QTest::mouseClick(field, Qt::LeftButton);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      BenchType(QString::fromStdString(crib).toLower());
      QTRY_VERIFY_WITH_TIMEOUT(!Find<QLabel>("CribNote")->text().startsWith("Placing"), 30000);
    };
    typeCrib(plain.substr(3, 10));
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      if (list->model()->index(r, 1).data().toInt() != 3) continue;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(r, 2)).center());
    }
    QTRY_VERIFY(Find<QPushButton>("CribPlace")->isEnabled());
    QTest::mouseClick(Find<QPushButton>("CribPlace"), Qt::LeftButton);
    QCOMPARE(form->PlacedCribs().size(), 1);

    typeCrib(plain.substr(150, 10));
    // The second crib's list is read with the first: placements that cannot stand with it are refused,
    // with the reason, where the list alone would take them all.
    const auto refused = [&] {
      int count = 0;
      for (int r = 0; r < list->model()->rowCount(); ++r)
        count += !list->model()->index(r, 5).data().toString().isEmpty();
      return count;
    };
    QTRY_VERIFY_WITH_TIMEOUT(refused() > 0, 30000);
    QVERIFY2(Find<QLabel>("CribNote")->text().contains("cannot stand with the placed cribs"),
             qPrintable(Find<QLabel>("CribNote")->text()));
  }

  // Clicking a coordinate letter marks its cell in the grid; the keyboard does the same with Space.
  void pickingACoordinateLetter() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    OpenBench();
    form->SetSquare("ABCDEFGHIKLMNOPQRSTUVWXYZ", "fill");
    kestrune::WorksheetView* view = Worksheet();
    QCOMPARE(view->rowText(0), "VvIiG OoRrD RrHhC ");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->characterRect(0, 2).center());  // "I"
    QCOMPARE(view->pickedLetter(), 'I');
    QVERIFY(SpokenCell(Grid(), 8).contains("picked in the worksheet"));  // I stands in cell 8
    QVERIFY(!SpokenCell(Grid(), 0).contains("picked"));
    // The caret went with the click; Right moves it to "G", Space picks that.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->pickedLetter(), 'G');
    QVERIFY(SpokenCell(Grid(), 6).contains("picked in the worksheet"));
    QVERIFY(!SpokenCell(Grid(), 8).contains("picked"));
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(view->pickedLetter(), '\0');
    QVERIFY(!SpokenCell(Grid(), 6).contains("picked"));
  }

  // The worksheet view keeps its place while the square changes.
  void worksheetKeepsItsScrollPosition() {
    OpenBench();
    PasteEnciphered(5);
    kestrune::WorksheetView* view = Worksheet();
    QScrollBar* bar = view->verticalScrollBar();
    bench->resize(bench->minimumSize().expandedTo(bench->minimumSizeHint()));  // short enough to scroll
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    ClickCell(0);
    BenchType("lant");
    TypeInCell(10, 'g');
    QCOMPARE(bar->value(), place);
    ExpectAgreement("scrolled");
  }

  void statusLine() {
    OpenBench();
    SetClipboard("VIGDQ ORDIP rhcrl oc, p=5");
    ClickPaste();
    auto* missing = Find<QLabel>("StatusMissing");
    auto* note = Find<QLabel>("StatusPasteNote");
    QCOMPARE(missing->text(), "Not in the square: D G I O P Q R V");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), "The paste held 8 lower-case letters; only capitals are read as ciphertext.");
    ClickCell(0);
    BenchType("vgdqorp");
    QCOMPARE(missing->text(), "Not in the square: I");
    QCOMPARE(Find<QLabel>("StatusFixed")->text(), "No period chosen");
    PickPeriod("5");
    ExpectAgreement("period picked");
    auto* counts = Find<QLabel>("StatusCounts");
    QVERIFY(!counts->isVisible());
    QTest::mouseClick(Find<QToolButton>("StatusCountsButton"), Qt::LeftButton);
    QVERIFY(counts->isVisible());
    QCOMPARE(counts->text(), "Letter counts: D 2 · G 1 · I 2 · O 1 · P 1 · Q 1 · R 1 · V 1");
    SetClipboard("VIGDQ");
    ClickPaste();
    QVERIFY(!note->isVisible());
    QCOMPARE(counts->text(), "Letter counts: D 1 · G 1 · I 1 · Q 1 · V 1");
  }

  // Undo and redo from the keys in the bench and from the Edit menu; Clear square and New puzzle are
  // steps too. (The keys come first: after a menu was used with the mouse, the offscreen test platform
  // no longer passes shortcuts on, though a real one does.)
  void undoFromTheBench() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    OpenBench();
    ClickCell(0);
    BenchType("ab");
    QCOMPARE(Cells(), "AB.......................");
    BenchKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cells(), "A........................");
    BenchKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cells(), ".........................");
    ExpectAgreement("undone");
    BenchKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Cells(), "A........................");
    BenchKey(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Cells(), "AB.......................");
    ExpectAgreement("redone");

    ChooseFromMenu("EditMenu", "UndoAction");
    QCOMPARE(Cells(), "A........................");
    ChooseFromMenu("EditMenu", "RedoAction");
    QCOMPARE(Cells(), "AB.......................");
    ChooseFromMenu("EditMenu", "ClearSquareAction");
    QCOMPARE(Cells(), ".........................");
    ChooseFromMenu("EditMenu", "UndoAction");
    QCOMPARE(Cells(), "AB.......................");
    ChooseFromMenu("EditMenu", "NewPuzzleAction");
    QCOMPARE(form->State().CipherLen, 0);
    QCOMPARE(Worksheet()->text(), "Paste a ciphertext in the main window to begin.");
    ChooseFromMenu("EditMenu", "UndoAction");
    QCOMPARE(form->State().CipherLen, 17);
    QCOMPARE(Cells(), "AB.......................");
    ExpectAgreement("puzzle back");
  }

  // The keyword field keeps its own text undo while it has the focus.
  void textFieldsKeepTheirOwnUndo() {
    OpenBench();
    ClickCell(0);
    BenchType("q");
    QTest::mouseClick(Find<QLineEdit>("KeyGridKeyword"), Qt::LeftButton);
    BenchType("abc");
    BenchKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Find<QLineEdit>("KeyGridKeyword")->text(), QString());
    QCOMPARE(Cells(), "Q........................");
  }

  // Every control of the bench a screen reader can reach says what it is and what it does.
  void everyControlIsDescribed() {
    OpenBench();
    for (const char* dock : {"PeriodDock", "CribDock"}) {
      ShowTab(dock);
      for (QWidget* widget : bench->findChildren<QWidget*>()) {
        // Parts of a control (a scroll area's viewport, a spin box's field) speak through the control.
        auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(bench) ||
            widget->objectName().startsWith("qt_") || widget->parentWidget()->inherits("QAbstractSpinBox") ||
            (area != nullptr && area->viewport() == widget))
          continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString what =
            QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName());
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(what));
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(what));
      }
    }
    for (QLabel* label :
         {Find<QLabel>("KeyGridRepeats"), Find<QLabel>("StatusFixed"), Find<QLabel>("StatusMissing")})
      QVERIFY(!QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description).isEmpty());
    // The worksheet's lines reach a screen reader too.
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    QAccessibleInterface* worksheet = QAccessible::queryAccessibleInterface(Worksheet());
    QCOMPARE(worksheet->text(QAccessible::Name), "Bench worksheet");
    QVERIFY(worksheet->text(QAccessible::Value).startsWith("VvIiG OoRrD RrHhC \n"));
  }

  // Tab walks the panels in reading order and never into the tab that is behind; Ctrl+1..5 go to each.
  void tabOrderAndPanelKeys() {
    OpenBench();
    ShowTab("PeriodDock");
    ClickCell(0);
    BenchKey(Qt::Key_Escape);
    QStringList visited;
    for (int i = 0; i < 30 && !visited.contains("KeyGridCells"); ++i) {
      visited << QApplication::focusWidget()->objectName();
      BenchKey(Qt::Key_Tab);
    }
    const QStringList expected = {"KeyGridRowUp",   "KeyGridRowDown",    "KeyGridKeyword", "KeyGridRoute",
                                  "KeyGridOmitted", "KeyGridFill",       "WorksheetView",  "PeriodCandidates",
                                  "BenchNotes",     "StatusCountsButton"};
    qsizetype last = -1;
    for (const QString& name : expected) {
      const qsizetype at = visited.indexOf(name);
      QVERIFY2(at > last, qPrintable(name + " out of order in " + visited.join(", ")));
      last = at;
    }
    QVERIFY2(!visited.contains("CribField"), qPrintable(visited.join(", ")));

    const std::pair<Qt::Key, const char*> panels[] = {{Qt::Key_1, "KeyGridCells"},
                                                      {Qt::Key_2, "WorksheetView"},
                                                      {Qt::Key_4, "CribField"},
                                                      {Qt::Key_5, "BenchNotes"}};
    for (const auto& [key, name] : panels) {
      BenchKey(key, Qt::ControlModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
  }
};

QTEST_MAIN(BenchTest)
#include "bench_test.moc"
