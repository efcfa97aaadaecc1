// The bench's search view: worker threads running the core's square search, the list of the best squares
// they found, the preview and taking of a square, and the period settled by search.
// SPDX-License-Identifier: MIT
#include "ui/bench/search_view.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <vector>


#include "core/decipher.h"
#include "core/key_square.h"
#include "core/period_finder.h"
#include "core/square_search.h"
#include "ui/bench/worker_priority.h"

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

constexpr std::int32_t FirstCandidate = 2;
constexpr std::int32_t LastCandidate = 20;
constexpr std::size_t ListedSquares = 10;
constexpr int PollMilliseconds = 200;  // how often the window looks at the threads' findings
constexpr int PlaintextShown = 60;     // letters of a listed square's plaintext

enum Column { ScoreColumn, PeriodColumn, PlainColumn };

// The plaintext a square gives, upper case.
std::string PlaintextOf(const std::string& cipher, std::int32_t period, const char* square) {
  bifid::SolverState state;
  const auto letters = std::min<std::size_t>(cipher.size(), bifid::CipherCapacity);
  std::copy_n(cipher.begin(), letters, state.CipherText);
  state.CipherLen = std::int32_t(letters);
  state.Period = period;
  std::copy_n(square, bifid::CellCount, state.KeySquare);
  bifid::Decipher(state);
  std::string plain(state.PlainText, letters);
  for (char& c : plain) c = bifid::IsCipherLetter(bifid::ToKeyLetter(c)) ? bifid::ToKeyLetter(c) : c;
  return plain;
}

}  // namespace

std::string FixedCellsForSearch(const bifid::SolverState& state, const std::vector<bifid::PlacedCrib>& cribs) {
  std::string fixed(bifid::CellCount, bifid::EmptyCell);
  for (int cell = 0; cell < bifid::CellCount; ++cell) {
    if (bifid::IsCipherLetter(state.KeySquare[cell])) fixed[std::size_t(cell)] = state.KeySquare[cell];
  }
  // Cells the placed cribs force, given the filled ones, are kept as firmly as the square's own.
  if (cribs.empty() || state.Period < 1 || bifid::HasDuplicate(fixed.c_str())) return fixed;
  try {
    const bifid::BoardReading board = bifid::ReadBoard(state, cribs, 0);
    if (!board.Consistent) return fixed;
    for (int cell = 0; cell < bifid::CellCount; ++cell) {
      if (bifid::IsCipherLetter(board.Deduced[cell])) fixed[std::size_t(cell)] = board.Deduced[cell];
    }
  } catch (const std::invalid_argument&) {
    // A crib the text no longer holds: the board view says so; the search goes on without it.
  }
  return fixed;
}

// What the threads of one search share with the window. The window reads it under the lock at each poll.
struct SearchView::Run {
  struct Found {
    std::int32_t Period = 0;
    bifid::SearchResult Result;
  };

  // Fixed at the start.
  std::string Cipher;
  std::string Fixed;
  std::vector<bifid::SettleSlice> Schedule;
  std::uint64_t Seed = 0;
  bool Settle = false;
  int Threads = 1;
  double TotalSeconds = 0;
  Clock::time_point Started;

  std::atomic<bool> Stop{false};
  std::atomic<std::int32_t> DecisivePeriod{0};
  std::atomic<int> Finished{0};

  std::mutex Lock;             // guards what follows
  std::vector<Found> Best;     // the best distinct squares, best first
  std::int64_t Version = 0;    // counts changes of Best
  std::int32_t Searching = 0;  // the period searched now
  std::vector<std::int32_t> Tried;
  bool UserStopped = false;

  void Offer(std::int32_t period, const bifid::SearchResult& result) {
    const std::lock_guard<std::mutex> hold(Lock);
    const auto same = [&](const Found& f) {
      return f.Period == period && std::equal(f.Result.Square, f.Result.Square + 25, result.Square);
    };
    if (std::any_of(Best.begin(), Best.end(), same)) return;
    if (Best.size() >= ListedSquares && result.Score <= Best.back().Result.Score) return;
    Best.push_back({period, result});
    std::stable_sort(Best.begin(), Best.end(),
                     [](const Found& a, const Found& b) { return a.Result.Score > b.Result.Score; });
    if (Best.size() > ListedSquares) Best.pop_back();
    ++Version;
  }

