// Long seeded runs of random user actions. After each, the square shows exactly the solver's key square
// in the right colour, and after each redraw the worksheet is exactly the solver's; with the bench, every
// bench view shows what a plain reading of the state gives. Each run's seed is fixed and printed, so every
// run does the same actions; KESTRUNE_SOAK_SEED runs another sequence. KESTRUNE_SOAK_ACTIONS (and
// KESTRUNE_SOAK_BENCH_ACTIONS) set the number of actions and KESTRUNE_SOAK_SECONDS a time budget for each
// run; a run the budget cuts short fails and says how far it got, so a shortened run never passes unseen.
// SPDX-License-Identifier: MIT
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <algorithm>
#include <array>
#include <random>

#include "bench_test_support.h"
#include "session_test_support.h"
#include "ui/bench/bench_window.h"
#include "ui/session/worksheet_text.h"
#include "ui_test_support.h"

using namespace kestrune_test;

namespace {

// The seed every run takes unless KESTRUNE_SOAK_SEED gives another.
constexpr int DefaultSeed = 20261216;
// Each run's time budget: together well inside the test's 900 seconds, and many times what a run takes on
// a loaded machine (under 30 seconds each).
constexpr int DefaultSeconds = 280;

int EnvInt(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

struct KeyChoice {
  Qt::Key key;
  const char* text;
  Qt::KeyboardModifiers modifiers;
};

const KeyChoice Keys[] = {
    {Qt::Key_A, "a", {}},
    {Qt::Key_E, "e", {}},
    {Qt::Key_Q, "q", {}},
    {Qt::Key_Z, "z", {}},
    {Qt::Key_J, "J", Qt::ShiftModifier},
    {Qt::Key_K, "K", Qt::ShiftModifier},
    {Qt::Key_Space, " ", {}},
    {Qt::Key_Period, ".", {}},
    {Qt::Key_3, "3", {}},
    {Qt::Key_BracketLeft, "[", {}},
    {Qt::Key_Backspace, "", {}},
    {Qt::Key_Delete, "", {}},
    {Qt::Key_Return, "\r", {}},
    {Qt::Key_Left, "", {}},
    {Qt::Key_Right, "", {}},
    {Qt::Key_Up, "", {}},
    {Qt::Key_Down, "", {}},
    {Qt::Key_Home, "", {}},
    {Qt::Key_End, "", {}},
    {Qt::Key_PageUp, "", {}},
    {Qt::Key_PageDown, "", {}},
    {Qt::Key_Left, "", Qt::ShiftModifier},
    {Qt::Key_Right, "", Qt::ShiftModifier},
    {Qt::Key_Shift, "", {}},
    {Qt::Key_A, "", Qt::ControlModifier},
    {Qt::Key_V, "", Qt::ControlModifier},
    {Qt::Key_X, "", Qt::ControlModifier},
    {Qt::Key_Z, "", Qt::ControlModifier},
};

}  // namespace

class SoakTest : public QObject, public FormDriver {
  Q_OBJECT

  std::mt19937 random;
  int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

  QString RandomText() {
    static const QString pieces[] = {"VIGDQ ", "ORDIP\n", "rhcrl ", "OC, p=5", "É😀", QString(1, QChar(0)),
                                     "\r"};
    QString text;
    const int count = Pick(10) == 0 ? 300 : Pick(8);
    for (int i = 0; i < count; ++i) text += pieces[Pick(7)];
    return text;
  }

  QPoint RandomPointIn(QWidget* widget) { return QPoint(Pick(widget->width()), Pick(widget->height())); }

