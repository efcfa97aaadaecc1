// Both windows on the screen: where they open, how small the bench can be with every control still
// reachable, every control wholly in view whatever tabs are in front, panels that stay put under the
// pointer, and the period chart's own layout (round ticks, a summary clear of the chart, and what it says
// of short texts). ctest runs it offscreen on its default screen and again on fixed screens of 1366x768
// and of 1920x1080 at twice the scale (tests/ui/screens); run it under Xvfb with a window manager as well
// (QT_QPA_PLATFORM=xcb), where frames and placement are real.
// SPDX-License-Identifier: MIT
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDockWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <cstring>

#include "bench_test_support.h"
#include "ui/bench/bench_window.h"
#include "ui/bench/period_view.h"
#include "ui/main_form.h"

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

QString Describe(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString Name(const QWidget* widget) {
  return QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName());
}

// The dock's scroll area a widget lies in, if any.
QScrollArea* PanelOf(const QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up);
        scroll != nullptr && qobject_cast<QDockWidget*>(scroll->parentWidget()) != nullptr)
      return scroll;
  }
  return nullptr;
}

// A control the user reads or works, not a part of another one (a spin box's field, a list's header,
// a tab bar's arrows, a scroll bar).
bool IsControl(const QWidget* widget) {
  const bool kind = qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget) ||
                    qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
                    qobject_cast<const QComboBox*>(widget) ||
                    qobject_cast<const QAbstractScrollArea*>(widget) ||
                    qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QTabBar*>(widget);
  if (!kind || qobject_cast<const QScrollArea*>(widget) != nullptr) return false;
  if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && label->text().isEmpty())
    return false;
  for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up) ||
        qobject_cast<const QTabBar*>(up) || qobject_cast<const QScrollBar*>(up) ||
        (qobject_cast<const QAbstractScrollArea*>(up) && !qobject_cast<const QScrollArea*>(up)))
      return false;
  }
  return true;
}

