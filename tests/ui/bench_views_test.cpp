// The bench's period and crib views on their own, driven with real keys and clicks: the evidence chart
// and the choice of a period, crib placements of a known encipherment, their preview and Apply, and the
// kept cribs.
#include <QAbstractItemModel>
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/period_finder.h"
#include "tests/core/encipher.h"
#include "ui/bench/crib_view.h"
#include "ui/bench/derived_from.h"
#include "ui/bench/period_view.h"
#include "ui_test_support.h"

using namespace kestrune_test;
using kestrune::CribPreview;
using kestrune::CribView;
using kestrune::PeriodView;

namespace {

// English prose written for these tests: long enough that its encipherment leaves no doubt about the
// period.
const char* const Prose =
    "The keeper of the northern light kept a careful book of every ship that passed the rocks below his "
    "tower. Each evening he climbed the narrow stairs with a can of oil and a clean cloth, trimmed the "
    "wick, polished the great glass and wrote the weather in a small neat hand. In winter the wind came "
    "off the sea so hard that the whole tower seemed to lean and sing, and the spray froze on the "
    "windows until he could see nothing but his own lamp reflected back at him. He did not mind. The "
    "work was simple and it mattered, and there is a quiet kind of pride in doing a plain task well for "
    "people who will never know your name. Once a year a boat brought flour, coffee, lamp oil and a "
    "bundle of letters from his sister, who lived inland and wrote about her garden, her neighbours and "
    "the price of apples. He answered every letter at length, describing the birds, the storms and the "
    "strange things the tide left on the beach after a gale: a wooden chair, a drum of rope, once a "
    "small green bottle with a message inside that he never managed to read because the water had "
    "washed the ink away. He kept that bottle on the shelf beside the logbook for the rest of his life.";

// A keyword square (LIGHTHOUSE KEEPER), read by rows.
const std::string TrueSquare = "LIGHTOUSEKPRABCDFMNQVWXYZ";

// The first letters of text, upper case, J written as I.
std::string Letters(const char* text, std::size_t limit) {
  return bifid::fixtures::PlainLetters(text).substr(0, limit);
}

using bifid::fixtures::Encipher;

// A state holding the encipherment of the first letters of the prose.
bifid::SolverState Enciphered(int period, std::size_t letters, std::int32_t statePeriod = 0,
                              const std::string& known = std::string(25, bifid::EmptyCell)) {
  bifid::SolverState state;
  const std::string cipher = Encipher(Letters(Prose, letters), TrueSquare, period);
  std::memcpy(state.CipherText, cipher.data(), cipher.size());
  state.CipherLen = std::int32_t(cipher.size());
  std::memcpy(state.KeySquare, known.data(), 25);
  state.Period = statePeriod;
  return state;
}

// The true square with only the given rows filled.
std::string KnownRows(int rows) {
  std::string cells(25, bifid::EmptyCell);
  std::copy_n(TrueSquare.begin(), 5 * rows, cells.begin());
  return cells;
}

void Show(QWidget& view) {
  view.resize(900, 500);
  view.show();
  QVERIFY(QTest::qWaitForWindowActive(&view));
}

void Key(QWidget& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(view.windowHandle(), key, modifiers);
}

void Type(QWidget& view, const QString& text) {
  for (QChar c : text) QTest::keyClick(view.windowHandle(), c.toLatin1());
}

// The period of each row of the candidate list, top to bottom.
std::vector<int> ListedPeriods(const QTreeWidget* list) {
  std::vector<int> periods;
  for (int row = 0; row < list->topLevelItemCount(); ++row)
    periods.push_back(list->topLevelItem(row)->data(0, Qt::UserRole).toInt());
  return periods;
}

QTreeWidgetItem* ListedItem(const QTreeWidget* list, int period) {
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    if (list->topLevelItem(row)->data(0, Qt::UserRole).toInt() == period) return list->topLevelItem(row);
  }
  return nullptr;
}

// The bar of a period's label ("2".."20", "whole").
int BarOf(QChart* chart, const QString& label) {
  auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).front());
  return int(axis->categories().indexOf(label));
}

