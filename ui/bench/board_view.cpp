// The bench's board view: the placed cribs read together on a worker thread, and what the reading shows.
// SPDX-License-Identifier: MIT
#include "ui/bench/board_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <stdexcept>

#include "core/crib_board.h"
#include "core/decipher.h"
#include "ui/bench/worker_priority.h"

namespace kestrune {

namespace {

// Starts listed: enough to look past a first one that reads badly, few enough to read through.
constexpr std::size_t ShownStarts = 10;
// Letters of a start's plaintext shown in its row.
constexpr qsizetype ShownPlaintext = 120;

// Reduces a square to a string of exactly CellCount characters in which everything that is not a
// cipher letter becomes EmptyCell. The fixed length lets callers index it by cell and compare two
// squares with plain string equality.
QString Cells(const char* cells) {
  QString text(bifid::CellCount, QChar(bifid::EmptyCell));
  for (int q = 0; q < bifid::CellCount; ++q)
    if (bifid::IsCipherLetter(cells[q])) text[q] = QChar::fromLatin1(cells[q]);
  return text;
}

// False for an empty string as well as for a square of blanks, so it answers whether there is
// anything to preview or apply.
bool AnyLetter(const QString& cells) {
  return std::any_of(cells.begin(), cells.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

}  // namespace

// What one run of Read hands back to the window's thread. For carries the inputs it was computed
// from, so Finished can tell whether the answer still matches what is wanted. Plaintexts runs
// parallel to Details.Reading.Starts and stays empty when Error is set.
struct BoardView::Result {
  Inputs For;
  bifid::BoardDetails Details;
  std::vector<std::string> Plaintexts;  // per start: the whole plaintext it reads, '.' where unread
  QString Error;                        // when the board could not be read at all
};

// Creates the widgets, lets the layout adopt them, connects the signals and only then fills the
// lists, so that the first fill already passes through the same handlers as later ones.
BoardView::BoardView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Board"));
  setAccessibleDescription(
      tr("The placed cribs read together with the square: their equations, contradictions, deductions and "
         "the best ways to start the square."));

  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("BoardNote"));
  note_->setWordWrap(true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note_->setAccessibleName(tr("Board note"));
  note_->setAccessibleDescription(
      tr("Whether the placed cribs agree, and if not, which ones clash and why."));

  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("PlacedCribs"));
  list_->setAccessibleName(tr("Placed cribs"));
  list_->setAccessibleDescription(
      tr("The cribs placed on the board, with their offsets; those placed under another period are left "
         "out until that period is chosen again. Delete removes one."));
  auto* listLabel = new QLabel(tr("Placed cri&bs:"));
  listLabel->setBuddy(list_);
  remove_ = new QPushButton(tr("Rem&ove"));
  remove_->setObjectName(QStringLiteral("BoardRemove"));
  remove_->setEnabled(false);
  remove_->setAccessibleName(tr("Remove placed crib"));
  remove_->setAccessibleDescription(tr("Takes the selected crib off the board."));

  equations_ = new QPlainTextEdit;
  equations_->setObjectName(QStringLiteral("BoardEquations"));
  equations_->setReadOnly(true);
  equations_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  equations_->setAccessibleName(tr("Board equations"));
  equations_->setAccessibleDescription(
      tr("The rows and columns of letters that every placed crib and filled cell make equal, with the row "
         "or column number when it is known (1 to 5, as the grid numbers them)."));
  auto* equationsLabel = new QLabel(tr("E&quations:"));
  equationsLabel->setBuddy(equations_);

  deductions_ = new QListWidget;
  deductions_->setObjectName(QStringLiteral("BoardDeductions"));
  deductions_->setAccessibleName(tr("Deductions"));
  deductions_->setAccessibleDescription(
      tr("Cells that follow from the board; choosing one says why. They are previewed in the square."));
  auto* deductionsLabel = new QLabel(tr("Deduc&tions:"));
  deductionsLabel->setBuddy(deductions_);
  whyLabel_ = new QLabel;
  whyLabel_->setObjectName(QStringLiteral("BoardWhy"));
  whyLabel_->setWordWrap(true);
  whyLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  whyLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  whyLabel_->setAccessibleName(tr("Why"));
  whyLabel_->setAccessibleDescription(tr("Why the chosen deduction follows."));
  applyDeductions_ = new QPushButton(tr("Appl&y deductions"));
  applyDeductions_->setObjectName(QStringLiteral("BoardApplyDeductions"));
  applyDeductions_->setEnabled(false);
  applyDeductions_->setAccessibleName(tr("Apply deductions"));
  applyDeductions_->setAccessibleDescription(tr("Writes every deduced cell into the square, one step."));

