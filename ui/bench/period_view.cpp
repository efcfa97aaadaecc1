// The bench's period view: the evidence chart, the marks on it, and the keyboard choice of a period.
#include "ui/bench/period_view.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/period_trust.h"
#include "ui/bench/legible_colour.h"

namespace kestrune {

namespace {

constexpr std::int32_t FirstCharted = 2;
constexpr std::int32_t LastCharted = 20;
// Bars count from the bottom: the whole message lowest, then periods 20 down to 2 at the top, so that
// the chart reads top down like the list.
constexpr int WholeCategory = 0;
constexpr int CategoryCount = LastCharted - FirstCharted + 2;
constexpr int CategoryOfPeriod(std::int32_t period) { return LastCharted - period + 1; }

// Columns of the candidate list.
enum Column { PeriodColumn, EvidenceColumn, NoteColumn };

// A blue for ordinary bars and an orange for the strongest, apart for every common form of colour
// blindness; the strongest also carries a word, so colour is never the only sign.
const QColor BarColour(0x4a, 0x74, 0xa8);
const QColor StrongestColour(0xe6, 0x7e, 0x00);

QString ScoreText(double score) { return QString::number(score, 'f', 2); }

// A lead over the runner-up below bifid::ClearLead leaves the first place in doubt: the true period is then
// often one of those close behind, so they are named as worth trying.
constexpr std::size_t CloseNamed = 3;  // at most this many close periods are named

// Decimals enough to tell the ticks of an axis apart whose ticks lie step apart, and no more: the ticks
// are sums of floating-point steps, and "%g" would print the one that should be 0 as 1.38778e-17.
int TickDecimals(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  for (int decimals = 0; decimals < 4; ++decimals) {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return decimals;
  }
  return 4;
}

}  // namespace

PeriodView::PeriodView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Period evidence"));
  setAccessibleDescription(
      tr("How strongly the ciphertext points at each period, and the choice of the period to use."));

  bars_ = new QBarSet(tr("Evidence"));
  // The chart keeps its light paper in either palette; its bars stand out from it.
  bars_->setColor(Legible(BarColour, Qt::white));
  bars_->setBorderColor(Legible(BarColour, Qt::white).darker(130));
  bars_->setSelectedColor(Legible(StrongestColour, Qt::white));
  for (int category = 0; category < CategoryCount; ++category) bars_->append(0.0);
  // Bars lie on their side: the period labels then stand one under the other, readable however narrow
  // the view, and in the same order as the list beside the chart.
  auto* series = new QHorizontalBarSeries;
  series->setBarWidth(0.8);
  series->append(bars_);

  chart_ = new QChart;
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->legend()->hide();
  chart_->setMargins(QMargins(2, 2, 2, 2));
  chart_->setBackgroundRoundness(0);
  chart_->addSeries(series);
  QStringList categories{tr("whole")};
  for (std::int32_t period = LastCharted; period >= FirstCharted; --period)
    categories << QString::number(period);
  auto* periods = new QBarCategoryAxis;
  periods->setCategories(categories);
  periods->setTitleText(tr("Period"));
  periods->setTruncateLabels(false);
  QFont small = periods->labelsFont();  // twenty labels one under the other; the chart hides any that touch
  small.setPixelSize(9);
  periods->setLabelsFont(small);
  chart_->addAxis(periods, Qt::AlignLeft);
  series->attachAxis(periods);
  auto* scores = new QValueAxis;
  scores->setTitleText(tr("Evidence"));
  scores->setLabelFormat(QStringLiteral("%.0f"));
  chart_->addAxis(scores, Qt::AlignBottom);
  series->attachAxis(scores);

  strongestMark_ = new QGraphicsSimpleTextItem(tr("best"), chart_);
  QFont bold = strongestMark_->font();
  bold.setBold(true);
  strongestMark_->setFont(bold);
  currentMark_ = new QGraphicsSimpleTextItem(tr("\u25C0 current"), chart_);  // an arrow pointing at the bar
  strongestMark_->hide();
  currentMark_->hide();