  // Does one random action; returns whether it must have ended in a full redraw, and describes it.
  bool Act(QString& what) {
    const int kind = Pick(100);
    if (kind < 30) {
      what = "click in the square";
      QTest::mouseClick(ui->square->viewport(), Qt::LeftButton, {}, RandomPointIn(ui->square->viewport()));
      return false;
    }
    if (kind < 70) {
      const KeyChoice& choice = Keys[Pick(std::size(Keys))];
      const bool inSquare = QApplication::focusWidget() == ui->square;
      what = QStringLiteral("key %1 '%2' in %3")
                 .arg(choice.key)
                 .arg(choice.text)
                 .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nothing");
      QTest::sendKeyEvent(QTest::Click, form->windowHandle(), choice.key, QString::fromLatin1(choice.text),
                          choice.modifiers);
      return inSquare && QApplication::focusWidget() == ui->square && !ui->square->toPlainText().isEmpty() &&
             form->State().Period >= 1;
    }
    if (kind < 78) {
      what = "period by keyboard";
      QTest::mouseClick(ui->period->lineEdit(), Qt::LeftButton);
      const int before = ui->period->currentIndex();
      Key(Pick(2) ? Qt::Key_Down : Qt::Key_Up);  // at either end of the list nothing is picked
      return ui->period->currentIndex() != before;
    }
    if (kind < 80) {
      what = "period from the list";
      PickPeriod(QString::number(5 + Pick(7)));
      return true;
    }
    if (kind < 85) {
      what = "typing into the period list";
      QTest::mouseClick(ui->period->lineEdit(), Qt::LeftButton);
      Type(Pick(2) ? "7" : "x");
      return false;
    }
    if (kind < 92) {
      what = "paste";
      SetClipboard(RandomText());
      ClickPaste();
      return false;
    }
    if (kind < 97) {
      what = "typing into the worksheet";
      QTest::mouseClick(ui->display->viewport(), Qt::LeftButton, {}, RandomPointIn(ui->display->viewport()));
      Type("ab ");
      return false;
    }
    what = "drag in the square";
    QTest::mousePress(ui->square->viewport(), Qt::LeftButton, {}, RandomPointIn(ui->square->viewport()));
    QTest::mouseMove(ui->square->viewport(), RandomPointIn(ui->square->viewport()));
    QTest::mouseRelease(ui->square->viewport(), Qt::LeftButton, {}, RandomPointIn(ui->square->viewport()));
    return false;
  }

  // The bench's part of the soak: one random action in the bench window, or on it (open, close). The
  // bench must show the form's state after each, as the main window must.
  QMainWindow* bench = nullptr;

  void BenchKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QTest::sendKeyEvent(QTest::Click, bench->windowHandle(), key, text, modifiers);
  }