  // One thread's work: every stretch of the schedule in turn, each a fresh search under its period until its
  // time is up, the search is stopped, or some thread's square turns decisive.
  void Work(int thread) {
    YieldToTheWindow();
    for (std::size_t k = 0; k < Schedule.size() && !Stop && DecisivePeriod == 0; ++k) {
      const bifid::SettleSlice slice = Schedule[k];
      if (thread == 0) {
        const std::lock_guard<std::mutex> hold(Lock);
        Searching = slice.Period;
        if (std::find(Tried.begin(), Tried.end(), slice.Period) == Tried.end()) Tried.push_back(slice.Period);
      }
      bifid::SearchRequest request;
      request.CipherText = Cipher;
      request.Period = slice.Period;
      std::copy_n(Fixed.begin(), bifid::CellCount, request.Fixed);
      request.Seed = Seed + 1'000'003ULL * k + std::uint64_t(thread);
      request.MaxSteps = 0;
      // Each stretch ends on time, and the whole search by its limit however slowly the stretches began.
      const Clock::time_point end =
          std::min(Clock::now() + Seconds(slice.Seconds), Started + Seconds(TotalSeconds));
      if (Clock::now() >= end) break;
      std::atomic<bool> sliceStop{false};
      std::int64_t lastOffered = -1;
      const bifid::SearchResult result =
          bifid::SearchSquare(request, sliceStop, [&](const bifid::SearchResult& best) {
            if (Stop || DecisivePeriod != 0 || Clock::now() >= end) sliceStop = true;
            // A few offers a second are plenty for the list.
            if (best.Steps - lastOffered >= 65536) {
              lastOffered = best.Steps;
              Offer(slice.Period, best);
            }
          });
      Offer(slice.Period, result);
      if (result.Decisive) {
        std::int32_t none = 0;
        DecisivePeriod.compare_exchange_strong(none, slice.Period);
      }
    }
    ++Finished;
  }
};