  startList_ = new QTreeWidget;
  startList_->setObjectName(QStringLiteral("BoardStarts"));
  startList_->setColumnCount(3);
  startList_->setHeaderLabels({tr("Start"), tr("Score"), tr("Plaintext it reads")});
  startList_->setRootIsDecorated(false);
  startList_->setUniformRowHeights(true);
  startList_->setAllColumnsShowFocus(true);
  startList_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  startList_->header()->setStretchLastSection(true);
  // Narrow number columns leave the room to the plaintext.
  const QFontMetrics metrics(startList_->font());
  // The sample strings serve only as width measures in the list's fixed font: six characters for
  // the start's number, eight for its score.
  startList_->header()->resizeSection(0, metrics.horizontalAdvance(QStringLiteral("Start0")));
  startList_->header()->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("-0000.00")));
  startList_->setAccessibleName(tr("Starting squares"));
  startList_->setAccessibleDescription(
      tr("The best ways to fill the square that every placed crib allows, strongest first, with the "
         "plaintext each reads. Choosing one previews it; Enter applies it."));
  auto* startsLabel = new QLabel(tr("&Starting squares:"));
  startsLabel->setBuddy(startList_);
  applyStart_ = new QPushButton(tr("&Apply this start"));
  applyStart_->setObjectName(QStringLiteral("BoardApplyStart"));
  applyStart_->setEnabled(false);
  applyStart_->setAccessibleName(tr("Apply start"));
  applyStart_->setAccessibleDescription(tr("Writes the chosen starting square's cells, one step."));

  auto* left = new QVBoxLayout;
  left->addWidget(listLabel);
  left->addWidget(list_, 1);
  left->addWidget(remove_);
  auto* middle = new QVBoxLayout;
  middle->addWidget(equationsLabel);
  middle->addWidget(equations_, 2);
  middle->addWidget(deductionsLabel);
  middle->addWidget(deductions_, 1);
  // A deduction's reason can run to several lines: past three it scrolls rather than pushing the panel's
  // buttons out of sight.
  whyArea_ = new QScrollArea;
  whyArea_->setObjectName(QStringLiteral("BoardWhyArea"));
  whyArea_->setWidget(whyLabel_);
  whyArea_->setWidgetResizable(true);
  whyArea_->setFrameShape(QFrame::NoFrame);
  whyArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area takes no keyboard focus, so tabbing goes from the deductions straight to their
  // button, as the tab order below sets it.
  whyArea_->setFocusPolicy(Qt::NoFocus);
  whyArea_->viewport()->setAutoFillBackground(false);
  // The height of a wrapped text depends on its width, so the viewport's resizes are watched and
  // FitWhy measures again.
  whyArea_->viewport()->installEventFilter(this);
  middle->addWidget(whyArea_);
  FitWhy();
  // On a small screen the two lists give way to the why down to two lines each, and then scroll.
  for (QAbstractScrollArea* box :
       {static_cast<QAbstractScrollArea*>(equations_), static_cast<QAbstractScrollArea*>(deductions_)})
    box->setMinimumHeight(2 * box->fontMetrics().lineSpacing() + 2 * box->frameWidth() + 4);
  middle->addWidget(applyDeductions_);
  auto* right = new QVBoxLayout;
  right->addWidget(startsLabel);
  right->addWidget(startList_, 1);
  right->addWidget(applyStart_, 0, Qt::AlignRight);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(middle, 2);
  columns->addLayout(right, 3);
  // The widgets above were made without a parent; hanging the columns in this widget's own layout
  // makes them its children. That has to come before setTabOrder, which needs both of its widgets
  // in the same window.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note_);
  layout->addLayout(columns, 1);
  setTabOrder(list_, remove_);
  setTabOrder(remove_, equations_);
  setTabOrder(equations_, deductions_);
  setTabOrder(deductions_, applyDeductions_);
  setTabOrder(applyDeductions_, startList_);
  setTabOrder(startList_, applyStart_);

  // A pool of its own with a single thread: readings run one after another and do not take threads
  // from the global pool.
  pool_ = new QThreadPool(this);
  pool_->setMaxThreadCount(1);
  watcher_ = new QFutureWatcher<Result>(this);
  // The watcher lives in the window's thread, so Finished runs there and may touch widgets,
  // although Read runs on the worker.
  connect(watcher_, &QFutureWatcherBase::finished, this, &BoardView::Finished);

  list_->installEventFilter(this);
  startList_->installEventFilter(this);
  // Clearing the list reports row -1, which disables the button along with the selection.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { remove_->setEnabled(row >= 0); });
  connect(remove_, &QPushButton::clicked, this, &BoardView::Remove);
  connect(deductions_, &QListWidget::currentRowChanged, this, &BoardView::ShowWhy);
  connect(applyDeductions_, &QPushButton::clicked, this, &BoardView::ApplyDeductions);
  connect(startList_, &QTreeWidget::currentItemChanged, this, &BoardView::ChooseStart);
  connect(applyStart_, &QPushButton::clicked, this, &BoardView::ApplyStart);

  ShowList();
  // An empty result gives why_ and deduced_ their CellCount entries and the labels their first
  // text, so the handlers can index by cell before a reading has come back.
  Show({});
  Update();
}