// The action each panel is there for, which a screen of 1366x768 shows without scrolling.
const char* const MainActions[] = {
    "KeyGridFill",          "UsePeriod",       "SettleBySearch", "CribApply",     "CribPlace",
    "BoardApplyDeductions", "BoardApplyStart", "SearchStart",    "SearchTakeAll", "SearchTakeCells"};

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

  // Both windows open wholly inside the screen's available area, and with every combination of tabs in
  // front each control shown lies wholly inside its window: never cut at the side of its panel (a panel
  // never scrolls sideways), wholly in view once its panel is scrolled to it, its text not cut, each column
  // of a list as wide as its content. On a screen of 1366x768 or more the action each panel is there for
  // shows without scrolling. Run with the narrowest and the widest of the common sans fonts, and with a
  // monospaced one, which is what "sans-serif" gives on a system with no sans font but Liberation's.
  void everyControlInsideItsWindow_data() {
    QTest::addColumn<QString>("family");
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Liberation Mono"})
      QTest::newRow(family) << family;
  }
  void everyControlInsideItsWindow() {
    QFETCH(QString, family);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setFamily(family);
    QApplication::setFont(font);
    // The first window of the test was opened with the other font.
    cleanup();
    Open();
    kestrune::AttachBench(*form);
    // Placed as the program places it.
    kestrune::FitOnScreen(*form);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });

    // Something in every list: a text, its period, a crib with its places, the crib on the board.
    form->ReplaceState(Enciphered(7, 250), "text");
    form->SetAnyPeriod(7);
    OpenBench();
    QVERIFY(QTest::qWaitForWindowActive(bench));
    QTest::keyClick(bench->windowHandle(), Qt::Key_4, Qt::ControlModifier);
    for (QChar c : QStringLiteral("lighthouse")) QTest::keyClick(bench->windowHandle(), c.toLatin1());
    auto* placements = bench->findChild<QTreeView*>("CribPlacements");
    // The list of the whole word, not one of a shorter word typed on the way that is about to be replaced.
    QTRY_VERIFY_WITH_TIMEOUT(!bench->findChild<QLabel*>("CribNote")->text().startsWith("Placing") &&
                                 placements->model()->rowCount() > 0,
                             30000);
    placements->selectionModel()->setCurrentIndex(
        placements->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTRY_VERIFY(bench->findChild<QAbstractButton*>("CribPlace")->isEnabled());
    QTest::mouseClick(bench->findChild<QAbstractButton*>("CribPlace"), Qt::LeftButton);
    QTRY_VERIFY(!form->PlacedCribs().isEmpty());

    const QRect area = form->screen()->availableGeometry();
    for (QWidget* window : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(bench)}) {
      QVERIFY2(area.contains(window->frameGeometry()),
               qPrintable(window->windowTitle() + " " + Describe(window->frameGeometry()) + " in " +
                          Describe(area)));
    }
    // The main window keeps its layout; where the screen is smaller than the form, its page scrolls to
    // every part of it.
    auto* page = form->findChild<QScrollArea*>("FormScroll");
    for (QWidget* widget : form->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(form.get()) || !IsControl(widget)) continue;
      if (page != nullptr) {
        page->ensureWidgetVisible(widget, 0, 0);
        const QRect view = InWindow(page->viewport());
        const QRect rect = InWindow(widget);
        QVERIFY2(view.contains(rect) || (rect.width() > view.width() || rect.height() > view.height()),
                 qPrintable(Name(widget) + " at " + Describe(rect) + " in " + Describe(view)));
      } else {
        QVERIFY2(form->rect().contains(InWindow(widget)),
                 qPrintable(Name(widget) + " at " + Describe(InWindow(widget))));
      }
    }
    if (page != nullptr) {
      QVERIFY(area.width() < 840 || area.height() < 520);
      QCOMPARE(page->horizontalScrollBar()->maximum() + page->viewport()->width(), page->widget()->width());
      QCOMPARE(page->verticalScrollBar()->maximum() + page->viewport()->height(), page->widget()->height());
    }

    const bool roomy = area.width() >= 1366 && area.height() >= 768;
    // From 1366x768 and 1920x1080 at twice the scale (960x540) up, no panel scrolls sideways; a smaller
    // screen with a wide font may make one do so, every control still reachable.
    const bool wide = area.width() >= 960;
    ForEveryFrontTab(bench, [&](const QString& front) {
      if (QTest::currentTestFailed()) return;
      for (QScrollArea* panel : bench->findChildren<QScrollArea*>()) {
        if (PanelOf(panel->widget()) != panel || !panel->isVisibleTo(bench) || !panel->isEnabled()) continue;
        panel->verticalScrollBar()->setValue(0);
        QVERIFY2(!wide || panel->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("%1 scrolls sideways by %2 with %3 in front")
                                .arg(panel->objectName())
                                .arg(panel->horizontalScrollBar()->maximum())
                                .arg(front)));
      }
      // The actions first, while every panel shows its top.
      for (const char* action : MainActions) {
        auto* widget = bench->findChild<QWidget*>(action);
        QVERIFY2(widget != nullptr, action);
        QScrollArea* panel = PanelOf(widget);
        if (!roomy || !widget->isVisibleTo(bench) || !panel->isEnabled()) continue;
        QVERIFY2(InWindow(panel->viewport()).contains(InWindow(widget)),
                 qPrintable(QStringLiteral("%1 below the fold at %2 in %3 with %4 in front")
                                .arg(action, Describe(InWindow(widget)),
                                     Describe(InWindow(panel->viewport())), front)));
      }
      for (QWidget* widget : bench->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(bench) || !IsControl(widget)) continue;
        QScrollArea* panel = PanelOf(widget);
        if (BehindAnotherTab(widget)) continue;
        const QString what = Name(widget) + " with " + front + " in front";
        QRect view = bench->rect();
        if (panel != nullptr) {
          // The whole widget, not only its text cursor (which is all that ensureWidgetVisible brings into
          // view for a text box); once more after the layout that the scrolling may set off.
          const auto bringIn = [&] {
            const QRect inPage(widget->mapTo(panel->widget(), QPoint(0, 0)), widget->size());
            const QSize seen = panel->viewport()->size();
            const auto scroll = [](QScrollBar* bar, int first, int last, int length) {
              if (last - bar->value() >= length) bar->setValue(last - length + 1);
              if (first < bar->value()) bar->setValue(first);
            };
            scroll(panel->verticalScrollBar(), inPage.top(), inPage.bottom(), seen.height());
            scroll(panel->horizontalScrollBar(), inPage.left(), inPage.right(), seen.width());
          };
          bringIn();
          QApplication::processEvents();
          bringIn();
          view = InWindow(panel->viewport());
        }
        const QRect rect = InWindow(widget);
        // A list taller than its panel shows its whole width and some of its height.
        // On a screen narrow enough for a panel to scroll sideways, a row as wide as the panel (a wrapping
        // note) shows its whole height and some of its width.
        const bool inside = view.contains(rect) ||
                            (rect.height() > view.height() && rect.intersects(view) &&
                             ((rect.left() >= view.left() && rect.right() <= view.right()) || !wide)) ||
                            (!wide && rect.width() > view.width() && rect.intersects(view) &&
                             rect.top() >= view.top() && rect.bottom() <= view.bottom());
        QVERIFY2(inside && bench->rect().contains(view),
                 qPrintable(what + " at " + Describe(rect) + " in " + Describe(view) + " panel " +
                            (panel ? Describe(panel->widget()->geometry()) +
                                         QStringLiteral(" min %1x%2")
                                             .arg(panel->widget()->minimumSizeHint().width())
                                             .arg(panel->widget()->minimumSizeHint().height())
                                   : QString())));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
          const auto needed = [label] {
            return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
          };
          // A note that a reading on a worker has just changed is laid out again on the next pass.
          QTRY_VERIFY2(
              label->height() >= needed(),
              qPrintable(what + QStringLiteral(": %1 high, needs %2").arg(label->height()).arg(needed())));
          // A label of one line is wide enough for its text, or cut with its whole text in the tooltip.
          label->grab();
          if (!label->wordWrap())
            QVERIFY2(label->width() >= label->sizeHint().width() || label->toolTip() == label->text(),
                     qPrintable(what + " cut: " + label->text()));
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button != nullptr && !button->text().isEmpty())
          QVERIFY2(button->width() >= button->sizeHint().width() - 2, qPrintable(what + " cut"));
        if (auto* list = qobject_cast<QTreeView*>(widget); list != nullptr && !list->isHeaderHidden()) {
          QHeaderView* header = list->header();
          for (int column = 0; column < header->count(); ++column) {
            // A last column stretched to the list's width may cut a text too long for any width (a
            // plaintext), which its tooltip or the box beside the list shows whole.
            if (header->isSectionHidden(column) ||
                (header->stretchLastSection() && column == header->count() - 1))
              continue;
            const int needed = std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                                        header->sectionSizeHint(column));
            QVERIFY2(header->sectionSize(column) >= needed - 2,
                     qPrintable(what + QStringLiteral(": column %1 is %2 wide, needs %3")
                                           .arg(column)
                                           .arg(header->sectionSize(column))
                                           .arg(needed)));
          }
        }
        if (QTest::currentTestFailed()) return;
      }
    });
  }

  // A click in a panel leaves the panel where it is, so that the next target has not moved; the keyboard
  // moving the focus out of view scrolls it in.
  void panelsStayPutUnderThePointer() {
    form->ReplaceState(Enciphered(7, 250), "text");
    OpenBench();
    QVERIFY(QTest::qWaitForWindowActive(bench));
    bench->resize(bench->minimumSize().expandedTo(bench->minimumSizeHint()));
    auto* candidates = bench->findChild<QTreeWidget*>("PeriodCandidates");
    QScrollArea* panel = PanelOf(candidates);
    QTRY_VERIFY(panel->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(candidates->topLevelItemCount() > 1);
    const QRect row = candidates->visualItemRect(candidates->topLevelItem(1));
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum() / 2);
    const int scrolled = panel->verticalScrollBar()->value();
    QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_COMPARE(candidates->currentItem(), candidates->topLevelItem(1));
    QCOMPARE(panel->verticalScrollBar()->value(), scrolled);
    // Tab to the next control brings it into view.
    panel->verticalScrollBar()->setValue(0);
    auto* spin = bench->findChild<QWidget*>("PeriodSpin");
    // Top to bottom in view (at this least size the panel is narrower than the field's row).
    const auto inView = [&] {
      const QRect view = InWindow(panel->viewport());
      const QRect field = InWindow(spin);
      return field.top() >= view.top() && field.bottom() <= view.bottom();
    };
    QVERIFY(!inView());
    spin->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(inView());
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
    const int minimumWidth = std::max(bench->minimumSize().expandedTo(bench->minimumSizeHint()).width(),
                                      kestrune::BenchWindow::ComfortableWidth);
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