  chartView_ = new QChartView(chart_);
  chartView_->setObjectName(QStringLiteral("PeriodChart"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setFocusPolicy(Qt::NoFocus);  // the list beside it holds the same figures for the keyboard
  // Small enough that the period's buttons beside it show without scrolling on a laptop's screen.
  chartView_->setMinimumSize(160, 130);
  chartView_->setAccessibleName(tr("Period evidence chart"));
  chartView_->setAccessibleDescription(
      tr("Bars of the evidence for each period from 2 to 20 and for the whole message as one group. The "
         "strongest bar is orange and marked \"best\"; the current period is marked \"current\". Clicking a "
         "bar picks it in the list."));

  summary_ = new QLabel;
  summary_->setObjectName(QStringLiteral("PeriodSummary"));
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setAccessibleName(tr("Period summary"));
  summary_->setAccessibleDescription(tr("The strongest period and the current one, in words."));
  // Its height follows its width (see eventFilter): the chart never gives up its room to it.
  summary_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  summary_->installEventFilter(this);

  candidates_ = new QTreeWidget;
  candidates_->setObjectName(QStringLiteral("PeriodCandidates"));
  candidates_->setColumnCount(3);
  candidates_->setHeaderLabels({tr("Period"), tr("Evidence"), tr("Note")});
  candidates_->setRootIsDecorated(false);
  candidates_->setUniformRowHeights(true);
  candidates_->setAllColumnsShowFocus(true);
  candidates_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Every column as wide as its text; a narrow panel gives the list a scroll bar of its own.
  candidates_->header()->setStretchLastSection(false);
  candidates_->setAccessibleName(tr("Candidate periods"));
  candidates_->setAccessibleDescription(
      tr("Periods 2 to 20 and the whole message, strongest evidence first; each row's tip tells how many "
         "letter pairs it was measured on. Enter uses the selected period."));
  candidates_->setToolTip(
      tr("Enter uses the selected period. Ctrl+3 comes here from anywhere in the bench."));
  auto* candidatesLabel = new QLabel(tr("&Candidates:"));
  candidatesLabel->setBuddy(candidates_);

  spin_ = new QSpinBox;
  spin_->setObjectName(QStringLiteral("PeriodSpin"));
  spin_->setRange(1, 1);
  spin_->setAccessibleName(tr("Period to use"));
  spin_->setAccessibleDescription(
      tr("Any period from 1 to the number of letters; the last one is the whole message as one group. "
         "Enter uses it."));
  spin_->setToolTip(tr("Any period from 1 to the number of letters. Enter uses it."));
  spin_->installEventFilter(this);
  auto* spinLabel = new QLabel(tr("Peri&od:"));
  spinLabel->setBuddy(spin_);

  use_ = new QPushButton(tr("U&se period"));
  use_->setObjectName(QStringLiteral("UsePeriod"));
  use_->setAccessibleName(tr("Use period"));
  use_->setAccessibleDescription(tr("Makes the period in the field the one the worksheet is read with."));
  use_->setToolTip(
      tr("Makes the period in the field the one the worksheet is read with (Enter in the field or "
         "the list does the same)."));

  // Search settles what the evidence leaves in doubt; the search view does the work and reports here.
  settle_ = new QPushButton(tr("Settle b&y search"));
  settle_->setObjectName(QStringLiteral("SettleBySearch"));
  settle_->setAccessibleDescription(tr(
      "Searches for the square under the candidate periods, strongest first, until one reads as English."));
  searchNote_ = new QLabel;
  searchNote_->setObjectName(QStringLiteral("PeriodSearchNote"));
  searchNote_->setWordWrap(true);
  searchNote_->setAccessibleName(tr("Period settled by search"));
  searchNote_->setAccessibleDescription(
      tr("The period under which a searched square read as English, or "
         "which periods were tried."));
  searchNote_->hide();

  auto* chooser = new QHBoxLayout;
  chooser->addWidget(spinLabel);
  chooser->addWidget(spin_, 1);
  chooser->addWidget(use_);
  auto* side = new QVBoxLayout;
  side->addWidget(candidatesLabel);
  side->addWidget(candidates_, 1);
  side->addLayout(chooser);
  side->addWidget(settle_);
  side->addWidget(searchNote_);
  auto* main = new QVBoxLayout;
  main->addWidget(chartView_, 1);
  main->addWidget(summary_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(main, 3);
  layout->addLayout(side, 2);
  setTabOrder(candidates_, spin_);
  setTabOrder(spin_, use_);
  setTabOrder(use_, settle_);
  // The keyboard comes to the view in its list, where Enter uses the period chosen; the chart has no keys.
  setFocusProxy(candidates_);

  connect(chart_, &QChart::plotAreaChanged, this, &PeriodView::PlaceMarks);
  connect(bars_, &QBarSet::clicked, this, [this](int category) {
    const std::int32_t period =
        category == WholeCategory ? std::int32_t(text_.size()) : LastCharted + 1 - std::int32_t(category);
    for (int row = 0; row < candidates_->topLevelItemCount(); ++row) {
      QTreeWidgetItem* item = candidates_->topLevelItem(row);
      if (item->data(PeriodColumn, Qt::UserRole).toInt() == period) candidates_->setCurrentItem(item);
    }
  });
  connect(candidates_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) spin_->setValue(item->data(PeriodColumn, Qt::UserRole).toInt());
  });
  connect(candidates_, &QTreeWidget::itemActivated, this, &PeriodView::ChooseFromList);
  connect(use_, &QPushButton::clicked, this, &PeriodView::UseSpinValue);
  connect(settle_, &QPushButton::clicked, this, &PeriodView::settleRequested);

  Update();
}

void PeriodView::refresh(const bifid::SolverState& state) {
  const auto letters = static_cast<std::size_t>(std::clamp(state.CipherLen, 0, bifid::CipherCapacity));
  text_.assign(state.CipherText, letters);
  period_ = state.Period;
  now_ = DerivedFrom::Of(state, {}, TextPart);
  ShowSearchNote();
  stale_ = true;
  if (isVisible()) Update();
}

void PeriodView::setSearchNote(const QString& note, const DerivedFrom& from) {
  searchNoteText_ = note;
  searchFrom_ = from;
  ShowSearchNote();
}

void PeriodView::ShowSearchNote() {
  const bool holds = !searchNoteText_.isEmpty() && Holds(searchFrom_, now_);
  const QString text = holds ? searchNoteText_ : QString();
  if (searchNote_->text() != text) searchNote_->setText(text);
  searchNote_->setVisible(holds);
}

void PeriodView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Update();
}

