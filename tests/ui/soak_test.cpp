// A long seeded run of random user actions on one window. After each, the square shows exactly the
// solver's key square in the right colour, and after each redraw the worksheet is exactly the solver's.
// The seed is fixed, so every run does the same actions; KESTRUNE_SOAK_SEED runs another sequence.
// KESTRUNE_SOAK_ACTIONS sets the number of actions and KESTRUNE_SOAK_SECONDS a time budget: a slow
// machine stops at the budget and passes with fewer actions, never fails for being slow.
// SPDX-License-Identifier: MIT
#include <QElapsedTimer>
#include <QLineEdit>
#include <random>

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

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() { Open(); }
  void cleanup() {
    TakeMessages();  // the soak provokes messages on purpose
    Close();
  }

  void randomActions() {
    const unsigned seed = unsigned(EnvInt("KESTRUNE_SOAK_SEED", 20261216));
    const int actions = EnvInt("KESTRUNE_SOAK_ACTIONS", 20000);
    const int seconds = EnvInt("KESTRUNE_SOAK_SECONDS", 600);  // well inside the test's 900-second timeout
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
    if (done < actions) qInfo("soak: the %d-second budget ended the run before %d actions", seconds, actions);
  }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
