// The bench: a second window that arranges the solving views around the one solver state the main form
// owns, and the hook that opens it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/solver_state.h"
#include "ui/bench/board_view.h"
#include "ui/bench/derived_from.h"

class QDialog;
class QDockWidget;
class QMenu;
class TBifid_GUI;

namespace kestrune {

class CribView;
class KeyGrid;
class KeywordView;
class NotesBox;
class PeriodView;
class SearchView;
class StatusLine;
class WorksheetView;

// The bench window ("Kestrune Bench"): key grid, worksheet view, period chart, cribs, search and notes in
// docks, the status line below, and File, Edit and View menus. Every change goes through the form's
// operations; every view is redrawn from form.State() after each change, at once when it is visible and
// otherwise when it is next shown. Views never talk to each other: this window wires what one asks to the
// form or to the view that shows it. Closing the window only hides it.
class BenchWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit BenchWindow(TBifid_GUI& form, QWidget* parent = nullptr);
  ~BenchWindow() override;

  // Sizes and moves the window, before it is first shown, to stand beside mainWindow inside the available
  // area of mainWindow's screen, its frame included: right of it where there is room, else left of it,
  // narrower than PreferredSize (down to ComfortableWidth) when that makes it fit, else overlapping it at
  // the screen's right edge.
  // Never larger than the area. The window's minimum size (its panels scroll) lets it be maximised on a
  // 1366 x 768 screen, and on a 1920 x 1080 one at twice the scale.
  void PlaceBeside(const QWidget& mainWindow);

  static constexpr QSize PreferredSize{1240, 780};
  // Narrower than this, the bench would rather overlap the main window than stand beside it.
  static constexpr int ComfortableWidth = 760;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing the bench ends a search under way.
  void closeEvent(QCloseEvent* event) override;

 private:
  // A view that is redrawn from the state: at once while it can be seen, else when it comes into view. A
  // view that reads only part of the state names that part (input), and is redrawn only when it changed.
  struct LiveView {
    QWidget* widget;
    std::function<void(const bifid::SolverState&)> refresh;
    std::function<std::string(const bifid::SolverState&)> input;
    QDockWidget* dock = nullptr;  // the dock it sits in, if any
    bool dockShown = true;        // false while its dock is closed or a tab behind another
    std::string lastInput;
    bool drawn = false;
    bool stale = true;
  };

  template <typename View>
  void Follow(View* view, std::function<std::string(const bifid::SolverState&)> input = {});
  void Refresh(LiveView& view);
  static bool Seen(const LiveView& view);
  QDockWidget* AddDock(QWidget* view, const QString& title, const char* objectName, Qt::DockWidgetArea area);
  void BuildMenus();
  // Help > Keyboard: every key of the bench and the main window, in a window of its own.
  void ShowKeyboardMap();
  void StateChanged();
  void ExtrasChanged();
  // Writes cells (a letter, or '.' to leave the cell) into the square, one step named stepName.
  void ApplyForcedCells(const QString& forcedCells, const QString& stepName);
  // Shows in the grid and the worksheet the chosen searched square while the search panel is in front and
  // has one, else the board's previewed cells while the board can be seen and has some, else the chosen
  // crib placement's: of those, only a preview made for the state in front (Holds), and the board's marks
  // on the worksheet likewise.
  void ShowPreview();
  // The state in front, as every derived result is compared with it.
  DerivedFrom Now() const;
  // Writes a searched square's cells (a letter, or '.' to leave the cell) under its period, one step; a
  // square found for another state than the one in front writes nothing.
  void TakeSearched(std::int32_t period, const QString& cells, const DerivedFrom& from);
  // Shows the search panel in front.
  void ShowSearch();

  TBifid_GUI& form_;
  std::vector<LiveView> views_;
  std::vector<QDockWidget*> docks_;
  KeyGrid* keyGrid_;
  WorksheetView* worksheet_;
  PeriodView* periodView_;
  CribView* cribView_;
  BoardView* boardView_;
  QString cribCells_;  // the chosen crib placement's forced cells, empty for none
  std::int32_t cribPeriod_ = 0, cribOffset_ = 0;
  QString cribLetters_;
  DerivedFrom cribFrom_;
  BoardMarks boardMarks_;  // the board's previewed cells (empty for none) and worksheet marks
  QString searchCells_;    // the chosen searched square's cells, empty for none
  std::int32_t searchPeriod_ = 0;
  DerivedFrom searchFrom_;
  bool searchSeen_ = false;  // the search panel is in front of its tabs
  NotesBox* notes_;
  SearchView* searchView_;
  KeywordView* keywordView_;
  QString keywordCells_;  // the keyword view's chosen square, empty for none
  QDockWidget* searchDock_;
  StatusLine* status_;
  QDialog* keyboardMap_ = nullptr;
};

// Makes the form's BenchRequested (the Bench button, F2) open the one bench window, or bring it to the
// front when it is open. The window is made at the first request; furnish, when given, is called once
// right after, so that other parts of the program can add their actions (the File menu's objectName is
// "FileMenu", the Edit menu's "EditMenu"). Closing the bench loses nothing: its views, size and place stay
// until the form is destroyed, which destroys the bench too. Call once per form.
void AttachBench(TBifid_GUI& form, std::function<void(QMainWindow&)> furnish = {});

}  // namespace kestrune