bool PeriodView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == summary_ && event->type() == QEvent::Resize) FitSummary();
  if (watched == spin_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      spin_->interpretText();  // a number typed but not yet taken counts
      UseSpinValue();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PeriodView::Update() {
  stale_ = false;
  const auto letters = static_cast<std::int32_t>(text_.size());
  const bool newText = !evidenceValid_ || evidenceText_ != text_;
  if (!newText && period_ == shownPeriod_) return;  // a change of the square: nothing here moves
  if (newText) ShowEvidence();
  shownPeriod_ = period_;

  spin_->setEnabled(letters > 0);
  use_->setEnabled(letters > 0);
  spin_->setRange(1, std::max(1, letters));
  // The field and the list follow the state's period; with none yet they offer the strongest.
  std::int32_t offered = period_;
  if (offered < 1 || offered > letters) offered = evidence_.empty() ? 1 : evidence_.front().Period;
  spin_->setValue(offered);
  for (int row = 0; row < candidates_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = candidates_->topLevelItem(row);
    if (item->data(PeriodColumn, Qt::UserRole).toInt() == offered) {
      const QSignalBlocker quiet(candidates_);  // the field already shows it
      candidates_->setCurrentItem(item);
    }
  }
  ShowMarks();
}

void PeriodView::ShowEvidence() {
  evidenceText_ = text_;
  evidenceValid_ = true;
  evidence_.clear();
  const auto letters = static_cast<std::int32_t>(text_.size());
  if (letters >= FirstCharted) {
    // Periods of the whole length or more all read the message as one group: that is the last bar.
    const std::int32_t last = std::min(LastCharted, letters - 1);
    if (last >= FirstCharted) evidence_ = bifid::RankPeriods(text_, FirstCharted, last);
    for (const bifid::PeriodEvidence& whole : bifid::RankPeriods(text_, letters, letters))
      evidence_.push_back(whole);
    std::stable_sort(
        evidence_.begin(), evidence_.end(),
        [](const bifid::PeriodEvidence& a, const bifid::PeriodEvidence& b) { return a.Score > b.Score; });
  }

  barScores_.assign(CategoryCount, 0.0);
  for (const bifid::PeriodEvidence& entry : evidence_) {
    const int category = CategoryOf(entry.Period);
    if (category >= 0) barScores_[std::size_t(category)] = entry.Score;
  }
  for (int category = 0; category < CategoryCount; ++category)
    bars_->replace(category, barScores_[std::size_t(category)]);
  const auto [lowest, highest] = std::minmax_element(barScores_.begin(), barScores_.end());
  const double top = std::max(*highest, 0.0), bottom = std::min(*lowest, 0.0);
  // Room beyond the longest bar for its marks.
  auto* scores = static_cast<QValueAxis*>(chart_->axes(Qt::Horizontal).front());
  scores->setRange(bottom, top > bottom ? top + (top - bottom) * 0.45 : 1.0);
  scores->applyNiceNumbers();  // round ticks
  const double step = (scores->max() - scores->min()) / std::max(1, scores->tickCount() - 1);
  scores->setLabelFormat(QStringLiteral("%.%1f").arg(TickDecimals(step)));

  const QSignalBlocker quiet(candidates_);
  candidates_->clear();
  QList<QTreeWidgetItem*> items;
  for (const bifid::PeriodEvidence& entry : evidence_) {
    auto* item = new QTreeWidgetItem;
    item->setText(PeriodColumn, entry.Period == letters && letters > 0 ? tr("whole (%1)").arg(entry.Period)
                                                                       : QString::number(entry.Period));
    item->setData(PeriodColumn, Qt::UserRole, entry.Period);
    item->setText(EvidenceColumn, ScoreText(entry.Score));
    item->setTextAlignment(EvidenceColumn, Qt::AlignRight | Qt::AlignVCenter);
    const QString samples = tr("Measured on %n letter pairs.", nullptr, entry.Samples);
    for (int column : {PeriodColumn, EvidenceColumn, NoteColumn}) item->setToolTip(column, samples);
    items << item;
  }
  candidates_->addTopLevelItems(items);
}

int PeriodView::CategoryOf(std::int32_t period) const {
  const auto letters = static_cast<std::int32_t>(text_.size());
  if (letters > 0 && period == letters) return WholeCategory;
  if (period >= FirstCharted && period <= LastCharted && period < letters) return CategoryOfPeriod(period);
  return -1;
}

void PeriodView::ShowMarks() {
  const auto letters = static_cast<std::int32_t>(text_.size());
  const bool strongestKnown = !evidence_.empty() && evidence_.front().Samples > 0;
  const std::int32_t strongest = strongestKnown ? evidence_.front().Period : 0;

  bars_->deselectAllBars();
  if (strongestKnown) bars_->selectBar(CategoryOf(strongest));

  // The periods whose evidence is within ClearLead of the strongest, strongest first.
  std::vector<std::int32_t> close;
  for (std::size_t i = 1; strongestKnown && i < evidence_.size() && close.size() < CloseNamed; ++i) {
    if (evidence_.front().Score - evidence_[i].Score >= bifid::ClearLead) break;
    close.push_back(evidence_[i].Period);
  }
  const auto periodName = [letters](std::int32_t period) {
    return period == letters ? tr("the whole message as one group") : tr("period %1").arg(period);
  };

  for (int row = 0; row < candidates_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = candidates_->topLevelItem(row);
    const std::int32_t period = item->data(PeriodColumn, Qt::UserRole).toInt();
    QStringList notes;
    if (strongestKnown && period == strongest) notes << tr("strongest");
    if (std::find(close.begin(), close.end(), period) != close.end()) notes << tr("close behind");
    if (period == period_) notes << tr("current");
    item->setText(NoteColumn, notes.join(QStringLiteral(", ")));
  }

  QString text;
  if (letters == 0) {
    text = tr("No ciphertext yet: paste one in the main window to see the evidence for each period.");
  } else if (!strongestKnown) {
    text = tr("Too few letters to measure any period.");
  } else {
    const double lead = evidence_.size() > 1 ? evidence_[0].Score - evidence_[1].Score : 0.0;
    const bifid::FirstPlaceTrust trust = bifid::TrustOfFirstPlace(letters, lead);
    // On a short text the chart still shows what there is, but says first that it means little.
    if (trust.TooShort)
      text = tr("Only %n letters: too few for the evidence to mean much. On texts shorter than %1 letters "
                "the strongest period is the true one less than half the time, so try the periods near the "
                "top and let the worksheet decide.",
                nullptr, letters)
                 .arg(bifid::TooShortBelow) +
             u' ';
    // Random letters always rank some period first: a strongest no stronger than theirs shows nothing.
    const bool standsOut = bifid::PeriodStandsOut(letters, evidence_.front().Score);
    if (!standsOut) text += tr("No period stands out.") + u' ';
    text += tr("Strongest: %1 (evidence %2), marked \"best\".")
                .arg(periodName(strongest), ScoreText(evidence_.front().Score));
    if (!standsOut)
      text += u' ' + tr("Random letters of this length show as much one time in twenty: the text may be too "
                        "short, or not a periodic Bifid.");
    if (!close.empty()) {
      QStringList names;
      for (const std::int32_t period : close) names << periodName(period);
      text += u' ' + tr("Close behind: %1. The evidence does not settle it; try these too.")
                         .arg(names.join(QStringLiteral(", ")));
    }
    if (!standsOut) {
      // How often such a lead was right was measured on Bifid texts; this one may be none.
    } else if (!trust.TooShort && trust.Clear) {
      text += u' ' + tr("Its lead is clear: on English texts of %1 letters or more with such a lead, the "
                        "strongest was the true period %2 % of the time.")
                         .arg(trust.MeasuredLetters)
                         .arg(trust.PercentRight);
    } else if (!trust.TooShort) {
      text += u' ' + tr("Its lead is small: on English texts of %1 letters or more with such a lead, the "
                        "strongest was the true period %2 % of the time, and the true one was among the "
                        "first three %3 % of the time.")
                         .arg(trust.MeasuredLetters)
                         .arg(trust.PercentRight)
                         .arg(trust.PercentInFirstThree);
    }
  }
  if (letters > 0) {
    if (period_ < 1) {
      text += u' ' + tr("No period chosen yet.");
    } else if (CategoryOf(period_) >= 0) {
      text += u' ' + tr("Current period: %1, marked \"current\".").arg(period_);
    } else {
      text += u' ' + tr("Current period: %1, not charted.").arg(period_);
    }
  }
  summary_->setText(text);
  FitSummary();
  PlaceMarks();
}

void PeriodView::FitSummary() {
  // A word-wrapped label asks for the height of its lines at one width but is laid out at another; held
  // at the height its text needs at its real width, it makes the view as tall as chart and text need (the
  // panel scrolls when that is more than it has) instead of being drawn over the chart's axis.
  const int width = summary_->width() > 0 ? summary_->width() : summary_->sizeHint().width();
  const int needed = summary_->heightForWidth(width);
  if (needed > 0 && summary_->height() != needed) summary_->setFixedHeight(needed);
}

void PeriodView::PlaceMarks() {
  QAbstractSeries* series = chart_->series().front();
  const auto place = [&](QGraphicsSimpleTextItem* mark, std::int32_t period, qreal shift) {
    const int category = CategoryOf(period);
    if (category < 0) {
      mark->hide();
      return;
    }
    const double score = std::max(barScores_[std::size_t(category)], 0.0);
    const QPointF end = chart_->mapToPosition(QPointF(score, category), series);
    mark->setPos(end.x() + 3 + shift, end.y() - mark->boundingRect().height() / 2);
    mark->show();
  };
  const bool strongestKnown = !evidence_.empty() && evidence_.front().Samples > 0;
  const std::int32_t strongest = strongestKnown ? evidence_.front().Period : 0;
  place(strongestMark_, strongest, 0);
  // Beside the strongest bar the current mark follows its word.
  place(currentMark_, period_, period_ == strongest ? strongestMark_->boundingRect().width() + 4 : 0);
}

void PeriodView::ChooseFromList(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  spin_->setValue(item->data(PeriodColumn, Qt::UserRole).toInt());
  UseSpinValue();
}

void PeriodView::UseSpinValue() {
  if (text_.empty()) return;
  emit periodChosen(spin_->value());
}

}  // namespace kestrune
