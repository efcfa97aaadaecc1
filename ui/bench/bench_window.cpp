// The bench window: docks, menus, the wiring between the views and the form, and opening on request.
#include "ui/bench/bench_window.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QUndoStack>
#include <memory>

#include "ui/bench/key_grid.h"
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

  // Made in the order the Tab key visits them.
  keyGrid_ = new KeyGrid(this);
  keyGrid_->setObjectName(QStringLiteral("KeyGrid"));
  QDockWidget* keyDock = AddDock(keyGrid_, tr("Key square"), "KeyDock", Qt::LeftDockWidgetArea);
  Follow(keyGrid_);

  worksheet_ = new WorksheetView(this);
  setCentralWidget(worksheet_);
  Follow(worksheet_);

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

  resizeDocks({keyDock, notesDock}, {320, 160}, Qt::Vertical);
  resizeDocks({keyDock}, {300}, Qt::Horizontal);
  resize(1200, 740);

  connect(keyGrid_, &KeyGrid::cellEdited, &form_, &TBifid_GUI::SetCell);
  connect(keyGrid_, &KeyGrid::squareFilled, &form_,
          [this](const QString& cells) { form_.SetSquare(cells.toStdString(), tr("Keyword fill")); });
  connect(keyGrid_, &KeyGrid::relabelRequested, &form_, &TBifid_GUI::Relabel);
  connect(worksheet_, &WorksheetView::letterClicked, keyGrid_, &KeyGrid::highlightLetter);
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] { form_.SetNotes(notes_->toPlainText()); });

  connect(&form_, &TBifid_GUI::StateChanged, this, &BenchWindow::StateChanged);
  connect(&form_, &TBifid_GUI::ExtrasChanged, this, &BenchWindow::ExtrasChanged);
  BuildMenus();
  ExtrasChanged();
}

BenchWindow::~BenchWindow() = default;

template <typename View>
void BenchWindow::Follow(View* view) {
  views_.push_back({view, [view](const bifid::SolverState& state) { view->refresh(state); }});
  view->installEventFilter(this);
}

QDockWidget* BenchWindow::AddDock(QWidget* view, const QString& title, const char* objectName,
                                  Qt::DockWidgetArea area) {
  auto* dock = new QDockWidget(title, this);
  dock->setObjectName(QLatin1StringView(objectName));
  dock->setWidget(view);
  addDockWidget(area, dock);
  docks_.push_back(dock);
  return dock;
}

void BenchWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  QAction* close = file->addAction(tr("&Close"), this, &QWidget::close);
  close->setObjectName(QStringLiteral("CloseAction"));
  close->setShortcut(QKeySequence::Close);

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
  int number = 1;
  const auto goTo = [&](const QString& text, QWidget* target, QDockWidget* dock) {
    QAction* action = view->addAction(text, this, [target, dock] {
      if (dock != nullptr) {
        dock->show();
        dock->raise();
      }
      target->setFocus(Qt::ShortcutFocusReason);
    });
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number++)));
  };
  goTo(tr("Go to the &key square"), keyGrid_, docks_[0]);
  goTo(tr("Go to the &worksheet"), worksheet_, nullptr);
  for (QDockWidget* dock : docks_) {
    if (dock->widget() == keyGrid_) continue;
    goTo(tr("Go to the %1").arg(dock->windowTitle().toLower()), dock->widget(), dock);
  }
  view->addSeparator();
  QMenu* panels = view->addMenu(tr("&Panels"));
  for (QDockWidget* dock : docks_) panels->addAction(dock->toggleViewAction());
}

void BenchWindow::StateChanged() {
  const bifid::SolverState& state = form_.State();
  for (LiveView& view : views_) {
    view.stale = !view.widget->isVisible();
    if (!view.stale) view.refresh(state);
  }
}

void BenchWindow::ExtrasChanged() {
  if (notes_->toPlainText() != form_.Notes()) {
    const QSignalBlocker blocker(notes_);
    notes_->setPlainText(form_.Notes());
  }
}

bool BenchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    for (LiveView& view : views_) {
      if (view.widget == watched && view.stale) {
        view.stale = false;
        view.refresh(form_.State());
      }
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
