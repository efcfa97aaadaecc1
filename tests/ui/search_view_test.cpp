// The bench's search view driven with real clicks and keys beside the main window: starting and stopping,
// the decisive stop on an easy text, the preview that changes nothing, taking the whole square or chosen
// cells as one undo step each, the period settled by search, and closing the bench.
// SPDX-License-Identifier: MIT
#include "ui/bench/search_view.h"

#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QThreadPool>
#include <QTreeWidget>
#include <QUndoStack>
#include <algorithm>
#include <cstdlib>
#include <future>
#include <random>

#include "bench_test_support.h"
#include "core/crib_board.h"
#include "core/solver_state.h"
#include "ui/bench/bench_window.h"

using namespace kestrune_test;

namespace {

// The seed of every search here; KESTRUNE_SEARCH_TEST_SEED replays another.
std::uint64_t TestSeed() {
  const char* given = std::getenv("KESTRUNE_SEARCH_TEST_SEED");
  return given != nullptr ? std::strtoull(given, nullptr, 10) : 1;
}

// Letters that are no encipherment of anything: no square reads them as English.
std::string Noise(std::size_t letters) {
  std::mt19937 random(11);
  std::string text;
  for (std::size_t i = 0; i < letters; ++i) text += "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
  return text;
}

// Generous: a debug build under sanitizers on a loaded machine searches some fifty times slower.
constexpr int SearchTimeout = 300000;

}  // namespace

class SearchViewTest : public QObject, public FormDriver {
  Q_OBJECT

