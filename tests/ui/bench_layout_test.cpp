// The bench on the screen: where it opens, how small it can be with every control still reachable, and
// the period chart's own layout (round ticks, a summary clear of the chart, and what it says of short
// texts). ctest runs it offscreen; run it under Xvfb with a window manager as well (QT_QPA_PLATFORM=xcb,
// screens of 1366x768, and 1920x1080 with QT_SCALE_FACTOR=2), where frames and placement are real.
// SPDX-License-Identifier: MIT
#include <QChart>
#include <QChartView>
#include <QDockWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <cstring>

#include "bench_test_support.h"
#include "ui/bench/bench_window.h"
#include "ui/bench/period_view.h"

using namespace kestrune_test;

namespace {

bifid::SolverState Enciphered(int period, std::size_t letters) {
  bifid::SolverState state;
  const std::string cipher = Encipher(PlainLetters(BenchProse).substr(0, letters), LanternSquare, period);
  std::memcpy(state.CipherText, cipher.data(), cipher.size());
  state.CipherLen = std::int32_t(cipher.size());
  return state;
}

// The texts the chart draws in its scene: axis labels and titles, marks.
QStringList ChartTexts(QChartView* view) {
  QStringList texts;
  for (QGraphicsItem* item : view->scene()->items()) {
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible())
      texts << text->toPlainText();
  }
  return texts;
}

// Where a widget lies in its window's coordinates.
QRect InWindow(const QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

}  // namespace

class BenchLayoutTest : public QObject, public FormDriver {
  Q_OBJECT

  QMainWindow* bench = nullptr;

  void OpenBench() {
    Key(Qt::Key_F2);
    bench = FindBench();
    QVERIFY(bench != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(bench));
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
  }

