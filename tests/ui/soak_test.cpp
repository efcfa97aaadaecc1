// A long seeded run of random user actions on one window. After each, the square shows exactly the
// solver's key square in the right colour, and after each redraw the worksheet is exactly the solver's.
// KESTRUNE_SOAK_SEED replays a run; KESTRUNE_SOAK_ACTIONS and KESTRUNE_SOAK_SECONDS bound it.
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <random>

#include "bench_test_support.h"
#include "ui/bench/bench_window.h"
#include "ui_test_support.h"

using namespace kestrune_test;

namespace {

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
    if (kind < 35) {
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
    if (kind < 45) {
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
    if (kind < 55) {
      what = "undo or redo in the bench";
      grid->setFocus();
      BenchKey(Pick(3) == 0 ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
      return;
    }
    if (kind < 62) {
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
    if (kind < 70) {
      what = "row buttons";
      QTest::mouseClick(bench->findChild<QPushButton*>(Pick(2) ? "KeyGridRowUp" : "KeyGridRowDown"),
                        Qt::LeftButton);
      return;
    }
    if (kind < 78) {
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
    if (kind < 88) {
      auto* view = bench->findChild<kestrune::WorksheetView*>("WorksheetView");
      what = "click in the bench worksheet";
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RandomPointIn(view->viewport()));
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
    const unsigned seed = unsigned(EnvInt("KESTRUNE_SOAK_SEED", int(std::random_device()() & 0x7fffffff)));
    const int actions = EnvInt("KESTRUNE_SOAK_ACTIONS", 20000);
    const int seconds = EnvInt("KESTRUNE_SOAK_SECONDS", 900);
    random.seed(seed);
    qInfo("soak seed %u (replay with KESTRUNE_SOAK_SEED=%u)", seed, seed);

    SetClipboard("VIGDQ ORDIP\nRHCRL OC, p=5\n");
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
    QVERIFY2(done == actions, "the time bound ran out before every action was done");
  }

  // Main window and bench together: random actions in either, both windows showing the one state after
  // each. KESTRUNE_SOAK_BENCH_ACTIONS bounds it (the seed and time bound are shared).
  void randomActionsWithBench() {
    const unsigned seed = unsigned(EnvInt("KESTRUNE_SOAK_SEED", int(std::random_device()() & 0x7fffffff)));
    const int actions = EnvInt("KESTRUNE_SOAK_BENCH_ACTIONS", 4000);
    const int seconds = EnvInt("KESTRUNE_SOAK_SECONDS", 900);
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
      const QString mismatch = BenchMismatch(*form, *ui, bench);
      QVERIFY2(
          mismatch.isEmpty(),
          qPrintable(QStringLiteral("seed %1, action %2 (%3): %4").arg(seed).arg(done).arg(what, mismatch)));
      TakeMessages();
    }
    qInfo("bench soak: %d actions in %lld ms, seed %u", done, clock.elapsed(), seed);
    bench = nullptr;
    QVERIFY2(done == actions, "the time bound ran out before every action was done");
  }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