SearchView::SearchView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Search"));
  setAccessibleDescription(tr("Searches for the key square in the background, keeping the filled cells."));

  search_ = new QPushButton(tr("&Search"));
  search_->setObjectName(QStringLiteral("SearchStart"));
  search_->setAccessibleDescription(
      tr("Searches squares for the current period, keeping every filled cell, until one reads as English or "
         "the time is up."));
  settle_ = new QPushButton(tr("Settle &period"));
  settle_->setObjectName(QStringLiteral("SearchSettle"));
  settle_->setAccessibleDescription(
      tr("Searches the candidate periods 2 to 20, strongest evidence first, until one reads as English."));
  stop_ = new QPushButton(tr("S&top"));
  stop_->setObjectName(QStringLiteral("SearchStop"));
  stop_->setEnabled(false);
  stop_->setAccessibleDescription(tr("Ends the search at once; what it found stays listed."));
  limit_ = new QSpinBox;
  limit_->setObjectName(QStringLiteral("SearchLimit"));
  limit_->setRange(1, 3600);
  limit_->setValue(60);
  limit_->setSuffix(tr(" s"));
  limit_->setAccessibleName(tr("Time limit"));
  limit_->setAccessibleDescription(tr("How long a search may run before it gives up, in seconds."));
  auto* limitLabel = new QLabel(tr("Li&mit:"));
  limitLabel->setBuddy(limit_);

  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("SearchProgress"));
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(tr("Search progress"));
  progress_->setAccessibleDescription(tr("The share of the time limit used."));

  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("SearchNote"));
  note_->setWordWrap(true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note_->setAccessibleName(tr("Search note"));
  note_->setAccessibleDescription(tr("What the search is doing, or how it ended."));

  const QFont fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  plaintext_ = new QPlainTextEdit;
  plaintext_->setObjectName(QStringLiteral("SearchPlaintext"));
  plaintext_->setReadOnly(true);
  plaintext_->setFont(fixedFont);
  plaintext_->setAccessibleName(tr("Best plaintext"));
  plaintext_->setAccessibleDescription(tr("The plaintext of the best square found so far."));

  results_ = new QTreeWidget;
  results_->setObjectName(QStringLiteral("SearchResults"));
  results_->setColumnCount(3);
  results_->setHeaderLabels({tr("Score"), tr("Period"), tr("Plaintext")});
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setAllColumnsShowFocus(true);
  results_->header()->setSectionResizeMode(ScoreColumn, QHeaderView::ResizeToContents);
  results_->header()->setSectionResizeMode(PeriodColumn, QHeaderView::ResizeToContents);
  results_->setAccessibleName(tr("Best squares"));
  results_->setAccessibleDescription(
      tr("The best squares found, best first: score (mean log10 per four letters), period and the start of "
         "the plaintext. Choosing one previews it in the key square and the worksheet."));

  cells_ = new QTableWidget(5, 5);
  cells_->setObjectName(QStringLiteral("SearchCells"));
  cells_->horizontalHeader()->hide();
  cells_->verticalHeader()->hide();
  cells_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cells_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  cells_->setFont(fixedFont);
  const int side = QFontMetrics(fixedFont).height() + 10;
  for (int i = 0; i < 5; ++i) {
    cells_->setColumnWidth(i, side);
    cells_->setRowHeight(i, side);
  }
  cells_->setFixedSize(5 * side + 2 * cells_->frameWidth(), 5 * side + 2 * cells_->frameWidth());
  cells_->setAccessibleName(tr("Chosen square"));
  cells_->setAccessibleDescription(
      tr("The chosen square's cells; select the ones to take with the mouse or Shift and Ctrl with the "
         "arrows."));

  takeAll_ = new QPushButton(tr("Take s&quare"));
  takeAll_->setObjectName(QStringLiteral("SearchTakeAll"));
  takeAll_->setEnabled(false);
  takeAll_->setAccessibleDescription(tr("Writes the chosen square into the key square, as one step."));
  takeChosen_ = new QPushButton(tr("Take &cells"));
  takeChosen_->setObjectName(QStringLiteral("SearchTakeCells"));
  takeChosen_->setEnabled(false);
  takeChosen_->setAccessibleDescription(
      tr("Writes only the selected cells of the chosen square into the key square, as one step."));

  // The buttons on one line and the limit with the progress under them: narrow enough for the panel
  // on a small screen, with the preview square beside.
  auto* controls = new QGridLayout;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search_);
  buttons->addWidget(settle_);
  buttons->addWidget(stop_);
  buttons->addStretch(1);
  controls->addLayout(buttons, 0, 0, 1, 3);
  controls->addWidget(limitLabel, 1, 0);
  controls->addWidget(limit_, 1, 1);
  controls->addWidget(progress_, 1, 2);
  controls->setColumnStretch(2, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(controls);
  left->addWidget(note_);
  left->addWidget(results_, 2);
  left->addWidget(plaintext_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(cells_);
  right->addWidget(takeAll_);
  right->addWidget(takeChosen_);
  right->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right);
  setTabOrder(search_, settle_);
  setTabOrder(settle_, stop_);
  setTabOrder(stop_, limit_);
  setTabOrder(limit_, results_);
  setTabOrder(results_, cells_);
  setTabOrder(cells_, takeAll_);
  setTabOrder(takeAll_, takeChosen_);
  setTabOrder(takeChosen_, plaintext_);

  pool_ = new QThreadPool(this);
  pool_->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
  timer_ = new QTimer(this);
  timer_->setInterval(PollMilliseconds);
  connect(timer_, &QTimer::timeout, this, &SearchView::Poll);
  connect(search_, &QPushButton::clicked, this, &SearchView::start);
  connect(settle_, &QPushButton::clicked, this, &SearchView::settlePeriod);
  connect(stop_, &QPushButton::clicked, this, &SearchView::stop);
  connect(results_, &QTreeWidget::currentItemChanged, this, &SearchView::ShowChosen);
  connect(cells_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    takeChosen_->setEnabled(results_->currentItem() != nullptr && !cells_->selectedItems().isEmpty());
  });
  connect(takeAll_, &QPushButton::clicked, this, &SearchView::TakeAll);
  connect(takeChosen_, &QPushButton::clicked, this, &SearchView::TakeChosenCells);
  SetNote(tr("Search looks for the key square under the current period, keeping every filled cell."));
}

SearchView::~SearchView() {
  if (run_) run_->Stop = true;
  pool_->waitForDone();
}

void SearchView::refresh(const bifid::SolverState& state) { input_ = state; }

void SearchView::setPlacedCribs(const PlacedCribList& placed) { placed_ = placed; }

bool SearchView::running() const { return stop_->isEnabled(); }

void SearchView::setSeed(std::uint64_t seed) {
  seed_ = seed;
  seedGiven_ = true;
}

void SearchView::start() { Begin(false); }

void SearchView::settlePeriod() { Begin(true); }

