// The bench window: docks, menus, the wiring between the views and the form, and opening on request.
#include "ui/bench/bench_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTextBrowser>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "ui/bench/board_view.h"
#include "ui/bench/crib_view.h"
#include "ui/bench/key_grid.h"
#include "ui/bench/keyboard_map.h"
#include "ui/bench/keyword_view.h"
#include "ui/bench/notes_box.h"
#include "ui/bench/period_view.h"
#include "ui/bench/search_view.h"
#include "ui/bench/status_line.h"
#include "ui/bench/worksheet_view.h"
#include "ui/main_form.h"

namespace kestrune {

namespace {

// A panel's scroll area, which sizes the panel itself: as wide as the view, and as tall as the view or
// the least height the panel can take at that width. A panel with a wrapping label would otherwise be
// given the height it would like, and scroll while its lists could still shrink.
class PanelScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    Fit();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::LayoutRequest) Fit();
    return handled;
  }

 private:
  void Fit() {
    QWidget* page = widget();
    if (page == nullptr || fitting_) return;
    fitting_ = true;
    const QSize view = maximumViewportSize();
    const QSize least = page->minimumSizeHint().expandedTo(page->minimumSize());
    const auto heightFor = [&](int width) {
      const QLayout* layout = page->layout();
      return layout != nullptr && layout->hasHeightForWidth()
                 ? std::max(least.height(), layout->totalMinimumHeightForWidth(width))
                 : least.height();
    };
    int width = std::max(view.width(), least.width());
    int height = heightFor(width);
    if (height > view.height()) {  // the vertical scroll bar takes its room
      width = std::max(view.width() - verticalScrollBar()->sizeHint().width(), least.width());
      height = heightFor(width);
    }
    page->resize(
        width, std::max(height, view.height() -
                                    (width > view.width() ? horizontalScrollBar()->sizeHint().height() : 0)));
    fitting_ = false;
  }

  bool fitting_ = false;
};

}  // namespace

