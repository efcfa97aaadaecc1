// The bench's search view: worker threads running the core's square search, the list of the best squares
// they found, the preview and taking of a square, and the period settled by search.
// SPDX-License-Identifier: MIT
#include "ui/bench/search_view.h"

#include <QCoreApplication>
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
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <random>
#include <vector>

#include "core/decipher.h"
#include "core/key_square.h"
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
constexpr int StopMilliseconds = 250;  // ample for a search told to stop to end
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

std::string FixedCellsForSearch(const bifid::SolverState& state,
                                const std::vector<bifid::PlacedCrib>& cribs) {
  std::string fixed(bifid::CellCount, bifid::EmptyCell);
  for (int cell = 0; cell < bifid::CellCount; ++cell) {
    if (bifid::IsCipherLetter(state.KeySquare[cell])) fixed[std::size_t(cell)] = state.KeySquare[cell];
  }
  // Cells the placed cribs force, given the filled ones, are kept as firmly as the square's own.
  if (cribs.empty() || state.Period < 1 || bifid::HasDuplicate(fixed.c_str())) return fixed;
  // A board of thousands of cribs takes seconds to read: never on the window's thread.
  Q_ASSERT(QCoreApplication::instance() == nullptr ||
           QThread::currentThread() != QCoreApplication::instance()->thread());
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
    std::string Plain;  // what the square reads
  };

  // Fixed at the start.
  bifid::SolverState Base{};             // the state it started from
  std::vector<bifid::PlacedCrib> Cribs;  // the placed cribs it searches under (a search under one period)
  DerivedFrom From;                      // the parts of the state it read
  std::string Cipher;
  std::int32_t ListedPeriod = 0;  // a search under one period: the period its squares are listed under
  std::int32_t SearchedPeriod = 0;
  std::uint64_t Seed = 0;
  bool Settle = false;
  int Threads = 1;
  double TotalSeconds = 0;
  Clock::time_point Started;

  std::once_flag Prepared;
  std::string Fixed;  // the cells kept, made by the first thread to start

  std::atomic<bool> Stop{false};
  std::atomic<std::int32_t> DecisivePeriod{0};
  std::atomic<int> Finished{0};

  std::mutex Lock;           // guards what follows
  std::vector<Found> Best;   // the best distinct squares, best first
  std::int64_t Version = 0;  // counts changes of Best
  std::vector<std::int32_t> Tried;
  std::int64_t Unheld = 0;  // squares left out because they do not read every placed crib
  bool UserStopped = false;
  std::string Error;  // why the search could not go on, if it could not

  // Lists a square unless one that reads the same under the same period is listed (squares that differ only
  // by rows moved with their columns, or by letters the text never uses, read alike). A square that breaks
  // a placed crib is never offered.
  void Offer(std::int32_t period, const bifid::SearchResult& result) {
    if (!result.CribsHeld) {
      const std::lock_guard<std::mutex> hold(Lock);
      ++Unheld;
      return;
    }
    std::string plain = PlaintextOf(Cipher, period, result.Square);
    const std::lock_guard<std::mutex> hold(Lock);
    const auto same = [&](const Found& f) { return f.Period == period && f.Plain == plain; };
    if (const auto listed = std::find_if(Best.begin(), Best.end(), same); listed != Best.end()) {
      if (result.Score <= listed->Result.Score) return;
      Best.erase(listed);
    }
    if (Best.size() >= ListedSquares && result.Score <= Best.back().Result.Score) return;
    Best.push_back({period, result, std::move(plain)});
    std::stable_sort(Best.begin(), Best.end(),
                     [](const Found& a, const Found& b) { return a.Result.Score > b.Result.Score; });
    if (Best.size() > ListedSquares) Best.pop_back();
    ++Version;
  }

  void Failed(const std::exception& error) {
    const std::lock_guard<std::mutex> hold(Lock);
    Error = error.what();
  }

  void Decided(std::int32_t period) {
    std::int32_t none = 0;
    DecisivePeriod.compare_exchange_strong(none, period);
    Stop = true;  // the other threads end theirs
  }

  // One thread's work, until its square turns decisive, some other thread's does, the search is stopped or
  // its time is up (the window stops it then).
  void Work(int thread) {
    YieldToTheWindow();
    if (Settle) {
      Settling(thread);
    } else {
      Searching(thread);
    }
    ++Finished;
  }

  // Under one period and its placed cribs, keeping the filled cells and what the board deduces from them.
  void Searching(int thread) {
    // The board of placed cribs is read here, never on the window's thread: on a large board it takes long.
    std::call_once(Prepared, [this] { Fixed = FixedCellsForSearch(Base, Cribs); });
    bifid::SearchRequest request;
    request.CipherText = Cipher;
    request.Period = SearchedPeriod;
    std::copy_n(Fixed.begin(), bifid::CellCount, request.Fixed);
    request.Seed = Seed + std::uint64_t(thread);
    request.Cribs = Cribs;
    std::atomic<bool> stopHere{false};
    std::int64_t lastOffered = -1;
    try {
      const bifid::SearchResult result =
          bifid::SearchSquare(request, stopHere, [&](const bifid::SearchResult& best) {
            if (Stop || DecisivePeriod != 0) stopHere = true;
            // A few offers a second are plenty for the list.
            if (best.Steps - lastOffered >= 65536) {
              lastOffered = best.Steps;
              Offer(ListedPeriod, best);
            }
          });
      Offer(ListedPeriod, Aligned(result));
      if (result.Decisive) Decided(ListedPeriod);
    } catch (const std::exception& error) {
      Failed(error);
    }
  }

  // Over the candidate periods: each thread settles with a seed of its own, and the first to settle one ends
  // the others. The filled cells are not kept; each square found is shown with its rows and columns moved
  // to agree with them where some order does.
  void Settling(int thread) {
    try {
      const std::vector<bifid::PeriodSearch> periods =
          bifid::SettlePeriod(Cipher, FirstCandidate, LastCandidate, Seed + std::uint64_t(thread), 0, Stop);
      for (const bifid::PeriodSearch& period : periods) {
        {
          const std::lock_guard<std::mutex> hold(Lock);
          if (std::find(Tried.begin(), Tried.end(), period.Period) == Tried.end())
            Tried.push_back(period.Period);
        }
        Offer(period.Period, Aligned(period.Best));
        if (period.Best.Decisive) Decided(period.Period);
      }
    } catch (const std::exception& error) {
      Failed(error);
    }
  }

  // The result with its square's rows moved together with their columns (which reads every text alike) so
  // that it agrees with the filled cells of the state the search started from, where some order does.
  bifid::SearchResult Aligned(bifid::SearchResult result) const {
    std::array<int, 5> order{0, 1, 2, 3, 4};
    do {
      char moved[26] = {};
      for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
          moved[order[std::size_t(row)] * 5 + order[std::size_t(column)]] = result.Square[row * 5 + column];
      bool agrees = true;
      for (int cell = 0; cell < bifid::CellCount && agrees; ++cell)
        agrees = !bifid::IsCipherLetter(Base.KeySquare[cell]) || Base.KeySquare[cell] == moved[cell];
      if (agrees) {
        std::copy_n(moved, bifid::CellCount, result.Square);
        return result;
      }
    } while (std::next_permutation(order.begin(), order.end()));
    return result;
  }
};