  QMainWindow* bench = nullptr;
  kestrune::SearchView* view = nullptr;

  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = bench->findChild<Widget*>(QLatin1StringView(name));
    if (widget == nullptr) qWarning("no %s in the bench", name);
    return widget;
  }

  void OpenBench() {
    Key(Qt::Key_F2);
    bench = FindBench();
    QVERIFY(bench != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bench));
    view = Find<kestrune::SearchView>("SearchView");
    QVERIFY(view);
    view->setSeed(TestSeed());
    // Long enough for a slow build on a loaded machine: the searches that must succeed stop by themselves.
    Find<QSpinBox>("SearchLimit")->setValue(900);
    // Ctrl+7 brings the search panel to the front.
    QTest::keyClick(bench->windowHandle(), Qt::Key_7, Qt::ControlModifier);
    QTRY_VERIFY(view->isVisible() && view->isEnabled());
  }

  // Pastes text in the main window and sets its period from the main list.
  void PasteCipher(const std::string& cipher, int period) {
    SetClipboard(Spaced(cipher));
    ClickPaste();
    PickPeriod(QString::number(period));
    QCOMPARE(form->State().Period, period);
  }

  std::string Easy(int period) {
    return Encipher(PlainLetters(BenchProse).substr(0, 300), LanternSquare, period);
  }

  void Click(const char* name) {
    auto* button = Find<QPushButton>(name);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QString Note() { return Find<QLabel>("SearchNote")->text(); }
  QString Cells() const { return QString::fromLatin1(form->State().KeySquare, 25); }

  // The empty cells of the square in which the key grid shows a preview.
  int Previewed() {
    auto* grid = Find<QTableWidget>("KeyGridCells");
    int shown = 0;
    for (int cell = 0; cell < 25; ++cell)
      shown += form->State().KeySquare[cell] == '.' && !grid->item(cell / 5, cell % 5)->text().isEmpty();
    return shown;
  }

  void ChooseRow(int row) {
    auto* results = Find<QTreeWidget>("SearchResults");
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualItemRect(results->topLevelItem(row)).center());
    QCOMPARE(results->currentItem(), results->topLevelItem(row));
  }

  // The listed squares, and their periods.
  QStringList ListedSquares() {
    auto* results = Find<QTreeWidget>("SearchResults");
    QStringList squares;
    for (int row = 0; row < results->topLevelItemCount(); ++row)
      squares << results->topLevelItem(row)->data(2, Qt::UserRole).toString();
    return squares;
  }
  QStringList ListedPeriods() {
    auto* results = Find<QTreeWidget>("SearchResults");
    QStringList periods;
    for (int row = 0; row < results->topLevelItemCount(); ++row)
      periods << results->topLevelItem(row)->text(1);
    return periods;
  }

  // Runs a search on the easy text until it stops by itself.
  void SolveEasy() {
    Click("SearchStart");
    QVERIFY(view->running());
    QTRY_VERIFY_WITH_TIMEOUT(!view->running(), SearchTimeout);
    QVERIFY2(Note().startsWith("Solved: the square reads as English under period 7"), qPrintable(Note()));
  }

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() {
    Open();
    kestrune::AttachBench(*form);
  }
  void cleanup() {
    bench = nullptr;
    view = nullptr;
    Close();
  }

  // Where no square can be proven at the text's length, the note says at the start that the search runs
  // until stopped; from 100 letters a search may stop by itself.
  void saysWhenItCannotStopByItself_data() {
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("warned");
    QTest::newRow("60") << 60 << true;
    QTest::newRow("80") << 80 << true;
    QTest::newRow("99") << 99 << true;
    QTest::newRow("100") << 100 << false;
    QTest::newRow("200") << 200 << false;
  }
  void saysWhenItCannotStopByItself() {
    QFETCH(int, letters);
    QFETCH(bool, warned);
    PasteCipher(Noise(letters), 7);
    OpenBench();
    Click("SearchStart");
    QVERIFY(Note().startsWith("Searching under period 7"));
    QCOMPARE(Note().contains(QString("with %1 letters no square can be told").arg(letters)), warned);
    Click("SearchStop");
  }

  void startAndStopAtOnce() {
    PasteCipher(Noise(200), 7);
    OpenBench();
    const QString before = Cells();
    Click("SearchStart");
    QVERIFY(view->running());
    QVERIFY(!Find<QPushButton>("SearchStart")->isEnabled());
    QVERIFY(Note().startsWith("Searching under period 7"));
    QTest::qWait(300);  // let it find something to list; no timing is asserted
    Click("SearchStop");
    // At once: the click itself ends it.
    QVERIFY(!view->running());
    QVERIFY(Find<QPushButton>("SearchStart")->isEnabled());
    QVERIFY2(Note().startsWith("Stopped."), qPrintable(Note()));
    QCOMPARE(Cells(), before);
    // It can start again at once, and F5 starts it from anywhere in the bench.
    QTest::keyClick(bench->windowHandle(), Qt::Key_F5);
    QVERIFY(view->running());
    Click("SearchStop");
    QVERIFY(!view->running());
  }

  void refusesWhatCannotBeSearched_data() {
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("square");
    QTest::addColumn<QString>("note");
    QTest::newRow("no text") << false << ""
                             << "No ciphertext yet";
    QTest::newRow("letter twice") << true << "AA"
                                  << "A letter stands in two cells";
  }
  void refusesWhatCannotBeSearched() {
    QFETCH(bool, paste);
    QFETCH(QString, square);
    QFETCH(QString, note);
    if (paste) PasteCipher(Easy(7), 7);
    OpenBench();
    if (!square.isEmpty()) {
      std::string cells(25, bifid::EmptyCell);
      for (int i = 0; i < square.size(); ++i) cells[std::size_t(i)] = char(square[i].toLatin1());
      form->SetSquare(cells, "test");
    }
    Click("SearchStart");
    QVERIFY(!view->running());
    QVERIFY2(Note().startsWith(note), qPrintable(Note()));
  }

  // An easy text (the whole bench prose, some 250 letters) with a fixed seed: the search turns decisive and
  // stops by itself; its best square reads the plaintext.
  void stopsByItselfWhenDecisive() {
    PasteCipher(Easy(7), 7);
    OpenBench();
    SolveEasy();
    auto* results = Find<QTreeWidget>("SearchResults");
    QVERIFY(results->topLevelItemCount() > 0);
    const std::string plain = PlainLetters(BenchProse).substr(0, 300);
    const QString best = Find<QPlainTextEdit>("SearchPlaintext")->toPlainText();
    QCOMPARE(std::size_t(best.size()), plain.size());
    std::size_t right = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) right += best[qsizetype(i)].toLatin1() == plain[i];
    QVERIFY2(10 * right >= 9 * plain.size(), qPrintable(best));
    QCOMPARE(results->topLevelItem(0)->text(1), "7");
    QVERIFY(Find<QProgressBar>("SearchProgress")->value() < Find<QProgressBar>("SearchProgress")->maximum());
  }

  // Choosing a square previews it and changes nothing; taking it, whole or some cells, is one undo step.
  void previewThenTake_data() {
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole square") << true;
    QTest::newRow("chosen cells") << false;
  }
  void previewThenTake() {
    QFETCH(bool, whole);
    PasteCipher(Easy(7), 7);
    // Two cells filled from the true square: the search keeps them.
    form->SetCell(0, LanternSquare[0]);
    form->SetCell(12, LanternSquare[12]);
    OpenBench();
    SolveEasy();
    const QString before = Cells();
    const int steps = form->UndoStack()->count();

    auto* results = Find<QTreeWidget>("SearchResults");
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualItemRect(results->topLevelItem(0)).center());
    QVERIFY(results->currentItem() != nullptr);
    QCOMPARE(results->currentItem(), results->topLevelItem(0));
    const QString chosen = results->currentItem()->data(2, Qt::UserRole).toString();
    QCOMPARE(chosen.size(), 25);
    QCOMPARE(chosen[0], QChar(LanternSquare[0]));
    QCOMPARE(chosen[12], QChar(LanternSquare[12]));
    // The preview shows in the key grid's empty cells; the square itself is untouched.
    auto* grid = Find<QTableWidget>("KeyGridCells");
    QCOMPARE(grid->item(0, 1)->text(), QString(chosen[1]));
    QCOMPARE(Cells(), before);
    QCOMPARE(form->UndoStack()->count(), steps);

    QString expected = before;
    if (whole) {
      Click("SearchTakeAll");
      expected = chosen;
    } else {
      auto* cells = Find<QTableWidget>("SearchCells");
      // Cells 1 and 7 by the mouse, Ctrl held for the second.
      QTest::mouseClick(cells->viewport(), Qt::LeftButton, {},
                        cells->visualItemRect(cells->item(0, 1)).center());
      QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        cells->visualItemRect(cells->item(1, 2)).center());
      Click("SearchTakeCells");
      expected[1] = chosen[1];
      expected[7] = chosen[7];
    }
    QCOMPARE(Cells(), expected);
    QCOMPARE(form->UndoStack()->count(), steps + 1);
    QCOMPARE(form->UndoStack()->undoText(), "Take searched square");
    QTest::keyClick(bench->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cells(), before);
  }

  // A result belongs to the puzzle it was found for. After a solve with its square chosen, a new text, a
  // new period or an undo takes the verdict away, greys the list, ends the preview and leaves nothing to
  // take (Alt+Q writes nothing); going back to the state it was found for brings it back.
  void resultsGoWithTheirPuzzle_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("new puzzle, another paste") << "new" << false;
    QTest::newRow("another paste over it") << "paste" << false;
    QTest::newRow("another period") << "period" << true;
    QTest::newRow("undo") << "undo" << true;
  }
  void resultsGoWithTheirPuzzle() {
    QFETCH(QString, change);
    QFETCH(bool, comesBack);
    PasteCipher(Easy(7), 7);
    OpenBench();
    SolveEasy();
    ChooseRow(0);
    QVERIFY(Find<QPushButton>("SearchTakeAll")->isEnabled());
    QVERIFY(Previewed() > 0);

    if (change == "new") {
      QTest::keyClick(bench->windowHandle(), Qt::Key_N, Qt::ControlModifier);
      PasteCipher(Easy(5), 7);  // another text under the same period
    } else if (change == "paste") {
      SetClipboard(Spaced(Noise(60)));
      ClickPaste();
    } else if (change == "period") {
      PickPeriod("9");
    } else {
      QTest::keyClick(bench->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
      QVERIFY(form->State().Period != 7);
    }
    const bifid::SolverState before = form->State();
    QVERIFY(!Find<QPushButton>("SearchTakeAll")->isEnabled());
    QVERIFY2(!Note().startsWith("Solved"), qPrintable(Note()));
    QVERIFY2(Note().contains("cannot be taken"), qPrintable(Note()));
    QCOMPARE(Previewed(), 0);
    QTest::keyClick(bench->windowHandle(), Qt::Key_Q, Qt::AltModifier);
    QVERIFY(form->State() == before);

    if (!comesBack) return;
    if (change == "period") {
      PickPeriod("7");
    } else {
      QTest::keyClick(bench->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    }
    QVERIFY2(Note().startsWith("Solved"), qPrintable(Note()));
    QVERIFY(Find<QPushButton>("SearchTakeAll")->isEnabled());
    QVERIFY(Previewed() > 0);
  }

  // While a search runs: a cell typed starts it again, and nothing it then lists contradicts the cell; a new
  // period starts it again under that period, and a crib placed under it; a new text stops it, and nothing
  // found for the old text can be previewed or taken.
  void aRunningSearchFollowsTheState_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("cell typed") << "cell";
    QTest::newRow("period chosen") << "period";
    QTest::newRow("crib placed") << "crib";
    QTest::newRow("text pasted") << "paste";
  }
  void aRunningSearchFollowsTheState() {
    QFETCH(QString, change);
    PasteCipher(Noise(200), 7);
    OpenBench();
    Click("SearchStart");
    auto* results = Find<QTreeWidget>("SearchResults");
    QTRY_VERIFY_WITH_TIMEOUT(results->topLevelItemCount() > 0, SearchTimeout);
    ChooseRow(0);
    QVERIFY(Previewed() > 0);
    const QString chosen = ListedSquares().front();

    if (change == "cell") {
      // A letter in cell 0 that the chosen square puts elsewhere, typed into the grid.
      const QChar letter = chosen[24];
      QTest::keyClick(bench->windowHandle(), Qt::Key_1, Qt::ControlModifier);
      QTest::keyClick(bench->windowHandle(), char(letter.unicode()));
      QCOMPARE(form->State().KeySquare[0], char(letter.unicode()));
      QVERIFY(view->running());
      QVERIFY2(Note().contains("Started again: the filled cells changed"), qPrintable(Note()));
      QVERIFY(!Find<QPushButton>("SearchTakeAll")->isEnabled());  // the chosen square disagrees
      QTRY_VERIFY_WITH_TIMEOUT(results->topLevelItemCount() > 0, SearchTimeout);
      for (const QString& square : ListedSquares()) QCOMPARE(square[0], letter);
    } else if (change == "period") {
      PickPeriod("5");
      QVERIFY(view->running());
      QVERIFY2(Note().contains("Started again: the period changed to 5"), qPrintable(Note()));
      QCOMPARE(Previewed(), 0);
      QTRY_VERIFY_WITH_TIMEOUT(results->topLevelItemCount() > 0, SearchTimeout);
      for (const QString& period : ListedPeriods()) QCOMPARE(period, "5");
    } else if (change == "crib") {
      form->SetPlacedCribs({{"KEEPER", 7, 10}});
      QVERIFY(view->running());
      QVERIFY2(Note().contains("Started again: the placed cribs changed"), qPrintable(Note()));
      QCOMPARE(Previewed(), 0);
    } else {
      SetClipboard(Spaced(Noise(150)));
      ClickPaste();
      QVERIFY(!view->running());
      QVERIFY2(Note().startsWith("Stopped: the ciphertext changed"), qPrintable(Note()));
      QVERIFY(results->topLevelItemCount() > 0);  // shown, greyed, as found for the earlier text
      QVERIFY(!Find<QPushButton>("SearchTakeAll")->isEnabled());
      QCOMPARE(Previewed(), 0);
      const bifid::SolverState before = form->State();
      ChooseRow(0);
      QTest::keyClick(bench->windowHandle(), Qt::Key_Q, Qt::AltModifier);
      QVERIFY(form->State() == before);
      return;
    }
    Click("SearchStop");
    QVERIFY(!view->running());
  }

  // F5 with a crib placed searches under it: every square it lists reads the crib at its place, and none
  // offered breaks it. A crib of another period does not count.
  void searchesUnderThePlacedCribs() {
    const std::string plain = PlainLetters(BenchProse).substr(0, 120);
    PasteCipher(Encipher(plain, LanternSquare, 6), 6);
    const std::string crib = plain.substr(40, 12);
    form->SetPlacedCribs({{QString::fromStdString(crib), 6, 40}, {"ZZZZZZ", 7, 0}});
    OpenBench();
    QTest::keyClick(bench->windowHandle(), Qt::Key_F5);
    QVERIFY(view->running());
    auto* results = Find<QTreeWidget>("SearchResults");
    QTRY_VERIFY_WITH_TIMEOUT(results->topLevelItemCount() >= 2 || !view->running(), SearchTimeout);
    if (view->running()) Click("SearchStop");
    QVERIFY(results->topLevelItemCount() > 0);
    for (const QString& square : ListedSquares()) {
      bifid::SolverState state = form->State();
      std::copy_n(square.toLatin1().constData(), 25, state.KeySquare);
      bifid::Decipher(state);
      QCOMPARE(QString::fromLatin1(state.PlainText + 40, 12).toUpper(), QString::fromStdString(crib));
    }
  }

  // Period 11 over a text of 9 letters reads them as one group, as period 9 does: the note says so before
  // anything is taken, and taking keeps period 11.
  void aPeriodPastTheTextIsSaid() {
    PasteCipher(Noise(9), 11);
    OpenBench();
    Click("SearchStart");
    QVERIFY2(Note().startsWith("Searching under period 11 (with 9 letters it reads the text as one group, as "
                               "period 9 does"),
             qPrintable(Note()));
    auto* results = Find<QTreeWidget>("SearchResults");
    QTRY_VERIFY_WITH_TIMEOUT(results->topLevelItemCount() > 0, SearchTimeout);
    Click("SearchStop");
    ChooseRow(0);
    Click("SearchTakeAll");
    QCOMPARE(form->State().Period, 11);
    QCOMPARE(Cells(), ListedSquares().front());
  }

  // Squares that read alike (rows moved with their columns, as threads searching apart find them) are
  // listed once: on the easy text, searched by three threads until one turns decisive, no two rows read
  // the same plaintext.
  void squaresThatReadAlikeAreListedOnce() {
    PasteCipher(Easy(7), 7);
    OpenBench();
    view->findChild<QThreadPool*>()->setMaxThreadCount(3);
    SolveEasy();
    QStringList plaintexts;
    for (const QString& square : ListedSquares()) {
      bifid::SolverState state = form->State();
      std::copy_n(square.toLatin1().constData(), 25, state.KeySquare);
      bifid::Decipher(state);
      plaintexts << QString::fromLatin1(state.PlainText, state.CipherLen);
    }
    QVERIFY(plaintexts.size() >= 2);
    QCOMPARE(QSet<QString>(plaintexts.begin(), plaintexts.end()).size(), plaintexts.size());
  }

  // Settle by search from the period view: the easy text's period is marked settled there.
  void settlesThePeriodFromThePeriodView() {
    PasteCipher(Easy(7), 5);
    // Eight cells of the true square, as a crib would give them: every candidate's search keeps them, and the
    // true period's then turns decisive within a few thousand proposals however slow the build.
    for (int cell : {0, 3, 6, 9, 12, 15, 18, 21}) form->SetCell(cell, LanternSquare[std::size_t(cell)]);
    OpenBench();
    auto* periodDock = Find<QDockWidget>("PeriodDock");
    periodDock->raise();
    QTRY_VERIFY(Find<QPushButton>("SettleBySearch")->isVisible());
    Click("SettleBySearch");
    QVERIFY(view->running());
    QTRY_VERIFY_WITH_TIMEOUT(!view->running(), SearchTimeout);
    QVERIFY2(Note().startsWith("Settled: the square reads as English under period 7"), qPrintable(Note()));
    QCOMPARE(Find<QLabel>("PeriodSearchNote")->text(), "The square reads as English under period 7.");
    QCOMPARE(form->State().Period, 5);  // marked, not chosen

    // Taking the square found under period 7 takes the period with it, in one step.
    auto* results = Find<QTreeWidget>("SearchResults");
    results->setCurrentItem(results->topLevelItem(0));
    const int steps = form->UndoStack()->count();
    Click("SearchTakeAll");
    QCOMPARE(form->State().Period, 7);
    QCOMPARE(form->UndoStack()->count(), steps + 1);

    // The period view's note belongs to the text it was settled for: another text takes it away, and an
    // undo back to the settled text brings it back.
    SetClipboard(Spaced(Noise(120)));
    ClickPaste();
    QTest::keyClick(bench->windowHandle(), Qt::Key_3, Qt::ControlModifier);
    auto* settled = Find<QLabel>("PeriodSearchNote");
    QTRY_VERIFY(Find<QWidget>("PeriodView")->isVisible());
    QVERIFY(!settled->isVisible());
    QTest::keyClick(bench->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(settled->isVisible());
    QCOMPARE(settled->text(), "The square reads as English under period 7.");
  }

  // Nothing settles noise: the view says which periods were tried.
  void noPeriodSettlesNoise() {
    PasteCipher(Noise(150), 5);
    OpenBench();
    auto* limit = Find<QSpinBox>("SearchLimit");
    limit->setValue(2);
    Click("SearchSettle");
    QTRY_VERIFY_WITH_TIMEOUT(!view->running(), SearchTimeout);
    QVERIFY2(Note().startsWith("Time is up: periods "), qPrintable(Note()));
    QVERIFY(Note().contains("none was settled by search"));
  }

  // The cells a search keeps: the filled cells and what the placed cribs deduce from them, all true; a crib
  // that cannot stand with the square adds nothing.
  void fixedCellsKeepTheBoardsDeductions() {
    const std::string plain = PlainLetters(BenchProse).substr(0, 300);
    bifid::SolverState state;
    bifid::LoadCipherText(state, Easy(7));
    state.Period = 7;
    const std::string filled = std::string(LanternSquare).substr(0, 10) + std::string(15, '.');
    std::copy(filled.begin(), filled.end(), state.KeySquare);
    QCOMPARE(QString::fromStdString(kestrune::FixedCellsForSearch(state)), QString::fromStdString(filled));

    const std::vector<bifid::PlacedCrib> cribs{{plain.substr(3, 12), 3}, {plain.substr(100, 12), 100}};
    // The board is read off the window's thread, as the search reads it.
    const auto fixedCells = [&state](const std::vector<bifid::PlacedCrib>& placed) {
      return std::async(std::launch::async,
                        [&state, placed] { return kestrune::FixedCellsForSearch(state, placed); })
          .get();
    };
    const std::string fixed = fixedCells(cribs);
    int added = 0;
    for (int cell = 0; cell < 25; ++cell) {
      if (fixed[std::size_t(cell)] == '.') continue;
      QCOMPARE(fixed[std::size_t(cell)], LanternSquare[std::size_t(cell)]);
      added += filled[std::size_t(cell)] == '.';
    }
    QVERIFY2(added > 0, fixed.c_str());

    std::string wrong = plain.substr(3, 12);
    std::reverse(wrong.begin(), wrong.end());
    QCOMPARE(QString::fromStdString(fixedCells({{wrong, 3}})), QString::fromStdString(filled));
  }

  void closingTheBenchStopsTheSearch() {
    PasteCipher(Noise(200), 7);
    OpenBench();
    Click("SearchStart");
    QVERIFY(view->running());
    QTest::keyClick(bench->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!bench->isVisible());
    QVERIFY(!view->running());
  }
};

QTEST_MAIN(SearchViewTest)
#include "search_view_test.moc"