BenchWindow::BenchWindow(TBifid_GUI& form, QWidget* parent) : QMainWindow(parent), form_(form) {
  setObjectName(QStringLiteral("BenchWindow"));
  setWindowTitle(tr("Kestrune Bench"));
  setAccessibleName(tr("Kestrune Bench"));
  setAccessibleDescription(tr("The bench: tools for solving the ciphertext of the main window."));
  // Closing the main window ends the program even while the bench is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  setDockNestingEnabled(true);

  // The key square and the notes down the left, the worksheet in the middle, and below it the period
  // chart and the cribs as tabs, one for each stage of the solve (a hidden tab does no work). Made in
  // the order the Tab key visits them.
  setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
  keyGrid_ = new KeyGrid(this);
  keyGrid_->setObjectName(QStringLiteral("KeyGrid"));
  QDockWidget* keyDock = AddDock(keyGrid_, tr("Key square"), "KeyDock", Qt::LeftDockWidgetArea);
  Follow(keyGrid_);

  worksheet_ = new WorksheetView(this);
  worksheet_->setToolTip(
      tr("Arrows move over the symbols, Space picks a letter's cell, Escape drops the pick. "
         "Ctrl+2 comes here from anywhere in the bench."));
  setCentralWidget(worksheet_);
  Follow(worksheet_);

  periodView_ = new PeriodView(this);
  periodView_->setObjectName(QStringLiteral("PeriodView"));
  QDockWidget* periodDock = AddDock(periodView_, tr("Period"), "PeriodDock", Qt::BottomDockWidgetArea);
  // The chart reads the ciphertext and the period alone; a change of the square leaves it be.
  Follow(periodView_, [](const bifid::SolverState& state) {
    const auto letters = std::size_t(std::clamp(state.CipherLen, 0, bifid::CipherCapacity));
    return std::string(state.CipherText, letters) + '|' + std::to_string(state.Period);
  });

  cribView_ = new CribView(this);
  cribView_->setObjectName(QStringLiteral("CribView"));
  QDockWidget* cribDock = AddDock(cribView_, tr("Cribs"), "CribDock", Qt::BottomDockWidgetArea);
  tabifyDockWidget(periodDock, cribDock);
  Follow(cribView_);

  // The board reads the placed cribs with the ciphertext, the period and the square.
  boardView_ = new BoardView(this);
  boardView_->setObjectName(QStringLiteral("BoardView"));
  QDockWidget* boardDock = AddDock(boardView_, tr("Board"), "BoardDock", Qt::BottomDockWidgetArea);
  tabifyDockWidget(cribDock, boardDock);
  Follow(boardView_, [](const bifid::SolverState& state) {
    const auto letters = std::size_t(std::clamp(state.CipherLen, 0, bifid::CipherCapacity));
    return std::string(state.CipherText, letters) + '|' + std::to_string(state.Period) + '|' +
           std::string(state.KeySquare, std::size_t(bifid::CellCount));
  });
  periodDock->raise();

  searchView_ = new SearchView(this);
  searchView_->setObjectName(QStringLiteral("SearchView"));
  // The keyword search shares the panel: both look for the square, one at a time.
  keywordView_ = new KeywordView(this);
  keywordView_->setObjectName(QStringLiteral("KeywordView"));
  // A plain layout rather than a splitter: the panel's scroll area then learns the height its wrapping
  // notes need at its width.
  auto* searchPanel = new QWidget(this);
  searchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* searchLayout = new QVBoxLayout(searchPanel);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->addWidget(searchView_, 3);
  searchLayout->addWidget(keywordView_, 2);
  searchDock_ = AddDock(searchPanel, tr("Search"), "SearchDock", Qt::BottomDockWidgetArea);
  tabifyDockWidget(boardDock, searchDock_);
  periodDock->raise();
  // A search starts from the state as it is when asked, whether or not its tab is in front: it is told of
  // every change (a copy, nothing more), not only while seen.
  searchView_->refresh(form_.State());
  keywordView_->refresh(form_.State());
  // The tabs are switched from the keyboard with Ctrl+3, Ctrl+4, Ctrl+6 and Ctrl+7 (the View menu), which
  // also put the focus in the panel; Tab does not stop on the tab bar itself.
  for (QTabBar* tabs : findChildren<QTabBar*>()) {
    tabs->setObjectName(QStringLiteral("PanelTabs"));
    tabs->setFocusPolicy(Qt::NoFocus);
  }

  notes_ = new NotesBox(this);
  notes_->setObjectName(QStringLiteral("BenchNotes"));
  notes_->setTabChangesFocus(true);
  notes_->setPlaceholderText(tr("Notes on this solve"));
  notes_->setToolTip(tr("Tab leaves the notes. Ctrl+5 comes here from anywhere in the bench."));
  notes_->setAccessibleName(tr("Notes"));
  notes_->setAccessibleDescription(tr("Your notes on this solve, kept with it. Tab leaves the box."));
  QDockWidget* notesDock = AddDock(notes_, tr("Notes"), "NotesDock", Qt::LeftDockWidgetArea);

  status_ = new StatusLine(this);
  setStatusBar(status_);
  Follow(status_);

  resize(PreferredSize);
  resizeDocks({keyDock, notesDock}, {480, 200}, Qt::Vertical);
  // As wide as the key panel's controls, so that only a small screen makes it scroll.
  resizeDocks({keyDock}, {keyGrid_->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)},
              Qt::Horizontal);
  // High enough that each panel's main action shows without scrolling on a laptop's screen.
  resizeDocks({periodDock}, {330}, Qt::Vertical);

  connect(keyGrid_, &KeyGrid::cellEdited, &form_, &TBifid_GUI::SetCell);
  connect(keyGrid_, &KeyGrid::squareFilled, &form_,
          [this](const QString& cells) { form_.SetSquare(cells.toStdString(), tr("Keyword fill")); });
  connect(keyGrid_, &KeyGrid::relabelRequested, &form_, &TBifid_GUI::Relabel);
  connect(worksheet_, &WorksheetView::letterClicked, keyGrid_, &KeyGrid::highlightLetter);
  connect(periodView_, &PeriodView::periodChosen, &form_, &TBifid_GUI::SetAnyPeriod);
  connect(cribView_, &CribView::previewChanged, this, [this](const CribPreview& preview) {
    cribCells_ = preview.Period != 0 ? preview.ForcedCells : QString();
    cribPeriod_ = preview.Period;
    cribOffset_ = preview.Offset;
    cribLetters_ = preview.Crib;
    cribFrom_ = preview.From;
    ShowPreview();
  });
  connect(cribView_, &CribView::applyRequested, this,
          [this](const QString& cells) { ApplyForcedCells(cells, tr("Apply crib")); });
  connect(cribView_, &CribView::cribsChanged, &form_, &TBifid_GUI::SetCribs);
  const auto place = [this](const QString& crib, std::int32_t period, std::int32_t offset) {
    PlacedCribList placed = form_.PlacedCribs();
    const PlacedCribEntry entry{crib, period, offset};
    if (!placed.contains(entry)) placed.append(entry);
    form_.SetPlacedCribs(placed);
  };
  connect(cribView_, &CribView::placeRequested, this, place);
  // A word guessed in place in the worksheet goes on the board the same way.
  connect(worksheet_, &WorksheetView::placeRequested, this, place);
  connect(boardView_, &BoardView::placedCribsChanged, &form_, &TBifid_GUI::SetPlacedCribs);
  connect(boardView_, &BoardView::applyRequested, this, &BenchWindow::ApplyForcedCells);
  connect(boardView_, &BoardView::marksChanged, this, [this](const BoardMarks& marks) {
    boardMarks_ = marks;
    ShowPreview();
  });
  connect(boardDock, &QDockWidget::visibilityChanged, this, [this] { ShowPreview(); });
  connect(searchView_, &SearchView::previewChanged, this,
          [this](std::int32_t period, const QString& cells, const DerivedFrom& from) {
            searchCells_ = cells;
            searchPeriod_ = period;
            searchFrom_ = from;
            ShowPreview();
          });
  // A tab behind another stays "visible": only the dock's signal tells whether the search can be seen.
  connect(searchDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    searchSeen_ = visible;
    ShowPreview();
  });
  connect(searchView_, &SearchView::takeRequested, this, &BenchWindow::TakeSearched);
  // A keyword match previews and is taken as a searched square is; the one chosen last shows, and a keyword
  // preview that goes takes only itself away.
  connect(keywordView_, &KeywordView::previewChanged, this,
          [this](std::int32_t period, const QString& cells, const DerivedFrom& from) {
            const bool shown = !keywordCells_.isEmpty() && searchCells_ == keywordCells_;
            keywordCells_ = cells;
            if (cells.isEmpty() && !shown) return;
            searchCells_ = cells;
            searchPeriod_ = period;
            searchFrom_ = from;
            ShowPreview();
          });
  connect(keywordView_, &KeywordView::takeRequested, this, &BenchWindow::TakeSearched);
  connect(keywordView_, &KeywordView::relabelRequested, &form_, &TBifid_GUI::Relabel);
  // One search at a time, the one asked for last: the two would share the processor, each at half speed.
  connect(searchView_, &SearchView::runningChanged, keywordView_, [this](bool running) {
    if (running) keywordView_->stop(tr("Stopped: the square search started."));
  });
  connect(keywordView_, &KeywordView::runningChanged, searchView_, [this](bool running) {
    if (running) searchView_->stop();
  });
  connect(periodView_, &PeriodView::settleRequested, this, [this] {
    ShowSearch();
    searchView_->settlePeriod();
  });
  connect(searchView_, &SearchView::periodSettled, periodView_,
          [this](std::int32_t, const QString& note, const DerivedFrom& from) {
            periodView_->setSearchNote(note, from);
          });
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] { form_.SetNotes(notes_->Notes()); });
  // On a small screen a panel scrolls; the control the keyboard moves to is scrolled into view (see
  // eventFilter), and nothing else moves a panel under the pointer.
  qApp->installEventFilter(this);

  connect(&form_, &TBifid_GUI::StateChanged, this, &BenchWindow::StateChanged);
  connect(&form_, &TBifid_GUI::ExtrasChanged, this, &BenchWindow::ExtrasChanged);
  connect(&form_, &TBifid_GUI::PuzzleStarted, cribView_, &CribView::clearCrib);
  BuildMenus();
  ExtrasChanged();
}