void SearchView::Begin(bool settle) {
  if (running()) return;
  const auto letters = std::size_t(std::clamp(input_.CipherLen, 0, bifid::CipherCapacity));
  const std::string cipher(input_.CipherText, letters);
  if (cipher.empty()) {
    SetNote(tr("No ciphertext yet: paste one in the main window to search."));
    return;
  }
  if (!settle && input_.Period < 1) {
    SetNote(tr("No period chosen yet: choose one, or settle the period by search."));
    return;
  }
  // The board's deductions hold under the current period only; a period search keeps the filled cells.
  std::vector<bifid::PlacedCrib> cribs;
  if (!settle) {
    for (const PlacedCribEntry& entry : placed_)
      if (entry.Period == input_.Period) cribs.push_back({entry.Crib.toStdString(), entry.Offset});
  }
  const std::string fixed = FixedCellsForSearch(input_, cribs);
  if (bifid::HasDuplicate(fixed.c_str())) {
    SetNote(tr("A letter stands in two cells of the square: clear one before searching."));
    return;
  }

  auto run = std::make_shared<Run>();
  run->Cipher = cipher;
  run->Fixed = fixed;
  run->Settle = settle;
  run->TotalSeconds = limit_->value();
  if (!seedGiven_)
    seed_ = std::random_device()() * 0x100000001ULL + std::uint64_t(Clock::now().time_since_epoch().count());
  run->Seed = seed_;
  seedGiven_ = false;
  if (settle) {
    std::vector<std::int32_t> ranked;
    const auto last = std::min<std::int32_t>(LastCandidate, std::int32_t(letters) - 1);
    if (last >= FirstCandidate) {
      for (const bifid::PeriodEvidence& candidate : bifid::RankPeriods(cipher, FirstCandidate, last))
        ranked.push_back(candidate.Period);
    }
    if (ranked.empty()) {
      SetNote(tr("The text is too short to compare periods."));
      return;
    }
    run->Schedule = bifid::SettleSchedule(ranked, run->TotalSeconds);
  } else {
    run->Schedule = {{std::min<std::int32_t>(input_.Period, std::int32_t(letters)), run->TotalSeconds}};
  }
  run->Threads = pool_->maxThreadCount();
  run->Started = Clock::now();
  run_ = run;
  shownVersion_ = -1;

  results_->clear();
  plaintext_->clear();
  ShowChosen();
  progress_->setValue(0);
  search_->setEnabled(false);
  settle_->setEnabled(false);
  stop_->setEnabled(true);
  limit_->setEnabled(false);
  QString what =
      settle ? tr("Settling the period by search") : tr("Searching under period %1").arg(input_.Period);
  if (letters < 80)
    what += u' ' + tr("(under 80 letters no square can be told from a wrong one for certain: it runs until "
                      "stopped or out of time)");
  SetNote(what + QStringLiteral("\u2026"));
  for (int thread = 0; thread < run->Threads; ++thread) {
    // The pool keeps its threads; each works on the run it was handed, held by a shared pointer so that a
    // search stopped and replaced by another cannot leave a thread with nothing to read.
    (void)QtConcurrent::run(pool_, [run, thread] { run->Work(thread); });
  }
  timer_->start();
  emit runningChanged(true);
}

void SearchView::stop() {
  if (!running()) return;
  {
    const std::lock_guard<std::mutex> hold(run_->Lock);
    run_->UserStopped = true;
  }
  run_->Stop = true;
  Finish();
}

void SearchView::Poll() {
  if (!run_) return;
  ShowFindings();
  if (run_->Finished == run_->Threads) Finish();
}

void SearchView::ShowFindings() {
  Run& run = *run_;
  const double elapsed = std::chrono::duration<double>(Clock::now() - run.Started).count();
  progress_->setValue(int(std::clamp(elapsed / std::max(run.TotalSeconds, 1e-9), 0.0, 1.0) * 1000));
  std::vector<Run::Found> best;
  std::int32_t searching = 0;
  {
    const std::lock_guard<std::mutex> hold(run.Lock);
    searching = run.Searching;
    if (run.Version != shownVersion_) {
      best = run.Best;
      shownVersion_ = run.Version;
    }
  }
  if (!best.empty()) {
    // Rebuilt only when the findings changed, keeping the chosen square chosen.
    QString chosen;
    if (const QTreeWidgetItem* item = results_->currentItem())
      chosen = item->data(PlainColumn, Qt::UserRole).toString();
    const QSignalBlocker quiet(results_);
    results_->clear();
    QTreeWidgetItem* keep = nullptr;
    for (const Run::Found& found : best) {
      auto* item = new QTreeWidgetItem(results_);
      const std::string plain = PlaintextOf(run.Cipher, found.Period, found.Result.Square);
      item->setText(ScoreColumn, QString::number(found.Result.Score, 'f', 2));
      item->setText(PeriodColumn, QString::number(found.Period));
      item->setText(PlainColumn, QString::fromLatin1(plain.substr(0, PlaintextShown).c_str()));
      const QString cells = QString::fromLatin1(found.Result.Square, bifid::CellCount);
      item->setData(PlainColumn, Qt::UserRole, cells);
      item->setData(PeriodColumn, Qt::UserRole, found.Period);
      if (cells == chosen) keep = item;
    }
    if (keep != nullptr) results_->setCurrentItem(keep);
    const std::string top = PlaintextOf(run.Cipher, best.front().Period, best.front().Result.Square);
    const QString text = QString::fromLatin1(top.c_str());
    if (plaintext_->toPlainText() != text) plaintext_->setPlainText(text);
    if (keep == nullptr && results_->currentItem() == nullptr) ShowChosen();
  }
  if (run.Settle && searching != 0 && stop_->isEnabled())
    SetNote(tr("Settling the period by search: trying period %1\u2026").arg(searching));
}

