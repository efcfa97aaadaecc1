// The bench's period view: a bar chart of the evidence for each period, and the choice of a period.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/period_finder.h"
#include "core/solver_state.h"
#include "ui/bench/derived_from.h"

class QBarSet;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

// Shows how strongly the ciphertext points at each period from 2 to 20 and at one group for the whole
// message (period = number of letters), strongest first in a list beside the chart, and lets the user pick
// any period from 1 to the number of letters. It never changes the solver state: choosing emits
// periodChosen, and the owner of the state decides.
class PeriodView : public QWidget {
  Q_OBJECT

 public:
  explicit PeriodView(QWidget* parent = nullptr);

  // Takes the ciphertext and the current period from state. The evidence is computed again only when the
  // ciphertext differs from the one it was last computed for; a new period only moves the marks. While
  // the view is hidden it only notes the input and does the work when it is shown. An empty ciphertext
  // gives an empty chart with a note and nothing to choose.
  void refresh(const bifid::SolverState& state);

  // Shows what settling the period by search found (a sentence) for the text of from, while that is the
  // text in front; nothing for "".
  void setSearchNote(const QString& note, const DerivedFrom& from);

 signals:
  // The user asked to settle the period by searching for the square under each candidate.
  void settleRequested();
  // The user asked to use this period (1 to the number of letters): Enter in the list or the period
  // field, or the "Use period" button.
  void periodChosen(std::int32_t period);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Brings the chart, the list and the marks up to the last input.
  void Update();
  // Recomputes the evidence for text_ and refills the chart and the list.
  void ShowEvidence();
  // Moves the strongest and current marks to their bars and rewrites the list's notes and the summary.
  void ShowMarks();
  void PlaceMarks();
  // Holds the summary at the height its text needs at its width.
  void FitSummary();
  // The chart's bar showing period (0 for the whole message, 1..19 for periods 20 down to 2), or -1.
  int CategoryOf(std::int32_t period) const;
  void ChooseFromList(QTreeWidgetItem* item);
  void UseSpinValue();
  // Shows the note of the period settled by search while it was made for the text in front.
  void ShowSearchNote();

  // The last input handed to refresh, replaced by every call; the evidence below is derived from text_.
  std::string text_;
  std::int32_t period_ = 0;
  bool stale_ = false;
  std::int32_t shownPeriod_ = -1;  // the state's period the field was last set from
  DerivedFrom now_;                // the text in front
  QString searchNoteText_;         // what settling by search last said, and for what
  DerivedFrom searchFrom_;

  std::string evidenceText_;                     // the ciphertext evidence_ was computed for
  bool evidenceValid_ = false;                   // false until the first computation
  std::vector<bifid::PeriodEvidence> evidence_;  // strongest first: periods 2..20 and the whole message
  std::vector<double> barScores_;                // per category, as drawn

  QChart* chart_;
  QChartView* chartView_;
  QBarSet* bars_;
  QGraphicsSimpleTextItem* strongestMark_;
  QGraphicsSimpleTextItem* currentMark_;
  QLabel* summary_;
  QTreeWidget* candidates_;
  QSpinBox* spin_;
  QPushButton* use_;
  QPushButton* settle_;
  QLabel* searchNote_;
};

}  // namespace kestrune