BenchWindow::~BenchWindow() {
  // The base class takes the docks and views down after this object's members are gone; by then none of
  // them may reach views_ through a signal or the event filter.
  disconnect(&form_, nullptr, this, nullptr);
  disconnect(searchDock_, nullptr, this, nullptr);
  disconnect(searchView_, nullptr, this, nullptr);
  disconnect(keywordView_, nullptr, this, nullptr);
  qApp->removeEventFilter(this);
  for (const LiveView& live : views_) {
    live.widget->removeEventFilter(this);
    if (live.dock != nullptr) disconnect(live.dock, nullptr, this, nullptr);
  }
}

template <typename View>
void BenchWindow::Follow(View* view, std::function<std::string(const bifid::SolverState&)> input) {
  LiveView live;
  live.widget = view;
  live.refresh = [view](const bifid::SolverState& state) { view->refresh(state); };
  live.input = std::move(input);
  views_.push_back(std::move(live));
  view->installEventFilter(this);
  // A dock that is a tab behind another keeps its widgets "visible"; only the dock tells whether it can
  // be seen.
  for (QWidget* up = view->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* dock = qobject_cast<QDockWidget*>(up)) {
      const std::size_t index = views_.size() - 1;
      views_[index].dock = dock;
      connect(dock, &QDockWidget::visibilityChanged, this, [this, index](bool visible) {
        LiveView& live = views_[index];
        live.dockShown = visible;
        if (visible && live.stale && live.widget->isVisible()) Refresh(live);
      });
      break;
    }
  }
}