void SearchView::Finish() {
  if (!run_ || !stop_->isEnabled()) return;
  timer_->stop();
  Run& run = *run_;
  ShowFindings();  // what the threads found up to now; any square they add while winding down is dropped
  search_->setEnabled(true);
  settle_->setEnabled(true);
  stop_->setEnabled(false);
  limit_->setEnabled(true);
  const std::int32_t decisive = run.DecisivePeriod;
  bool userStopped = false;
  std::vector<std::int32_t> tried;
  double bestScore = 0;
  {
    const std::lock_guard<std::mutex> hold(run.Lock);
    userStopped = run.UserStopped;
    tried = run.Tried;
    if (!run.Best.empty()) bestScore = run.Best.front().Result.Score;
  }
  if (decisive == 0 && !userStopped) progress_->setValue(progress_->maximum());

  QString note;
  if (decisive != 0) {
    note = run.Settle ? tr("Settled: the square reads as English under period %1 (score %2). The search "
                           "stopped by itself.")
                            .arg(decisive)
                            .arg(bestScore, 0, 'f', 2)
                      : tr("Solved: the square reads as English under period %1 (score %2). The search "
                           "stopped by itself.")
                            .arg(decisive)
                            .arg(bestScore, 0, 'f', 2);
  } else if (userStopped) {
    note = tr("Stopped. The best squares found are listed; none reads as English beyond doubt.");
  } else if (run.Settle) {
    QStringList names;
    for (std::int32_t period : tried) names << QString::number(period);
    note = tr("Time is up: periods %1 were tried and none was settled by search.")
               .arg(names.join(QStringLiteral(", ")));
  } else {
    note =
        tr("Time is up: no square reads as English beyond doubt under this period. The best found are "
           "listed.");
  }
  SetNote(note);
  if (run.Settle && !userStopped) {
    emit periodSettled(
        decisive, decisive != 0 ? tr("The square reads as English under period %1.").arg(decisive) : note);
  }
  emit runningChanged(false);
}

void SearchView::ShowChosen() {
  const QTreeWidgetItem* item = results_->currentItem();
  const QString cells = item != nullptr ? item->data(PlainColumn, Qt::UserRole).toString() : QString();
  for (int cell = 0; cell < bifid::CellCount; ++cell) {
    const QString text = cells.size() == bifid::CellCount ? QString(cells[cell]) : QString();
    QTableWidgetItem* shown = cells_->item(cell / 5, cell % 5);
    if (shown == nullptr) {
      shown = new QTableWidgetItem;
      shown->setTextAlignment(Qt::AlignCenter);
      cells_->setItem(cell / 5, cell % 5, shown);
    }
    shown->setText(text);
  }
  cells_->clearSelection();
  takeAll_->setEnabled(item != nullptr);
  takeChosen_->setEnabled(false);
  emit previewChanged(item != nullptr ? item->data(PeriodColumn, Qt::UserRole).toInt() : 0, cells);
}

void SearchView::TakeAll() {
  const QTreeWidgetItem* item = results_->currentItem();
  if (item == nullptr) return;
  emit takeRequested(item->data(PeriodColumn, Qt::UserRole).toInt(),
                     item->data(PlainColumn, Qt::UserRole).toString());
}

void SearchView::TakeChosenCells() {
  const QTreeWidgetItem* item = results_->currentItem();
  if (item == nullptr) return;
  const QString square = item->data(PlainColumn, Qt::UserRole).toString();
  QString cells(bifid::CellCount, QChar(bifid::EmptyCell));
  for (const QTableWidgetItem* chosen : cells_->selectedItems()) {
    const int cell = chosen->row() * 5 + chosen->column();
    if (cell >= 0 && cell < square.size()) cells[cell] = square[cell];
  }
  if (cells.count(QChar(bifid::EmptyCell)) == bifid::CellCount) return;
  emit takeRequested(item->data(PeriodColumn, Qt::UserRole).toInt(), cells);
}

void SearchView::SetNote(const QString& text) {
  if (note_->text() != text) note_->setText(text);
}

}  // namespace kestrune