SearchView::SearchView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Search"));
  setAccessibleDescription(tr("Searches for the key square in the background, keeping the filled cells."));

  search_ = new QPushButton(tr("&Search"));
  search_->setObjectName(QStringLiteral("SearchStart"));
  search_->setAccessibleDescription(
      tr("Searches squares for the current period, keeping every filled cell and the cribs placed under it, "
         "until one reads as English or "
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
    takeChosen_->setEnabled(!ChosenSquare().isEmpty() && !cells_->selectedItems().isEmpty());
  });
  connect(takeAll_, &QPushButton::clicked, this, &SearchView::TakeAll);
  connect(takeChosen_, &QPushButton::clicked, this, &SearchView::TakeChosenCells);
  SetNote(tr("Search looks for the key square under the current period, keeping every filled cell."));
}

SearchView::~SearchView() {
  if (run_) run_->Stop = true;
  // The threads stop within milliseconds; a board still being read for the search is not waited for.
  pool_->waitForDone(StopMilliseconds);
  LetFinish(pool_);
}

void SearchView::refresh(const bifid::SolverState& state) {
  input_ = state;
  now_ = DerivedFrom::Of(input_, placed_);
  Follow();
}

void SearchView::setPlacedCribs(const PlacedCribList& placed) {
  if (placed == placed_) return;  // told again after every note typed
  placed_ = placed;
  now_ = DerivedFrom::Of(input_, placed_);
  Follow();
}