  void ActOnBench(QString& what) {
    if (bench == nullptr || !bench->isVisible()) {
      what = "F2 opens the bench";
      Key(Qt::Key_F2);
      bench = FindBench();
      return;
    }
    auto* grid = bench->findChild<QTableWidget*>("KeyGridCells");
    const int kind = Pick(100);
    if (kind < 30) {
      const int cell = Pick(25);
      const char letter = char('a' + Pick(26));
      what = QStringLiteral("grid: cell %1, key %2").arg(cell).arg(QChar(letter));
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                        grid->visualItemRect(grid->item(cell / 5, cell % 5)).center());
      if (Pick(5) == 0) {
        BenchKey(Qt::Key_Space, {}, " ");
      } else {
        BenchKey(Qt::Key(Qt::Key_A + (letter - 'a')), {}, QString(QChar(letter)));
      }
      return;
    }
    if (kind < 38) {
      static const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {{Qt::Key_Left, {}},
                                                                        {Qt::Key_Right, {}},
                                                                        {Qt::Key_Up, {}},
                                                                        {Qt::Key_Down, {}},
                                                                        {Qt::Key_Tab, {}},
                                                                        {Qt::Key_Delete, {}},
                                                                        {Qt::Key_Up, Qt::AltModifier},
                                                                        {Qt::Key_Down, Qt::AltModifier},
                                                                        {Qt::Key_Backspace, {}}};
      const auto& [key, modifiers] = moves[Pick(int(std::size(moves)))];
      what = QStringLiteral("grid key %1").arg(key);
      grid->setFocus();
      BenchKey(key, modifiers);
      return;
    }
    if (kind < 46) {
      what = "undo or redo in the bench";
      grid->setFocus();
      BenchKey(Pick(3) == 0 ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
      return;
    }
    if (kind < 52) {
      static const char* const keywords[] = {"lantern", "", "jumbo", "zebras", "QUICK brown"};
      const QString keyword = QString::fromLatin1(keywords[Pick(int(std::size(keywords)))]);
      what = "keyword fill \"" + keyword + "\"";
      auto* field = bench->findChild<QLineEdit*>("KeyGridKeyword");
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, keyword);
      bench->findChild<QComboBox*>("KeyGridRoute")->setCurrentIndex(Pick(4));
      QTest::keyClick(field, Qt::Key_Return);
      return;
    }
    if (kind < 58) {
      what = "row buttons";
      QTest::mouseClick(bench->findChild<QPushButton*>(Pick(2) ? "KeyGridRowUp" : "KeyGridRowDown"),
                        Qt::LeftButton);
      return;
    }
    if (kind < 66) {
      const int letters = form->State().CipherLen;
      const int period = 1 + Pick(std::max(1, std::min(letters, 30)));
      what = QStringLiteral("period %1 from the bench").arg(period);
      if (auto* dock = bench->findChild<QDockWidget*>("PeriodDock")) dock->raise();
      auto* spin = bench->findChild<QSpinBox*>("PeriodSpin");
      if (!spin->isEnabled()) return;
      spin->setFocus();
      QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(spin, QString::number(period));
      QTest::keyClick(spin, Qt::Key_Return);
      return;
    }
    if (kind < 72) {
      auto* view = bench->findChild<kestrune::WorksheetView*>("WorksheetView");
      what = "click in the bench worksheet";
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RandomPointIn(view->viewport()));
      return;
    }
    if (kind < 90) {
      auto* dock = bench->findChild<QDockWidget*>("CribDock");
      auto* list = bench->findChild<QTreeView*>("CribPlacements");
      dock->raise();
      QApplication::processEvents();  // the tab comes to the front, and its view catches up
      if (Pick(8) == 0) {
        // A text whose cribs fit: the prose enciphered at a period the bench then takes, the square
        // cleared. Random letters in the square soon leave no crib a place to stand.
        const int period = 5 + Pick(5);
        what = QStringLiteral("prose enciphered at period %1 pasted, square cleared").arg(period);
        QString spaced;
        for (char c : Encipher(PlainLetters(BenchProse), LanternSquare, period)) spaced += QLatin1Char(c);
        SetClipboard(spaced);
        ClickPaste();
        bench->findChild<QAction*>("ClearSquareAction")->trigger();
        bench->findChild<QDockWidget*>("PeriodDock")->raise();
        auto* spin = bench->findChild<QSpinBox*>("PeriodSpin");
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(period));
        QTest::keyClick(spin, Qt::Key_Return);
        dock->raise();
        return;
      }
      if (Pick(3) == 0 || list->model()->rowCount() == 0) {
        static const char* const cribs[] = {"wait",    "forthe", "signals", "",           "xq",
                                            "lantern", "tf",     "keeper",  "smallbrown", "thewind"};
        const QString crib = QString::fromLatin1(cribs[Pick(int(std::size(cribs)))]);
        what = "crib \"" + crib + "\"";
        auto* field = bench->findChild<QLineEdit*>("CribField");
        field->setFocus();
        field->selectAll();
        if (crib.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, crib);
        if (Pick(2) == 0) bench->findChild<QComboBox*>("CribScope")->setCurrentIndex(Pick(2));
        // Its placements are computed off the window's thread; the next action may choose among them.
        QTRY_VERIFY_WITH_TIMEOUT(!bench->findChild<QLabel*>("CribNote")->text().startsWith("Placing"), 30000);
      } else {
        const int row = Pick(std::min(list->model()->rowCount(), 8));
        what = QStringLiteral("placement row %1").arg(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
        if (Pick(2) == 0) {
          what += " and Apply";
          QTest::mouseClick(bench->findChild<QPushButton*>("CribApply"), Qt::LeftButton);
        }
      }
      return;
    }
    if (kind < 91) {
      what = "letter counts button";
      QTest::mouseClick(bench->findChild<QToolButton*>("StatusCountsButton"), Qt::LeftButton);
      return;
    }
    if (kind < 94) {
      what = "cribs tab";
      if (auto* dock = bench->findChild<QDockWidget*>(Pick(2) ? "CribDock" : "PeriodDock")) dock->raise();
      return;
    }
    what = "close the bench";
    QTest::keyClick(bench->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    form->activateWindow();
  }

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() { Open(); }
  void cleanup() {
    TakeMessages();  // the soak provokes messages on purpose
    Close();
  }

  void randomActions() {
    const unsigned seed = unsigned(EnvInt("KESTRUNE_SOAK_SEED", DefaultSeed));
    const int actions = EnvInt("KESTRUNE_SOAK_ACTIONS", 20000);
    const int seconds = EnvInt("KESTRUNE_SOAK_SECONDS", DefaultSeconds);
    random.seed(seed);
    qInfo("soak seed %u (replay with KESTRUNE_SOAK_SEED=%u)", seed, seed);

    SetClipboard(Latin1(bifid::fixtures::ExampleClipboard));
    ClickPaste();
    PickPeriod("5");
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    int worksheetChecks = 0;
    for (; done < actions && clock.elapsed() < seconds * 1000LL; ++done) {
      QString what;
      const bool redrawn = Act(what);
      if (QTest::currentTestFailed())
        QFAIL(qPrintable(QStringLiteral("seed %1, action %2: %3").arg(seed).arg(done).arg(what)));
      const QString where = QStringLiteral("seed %1, action %2 (%3): ").arg(seed).arg(done).arg(what);
      const QString mismatch = SquareMismatch(*form, *ui);
      QVERIFY2(mismatch.isEmpty(), qPrintable(where + mismatch));
      if (redrawn) {
        ++worksheetChecks;
        QVERIFY2(ui->display->toPlainText() == Joined(bifid::WorksheetLines(form->State())),
                 qPrintable(where + "the worksheet differs from the solver's"));
      }
      TakeMessages();
    }
    qInfo("soak: %d actions (%d worksheet checks) in %lld ms, seed %u", done, worksheetChecks,
          clock.elapsed(), seed);
    QVERIFY2(done == actions,
             qPrintable(QStringLiteral("the %1-second budget cut the run short after %2 of %3 "
                                       "actions (KESTRUNE_SOAK_ACTIONS runs fewer)")
                            .arg(seconds)
                            .arg(done)
                            .arg(actions)));
  }

  // A seeded series of the form's operations and real user actions, undo and redo keys among them.
  // Undoing everything gives back the state the window started with, redoing up to where the series ended
  // gives the last, each shown as a state taken over whole (plaintext recomputed when a period is chosen).
  // KESTRUNE_UNDO_ACTIONS sets the length of the series.
  void undoRedoRoundTrip() {
    const unsigned seed = unsigned(EnvInt("KESTRUNE_SOAK_SEED", DefaultSeed));
    const int actions = EnvInt("KESTRUNE_UNDO_ACTIONS", 10000);
    random.seed(seed);
    qInfo("undo round trip seed %u (replay with KESTRUNE_SOAK_SEED=%u)", seed, seed);

    const bifid::SolverState first = form->State();
    const QUndoStack* history = form->UndoStack();
    SetClipboard("VIGDQ ORDIP\nRHCRL OC, p=5\n");
    ClickPaste();
    PickPeriod("5");
    const auto letter = [this] { return Pick(6) == 0 ? '.' : char('A' + Pick(26)); };
    for (int done = 0; done < actions; ++done) {
      QString what;
      const int kind = Pick(100);
      if (kind < 40) {
        Act(what);
      } else if (kind < 55) {
        what = "set a cell";
        form->SetCell(Pick(25), letter());
      } else if (kind < 60) {
        what = "set the square";
        std::string cells;
        for (int i = 0; i < 25; ++i) cells += letter();
        form->SetSquare(cells, "fill");
      } else if (kind < 66) {
        what = "set any period";
        form->SetAnyPeriod(Pick(3) == 0 ? 1 + Pick(900) : 1 + Pick(12));
      } else if (kind < 71) {
        what = "relabel";
        std::array<int, 5> order{0, 1, 2, 3, 4};
        std::shuffle(order.begin(), order.end(), random);
        form->Relabel(order);
      } else if (kind < 74) {
        what = "clear the square";
        form->ClearSquare();
      } else if (kind < 75) {
        what = "new puzzle";
        form->NewPuzzle();
      } else if (kind < 77) {
        what = "take a state over";
        std::string cells;
        for (int i = 0; i < 25; ++i) cells += letter();
        form->ReplaceState(MakeState(RandomText().toStdString(), Pick(12), cells), "open");
      } else if (kind < 90) {
        what = "undo key";
        Key(Qt::Key_Z, Qt::ControlModifier);
      } else {
        what = "redo key";
        Key(Pick(2) ? Qt::Key_Y : Qt::Key_Z,
            Pick(2) ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
      }
      TakeMessages();
      if (QTest::currentTestFailed())
        QFAIL(qPrintable(QStringLiteral("seed %1, action %2: %3").arg(seed).arg(done).arg(what)));
    }
    const bifid::SolverState last = form->State();
    const int lastIndex = history->index();

    // A state as the window shows it once taken over whole.
    const auto whole = [](const bifid::SolverState& state) {
      return state.Period >= 1 ? Deciphered(state) : state;
    };
    const auto shows = [&](const bifid::SolverState& state, const char* when) {
      const QString where = QStringLiteral("seed %1, %2: ").arg(seed).arg(when);
      QVERIFY2(form->State() == whole(state), qPrintable(where + StateDifference(state, form->State())));
      QVERIFY2(SquareMismatch(*form, *ui).isEmpty(), qPrintable(where + SquareMismatch(*form, *ui)));
      QVERIFY2(ui->display->toPlainText() == kestrune::ShownText(state),
               qPrintable(where + "the large box differs"));
    };
    while (history->canUndo()) form->UndoStack()->undo();
    shows(first, "after undoing all");
    while (history->index() < lastIndex) form->UndoStack()->redo();
    shows(last, "after redoing all");
    while (history->canRedo()) form->UndoStack()->redo();
    QCOMPARE(history->index(), history->count());
    qInfo("undo round trip: %d actions, %d steps, seed %u", actions, history->count(), seed);
  }

  // Main window and bench together: random actions in either, both windows showing the one state after
  // each. KESTRUNE_SOAK_BENCH_ACTIONS bounds it (the seed and time bound are shared).
  void randomActionsWithBench() {
    const unsigned seed = unsigned(EnvInt("KESTRUNE_SOAK_SEED", DefaultSeed));
    const int actions = EnvInt("KESTRUNE_SOAK_BENCH_ACTIONS", 4000);
    const int seconds = EnvInt("KESTRUNE_SOAK_SECONDS", DefaultSeconds);
    random.seed(seed);
    qInfo("bench soak seed %u (replay with KESTRUNE_SOAK_SEED=%u)", seed, seed);
    kestrune::AttachBench(*form);
    bench = nullptr;

    SetClipboard("VIGDQ ORDIP\nRHCRL OC, p=5\n");
    ClickPaste();
    PickPeriod("5");
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    int periodChecks = 0, previewChecks = 0;  // actions after which these views could be seen and compared
    for (; done < actions && clock.elapsed() < seconds * 1000LL; ++done) {
      QString what;
      if (Pick(100) < 45) {
        Act(what);
        what = "main window: " + what;
      } else {
        ActOnBench(what);
      }
      if (QTest::currentTestFailed())
        QFAIL(qPrintable(QStringLiteral("seed %1, action %2: %3").arg(seed).arg(done).arg(what)));
      const QString where = QStringLiteral("seed %1, action %2 (%3): ").arg(seed).arg(done).arg(what);
      const QString mismatch = BenchMismatch(*form, *ui, bench);
      QVERIFY2(mismatch.isEmpty(), qPrintable(where + mismatch));
      // The crib preview follows once the placements computed off the window's thread have arrived.
      QTRY_VERIFY2_WITH_TIMEOUT(CribPreviewMismatch(*form, bench).isEmpty(),
                                qPrintable(where + CribPreviewMismatch(*form, bench)), 30000);
      if (bench != nullptr && bench->isVisible()) {
        const auto seen = [this](const char* name) {
          auto* widget = bench->findChild<QWidget*>(name);
          return widget->isVisible() && !widget->visibleRegion().isEmpty();
        };
        periodChecks += seen("PeriodView") ? 1 : 0;
        previewChecks +=
            seen("CribPlacements") && bench->findChild<QTreeView*>("CribPlacements")->currentIndex().isValid()
                ? 1
                : 0;
      }
      TakeMessages();
    }
    qInfo(
        "bench soak: %d actions (%d period view checks, %d with a crib placement chosen) in %lld ms, seed %u",
        done, periodChecks, previewChecks, clock.elapsed(), seed);
    bench = nullptr;
    QVERIFY2(done == actions,
             qPrintable(QStringLiteral("the %1-second budget cut the run short after %2 of %3 "
                                       "actions (KESTRUNE_SOAK_BENCH_ACTIONS runs fewer)")
                            .arg(seconds)
                            .arg(done)
                            .arg(actions)));
  }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
