// The bench's period view as its user reads it: the "current" mark, the summary and the field after a new
// period, and short texts whose whole message is one of periods 2 to 20.
// SPDX-License-Identifier: MIT
#include "ui/bench/period_view.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <random>

#include "bench_test_support.h"
#include "core/period_trust.h"
#include "view_test_support.h"

using namespace kestrune_test;
using kestrune::PeriodView;

namespace {

// The prose enciphered with the lantern square, its first letters.
std::string Cipher(int period, std::size_t letters) {
  const std::string plain = PlainLetters(BenchProse);
  std::string cipher = Encipher(plain, LanternSquare, period);
  while (cipher.size() < letters) cipher += Encipher(plain, LanternSquare, period);
  return cipher.substr(0, letters);
}

// Letters drawn at random: no period in them.
std::string RandomLetters(unsigned seed, std::size_t letters) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < letters; ++i) text += "ABCDEFGHIKLMNOPQRSTUVWXYZ"[random() % 25];
  return text;
}

QBarSet* BarsOf(const PeriodView& view) {
  return qobject_cast<QAbstractBarSeries*>(ChartOf(view)->series().front())->barSets().front();
}

}  // namespace

class PeriodViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }

  // Random letters always rank some period first. Where the strongest is no stronger than random letters of
  // that length show, the summary says that no period stands out and that the text may be too short or not
  // a periodic Bifid, and quotes no rate of being right; a Bifid text's period stands out.
  void noPeriodStandsOutOfRandomLetters_data() {
    QTest::addColumn<unsigned>("seed");  // of the random letters; 0 for the enciphered prose
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("standsOut");
    QTest::newRow("150 random letters") << 1u << 150 << false;
    QTest::newRow("150 other random letters") << 2u << 150 << false;
    QTest::newRow("300 random letters") << 3u << 300 << false;
    QTest::newRow("60 random letters") << 4u << 60 << false;
    QTest::newRow("250 letters of Bifid, period 7") << 0u << 250 << true;
  }
  void noPeriodStandsOutOfRandomLetters() {
    QFETCH(unsigned, seed);
    QFETCH(int, letters);
    QFETCH(bool, standsOut);
    const std::string text =
        seed == 0 ? Cipher(7, std::size_t(letters)) : RandomLetters(seed, std::size_t(letters));
    const double strongest = bifid::RankPeriods(text, 2, 20).front().Score;
    QCOMPARE(bifid::PeriodStandsOut(letters, strongest), standsOut);  // the fixture is what the row says
    PeriodView view;
    QVERIFY(ShowView(view));
    view.refresh(CipherState(text, 7));
    const QString summary = view.findChild<QLabel*>("PeriodSummary")->text();
    QCOMPARE(summary.contains("No period stands out."), !standsOut);
    QCOMPARE(summary.contains("the text may be too short, or not a periodic Bifid"), !standsOut);
    if (!standsOut) QVERIFY2(!summary.contains("% of the time"), qPrintable(summary));
    if (standsOut) QVERIFY2(summary.contains("% of the time"), qPrintable(summary));
  }

  // A new period from the state moves the "current" mark to its bar, its note to its row, and the summary
  // and the field to its number, at once and with the evidence unchanged. The bar's label: a period of
  // 2 to 20, "whole" for the whole message, none for a period not charted.
  void currentFollowsANewPeriod_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("summary");
    QTest::newRow("7 to 9") << 7 << 9 << "9"
                            << "Current period: 9, marked";
    QTest::newRow("9 to 7") << 9 << 7 << "7"
                            << "Current period: 7, marked";
    QTest::newRow("none to 2") << 0 << 2 << "2"
                               << "Current period: 2, marked";
    QTest::newRow("20 to 6, the strongest") << 20 << 6 << "6"
                                            << "Current period: 6, marked";
    QTest::newRow("6 to none") << 6 << 0 << ""
                               << "No period chosen yet.";
    QTest::newRow("6 to 25, not charted") << 6 << 25 << ""
                                          << "Current period: 25, not charted.";
    QTest::newRow("25 to the whole message") << 25 << 160 << "whole"
                                             << "Current period: 160, marked";
    QTest::newRow("whole message to 20") << 160 << 20 << "20"
                                         << "Current period: 20, marked";
  }
  void currentFollowsANewPeriod() {
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, bar);
    QFETCH(QString, summary);
    PeriodView view;
    QVERIFY(ShowView(view));
    const std::string cipher = Cipher(6, 160);
    view.refresh(CipherState(cipher, before));
    view.refresh(CipherState(cipher, after));

    QCOMPARE(MarkedBar(view, "current"), bar);
    QCOMPARE(Noted(view, "current"), bar.isEmpty() ? QList<int>{} : QList<int>{after});
    const QString text = view.findChild<QLabel*>("PeriodSummary")->text();
    QVERIFY2(text.contains(summary), qPrintable(text));
    // The field offers the period to use: the current one, or the strongest while none is chosen.
    const int strongest = Noted(view, "strongest").value(0);
    QCOMPARE(strongest, 6);
    QCOMPARE(MarkedBar(view, "best"), "6");
    QCOMPARE(view.findChild<QSpinBox*>("PeriodSpin")->value(), after >= 1 ? after : strongest);
    if (!bar.isEmpty() || after < 1) {
      QCOMPARE(view.findChild<QTreeWidget*>("PeriodCandidates")->currentItem()->data(0, Qt::UserRole).toInt(),
               after >= 1 ? after : strongest);
    }
  }

  // Periods from 2 to 20 and the whole message, each listed and charted once, however short the text: a
  // text of 20 letters or fewer is one group at its own length, shown as the whole message only.
  void wholeMessageListedOnce_data() {
    QTest::addColumn<int>("letters");
    QTest::newRow("2 letters") << 2;
    QTest::newRow("3 letters") << 3;
    QTest::newRow("12 letters") << 12;
    QTest::newRow("19 letters") << 19;
    QTest::newRow("20 letters") << 20;
    QTest::newRow("21 letters") << 21;
    QTest::newRow("40 letters") << 40;
  }
  void wholeMessageListedOnce() {
    QFETCH(int, letters);
    PeriodView view;
    QVERIFY(ShowView(view));
    view.refresh(CipherState(Cipher(5, std::size_t(letters)), letters));

    auto* list = view.findChild<QTreeWidget*>("PeriodCandidates");
    QList<int> listed;
    int wholeRows = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      listed << list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
      wholeRows += list->topLevelItem(row)->text(0).startsWith("whole") ? 1 : 0;
    }
    std::sort(listed.begin(), listed.end());
    QList<int> expected;
    for (int period = 2; period <= std::min(20, letters - 1); ++period) expected << period;
    expected << letters;
    QCOMPARE(listed, expected);
    QCOMPARE(wholeRows, 1);

    // The bars of periods the text is too short for stay empty; the whole message is its own bar.
    const QStringList labels = BarLabels(view);
    QBarSet* bars = BarsOf(view);
    for (int period = letters; period <= 20; ++period)
      QCOMPARE(bars->at(int(labels.indexOf(QString::number(period)))), 0.0);
    QCOMPARE(MarkedBar(view, "current"), "whole");
    QVERIFY(view.findChild<QLabel*>("PeriodSummary")
                ->text()
                .contains(QStringLiteral("Current period: %1").arg(letters)));
  }
};

QTEST_MAIN(PeriodViewTest)
#include "period_view_test.moc"
