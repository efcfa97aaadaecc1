// The bench window: docks, menus, the wiring between the views and the form, and opening on request.
#include "ui/bench/bench_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QUndoStack>
#include <algorithm>
#include <memory>

#include "ui/bench/crib_view.h"
#include "ui/bench/key_grid.h"
#include "ui/bench/period_view.h"
#include "ui/bench/search_view.h"
#include "ui/bench/status_line.h"
#include "ui/bench/worksheet_view.h"
#include "ui/main_form.h"

namespace kestrune {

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
  periodDock->raise();
  Follow(cribView_);

  searchView_ = new SearchView(this);
  searchView_->setObjectName(QStringLiteral("SearchView"));
  searchDock_ = AddDock(searchView_, tr("Search"), "SearchDock", Qt::BottomDockWidgetArea);
  tabifyDockWidget(cribDock, searchDock_);
  periodDock->raise();
  // A search starts from the state as it is when asked, whether or not its tab is in front: it is told of
  // every change (a copy, nothing more), not only while seen.
  searchView_->refresh(form_.State());
  // The tabs are switched from the keyboard with Ctrl+3, Ctrl+4 and Ctrl+6 (the View menu), which also put
  // the focus in the panel; Tab does not stop on the tab bar itself.
  for (QTabBar* tabs : findChildren<QTabBar*>()) {
    tabs->setObjectName(QStringLiteral("PanelTabs"));
    tabs->setFocusPolicy(Qt::NoFocus);
  }

  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(QStringLiteral("BenchNotes"));
  notes_->setTabChangesFocus(true);
  notes_->setPlaceholderText(tr("Notes on this solve"));
  notes_->setAccessibleName(tr("Notes"));
  notes_->setAccessibleDescription(tr("Your notes on this solve, kept with it. Tab leaves the box."));
  QDockWidget* notesDock = AddDock(notes_, tr("Notes"), "NotesDock", Qt::LeftDockWidgetArea);

  status_ = new StatusLine(this);
  setStatusBar(status_);
  Follow(status_);

  resize(1240, 780);
  resizeDocks({keyDock, notesDock}, {480, 200}, Qt::Vertical);
  resizeDocks({keyDock}, {290}, Qt::Horizontal);
  resizeDocks({periodDock}, {300}, Qt::Vertical);

  connect(keyGrid_, &KeyGrid::cellEdited, &form_, &TBifid_GUI::SetCell);
  connect(keyGrid_, &KeyGrid::squareFilled, &form_,
          [this](const QString& cells) { form_.SetSquare(cells.toStdString(), tr("Keyword fill")); });
  connect(keyGrid_, &KeyGrid::relabelRequested, &form_, &TBifid_GUI::Relabel);
  connect(worksheet_, &WorksheetView::letterClicked, keyGrid_, &KeyGrid::highlightLetter);
  connect(periodView_, &PeriodView::periodChosen, &form_, &TBifid_GUI::SetAnyPeriod);
  connect(cribView_, &CribView::previewChanged, this, [this](const CribPreview& preview) {
    keyGrid_->setPreview(preview.ForcedCells);
    worksheet_->setPreview(preview.Period, preview.Offset, preview.Crib, preview.ForcedCells);
  });
  connect(cribView_, &CribView::applyRequested, this, &BenchWindow::ApplyForcedCells);
  connect(cribView_, &CribView::cribsChanged, &form_, &TBifid_GUI::SetCribs);
  connect(searchView_, &SearchView::previewChanged, this, [this](std::int32_t period, const QString& cells) {
    keyGrid_->setPreview(cells);
    worksheet_->setPreview(period, 0, QString(), cells);
  });
  connect(searchView_, &SearchView::takeRequested, this, &BenchWindow::TakeSearched);
  connect(periodView_, &PeriodView::settleRequested, this, [this] {
    ShowSearch();
    searchView_->settlePeriod();
  });
  connect(searchView_, &SearchView::periodSettled, periodView_,
          [this](std::int32_t, const QString& note) { periodView_->setSearchNote(note); });
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] { form_.SetNotes(notes_->toPlainText()); });

  connect(&form_, &TBifid_GUI::StateChanged, this, &BenchWindow::StateChanged);
  connect(&form_, &TBifid_GUI::ExtrasChanged, this, &BenchWindow::ExtrasChanged);
  BuildMenus();
  ExtrasChanged();
}

BenchWindow::~BenchWindow() {
  // The base class takes the docks and views down after this object's members are gone; by then none of
  // them may reach views_ through a signal or the event filter.
  disconnect(&form_, nullptr, this, nullptr);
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
  dock->setWidget(view);
  addDockWidget(area, dock);
  // A tab behind another is moved out of sight but stays "visible", and Tab would walk into it; disabled
  // while it is behind, its controls are skipped.
  connect(dock, &QDockWidget::visibilityChanged, view,
          [dock, view](bool visible) { view->setEnabled(visible || !dock->isVisible()); });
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
  edit->addAction(tr("&Clear square"), &form_, &TBifid_GUI::ClearSquare)
      ->setObjectName(QStringLiteral("ClearSquareAction"));
  edit->addAction(tr("&New puzzle"), &form_, &TBifid_GUI::NewPuzzle)
      ->setObjectName(QStringLiteral("NewPuzzleAction"));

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
  goTo(tr("Go to the &search"), Qt::CTRL | Qt::Key_6, searchView_);
  QAction* search = view->addAction(tr("Search for the s&quare"), this, [this] {
    ShowSearch();
    searchView_->start();
  });
  search->setObjectName(QStringLiteral("SearchAction"));
  search->setShortcut(QKeySequence(Qt::Key_F5));
  view->addSeparator();
  QMenu* panels = view->addMenu(tr("&Panels"));
  for (QDockWidget* dock : docks_) panels->addAction(dock->toggleViewAction());
}

void BenchWindow::StateChanged() {
  searchView_->refresh(form_.State());
  for (LiveView& view : views_) {
    if (Seen(view)) {
      Refresh(view);
    } else {
      view.stale = true;
    }
  }
}

void BenchWindow::ApplyForcedCells(const QString& forcedCells) {
  std::string cells(form_.State().KeySquare, std::size_t(bifid::CellCount));
  for (int cell = 0; cell < bifid::CellCount && cell < forcedCells.size(); ++cell) {
    const QChar forced = forcedCells[cell];
    if (forced >= u'A' && forced <= u'Z') cells[std::size_t(cell)] = char(forced.unicode());
  }
  form_.SetSquare(cells, tr("Apply crib"));
}

void BenchWindow::TakeSearched(std::int32_t period, const QString& cells) {
  bifid::SolverState state = form_.State();
  for (int cell = 0; cell < bifid::CellCount && cell < cells.size(); ++cell) {
    const QChar taken = cells[cell];
    if (taken >= u'A' && taken <= u'Z') state.KeySquare[cell] = char(taken.unicode());
  }
  if (period < 1 || period == state.Period) {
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
  QMainWindow::closeEvent(event);
}

void BenchWindow::ExtrasChanged() {
  if (cribView_->cribs() != form_.Cribs()) cribView_->setCribs(form_.Cribs());
  if (notes_->toPlainText() != form_.Notes()) {
    const QSignalBlocker blocker(notes_);
    notes_->setPlainText(form_.Notes());
  }
}

bool BenchWindow::eventFilter(QObject* watched, QEvent* event) {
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
}

}  // namespace kestrune
