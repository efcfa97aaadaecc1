// The bench's crib view at the edges of what it promises: the last period of its range, the shortest crib
// it places in all periods, a placement asked for while a new list is still being computed, and the list
// read with the cribs placed on the board.
// SPDX-License-Identifier: MIT
#include "ui/bench/crib_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTreeView>
#include <utility>

#include "bench_test_support.h"
#include "view_test_support.h"

using namespace kestrune_test;
using kestrune::CribView;

namespace {

// The lantern square with its first rows known, the rest empty.
std::string KnownRows(int rows) {
  std::string cells(25, bifid::EmptyCell);
  std::copy_n(LanternSquare.begin(), 5 * rows, cells.begin());
  return cells;
}

// The bench prose enciphered with the lantern square.
bifid::SolverState Enciphered(int period, std::int32_t statePeriod, const std::string& square) {
  return CipherState(Encipher(PlainLetters(BenchProse), LanternSquare, period), statePeriod, square);
}

int Offset(const char* crib) { return int(PlainLetters(BenchProse).find(PlainLetters(crib))); }

void WaitForPlacements(const CribView& view) {
  QTRY_VERIFY_WITH_TIMEOUT(!view.findChild<QLabel*>("CribNote")->text().startsWith("Placing"), 30000);
}

int PlacementRow(const QAbstractItemModel* model, int period, int offset) {
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 0).data().toInt() == period && model->index(row, 1).data().toInt() == offset)
      return row;
  }
  return -1;
}

void TypeCrib(CribView& view, const QString& crib) {
  auto* field = view.findChild<QLineEdit*>("CribField");
  QTest::mouseClick(field, Qt::LeftButton);
  ViewKey(view, Qt::Key_A, Qt::ControlModifier);
  ViewType(view, crib);
}

void ChooseScope(CribView& view, bool allPeriods) {
  auto* scope = view.findChild<QComboBox*>("CribScope");
  scope->setFocus();
  ViewKey(view, allPeriods ? Qt::Key_Down : Qt::Key_Up);
  QCOMPARE(scope->currentIndex(), allPeriods ? 1 : 0);
}

// Keeps every thread of the view's placement pool busy while it lives, so that a list asked for meanwhile
// cannot arrive: the view then shows what it shows while a list is computed, however fast the machine is.
// A list over all periods can otherwise come within the key's own round of events.
class PlacementsHeld {
 public:
  explicit PlacementsHeld(CribView& view) : pool_(view.findChild<QThreadPool*>("CribPlacing")) {
    QVERIFY(pool_ != nullptr);
    holders_ = pool_->maxThreadCount();
    for (int i = 0; i < holders_; ++i) pool_->start([this] { gate_.acquire(); });
  }
  ~PlacementsHeld() { Release(); }
  PlacementsHeld(const PlacementsHeld&) = delete;
  PlacementsHeld& operator=(const PlacementsHeld&) = delete;

  // Lets the computations go on.
  void Release() { gate_.release(std::exchange(holders_, 0)); }

 private:
  QThreadPool* pool_;
  QSemaphore gate_;
  int holders_ = 0;
};

}  // namespace

class CribViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }

  // A crib whose true period is the first or the last of the range is listed at its place.
  void rangeReachesItsLastPeriod_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("allPeriods");
    QTest::newRow("all periods, true period 20") << 20 << true;
    QTest::newRow("all periods, true period 2") << 2 << true;
    QTest::newRow("current period 20") << 20 << false;
  }
  void rangeReachesItsLastPeriod() {
    QFETCH(int, period);
    QFETCH(bool, allPeriods);
    CribView view;
    QVERIFY(ShowView(view));
    view.refresh(Enciphered(period, allPeriods ? 5 : period, KnownRows(2)));
    ChooseScope(view, allPeriods);
    const char* const crib = "a small brown book";
    TypeCrib(view, crib);
    WaitForPlacements(view);
    const QString note = view.findChild<QLabel*>("CribNote")->text();
    QVERIFY2(PlacementRow(view.findChild<QTreeView*>("CribPlacements")->model(), period, Offset(crib)) >= 0,
             qPrintable(note));
  }

  // The view says how long a crib must be to be placed in all periods; a crib of that length is placed,
  // one letter less is refused with that note.
  void shortestPromisedCribIsPlaced() {
    CribView view;
    QVERIFY(ShowView(view));
    view.refresh(Enciphered(7, 7, KnownRows(2)));
    ChooseScope(view, true);
    TypeCrib(view, "t");
    auto* note = view.findChild<QLabel*>("CribNote");
    const QRegularExpressionMatch promise = QRegularExpression("at least (\\d+) letters").match(note->text());
    QVERIFY2(promise.hasMatch(), qPrintable(note->text()));
    const int shortest = promise.captured(1).toInt();
    QVERIFY(shortest >= 2 && shortest < 12);
    const QString crib = Latin1(PlainLetters("lighthouse keeper wrote"));

    TypeCrib(view, crib.left(shortest - 1));
    WaitForPlacements(view);
    QVERIFY2(note->text().contains(promise.captured(0)), qPrintable(note->text()));
    QCOMPARE(view.findChild<QTreeView*>("CribPlacements")->model()->rowCount(), 0);

    TypeCrib(view, crib.left(shortest));
    WaitForPlacements(view);
    QVERIFY2(!note->text().contains(promise.captured(0)), qPrintable(note->text()));
    QVERIFY2(view.findChild<QTreeView*>("CribPlacements")->model()->rowCount() > 0, qPrintable(note->text()));
  }

  // While a new list is being computed the chosen row may no longer hold: Apply is off, and neither the
  // button nor Enter in the list asks for anything. Once the list is in, Enter applies the row again.
  void nothingAppliedWhileANewListIsComputed_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a letter typed in the square") << "square";
    QTest::newRow("all periods chosen") << "scope";
  }
  void nothingAppliedWhileANewListIsComputed() {
    QFETCH(QString, change);
    const char* const crib = "lighthouse keeper";
    const int offset = Offset(crib);
    CribView view;
    QVERIFY(ShowView(view));
    bifid::SolverState state = Enciphered(7, 7, KnownRows(2));
    view.refresh(state);
    QSignalSpy applied(&view, &CribView::applyRequested);
    TypeCrib(view, crib);
    WaitForPlacements(view);
    auto* list = view.findChild<QTreeView*>("CribPlacements");
    auto* apply = view.findChild<QPushButton*>("CribApply");
    const int row = PlacementRow(list->model(), 7, offset);
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 1)).center());
    QVERIFY(apply->isEnabled());

    // The change, and while the new list cannot arrive, Apply and Enter.
    PlacementsHeld held(view);
    if (change == "square") {
      state.KeySquare[24] = LanternSquare[24];  // a cell of the last row, which the placement does not need
      view.refresh(state);
    } else {
      ChooseScope(view, true);
    }
    QVERIFY(!apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(applied.size(), 0);
    if (change == "scope") {
      // The list was still being computed all along.
      QVERIFY(view.findChild<QLabel*>("CribNote")->text().startsWith("Placing"));
    }

    held.Release();
    QTRY_VERIFY_WITH_TIMEOUT(apply->isEnabled(), 30000);
    QCOMPARE(list->currentIndex().siblingAtColumn(1).data().toInt(), offset);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(applied.size(), 1);
  }
  // With a crib placed on the board, the list reads every placement of that period with it: the true place
  // leads, those the board refuses come last, greyed, saying why, and can be neither applied nor placed.
  // Placed cribs of another period leave the list as it is alone.
  void placementsReadWithThePlacedCribs() {
    CribView view;
    QVERIFY(ShowView(view, {1100, 500}));
    view.refresh(Enciphered(7, 7, KnownRows(0)));
    const QString placed = Latin1(PlainLetters("headland"));
    view.setPlacedCribs({{placed, 7, Offset("headland")}, {QStringLiteral("NIGHT"), 5, 3}});
    QSignalSpy applied(&view, &CribView::applyRequested);
    QSignalSpy placeAsked(&view, &CribView::placeRequested);
    const char* const crib = "evening";
    TypeCrib(view, crib);
    WaitForPlacements(view);
    auto* list = view.findChild<QTreeView*>("CribPlacements");
    const QAbstractItemModel* model = list->model();
    auto* note = view.findChild<QLabel*>("CribNote");
    QVERIFY2(note->text().contains("cannot stand with the placed cribs"), qPrintable(note->text()));
    QCOMPARE(model->index(0, 1).data().toInt(), Offset(crib));
    QCOMPARE(model->index(0, 5).data().toString(), QString());

    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    int clashing = 0;
    int overlapping = -1;
    bool clashSeen = false;
    for (int row = 0; row < model->rowCount(); ++row) {
      const QString why = model->index(row, 5).data().toString();
      const QVariant ink = model->index(row, 1).data(Qt::ForegroundRole);
      QVERIFY2(!clashSeen || !why.isEmpty(), "an agreeing placement after a clashing one");
      clashSeen = clashSeen || !why.isEmpty();
      QCOMPARE(ink.isValid(), !why.isEmpty());
      if (why.isEmpty()) continue;
      ++clashing;
      QCOMPARE(ink.value<QBrush>().color(), grey);
      const int offset = model->index(row, 1).data().toInt();
      if (std::abs(offset - Offset("headland")) < placed.size() && overlapping < 0) {
        QCOMPARE(why, QStringLiteral("overlaps %1 at %2").arg(placed).arg(Offset("headland")));
        overlapping = row;
      }
    }
    QVERIFY(clashing > 0);
    QVERIFY(overlapping >= 0);

    // A refused placement: its reason in the equations, Apply and Place off, Enter does nothing.
    auto* apply = view.findChild<QPushButton*>("CribApply");
    auto* place = view.findChild<QPushButton*>("CribPlace");
    list->setFocus();
    list->setCurrentIndex(model->index(overlapping, 0));
    QVERIFY(view.findChild<QPlainTextEdit*>("CribEquations")
                ->toPlainText()
                .contains("It cannot stand with the placed cribs: it overlaps"));
    QVERIFY(!apply->isEnabled());
    QVERIFY(!place->isEnabled());
    QTest::keyClick(list, Qt::Key_Return);
    QTest::mouseClick(place, Qt::LeftButton);
    QCOMPARE(applied.size(), 0);
    QCOMPARE(placeAsked.size(), 0);

    // The true place can be placed.
    list->setCurrentIndex(model->index(0, 0));
    QVERIFY(place->isEnabled());
    QTest::mouseClick(place, Qt::LeftButton);
    QCOMPARE(placeAsked.size(), 1);

    // Only a crib of another period on the board: nothing clashes.
    view.setPlacedCribs({{placed, 6, Offset("headland")}});
    QVERIFY(!apply->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(place->isEnabled(), 30000);
    for (int row = 0; row < model->rowCount(); ++row)
      QCOMPARE(model->index(row, 5).data().toString(), QString());
    QVERIFY2(!note->text().contains("cannot stand"), qPrintable(note->text()));
  }
};

QTEST_MAIN(CribViewTest)
#include "crib_view_test.moc"