bool SearchView::running() const { return stop_->isEnabled(); }

void SearchView::setSeed(std::uint64_t seed) {
  seed_ = seed;
  seedGiven_ = true;
}

void SearchView::start() { Begin(false); }

void SearchView::settlePeriod() { Begin(true); }

void SearchView::Begin(bool settle, bool again, const QString& why) {
  if (running() && !again) return;
  const std::string& cipher = now_.Text;
  const auto letters = std::int32_t(cipher.size());
  QString refusal;
  if (cipher.empty()) {
    refusal = tr("No ciphertext yet: paste one in the main window to search.");
  } else if (!settle && input_.Period < 1) {
    refusal = tr("No period chosen yet: choose one, or settle the period by search.");
  } else if (bifid::HasDuplicate(now_.Cells.c_str())) {
    refusal = tr("A letter stands in two cells of the square: clear one before searching.");
  }
  if (refusal.isEmpty() && settle && std::min<std::int32_t>(LastCandidate, letters - 1) < FirstCandidate)
    refusal = tr("The text is too short to compare periods.");
  if (!refusal.isEmpty()) {
    if (again) {
      stopNote_ = tr("Stopped: %1. %2").arg(why, refusal);
      run_->Stop = true;
      Finish();
    } else {
      SetNote(refusal);
    }
    return;
  }

  auto run = std::make_shared<Run>();
  run->Base = input_;
  // The placed cribs hold under the current period only: settling the period reads the text alone.
  run->From = DerivedFrom::Of(input_, placed_, settle ? TextPart : EveryPart);
  if (!settle) run->Cribs = run->From.PlacedCribs();
  run->Cipher = cipher;
  run->ListedPeriod = settle ? 0 : input_.Period;
  // A period past the text's length reads it as one group, as its length does.
  run->SearchedPeriod = settle ? 0 : std::min(input_.Period, letters);
  run->Settle = settle;
  run->TotalSeconds = limit_->value();
  if (!seedGiven_)
    seed_ = std::random_device()() * 0x100000001ULL + std::uint64_t(Clock::now().time_since_epoch().count());
  run->Seed = seed_;
  seedGiven_ = false;
  run->Threads = pool_->maxThreadCount();
  run->Started = Clock::now();
  const DerivedFrom listFrom = run->From.Reading(settle ? TextPart : TextPart | PeriodPart | CribsPart);
  if (again && run_) {
    // The squares found before the change that still hold stay listed, in the new search's list.
    run_->Stop = true;
    const std::lock_guard<std::mutex> hold(run_->Lock);
    for (const Run::Found& found : run_->Best) {
      const std::string_view square(found.Result.Square, bifid::CellCount);
      if (Holds(listFrom_, now_, square) && Holds(listFrom, now_, square)) run->Best.push_back(found);
    }
  }
  run_ = run;
  listFrom_ = listFrom;
  verdict_.clear();
  stopNote_.clear();
  shownVersion_ = -1;

  {
    const QSignalBlocker quiet(results_);
    results_->clear();
  }
  plaintext_->clear();
  ShowChosen();
  progress_->setValue(0);
  search_->setEnabled(false);
  settle_->setEnabled(false);
  stop_->setEnabled(true);
  limit_->setEnabled(false);
  QString what;
  if (settle) {
    what = tr("Settling the period by search");
  } else if (input_.Period > letters) {
    what = tr("Searching under period %1 (with %n letters it reads the text as one group, as period %n "
              "does; a square taken keeps period %1)",
              nullptr, letters)
               .arg(input_.Period);
  } else {
    what = tr("Searching under period %1").arg(input_.Period);
  }
  // Where the core calls no square decisive at this length, the search never stops by itself.
  if (!std::isfinite(bifid::DecisiveScore(letters)))
    what += u' ' + tr("(with %n letters no square can be told from a wrong one for certain: it runs until "
                      "stopped or out of time)",
                      nullptr, letters);
  what += QStringLiteral("\u2026");
  if (again) what += u' ' + tr("Started again: %1.").arg(why);
  SetNote(what);
  for (int thread = 0; thread < run->Threads; ++thread) {
    // The pool keeps its threads; each works on the run it was handed, held by a shared pointer so that a
    // search stopped and replaced by another cannot leave a thread with nothing to read.
    (void)QtConcurrent::run(pool_, [run, thread] { run->Work(thread); });
  }
  if (!run->Best.empty()) ShowFindings();
  timer_->start();
  if (!again) emit runningChanged(true);
}