  // The axis of the evidence reads in round numbers: 0 as "0", never a power of ten of rounding dust.
  void chartTicksAreRound_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("letters");
    QTest::newRow("28 letters") << 5 << 28;
    QTest::newRow("12 letters") << 5 << 12;
    QTest::newRow("16 letters") << 3 << 16;
    QTest::newRow("20 letters") << 4 << 20;
    QTest::newRow("40 letters") << 6 << 40;
    QTest::newRow("120 letters, period 7") << 7 << 120;
    QTest::newRow("400 letters, period 6") << 6 << 400;
    QTest::newRow("800 letters, period 9") << 9 << 800;
  }
  void chartTicksAreRound() {
    QFETCH(int, period);
    QFETCH(int, letters);
    kestrune::PeriodView view;
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.refresh(Enciphered(period, std::size_t(letters)));
    auto* chart = view.findChild<QChartView*>("PeriodChart");
    // The numbers of the evidence axis (the period axis's are whole numbers from 2 to 20, and "whole").
    const auto ticks = [chart] {
      QStringList numbers;
      for (const QString& text : ChartTexts(chart)) {
        bool isNumber = false;
        const int value = text.toInt(&isNumber);
        if (!text.isEmpty() && (text[0].isDigit() || text[0] == u'-') &&
            !(isNumber && value >= 2 && value <= 20))
          numbers << text;
      }
      return numbers;
    };
    // The chart lays its axis out again when it is next drawn.
    const auto hasZero = [&ticks] {
      const QStringList numbers = ticks();
      return std::any_of(numbers.begin(), numbers.end(), [](const QString& text) {
        return text == "0" || text == "0.0" || text == "0.00" || text == "0.000";
      });
    };
    QTRY_VERIFY2(hasZero(), qPrintable(ticks().join(", ")));
    const QRegularExpression number("^-?\\d+(\\.\\d{1,3})?$");
    for (const QString& text : ticks()) {
      QVERIFY2(number.match(text).hasMatch(), qPrintable("tick \"" + text + "\""));
      QVERIFY2(text.toDouble() == 0 || std::abs(text.toDouble()) > 1e-3, qPrintable(text));
    }
  }

  // The summary keeps all its lines in view below the chart however narrow the view and however long the
  // summary: it never lies over the chart, where it would hide the axis title.
  void summaryNeverCoversTheChart_data() {
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const int letters : {28, 100, 250}) {
      for (const auto& [width, height] : {std::pair{420, 300}, std::pair{640, 280}, std::pair{1200, 400}})
        QTest::addRow("%d letters, %dx%d", letters, width, height) << letters << width << height;
    }
  }
  void summaryNeverCoversTheChart() {
    QFETCH(int, letters);
    QFETCH(int, width);
    QFETCH(int, height);
    // In the bench's dock, which is where it is laid out.
    OpenBench();
    bench->resize(std::max(width + 320, bench->minimumWidth()),
                  std::max(height + 300, bench->minimumHeight()));
    auto* dock = bench->findChild<QDockWidget*>("PeriodDock");
    bench->resizeDocks({dock}, {height}, Qt::Vertical);
    form->ReplaceState(Enciphered(7, std::size_t(letters)), "text");
    auto* summary = bench->findChild<QLabel*>("PeriodSummary");
    auto* chart = bench->findChild<QChartView*>("PeriodChart");
    QTRY_VERIFY(!summary->text().isEmpty() && summary->text().contains("Strongest"));
    // Laid out again once the new text's lines are known.
    QTRY_VERIFY(!InWindow(summary).intersects(InWindow(chart)));
    const QRect summaryRect = InWindow(summary);
    const QRect chartRect = InWindow(chart);
    QVERIFY2(!summaryRect.intersects(chartRect),
             qPrintable(QStringLiteral("summary %1,%2 %3x%4, chart %5,%6 %7x%8")
                            .arg(summaryRect.x())
                            .arg(summaryRect.y())
                            .arg(summaryRect.width())
                            .arg(summaryRect.height())
                            .arg(chartRect.x())
                            .arg(chartRect.y())
                            .arg(chartRect.width())
                            .arg(chartRect.height())));
    QVERIFY2(summary->height() >= summary->heightForWidth(summary->width()),
             qPrintable(QStringLiteral("%1 high, needs %2")
                            .arg(summary->height())
                            .arg(summary->heightForWidth(summary->width()))));
    // The axis title stands inside the chart's own area.
    const QRectF plot = chart->chart()->plotArea();
    QVERIFY(plot.bottom() < chart->height());
  }

  // What the summary says of the first place: plainly that a short text means little, otherwise how
  // often the first place was right at such a length and lead.
  void summarySaysHowSure_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("letters");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("doesNotSay");
    QTest::newRow("28 letters") << 5 << 28 << "too few for the evidence to mean much"
                                << "% of the time";
    QTest::newRow("69 letters") << 7 << 69 << "too few for the evidence to mean much"
                                << "% of the time";
    QTest::newRow("250 letters, clear lead")
        << 6 << 250 << "Its lead is clear: on English texts of 200 letters"
        << "too few";
  }
  void summarySaysHowSure() {
    QFETCH(int, period);
    QFETCH(int, letters);
    QFETCH(QString, says);
    QFETCH(QString, doesNotSay);
    kestrune::PeriodView view;
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.refresh(Enciphered(period, std::size_t(letters)));
    auto* summary = view.findChild<QLabel*>("PeriodSummary");
    QVERIFY2(summary->text().contains(says), qPrintable(summary->text()));
    QVERIFY2(!summary->text().contains(doesNotSay), qPrintable(summary->text()));
  }

  // The bench opens inside the screen's available area, beside the main window where there is room.
  void opensInsideTheScreen() {
    const QRect area = form->screen()->availableGeometry();
    form->move(area.topLeft() + QPoint(10, 10));
    QTRY_VERIFY(form->frameGeometry().topLeft().x() <= area.left() + 40);
    OpenBench();
    QTRY_VERIFY(bench->frameGeometry().width() > bench->minimumWidth());
    const QRect frame = bench->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("bench %1,%2 %3x%4 in %5x%6")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    // Beside the main window when the screen leaves room for both.
    const int minimumWidth = bench->minimumSize().expandedTo(bench->minimumSizeHint()).width();
    if (area.right() - form->frameGeometry().right() >= minimumWidth + frame.width() - bench->width())
      QVERIFY(!frame.intersects(form->frameGeometry()));
    QVERIFY(bench->width() >= bench->minimumWidth() && bench->height() >= bench->minimumHeight());
  }

  // Small enough to be maximised on a 1366 x 768 screen, and on 1920 x 1080 at twice the scale (960 x 540
  // in the window's units), with room for the window manager's title bar and a panel.
  void minimumSizeFitsSmallScreens() {
    OpenBench();
    const QSize minimum = bench->minimumSize().expandedTo(bench->minimumSizeHint());
    QVERIFY2(minimum.width() <= 940 && minimum.height() <= 480,
             qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
  }

  // At its minimum size every control can still be reached from the keyboard and is scrolled into view
  // when the focus comes to it, with either tab in front.
  void everyControlReachableAtTheMinimumSize() {
    OpenBench();
    bench->resize(bench->minimumSize().expandedTo(bench->minimumSizeHint()));
    QApplication::processEvents();
    for (const char* front : {"PeriodDock", "CribDock"}) {
      bench->findChild<QDockWidget*>(front)->raise();
      QApplication::processEvents();
      for (QWidget* widget : bench->findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(bench) || !widget->isEnabled() ||
            widget->focusProxy() != nullptr)
          continue;
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (QApplication::focusWidget() != widget) continue;  // a part of a control that passes it on
        // Some of it shows: inside its scroll area's viewport, if any, and inside the window.
        QRect shown = InWindow(widget).intersected(bench->rect());
        for (QWidget* up = widget->parentWidget(); up != nullptr && up != bench; up = up->parentWidget()) {
          if (auto* scroll = qobject_cast<QScrollArea*>(up))
            shown = shown.intersected(InWindow(scroll->viewport()));
        }
        const QString what = QStringLiteral("%1 %2 with %3 in front")
                                 .arg(widget->metaObject()->className(), widget->objectName(), front);
        QVERIFY2(shown.width() >= std::min(widget->width(), 12) &&
                     shown.height() >= std::min(widget->height(), 12),
                 qPrintable(what));
      }
    }
  }
};

QTEST_MAIN(BenchLayoutTest)
#include "bench_layout_test.moc"