// Waits until the placement list shows what the view was last asked for: it is computed off the window's
// thread.
void WaitForPlacements(const CribView& view) {
  QTRY_VERIFY_WITH_TIMEOUT(!view.findChild<QLabel*>("CribNote")->text().startsWith("Placing"), 30000);
}

// Where the placement list holds period and offset, or -1.
int PlacementRow(const QAbstractItemModel* model, int period, int offset) {
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 0).data().toInt() == period && model->index(row, 1).data().toInt() == offset)
      return row;
  }
  return -1;
}

}  // namespace

class BenchViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }

  // The one rule every view follows: a result belongs to the state in front only while each part it read
  // is the same there and the cells it would write agree with the filled cells.
  void derivedResultsHoldOnlyForTheirState_data() {
    QTest::addColumn<unsigned>("reads");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("square");
    QTest::addColumn<int>("stale");
    using kestrune::Stale;
    const unsigned every = kestrune::EveryPart;
    const unsigned text = kestrune::TextPart;
    const unsigned list = kestrune::TextPart | kestrune::PeriodPart | kestrune::CribsPart;
    const QString agreeing = "LANTE....................";  // the cell filled (4) holds E here too
    QTest::newRow("nothing changed") << every << ""
                                     << "" << int(Stale::No);
    QTest::newRow("another text") << every << "text"
                                  << "" << int(Stale::Text);
    QTest::newRow("another text, text only read") << text << "text"
                                                  << "" << int(Stale::Text);
    QTest::newRow("another period") << every << "period"
                                    << "" << int(Stale::Period);
    QTest::newRow("another period, text only read") << text << "period"
                                                    << "" << int(Stale::No);
    QTest::newRow("a crib placed") << every << "crib"
                                   << "" << int(Stale::Cribs);
    QTest::newRow("a crib of another period") << every << "other crib"
                                              << "" << int(Stale::No);
    QTest::newRow("a cell filled") << every << "cell"
                                   << "" << int(Stale::Cells);
    QTest::newRow("a cell filled, cells not read") << list << "cell" << agreeing << int(Stale::No);
    QTest::newRow("a cell filled with another letter")
        << list << "cell"
        << "LANTX...................." << int(Stale::Disagrees);
    QTest::newRow("the letter filled in another cell")
        << list << "cell"
        << "LANT.E..................." << int(Stale::Disagrees);
    QTest::newRow("made from nothing") << 0u << ""
                                       << "" << int(Stale::Nothing);
  }
  void derivedResultsHoldOnlyForTheirState() {
    QFETCH(unsigned, reads);
    QFETCH(QString, change);
    QFETCH(QString, square);
    QFETCH(int, stale);
    bifid::SolverState state = Enciphered(7, 100, 7, "LANT.....................");
    kestrune::PlacedCribList placed{{"THE", 7, 0}};
    const kestrune::DerivedFrom made =
        reads == 0 ? kestrune::DerivedFrom{} : kestrune::DerivedFrom::Of(state, placed, reads);
    if (change == "text") state.CipherText[0] = state.CipherText[0] == 'A' ? 'B' : 'A';
    if (change == "period") state.Period = 8;
    if (change == "crib") placed.append({"LIGHT", 7, 10});
    if (change == "other crib") placed.append({"LIGHT", 9, 10});
    if (change == "cell") state.KeySquare[4] = 'E';
    const kestrune::DerivedFrom now = kestrune::DerivedFrom::Of(state, placed);
    QCOMPARE(int(kestrune::WhyStale(made, now, square.toStdString())), stale);
    QCOMPARE(kestrune::Holds(made, now, square.toStdString()), stale == int(kestrune::Stale::No));
  }

  // The true period leads the list, its bar is coloured apart and the summary names it; the state's
  // period is marked too.
  void periodChartRanksAndMarksTheTruePeriod_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("current");
    QTest::newRow("6, none chosen") << 6 << 0;
    QTest::newRow("8, current 5") << 8 << 5;
    QTest::newRow("14, current is it") << 14 << 14;
  }
  void periodChartRanksAndMarksTheTruePeriod() {
    QFETCH(int, period);
    QFETCH(int, current);
    PeriodView view;
    Show(view);
    view.refresh(Enciphered(period, 800, current));

    auto* list = view.findChild<QTreeWidget*>("PeriodCandidates");
    const std::vector<int> periods = ListedPeriods(list);
    QCOMPARE(periods.size(), std::size_t(20));  // 2..20 and the whole message
    QCOMPARE(periods.front(), period);
    QVERIFY(list->topLevelItem(0)->text(2).contains("strongest"));

    QChart* chart = view.findChild<QChartView*>("PeriodChart")->chart();
    QBarSet* bars = qobject_cast<QAbstractBarSeries*>(chart->series().front())->barSets().front();
    QCOMPARE(bars->count(), 20);
    QCOMPARE(bars->selectedBars(), QList<int>{BarOf(chart, QString::number(period))});
    QVERIFY(bars->selectedColor() != bars->color());

    const QString summary = view.findChild<QLabel*>("PeriodSummary")->text();
    QVERIFY2(summary.contains(QStringLiteral("Strongest: period %1").arg(period)), qPrintable(summary));
    if (current == 0) {
      QVERIFY2(summary.contains("No period chosen"), qPrintable(summary));
    } else {
      QVERIFY2(summary.contains(QStringLiteral("Current period: %1").arg(current)), qPrintable(summary));
      QVERIFY(ListedItem(list, current)->text(2).contains("current"));
    }
  }

  // When the strongest period leads the next by less than 1.5, the summary names the periods close
  // behind, at most three of them and the strongest of them first, and the list marks them; a clear lead
  // names none. Random texts of 150 letters often have more than three close.
  void periodChartNamesThePeriodsCloseBehind_data() {
    QTest::addColumn<unsigned>("seed");      // draws the random letters; 0 for the enciphered prose
    QTest::addColumn<int>("withinTheLead");  // periods in the text within 1.5 of the strongest
    QTest::newRow("period 6, 800 letters: a clear lead") << 0u << 0;
    QTest::newRow("150 random letters, one close") << 3u << 1;
    QTest::newRow("150 random letters, seven close") << 1u << 7;
    QTest::newRow("150 random letters, the whole message strongest, four close") << 16u << 4;
  }
  void periodChartNamesThePeriodsCloseBehind() {
    QFETCH(unsigned, seed);
    QFETCH(int, withinTheLead);
    bifid::SolverState state = Enciphered(6, 800);
    if (seed != 0) {
      std::mt19937 random(seed);
      state.CipherLen = 150;
      for (int i = 0; i < state.CipherLen; ++i) state.CipherText[i] = char('A' + random() % 26);
    }
    std::vector<bifid::PeriodEvidence> ranking =
        bifid::RankPeriods(std::string_view(state.CipherText, std::size_t(state.CipherLen)), 2, 20);
    ranking.push_back(bifid::RankPeriods(std::string_view(state.CipherText, std::size_t(state.CipherLen)),
                                         state.CipherLen, state.CipherLen)
                          .front());
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a.Score > b.Score; });
    std::vector<int> close;
    QStringList names;  // as the summary names them
    int within = 0;
    for (std::size_t i = 1; i < ranking.size() && ranking[0].Score - ranking[i].Score < 1.5; ++i) {
      ++within;
      if (close.size() == 3) continue;
      close.push_back(ranking[i].Period);
      names << (ranking[i].Period == state.CipherLen ? QStringLiteral("the whole message as one group")
                                                     : QStringLiteral("period %1").arg(ranking[i].Period));
    }
    QCOMPARE(within, withinTheLead);  // the fixture shows what the row says it does

    PeriodView view;
    Show(view);
    view.refresh(state);
    const QString summary = view.findChild<QLabel*>("PeriodSummary")->text();
    auto* list = view.findChild<QTreeWidget*>("PeriodCandidates");
    std::vector<int> marked;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      if (list->topLevelItem(row)->text(2).contains("close behind"))
        marked.push_back(list->topLevelItem(row)->data(0, Qt::UserRole).toInt());
    }
    QCOMPARE(marked, close);
    if (close.empty()) {
      QVERIFY2(!summary.contains("Close behind"), qPrintable(summary));
    } else {
      QVERIFY2(
          summary.contains(QStringLiteral("Close behind: %1. The evidence does not settle it; try these too.")
                               .arg(names.join(", "))),
          qPrintable(summary));
    }
  }

  // Any period from 1 to the number of letters can be chosen from the keyboard: the list (Enter), the
  // field (Enter) or the button (Space); the field refuses what lies beyond the text.
  void periodChosenFromTheKeyboard_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosen");
    QTest::newRow("whole message from the list") << "list"
                                                 << "whole" << 300;
    QTest::newRow("period 7 from the list") << "list"
                                            << "7" << 7;
    QTest::newRow("field 17") << "field"
                              << "17" << 17;
    QTest::newRow("field 1") << "field"
                             << "1" << 1;
    QTest::newRow("field 143") << "field"
                               << "143" << 143;
    QTest::newRow("field refuses a digit beyond the text") << "field"
                                                           << "999" << 99;
    QTest::newRow("button 3") << "button"
                              << "3" << 3;
  }
  void periodChosenFromTheKeyboard() {
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    PeriodView view;
    Show(view);
    view.refresh(Enciphered(8, 300, 5));
    QSignalSpy spy(&view, &PeriodView::periodChosen);
    auto* list = view.findChild<QTreeWidget*>("PeriodCandidates");
    auto* spin = view.findChild<QSpinBox*>("PeriodSpin");

    if (how == "list") {
      list->setFocus();
      Key(view, Qt::Key_Home);
      for (int step = 0; step < 20 && !list->currentItem()->text(0).startsWith(typed); ++step)
        Key(view, Qt::Key_Down);
      QVERIFY(list->currentItem()->text(0).startsWith(typed));
      QCOMPARE(spin->value(), chosen);  // the field follows the list
      Key(view, Qt::Key_Return);
    } else {
      spin->setFocus();
      spin->selectAll();
      Type(view, typed);
      if (how == "field") {
        Key(view, Qt::Key_Enter);
      } else {
        Key(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), "UsePeriod");
        Key(view, Qt::Key_Space);
      }
    }
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.front().front().value<std::int32_t>(), chosen);
  }

  // Clicking a bar picks its period in the list and the field, and chooses nothing yet.
  void clickingABarPicksItsPeriod() {
    PeriodView view;
    Show(view);
    view.refresh(Enciphered(8, 400, 0));
    QSignalSpy spy(&view, &PeriodView::periodChosen);
    auto* chartView = view.findChild<QChartView*>("PeriodChart");
    QChart* chart = chartView->chart();
    const int category = BarOf(chart, "12");  // a short bar, wherever it ranks
    const auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().front())->barSets().front();
    const QPointF inside =
        chart->mapToPosition(QPointF(bars->at(category) / 2, category), chart->series().front());
    QTest::mouseClick(chartView->viewport(), Qt::LeftButton, {},
                      chartView->mapFromScene(chart->mapToScene(inside)));
    QCOMPARE(view.findChild<QSpinBox*>("PeriodSpin")->value(), 12);
    QCOMPARE(view.findChild<QTreeWidget*>("PeriodCandidates")->currentItem()->data(0, Qt::UserRole).toInt(),
             12);
    QCOMPARE(spy.size(), 0);
  }

  // Without ciphertext: an empty chart, a plain note, nothing to choose; one letter: only period 1.
  void periodViewWithoutText() {
    PeriodView view;
    Show(view);
    QSignalSpy spy(&view, &PeriodView::periodChosen);
    view.refresh(bifid::SolverState{});
    QCOMPARE(view.findChild<QTreeWidget*>("PeriodCandidates")->topLevelItemCount(), 0);
    QVERIFY(view.findChild<QLabel*>("PeriodSummary")->text().contains("No ciphertext yet"));
    auto* spin = view.findChild<QSpinBox*>("PeriodSpin");
    QVERIFY(!spin->isEnabled());
    QTest::mouseClick(view.findChild<QPushButton*>("UsePeriod"), Qt::LeftButton);
    QCOMPARE(spy.size(), 0);

    bifid::SolverState one;
    one.CipherText[0] = 'Q';
    one.CipherLen = 1;
    view.refresh(one);
    QCOMPARE(spin->maximum(), 1);
    QTest::mouseClick(view.findChild<QPushButton*>("UsePeriod"), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.front().front().value<std::int32_t>(), 1);
  }

  // A hidden view only notes what it is handed, and catches up when it is shown.
  void hiddenViewsWaitUntilShown() {
    PeriodView periods;
    CribView cribs;
    const bifid::SolverState state = Enciphered(8, 300, 8, KnownRows(3));
    cribs.findChild<QLineEdit*>("CribField")->setText("keeper");
    periods.refresh(state);
    cribs.refresh(state);
    QCOMPARE(periods.findChild<QTreeWidget*>("PeriodCandidates")->topLevelItemCount(), 0);
    QVERIFY(cribs.findChild<QLabel*>("CribNote")->text().contains("No ciphertext yet"));
    Show(periods);
    Show(cribs);
    WaitForPlacements(cribs);
    QCOMPARE(periods.findChild<QTreeWidget*>("PeriodCandidates")->topLevelItemCount(), 20);
    QVERIFY(cribs.findChild<QTreeView*>("CribPlacements")->model()->rowCount() > 0);
  }

  // The true placement of a crib from the enciphered prose is listed (first when the crib is long and
  // the period known); choosing it previews cells that agree with the true square, and Apply, by Enter or
  // by the button, asks for exactly those cells.
  void cribPlacementPreviewAndApply_data() {
    QTest::addColumn<QString>("crib");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("allPeriods");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("long crib, current period") << "the whole tower seemed" << 7 << false << true << true;
    QTest::newRow("long crib, all periods") << "the whole tower seemed" << 7 << true << false << false;
    QTest::newRow("period outside 5 to 11") << "climbed the narrow stairs" << 13 << true << false << true;
  }
  void cribPlacementPreviewAndApply() {
    QFETCH(QString, crib);
    QFETCH(int, period);
    QFETCH(bool, allPeriods);
    QFETCH(bool, first);
    QFETCH(bool, byEnter);
    const std::string plain = Letters(Prose, 800);
    const std::string cribLetters = Letters(qPrintable(crib), 100);
    const int offset = int(plain.find(cribLetters));
    QVERIFY(offset > 0);

    CribView view;
    Show(view);
    view.refresh(Enciphered(period, 800, allPeriods ? 5 : period, KnownRows(3)));
    QSignalSpy previews(&view, &CribView::previewChanged);
    QSignalSpy applied(&view, &CribView::applyRequested);
    if (allPeriods) {
      auto* scope = view.findChild<QComboBox*>("CribScope");
      scope->setFocus();
      Key(view, Qt::Key_Down);
      QCOMPARE(scope->currentIndex(), 1);
    }
    QTest::mouseClick(view.findChild<QLineEdit*>("CribField"), Qt::LeftButton);
    Type(view, crib);
    WaitForPlacements(view);

    auto* list = view.findChild<QTreeView*>("CribPlacements");
    const int row = PlacementRow(list->model(), period, offset);
    QVERIFY2(row >= 0, qPrintable(view.findChild<QLabel*>("CribNote")->text()));
    if (first) QCOMPARE(row, 0);
    QCOMPARE(list->model()->index(row, 3).data().toString(),
             QString::fromStdString(
                 Encipher(plain, TrueSquare, period).substr(std::size_t(offset), cribLetters.size())));
    QCOMPARE(previews.size(), 0);  // nothing chosen yet

    if (row == 0) {
      Key(view, Qt::Key_Down);  // from the field into the list, on its first row
    } else {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(row, 1)).center());
    }
    QCOMPARE(previews.size(), 1);
    const auto preview = previews.front().front().value<CribPreview>();
    QCOMPARE(preview.Period, period);
    QCOMPARE(preview.Offset, offset);
    QCOMPARE(preview.Crib, QString::fromStdString(cribLetters));
    QCOMPARE(preview.ForcedCells.size(), 25);
    int forced = 0;
    for (int cell = 0; cell < 25; ++cell) {
      if (preview.ForcedCells[cell] == u'.') continue;
      ++forced;
      QVERIFY2(cell >= 15, "a filled cell is never forced");
      QCOMPARE(preview.ForcedCells[cell].toLatin1(), TrueSquare[std::size_t(cell)]);
    }
    QVERIFY(forced > 0);
    QCOMPARE(list->model()->index(row, 4).data().toInt(), forced);
    QVERIFY(view.findChild<QPlainTextEdit*>("CribEquations")
                ->toPlainText()
                .contains(QStringLiteral("at offset %1 with period %2").arg(offset).arg(period)));

    if (byEnter) {
      list->setFocus();
      Key(view, Qt::Key_Return);
    } else {
      QTest::mouseClick(view.findChild<QPushButton*>("CribApply"), Qt::LeftButton);
    }
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.front().front().toString(), preview.ForcedCells);

    // Another crib: the choice is gone and the preview says so.
    QTest::mouseClick(view.findChild<QLineEdit*>("CribField"), Qt::LeftButton);
    Type(view, "x");
    QCOMPARE(previews.size(), 2);
    QCOMPARE(previews.back().front().value<CribPreview>().Period, 0);
  }

  // A placement stays chosen while the square fills in under it, its preview following the square.
  void chosenPlacementSurvivesARefresh() {
    const std::string plain = Letters(Prose, 800);
    const int offset = int(plain.find("THEWHOLETOWER"));
    CribView view;
    Show(view);
    view.refresh(Enciphered(7, 800, 7, KnownRows(3)));
    QSignalSpy previews(&view, &CribView::previewChanged);
    QTest::mouseClick(view.findChild<QLineEdit*>("CribField"), Qt::LeftButton);
    Type(view, "thewholetower");
    WaitForPlacements(view);
    auto* list = view.findChild<QTreeView*>("CribPlacements");
    const int row = PlacementRow(list->model(), 7, offset);
    QVERIFY(row >= 0);
    list->setCurrentIndex(list->model()->index(row, 0));
    QCOMPARE(previews.size(), 1);
    const QString forced = previews.back().front().value<CribPreview>().ForcedCells;

    // The forced cells written, as Apply would have them.
    std::string square = KnownRows(3);
    for (int cell = 0; cell < 25; ++cell) {
      if (forced[cell] != u'.') square[std::size_t(cell)] = forced[cell].toLatin1();
    }
    view.refresh(Enciphered(7, 800, 7, square));
    QVERIFY(!view.findChild<QPushButton*>("CribApply")->isEnabled());  // until the new list is in
    QTRY_COMPARE_WITH_TIMEOUT(previews.size(), 2, 30000);
    const auto after = previews.back().front().value<CribPreview>();
    QCOMPARE(after.Period, 7);
    QCOMPARE(after.Offset, offset);
    QCOMPARE(after.ForcedCells, QString(25, u'.'));  // everything it forced is filled now
    const QModelIndex chosen = list->currentIndex();
    QCOMPARE(chosen.siblingAtColumn(0).data().toInt(), 7);
    QCOMPARE(chosen.siblingAtColumn(1).data().toInt(), offset);
    QCOMPARE(chosen.siblingAtColumn(4).data().toInt(), 0);
  }

  // Nothing to place: a plain note, an empty list, nothing to apply, no crash.
  void cribNotes_data() {
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("statePeriod");
    QTest::addColumn<bool>("allPeriods");
    QTest::addColumn<QString>("crib");
    QTest::addColumn<QString>("note");
    QTest::newRow("no ciphertext") << 0 << 5 << false << "enemy"
                                   << "No ciphertext yet";
    QTest::newRow("empty crib") << 200 << 5 << false << ""
                                << "Type a probable word";
    QTest::newRow("crib without letters") << 200 << 5 << false << "12 3!"
                                          << "no letters";
    QTest::newRow("no period") << 200 << 0 << false << "keeper"
                               << "No period chosen";
    QTest::newRow("crib longer than the text") << 10 << 5 << false << "the keeper of the light"
                                               << "longer than";
    QTest::newRow("short crib in all periods") << 200 << 5 << true << "the"
                                               << "at least 4 letters";
  }
  void cribNotes() {
    QFETCH(int, letters);
    QFETCH(int, statePeriod);
    QFETCH(bool, allPeriods);
    QFETCH(QString, crib);
    QFETCH(QString, note);
    CribView view;
    Show(view);
    QSignalSpy previews(&view, &CribView::previewChanged);
    QSignalSpy applied(&view, &CribView::applyRequested);
    view.refresh(Enciphered(8, std::size_t(letters), statePeriod));
    view.findChild<QComboBox*>("CribScope")->setCurrentIndex(allPeriods ? 1 : 0);
    QTest::mouseClick(view.findChild<QLineEdit*>("CribField"), Qt::LeftButton);
    Type(view, crib);
    Key(view, Qt::Key_Down);
    Key(view, Qt::Key_Return);
    QVERIFY2(view.findChild<QLabel*>("CribNote")->text().contains(note),
             qPrintable(view.findChild<QLabel*>("CribNote")->text()));
    QCOMPARE(view.findChild<QTreeView*>("CribPlacements")->model()->rowCount(), 0);
    QVERIFY(!view.findChild<QPushButton*>("CribApply")->isEnabled());
    QCOMPARE(previews.size(), 0);
    QCOMPARE(applied.size(), 0);
  }

  // Kept cribs: Keep by click and by its shortcut, a kept crib back into the field, Remove by Delete; each
  // change announced; setCribs restores a list without announcing it.
  void keptCribsRoundTrip() {
    CribView view;
    Show(view);
    view.refresh(Enciphered(8, 300, 8));
    QSignalSpy changes(&view, &CribView::cribsChanged);
    auto* field = view.findChild<QLineEdit*>("CribField");
    auto* kept = view.findChild<QListView*>("KeptCribs");

    QTest::mouseClick(field, Qt::LeftButton);
    Type(view, "the keeper");
    QTest::mouseClick(view.findChild<QPushButton*>("CribKeep"), Qt::LeftButton);
    QTest::mouseClick(field, Qt::LeftButton);
    Key(view, Qt::Key_A, Qt::ControlModifier);
    Type(view, "lamp oil");
    Key(view, Qt::Key_P, Qt::AltModifier);  // Kee&p: shows itself pressed for a moment, then clicks
    QTRY_COMPARE(view.cribs(), QStringList({"THEKEEPER", "LAMPOIL"}));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.back().front().toStringList(), view.cribs());
    QTest::mouseClick(view.findChild<QPushButton*>("CribKeep"), Qt::LeftButton);  // kept already: nothing new
    QCOMPARE(changes.size(), 2);

    QTest::mouseClick(kept->viewport(), Qt::LeftButton, {},
                      kept->visualRect(kept->model()->index(0, 0)).center());
    QCOMPARE(field->text(), "THEKEEPER");
    Key(view, Qt::Key_Delete);
    QCOMPARE(view.cribs(), QStringList({"LAMPOIL"}));
    QCOMPARE(changes.size(), 3);

    const QStringList withDuplicates{"ENEMY", "", "DAWN", "ENEMY"};
    view.setCribs(withDuplicates);
    QCOMPARE(view.cribs(), QStringList({"ENEMY", "DAWN"}));
    QCOMPARE(changes.size(), 3);
    CribView restored;
    restored.setCribs(view.cribs());
    QCOMPARE(restored.cribs(), view.cribs());

    // The same list given again after the kept ones changed (an undo, say) is taken again.
    QTest::mouseClick(kept->viewport(), Qt::LeftButton, {},
                      kept->visualRect(kept->model()->index(0, 0)).center());
    Key(view, Qt::Key_Delete);
    QCOMPARE(view.cribs(), QStringList({"DAWN"}));
    view.setCribs(withDuplicates);
    QCOMPARE(view.cribs(), QStringList({"ENEMY", "DAWN"}));

    // As many cribs as a session file holds, duplicates among them, keep their order.
    QStringList many, distinct;
    for (int i = 0; i < 150000; ++i) {
      many << QString::number(i % 100000, 26).toUpper();
      if (i < 100000) distinct << many.back();
    }
    view.setCribs(many);
    QCOMPARE(view.cribs(), distinct);
  }

  // Every control of both views says what it is and what it does.
  void everyControlIsDescribed() {
    PeriodView periods;
    CribView cribs;
    for (QWidget* view : {static_cast<QWidget*>(&periods), static_cast<QWidget*>(&cribs)}) {
      for (QWidget* widget : view->findChildren<QWidget*>()) {
        const bool control = widget->focusPolicy() != Qt::NoFocus || widget->objectName() == "PeriodChart";
        // The parts Qt builds inside a control (a spin box's text field) are described by the control.
        if (!control || widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(widget->objectName()));
      }
    }
  }
};

QTEST_MAIN(BenchViewsTest)
#include "bench_views_test.moc"