void SearchView::Follow() {
  if (running()) {
    switch (WhyStale(run_->From, now_)) {
      case Stale::No:
      case Stale::Nothing:
        break;
      case Stale::Text:
        stopNote_ = tr("Stopped: the ciphertext changed while the search ran.");
        run_->Stop = true;
        Finish();
        break;
      case Stale::Period:
        Begin(run_->Settle, true, tr("the period changed to %1").arg(input_.Period));
        break;
      case Stale::Cribs:
        Begin(run_->Settle, true, tr("the placed cribs changed"));
        break;
      case Stale::Cells:
      case Stale::Disagrees:
        Begin(run_->Settle, true, tr("the filled cells changed"));
        break;
    }
  }
  ShowHolding();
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
  if (Clock::now() - run_->Started >= Seconds(run_->TotalSeconds)) run_->Stop = true;  // time is up
  ShowFindings();
  if (run_->Finished == run_->Threads) Finish();
}

void SearchView::ShowFindings() {
  Run& run = *run_;
  const double elapsed = std::chrono::duration<double>(Clock::now() - run.Started).count();
  progress_->setValue(int(std::clamp(elapsed / std::max(run.TotalSeconds, 1e-9), 0.0, 1.0) * 1000));
  std::vector<Run::Found> best;
  {
    const std::lock_guard<std::mutex> hold(run.Lock);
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
      item->setText(ScoreColumn, QString::number(found.Result.Score, 'f', 2));
      item->setText(PeriodColumn, QString::number(found.Period));
      item->setText(PlainColumn, QString::fromLatin1(found.Plain.substr(0, PlaintextShown).c_str()));
      const QString cells = QString::fromLatin1(found.Result.Square, bifid::CellCount);
      item->setData(PlainColumn, Qt::UserRole, cells);
      item->setData(PeriodColumn, Qt::UserRole, found.Period);
      if (cells == chosen) keep = item;
    }
    if (keep != nullptr) results_->setCurrentItem(keep);
    const QString text = QString::fromLatin1(best.front().Plain.c_str());
    if (plaintext_->toPlainText() != text) plaintext_->setPlainText(text);
    ShowHolding();
  }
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
  std::string error;
  bool cribsBroken = false;
  {
    const std::lock_guard<std::mutex> hold(run.Lock);
    userStopped = run.UserStopped;
    tried = run.Tried;
    error = run.Error;
    if (!run.Best.empty()) bestScore = run.Best.front().Result.Score;
    cribsBroken = run.Best.empty() && run.Unheld > 0;
  }
  std::sort(tried.begin(), tried.end());
  if (decisive == 0 && !userStopped && stopNote_.isEmpty()) progress_->setValue(progress_->maximum());

  QString note;
  if (!stopNote_.isEmpty()) {
    note =
        stopNote_ + u' ' + tr("The squares found up to then are listed; none reads as English beyond doubt.");
  } else if (!error.empty()) {
    note = tr("The search could not go on: %1").arg(QString::fromStdString(error));
  } else if (decisive != 0) {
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
  if (cribsBroken)
    note += u' ' + tr("No square found reads every placed crib at its place: one may be misplaced (the Board "
                      "names cribs that clash).");
  verdict_ = note;
  ShowHolding();
  if (run.Settle && !userStopped && stopNote_.isEmpty()) {
    emit periodSettled(
        decisive, decisive != 0 ? tr("The square reads as English under period %1.").arg(decisive) : note,
        listFrom_);
  }
  emit runningChanged(false);
}