bool BenchWindow::Seen(const LiveView& view) { return view.widget->isVisible() && view.dockShown; }

void BenchWindow::Refresh(LiveView& view) {
  view.stale = false;
  const bifid::SolverState& state = form_.State();
  if (view.input) {
    std::string input = view.input(state);
    if (view.drawn && input == view.lastInput) return;
    view.lastInput = std::move(input);
    view.drawn = true;
  }
  view.refresh(state);
}

QDockWidget* BenchWindow::AddDock(QWidget* view, const QString& title, const char* objectName,
                                  Qt::DockWidgetArea area) {
  auto* dock = new QDockWidget(title, this);
  dock->setObjectName(QLatin1StringView(objectName));
  // Each panel scrolls rather than hold the window larger than a small screen; on a large one the panel
  // fills its place and shows no scroll bar.
  auto* scroll = new PanelScroll(dock);
  scroll->setObjectName(QLatin1StringView(objectName) + QStringLiteral("Scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setMinimumSize(80, 60);
  scroll->setWidget(view);
  dock->setWidget(scroll);
  addDockWidget(area, dock);
  // A tab behind another is moved out of sight but stays "visible", and Tab would walk into it; disabled
  // while it is behind, its controls are skipped.
  connect(dock, &QDockWidget::visibilityChanged, scroll,
          [dock, scroll](bool visible) { scroll->setEnabled(visible || !dock->isVisible()); });
  docks_.push_back(dock);
  return dock;
}

void BenchWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  QAction* close = file->addAction(tr("&Close"), this, &QWidget::close);
  close->setObjectName(QStringLiteral("CloseAction"));
  // Ctrl+W wherever the platform's Close key is another one (Ctrl+F4 on some desktops).
  QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
    closeKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_W));
  close->setShortcuts(closeKeys);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("EditMenu"));
  // Text fields of the bench (the keyword, the notes) keep their own undo while they have the focus.
  QAction* undo = form_.UndoStack()->createUndoAction(this, tr("&Undo"));
  undo->setObjectName(QStringLiteral("UndoAction"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = form_.UndoStack()->createRedoAction(this, tr("&Redo"));
  redo->setObjectName(QStringLiteral("RedoAction"));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  // The same keys as in the main window.
  QAction* clear = edit->addAction(tr("&Clear square"), &form_, &TBifid_GUI::ClearSquare);
  clear->setObjectName(QStringLiteral("ClearSquareAction"));
  clear->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
  QAction* newPuzzle = edit->addAction(tr("&New puzzle"), &form_, &TBifid_GUI::NewPuzzle);
  newPuzzle->setObjectName(QStringLiteral("NewPuzzleAction"));
  newPuzzle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));

  // Each panel has a key that shows it and puts the keyboard focus in it.
  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->setObjectName(QStringLiteral("ViewMenu"));
  const auto goTo = [&](const QString& text, QKeyCombination key, QWidget* target) {
    QAction* action = view->addAction(text, this, [target] {
      for (QWidget* up = target; up != nullptr; up = up->parentWidget()) {
        if (auto* dock = qobject_cast<QDockWidget*>(up)) {
          dock->show();
          dock->raise();  // the front tab, when it shares a place with others
          dock->widget()->setEnabled(true);
        }
      }
      // A panel of several controls takes the focus in its first one.
      QWidget* focus = target;
      if (!(focus->focusPolicy() & Qt::TabFocus) && focus->focusProxy() == nullptr) {
        for (QWidget* child : target->findChildren<QWidget*>()) {
          if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(target)) {
            focus = child;
            break;
          }
        }
      }
      focus->setFocus(Qt::ShortcutFocusReason);
    });
    action->setShortcut(QKeySequence(key));
  };
  goTo(tr("Go to the &key square"), Qt::CTRL | Qt::Key_1, keyGrid_);
  goTo(tr("Go to the &worksheet"), Qt::CTRL | Qt::Key_2, worksheet_);
  goTo(tr("Go to the &period"), Qt::CTRL | Qt::Key_3, periodView_);
  goTo(tr("Go to the &cribs"), Qt::CTRL | Qt::Key_4, cribView_);
  goTo(tr("Go to the &notes"), Qt::CTRL | Qt::Key_5, notes_);
  goTo(tr("Go to the &board"), Qt::CTRL | Qt::Key_6, boardView_);
  goTo(tr("Go to the sea&rch"), Qt::CTRL | Qt::Key_7, searchView_);
  QAction* search = view->addAction(tr("Search for the s&quare"), this, [this] {
    ShowSearch();
    searchView_->start();
  });
  search->setObjectName(QStringLiteral("SearchAction"));
  search->setShortcut(QKeySequence(Qt::Key_F5));
  QAction* keywords = view->addAction(tr("Search the word &list for a keyword"), this, [this] {
    ShowSearch();
    keywordView_->start();
  });
  keywords->setObjectName(QStringLiteral("KeywordSearchAction"));
  keywords->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
  view->addSeparator();
  QMenu* panels = view->addMenu(tr("Panel&s"));
  panels->setObjectName(QStringLiteral("PanelsMenu"));
  for (QDockWidget* dock : docks_) panels->addAction(dock->toggleViewAction());

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  QAction* keys = help->addAction(tr("&Keyboard"), this, &BenchWindow::ShowKeyboardMap);
  keys->setObjectName(QStringLiteral("KeyboardAction"));
  keys->setShortcut(QKeySequence(Qt::Key_F1));
}