// A reading cannot be stopped; closing goes on without it.
BoardView::~BoardView() { LetFinish(pool_); }

// Keeps a copy of the state, since later redraws, marks and readings use it after this call has
// returned. The reading itself waits until the view is visible.
void BoardView::refresh(const bifid::SolverState& state) {
  input_ = state;
  Changed();
}

// The early return also ends the echo from Remove: placed_ is already shortened when
// placedCribsChanged goes out, so a receiver that passes the same list back here causes no second
// round.
void BoardView::setPlacedCribs(const PlacedCribList& placed) {
  if (placed == placed_) return;
  placed_ = placed;
  ShowList();
  Changed();
}

// Catches up on changes that came while the view was hidden; several of them cost one Update.
void BoardView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Update();
}

// Serves three watched objects: the why area's viewport, the crib list and the start list. The
// keys handled here return true, so the lists do not act on them as well; the resize is passed on,
// because the viewport still needs it.
bool BoardView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == whyArea_->viewport() && event->type() == QEvent::Resize) FitWhy();
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == list_ && key == Qt::Key_Delete) {
      Remove();
      return true;
    }
    if (watched == startList_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      ApplyStart();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Makes the why area as high as its wrapped text, up to three lines. With a line spacing of 16 the
// limit is 48: a text needing 32 gets 32, one needing 80 gets 48 and scrolls, and an empty one
// gets 0 and takes no room.
void BoardView::FitWhy() {
  const int lines = 3 * whyLabel_->fontMetrics().lineSpacing();
  const int needed =
      whyLabel_->text().isEmpty() ? 0 : whyLabel_->heightForWidth(whyArea_->viewport()->width());
  const int height = std::min(needed, lines);
  // Setting the height only when it differs keeps a resize that leads back here from asking for
  // another layout without end.
  if (whyArea_->height() != height || whyArea_->minimumHeight() != height) whyArea_->setFixedHeight(height);
}

// The common end of every change to the inputs: a hidden view only remembers that it is stale, and
// showEvent does the work later.
void BoardView::Changed() {
  stale_ = true;
  if (isVisible()) Update();
}

void BoardView::ShowList() {
  // Rebuilt only when what it says changed: it is asked at every change of the square.
  const std::int32_t letters = std::clamp(input_.CipherLen, 0, bifid::CipherCapacity);
  QStringList texts;
  // One flag per placed crib, true when its row is to be greyed because the crib has another
  // period or runs past the text.
  std::vector<bool> left;
  for (const PlacedCribEntry& entry : placed_) {
    QString text = tr("%1 at %2").arg(entry.Crib).arg(entry.Offset);
    const bool otherPeriod = entry.Period != input_.Period;
    // The end of the crib is compared, not its start: in a text of 100 letters a crib of 6 at
    // offset 94 ends at 100 and fits, while at offset 95 it does not. When the period differs too,
    // the row mentions just the period.
    const bool outside = entry.Offset + entry.Crib.size() > letters;
    if (otherPeriod)
      text += tr(" (period %1)").arg(entry.Period);
    else if (outside)
      text += tr(" (past the text's end)");
    texts << text;
    left.push_back(otherPeriod || outside);
  }
  if (texts == listTexts_ && left == listLeft_) return;
  listTexts_ = texts;
  listLeft_ = left;
  // Clearing loses the current row, so it is restored by number. After the second of three cribs
  // is removed, the former third one is selected; after the last one is removed, that number no
  // longer exists and nothing is restored.
  const int row = list_->currentRow();
  list_->clear();
  for (qsizetype i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(texts[i], list_);
    if (left[std::size_t(i)]) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
  remove_->setEnabled(list_->currentRow() >= 0);
}

// Decides whether a new reading is needed. requested_ is the newest input asked for, shownFor_ the
// input of what is on display, and running_ says that a reading is under way. Changes outside what
// DerivedFrom compares start nothing.
void BoardView::Update() {
  stale_ = false;
  Inputs wanted = DerivedFrom::Of(input_, placed_);
  ShowList();  // the period or the text may have put cribs in or out
  // The same input needs no second request if its reading is still running or its result is
  // already shown.
  if (wanted == requested_ && (running_ || wanted == shownFor_)) return;
  requested_ = std::move(wanted);
  // While a reading runs, just requested_ moves on, and Finished compares it with the result. If A
  // is being read when B and then C are asked for, B is skipped and C is read next; if the board
  // returns to A in time, the running result is accepted.
  if (!running_) Start();
}

// Reads requested_ on the worker. Called only when no reading is running: by Update after its
// check and by Finished after it has cleared running_.
void BoardView::Start() {
  running_ = true;
  // What is shown is of an earlier state until the reading comes: nothing of it can be applied, and on a
  // large board the wait can be long enough to read.
  applyDeductions_->setEnabled(false);
  applyStart_->setEnabled(false);
  const QString note = requested_.Cribs.empty() ? tr("Reading the board\u2026")
                                                : tr("Reading the board of %n placed crib(s)\u2026", nullptr,
                                                     int(requested_.Cribs.size()));
  if (note_->text() != note) note_->setText(note);
  // The task gets its own copy of requested_, so Update may replace the member while the worker is
  // still reading the older input.
  watcher_->setFuture(QtConcurrent::run(pool_, &BoardView::Read, requested_));
}

// Runs on the worker thread and works from its argument alone, without touching the view. The
// solver state is rebuilt from the inputs, so the result depends on nothing that the later
// comparison of inputs would miss.
BoardView::Result BoardView::Read(const Inputs& inputs) {
  Result result;
  result.For = inputs;
  bifid::SolverState state;
  std::copy(inputs.Text.begin(), inputs.Text.end(), state.CipherText);
  state.CipherLen = std::int32_t(inputs.Text.size());
  std::copy(inputs.Cells.begin(), inputs.Cells.end(), state.KeySquare);
  state.Period = inputs.Period;
  std::vector<bifid::PlacedCrib> cribs;
  for (const auto& [crib, offset] : inputs.Cribs) cribs.push_back({crib, offset});
  try {
    result.Details = bifid::ReadBoardDetails(state, cribs, ShownStarts);
  } catch (const std::invalid_argument& error) {
    // A board that cannot be read is an ordinary result: the message travels back in Error and
    // Show puts it in the note.
    result.Error = QString::fromStdString(error.what());
    return result;
  }
  for (const auto& start : result.Details.Reading.Starts) {
    // Each start is deciphered in a fresh copy of the state, so the cells of one start cannot leak
    // into the plaintext of the next.
    bifid::SolverState started = state;
    std::copy(start.begin(), start.begin() + bifid::CellCount, started.KeySquare);
    bifid::Decipher(started);
    // The length is given explicitly, so the string is as long as the ciphertext whatever follows
    // in the buffer.
    result.Plaintexts.emplace_back(started.PlainText, std::size_t(state.CipherLen));
  }
  return result;
}

// Accepts a result only if it answers the newest request; otherwise it is dropped unseen and the
// newest input is read. running_ is cleared first because Start sets it again.
void BoardView::Finished() {
  running_ = false;
  const Result result = watcher_->future().result();
  if (result.For == requested_) {
    Show(result);
  } else {
    Start();  // the board changed while it was read
  }
}

// Puts a result on display. The members come first and the widgets after them, because changing
// the lists can call ShowWhy and ChooseStart, which read those members.
void BoardView::Show(const Result& result) {
  shownFor_ = result.For;
  const bifid::BoardReading& reading = result.Details.Reading;
  consistent_ = result.Error.isEmpty() && reading.Consistent;
  // A contradictory or unreadable board leaves every cell blank here, which also keeps the
  // deductions from being previewed or applied.
  deduced_ = consistent_ ? Cells(reading.Deduced) : QString(bifid::CellCount, QChar(bifid::EmptyCell));
  why_.assign(bifid::CellCount, QString());
  for (int q = 0; q < bifid::CellCount; ++q)
    why_[std::size_t(q)] = QString::fromStdString(result.Details.Why[std::size_t(q)]);

  QString note;
  // Counts the cribs that took part in the reading. placed_ can hold more, which is how an empty
  // board is told from one whose cribs belong to another period.
  const auto count = result.For.Cribs.size();
  // An error is tested first, since the reading is then not filled in and its Consistent flag says
  // nothing.
  if (!result.Error.isEmpty()) {
    note = tr("The board cannot be read: %1").arg(result.Error);
  } else if (count == 0) {
    note = placed_.isEmpty() ? tr("No crib placed yet: choose a placement in Cribs and press Place.")
                             : tr("No placed crib counts under period %1.").arg(result.For.Period);
  } else if (!reading.Consistent) {
    // A single conflicting crib clashes with the square itself, so changing the square can help as
    // well as removing the crib; with several, taking one away is the advice.
    note =
        (reading.Conflicting.size() == 1 ? tr("%1; nothing is written. Remove it, or fill the square again.")
                                         : tr("%1; nothing is written. Remove one of them."))
            .arg(QString::fromStdString(result.Details.Conflict));
  } else {
    const int deductions =
        int(std::count_if(deduced_.begin(), deduced_.end(), [](QChar c) { return c != u'.'; }));
    // The sentence is put together from two halves: two cribs with three deduced cells give "2
    // placed cribs hold together with the square; 3 cells follow."
    note = (count == 1 ? tr("1 placed crib holds with the square")
                       : tr("%1 placed cribs hold together with the square").arg(count)) +
           (deductions == 1          ? tr("; 1 cell follows.")
            : deductions > 1         ? tr("; %1 cells follow.").arg(deductions)
            : reading.Starts.empty() ? tr("; the square holds every cell they fix.")
                                     : tr("; nothing follows for certain yet."));
  }
  if (note_->text() != note) note_->setText(note);

  QStringList equations;
  for (const std::string& line : result.Details.Equations) equations << QString::fromStdString(line);
  const QString text = equations.join(u'\n');
  // Setting the text would reset the cursor and the scroll position, so an unchanged text is left
  // alone.
  if (equations_->toPlainText() != text) equations_->setPlainText(text);

  // The list is rebuilt only when its lines would differ, which keeps the chosen deduction across
  // readings that deduce the same cells.
  if (deductionLines() != DeductionTexts()) {
    deductions_->clear();
    for (int q = 0; q < bifid::CellCount; ++q) {
      if (deduced_[q] == u'.') continue;
      auto* item = new QListWidgetItem(
          tr("%1 in row %2, column %3").arg(deduced_[q]).arg(q / 5 + 1).arg(q % 5 + 1), deductions_);
      // Blank cells get no row, so the row number is not the cell number; the cell is stored with
      // the item for ShowWhy to look up its reason.
      item->setData(Qt::UserRole, q);
      item->setToolTip(why_[std::size_t(q)]);
    }
  }
  applyDeductions_->setEnabled(AnyLetter(deduced_));
  // Called directly because a list that was kept sends no signal, although the reason for the
  // chosen cell may have changed.
  ShowWhy();

  std::vector<QString> starts;
  const QString square = QString::fromLatin1(result.For.Cells.data(), qsizetype(result.For.Cells.size()));
  for (std::size_t k = 0; k < reading.Starts.size(); ++k) {
    // Cells the square already holds are blanked, so a start lists just what it would add. If the
    // square has A in cell 0 and the start has A in cell 0 and B in cell 1, only the B remains.
    QString cells = Cells(reading.Starts[k].data());
    for (int q = 0; q < bifid::CellCount; ++q)
      if (q < square.size() && square[q] == cells[q]) cells[q] = QChar(bifid::EmptyCell);  // only new cells
    starts.push_back(cells);
  }
  if (starts != starts_ || startList_->topLevelItemCount() != int(starts.size())) {
    // Replaced before the list is cleared: clearing can call ChooseStart, which indexes starts_ by
    // the current row.
    starts_ = std::move(starts);
    startList_->clear();
    // Rows, starts_, Plaintexts and StartScores share the index k; the number shown to the user is
    // one higher.
    for (std::size_t k = 0; k < starts_.size(); ++k) {
      const QString plain =
          QString::fromLatin1(result.Plaintexts[k].data(), qsizetype(result.Plaintexts[k].size()));
      // The column shows the start of the text (a line of 800 letters would be laid out at every paint);
      // the tooltip and screen readers have it whole.
      auto* item = new QTreeWidgetItem(
          startList_, {QString::number(k + 1), QString::number(reading.StartScores[k], 'f', 1),
                       plain.left(ShownPlaintext)});
      item->setToolTip(2, plain);
      item->setData(2, Qt::AccessibleTextRole, plain);
    }
    applyStart_->setEnabled(false);
  }
  ChooseStart();  // Apply start as the choice allows, and the marks
}

// Looks the reason up in why_ at the moment it is shown. Without a chosen deduction the text is
// empty and FitWhy folds the area away.
void BoardView::ShowWhy() {
  const QListWidgetItem* item = deductions_->currentItem();
  const QString why =
      item != nullptr ? tr("Why: %1.").arg(why_[std::size_t(item->data(Qt::UserRole).toInt())]) : QString();
  if (whyLabel_->text() != why) {
    whyLabel_->setText(why);
    FitWhy();
  }
}

void BoardView::ChooseStart() {
  const int row =
      startList_->currentItem() != nullptr ? startList_->indexOfTopLevelItem(startList_->currentItem()) : -1;
  // A row can be chosen while a newer reading is pending; the comparison keeps the button disabled
  // then, and the row is still previewed.
  applyStart_->setEnabled(row >= 0 && std::size_t(row) < starts_.size() && shownFor_ == requested_);
  EmitMarks();
}

// Works out what the grid and worksheet should highlight: a chosen start goes before the
// deductions, and with neither the cells stay empty. Covered marks the letters under the cribs,
// Fixed those that the previewed cells would newly make readable.
void BoardView::EmitMarks() {
  BoardMarks marks;
  const int row =
      startList_->currentItem() != nullptr ? startList_->indexOfTopLevelItem(startList_->currentItem()) : -1;
  if (row >= 0 && std::size_t(row) < starts_.size())
    marks.Cells = starts_[std::size_t(row)];
  else if (AnyLetter(deduced_))
    marks.Cells = deduced_;
  const auto length = std::size_t(std::clamp(input_.CipherLen, 0, bifid::CipherCapacity));
  marks.Covered.assign(length, false);
  // A crib of 4 letters at offset 3 marks positions 3 to 6. The cribs are those of the reading on
  // display while the length is that of the current text, so positions past its end are skipped.
  for (const auto& [crib, offset] : shownFor_.Cribs)
    for (std::size_t t = 0; t < crib.size() && std::size_t(offset) + t < length; ++t)
      marks.Covered[std::size_t(offset) + t] = true;
  marks.Fixed.assign(length, false);
  if (!marks.Cells.isEmpty() && input_.Period >= 1) {
    // The text is deciphered twice, with the square as it is and with the previewed cells added. A
    // position counts as fixed when it was blank before and is not blank after; letters that could
    // already be read are not marked.
    bifid::SolverState before = input_;
    bifid::SolverState after = input_;
    for (int q = 0; q < bifid::CellCount; ++q) {
      // Only blank cells take a previewed letter; one that is already filled keeps its own.
      const QChar c = marks.Cells[q];
      if (c >= u'A' && c <= u'Z' && !bifid::IsCipherLetter(after.KeySquare[q]))
        after.KeySquare[q] = char(c.unicode());
    }
    bifid::Decipher(before);
    bifid::Decipher(after);
    for (std::size_t p = 0; p < length; ++p)
      marks.Fixed[p] = before.PlainText[p] == bifid::EmptyCell && after.PlainText[p] != bifid::EmptyCell;
  }
  // Tells the receiver which state the marks were made for, so that it can compare them with the
  // one in front.
  marks.From = shownFor_;
  // Choosing and redrawing often lead to the same marks; the signal goes out only when something
  // in them differs.
  if (marks.Cells == marks_.Cells && marks.Covered == marks_.Covered && marks.Fixed == marks_.Fixed &&
      marks.From == marks_.From)
    return;
  marks_ = marks;
  emit marksChanged(marks_);
}

// Reached from the button and from the Delete key, so the row is checked here too. List rows and
// placed_ have the same order, which makes the row number the index to remove.
void BoardView::Remove() {
  const int row = list_->currentRow();
  if (row < 0 || row >= placed_.size()) return;
  placed_.removeAt(row);
  ShowList();
  emit placedCribsChanged(placed_);
  Changed();
}

// Asks for the cells to be written and changes nothing here; a changed square comes back through
// refresh. The conditions are tested again so that an outdated or contradictory reading is not
// applied.
void BoardView::ApplyDeductions() {
  if (!consistent_ || !AnyLetter(deduced_) || !(shownFor_ == requested_)) return;
  emit applyRequested(deduced_, tr("Apply deductions"));
}

// Enter in the list arrives here without passing the button, so its disabled state is no
// protection and the same conditions are repeated. The row picks the cells that are new to the
// square.
void BoardView::ApplyStart() {
  const int row =
      startList_->currentItem() != nullptr ? startList_->indexOfTopLevelItem(startList_->currentItem()) : -1;
  if (row < 0 || std::size_t(row) >= starts_.size() || !(shownFor_ == requested_)) return;
  emit applyRequested(starts_[std::size_t(row)], tr("Apply start"));
}

QString BoardView::note() const { return note_->text(); }

// The lines the list should have for deduced_. The wording has to match the items made in Show, or
// the comparison there would differ every time and rebuild the list. Cell 13 gives row 13 / 5 + 1
// = 3 and column 13 % 5 + 1 = 4.
QStringList BoardView::DeductionTexts() const {
  QStringList lines;
  for (int q = 0; q < bifid::CellCount; ++q)
    if (deduced_[q] != u'.')
      lines << tr("%1 in row %2, column %3").arg(deduced_[q]).arg(q / 5 + 1).arg(q % 5 + 1);
  return lines;
}

// The lines the list has now, taken from its items; Show compares them with DeductionTexts.
QStringList BoardView::deductionLines() const {
  QStringList lines;
  for (int i = 0; i < deductions_->count(); ++i) lines << deductions_->item(i)->text();
  return lines;
}

// Joins the three columns as displayed, so the plaintext is cut to ShownPlaintext letters here as
// well.
QStringList BoardView::startLines() const {
  QStringList lines;
  for (int i = 0; i < startList_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = startList_->topLevelItem(i);
    lines << item->text(0) + u' ' + item->text(1) + u' ' + item->text(2);
  }
  return lines;
}

}  // namespace kestrune