void SearchView::ShowHolding() {
  const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
  int disagreeing = 0;
  for (int row = 0; row < results_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = results_->topLevelItem(row);
    const std::string square = item->data(PlainColumn, Qt::UserRole).toString().toStdString();
    const Stale why = WhyStale(listFrom_, now_, square);
    disagreeing += why == Stale::Disagrees;
    const QString tip = why == Stale::No          ? QString()
                        : why == Stale::Disagrees ? tr("Disagrees with the filled cells: it cannot be taken.")
                                                  : tr("Found for an earlier state: it cannot be taken.");
    for (int column : {ScoreColumn, PeriodColumn, PlainColumn}) {
      item->setForeground(column, why == Stale::No ? QBrush() : grey);
      if (item->toolTip(column) != tip) item->setToolTip(column, tip);
    }
  }
  const Stale list = WhyStale(listFrom_, now_);
  plaintext_->setEnabled(list == Stale::No || list == Stale::Nothing);
  if (!running() && listFrom_.Made) {
    // A search stopped by a change says so before what the change left of its list.
    QString note = stopNote_.isEmpty() || list == Stale::No ? QString() : stopNote_ + u' ';
    switch (list) {
      case Stale::Text:
        note +=
            tr("The squares listed were found for another ciphertext: they are greyed and cannot be taken. "
               "Search again for this one.");
        break;
      case Stale::Period:
        note += tr("The squares listed were found under period %1; the period is now %2. They are greyed and "
                   "cannot be taken: choose period %1 again, or search again.")
                    .arg(listFrom_.Period)
                    .arg(input_.Period);
        break;
      case Stale::Cribs:
        note +=
            tr("The squares listed were found before the placed cribs changed: they are greyed and cannot "
               "be taken. Search again under the cribs placed now.");
        break;
      default:
        note = verdict_;
        if (disagreeing > 0)
          note +=
              u' ' + tr("%n listed square(s) disagree with the filled cells: greyed, and cannot be taken.",
                        nullptr, disagreeing);
        break;
    }
    SetNote(note);
  }
  ShowChosen();
}

QString SearchView::ChosenSquare() const {
  const QTreeWidgetItem* item = results_->currentItem();
  if (item == nullptr) return {};
  const QString cells = item->data(PlainColumn, Qt::UserRole).toString();
  return Holds(listFrom_, now_, cells.toStdString()) ? cells : QString();
}

void SearchView::ShowChosen() {
  const QTreeWidgetItem* item = results_->currentItem();
  const QString cells = ChosenSquare();
  const std::int32_t period = cells.isEmpty() ? 0 : item->data(PeriodColumn, Qt::UserRole).toInt();
  if (cells != tableCells_) {
    tableCells_ = cells;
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
  }
  takeAll_->setEnabled(!cells.isEmpty());
  takeChosen_->setEnabled(!cells.isEmpty() && !cells_->selectedItems().isEmpty());
  if (cells == shownCells_ && period == shownPeriod_) return;
  shownCells_ = cells;
  shownPeriod_ = period;
  emit previewChanged(period, cells, cells.isEmpty() ? DerivedFrom{} : listFrom_);
}

void SearchView::TakeAll() {
  const QString square = ChosenSquare();
  if (square.isEmpty()) return;
  emit takeRequested(results_->currentItem()->data(PeriodColumn, Qt::UserRole).toInt(), square, listFrom_);
}

void SearchView::TakeChosenCells() {
  const QString square = ChosenSquare();
  if (square.isEmpty()) return;
  QString cells(bifid::CellCount, QChar(bifid::EmptyCell));
  for (const QTableWidgetItem* chosen : cells_->selectedItems()) {
    const int cell = chosen->row() * 5 + chosen->column();
    if (cell >= 0 && cell < square.size()) cells[cell] = square[cell];
  }
  if (cells.count(QChar(bifid::EmptyCell)) == bifid::CellCount) return;
  emit takeRequested(results_->currentItem()->data(PeriodColumn, Qt::UserRole).toInt(), cells, listFrom_);
}

void SearchView::SetNote(const QString& text) {
  if (note_->text() != text) note_->setText(text);
}

}  // namespace kestrune