void BenchWindow::ShowKeyboardMap() {
  if (keyboardMap_ == nullptr) {
    keyboardMap_ = new QDialog(this);
    keyboardMap_->setObjectName(QStringLiteral("KeyboardMap"));
    keyboardMap_->setWindowTitle(tr("Keyboard"));
    auto* text = new QTextBrowser(keyboardMap_);
    text->setObjectName(QStringLiteral("KeyboardMapText"));
    text->setHtml(KeyboardMapHtml());
    text->setAccessibleName(tr("Keys of the bench"));
    text->setAccessibleDescription(tr("Every key of the bench and of the main window, and what it does."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, keyboardMap_);
    connect(buttons, &QDialogButtonBox::rejected, keyboardMap_, &QDialog::reject);
    auto* layout = new QVBoxLayout(keyboardMap_);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // At most the screen's height, so that Close can always be reached; the text scrolls.
    const QRect area = screen()->availableGeometry();
    keyboardMap_->resize(std::min(560, area.width() - 40), std::min(620, area.height() - 60));
  }
  keyboardMap_->show();
  keyboardMap_->raise();
  keyboardMap_->activateWindow();
}

void BenchWindow::PlaceBeside(const QWidget& mainWindow) {
  QScreen* screen = mainWindow.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect main = mainWindow.frameGeometry();
  // The window manager's frame is known for the main window only; the bench gets one like it.
  const QMargins frame(mainWindow.geometry().left() - main.left(), mainWindow.geometry().top() - main.top(),
                       main.right() - mainWindow.geometry().right(),
                       main.bottom() - mainWindow.geometry().bottom());
  const int frameWidth = frame.left() + frame.right();
  const QSize room = area.size().shrunkBy(frame);
  const QSize smallest = minimumSize().expandedTo(minimumSizeHint()).boundedTo(room);
  QSize size = PreferredSize.boundedTo(room).expandedTo(smallest);
  // The room beside the main window on either side, frame excluded.
  const int rightRoom = area.right() - main.right() - frameWidth;
  const int leftRoom = main.left() - area.left() - frameWidth;
  int x = 0;
  if (rightRoom >= size.width()) {
    x = main.right() + 1;
  } else if (leftRoom >= size.width()) {
    x = main.left() - size.width() - frameWidth;
  } else if (std::max(rightRoom, leftRoom) >= std::max(smallest.width(), ComfortableWidth)) {
    // Narrower than it would like, but beside the main window rather than over it.
    size.setWidth(std::max(rightRoom, leftRoom));
    x = rightRoom >= leftRoom ? main.right() + 1 : area.left();
  } else {
    x = area.right() + 1 - size.width() - frameWidth;
  }
  x = std::max(std::min(x, area.right() + 1 - size.width() - frameWidth), area.left());
  const int outerHeight = size.height() + frame.top() + frame.bottom();
  const int y = std::clamp(main.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outerHeight));
  resize(size);
  move(x, y);  // the frame's top left corner
}

void BenchWindow::StateChanged() {
  searchView_->refresh(form_.State());
  keywordView_->refresh(form_.State());
  for (LiveView& view : views_) {
    if (Seen(view)) {
      Refresh(view);
    } else {
      view.stale = true;
    }
  }
  ShowPreview();  // a preview of an earlier state goes, whether or not its view was told
}

DerivedFrom BenchWindow::Now() const { return DerivedFrom::Of(form_.State(), form_.PlacedCribs()); }

void BenchWindow::ShowPreview() {
  const DerivedFrom now = Now();
  const auto board = std::find_if(views_.begin(), views_.end(),
                                  [this](const LiveView& view) { return view.widget == boardView_; });
  const bool boardHolds = Holds(boardMarks_.From, now, boardMarks_.Cells.toStdString());
  if (boardHolds) {
    worksheet_->setBoardMarks(boardMarks_.Covered, boardMarks_.Fixed);
  } else {
    worksheet_->setBoardMarks({}, {});
  }
  if (searchSeen_ && searchDock_->isVisible() && !searchCells_.isEmpty() &&
      Holds(searchFrom_, now, searchCells_.toStdString())) {
    keyGrid_->setPreview(searchCells_);
    worksheet_->setPreview(searchPeriod_, 0, QString(), searchCells_);
  } else if (board != views_.end() && Seen(*board) && !boardMarks_.Cells.isEmpty() && boardHolds) {
    keyGrid_->setPreview(boardMarks_.Cells);
    worksheet_->setPreview(form_.State().Period, 0, QString(), boardMarks_.Cells);
  } else if (!cribCells_.isEmpty() && Holds(cribFrom_, now, cribCells_.toStdString())) {
    keyGrid_->setPreview(cribCells_);
    worksheet_->setPreview(cribPeriod_, cribOffset_, cribLetters_, cribCells_);
  } else {
    keyGrid_->setPreview(QString());
    worksheet_->setPreview(0, 0, QString(), QString());
  }
}

void BenchWindow::ApplyForcedCells(const QString& forcedCells, const QString& stepName) {
  std::string cells(form_.State().KeySquare, std::size_t(bifid::CellCount));
  for (int cell = 0; cell < bifid::CellCount && cell < forcedCells.size(); ++cell) {
    const QChar forced = forcedCells[cell];
    if (forced >= u'A' && forced <= u'Z') cells[std::size_t(cell)] = char(forced.unicode());
  }
  form_.SetSquare(cells, stepName);
}

void BenchWindow::TakeSearched(std::int32_t period, const QString& cells, const DerivedFrom& from) {
  if (!Holds(from, Now(), cells.toStdString())) return;
  bifid::SolverState state = form_.State();
  for (int cell = 0; cell < bifid::CellCount && cell < cells.size(); ++cell) {
    const QChar taken = cells[cell];
    if (taken >= u'A' && taken <= u'Z') state.KeySquare[cell] = char(taken.unicode());
  }
  // A period at or past the text's length reads it as one group, as any other such period does.
  const bool sameGroups = period >= state.CipherLen && state.Period >= state.CipherLen;
  if (period < 1 || period == state.Period || sameGroups) {
    form_.SetSquare(std::string(state.KeySquare, std::size_t(bifid::CellCount)), tr("Take searched square"));
  } else {
    // A square settled under another period reads only with that period: both change in one step.
    state.Period = period;
    form_.ReplaceState(state, tr("Take searched square"));
  }
}

void BenchWindow::ShowSearch() {
  searchDock_->show();
  searchDock_->raise();
  searchView_->setEnabled(true);
}

void BenchWindow::closeEvent(QCloseEvent* event) {
  searchView_->stop();
  keywordView_->stop();
  QMainWindow::closeEvent(event);
}

void BenchWindow::ExtrasChanged() {
  if (cribView_->cribs() != form_.Cribs()) cribView_->setCribs(form_.Cribs());
  cribView_->setPlacedCribs(form_.PlacedCribs());
  boardView_->setPlacedCribs(form_.PlacedCribs());
  searchView_->setPlacedCribs(form_.PlacedCribs());
  worksheet_->setPlacedCribs(form_.PlacedCribs());
  ShowPreview();
  if (notes_->Notes() != form_.Notes()) {
    const QSignalBlocker blocker(notes_);
    notes_->SetNotes(form_.Notes());
  }
}

bool BenchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Only the keyboard scrolls a panel to the control it moves to: a click, or a view that takes the
    // focus itself when results arrive, leaves the panel where the user put it.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    auto* now = qobject_cast<QWidget*>(watched);
    if (now != nullptr && now->window() == this &&
        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason)) {
      for (QWidget* up = now->parentWidget(); up != nullptr && up != this; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
          scroll->ensureWidgetVisible(now, 8, 8);
          break;
        }
      }
    }
    return false;
  }
  if (event->type() == QEvent::Show) {
    for (LiveView& view : views_) {
      if (view.widget == watched && view.stale && view.dockShown) Refresh(view);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

namespace {

// Holds the one bench of a form; a child of the form, so that the bench goes when the form goes.
class BenchKeeper : public QObject {
 public:
  BenchKeeper(TBifid_GUI& form, std::function<void(QMainWindow&)> furnish)
      : QObject(&form), form_(form), furnish_(std::move(furnish)) {
    connect(&form, &TBifid_GUI::BenchRequested, this, &BenchKeeper::Open);
  }

 private:
  void Open() {
    if (!window_) {
      // A window of its own, not the form's child: it is raised and arranged independently.
      window_ = std::make_unique<BenchWindow>(form_);
      if (furnish_) furnish_(*window_);
      window_->PlaceBeside(form_);
    }
    window_->show();
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
  }

  TBifid_GUI& form_;
  std::function<void(QMainWindow&)> furnish_;
  std::unique_ptr<BenchWindow> window_;
};

}  // namespace

void AttachBench(TBifid_GUI& form, std::function<void(QMainWindow&)> furnish) {
  new BenchKeeper(form, std::move(furnish));  // owned by the form
  // With a bench to open, its button joins the window's Tab order after the four controls it always
  // had, and Space presses it.
  if (auto* button = form.findChild<QPushButton*>(QStringLiteral("Bench")))
    button->setFocusPolicy(Qt::TabFocus);
}

}  // namespace kestrune
