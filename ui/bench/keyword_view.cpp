// The bench's keyword view: the word list read and searched on a worker thread, the best matches, their
// preview and taking, and the keyword of the square in the grid.
// SPDX-License-Identifier: MIT
#include "ui/bench/keyword_view.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "core/decipher.h"
#include "core/keyword_search.h"
#include "ui/bench/worker_priority.h"

namespace kestrune {

namespace {

// Searches a word list for the keyword of the square without blocking the window, and names the
// keyword of the square now in the grid. refresh hands in the solver state; start copies the text,
// periods and list path into a Run that the window and the worker both own. The worker reads or
// reuses the list and tries its words, while a timer in the window polls the Run's atomics and
// calls Finish once the worker is done. Finish fills the result list, and choosing, taking or
// aligning goes out as signals: the solver state itself is not changed here.
constexpr std::size_t ListedMatches = 20;
constexpr int PollMilliseconds = 100;
constexpr int PlaintextShown = 60;
// What a word list may hold: beyond these the rest of the file is left unread (and the note says so), so
// that a huge or wrong file costs seconds and some megabytes, never minutes or the machine's memory.
constexpr std::size_t MostLines = 1'000'000;
// 64 MiB, or 67,108,864 bytes. The count is checked after a chunk has been taken in, so reading
// may pass the limit by less than one chunk.
constexpr qint64 MostBytes = 64LL << 20;
constexpr qsizetype LongestWord = 100;  // longer lines are no keywords, and are skipped

const QString WordListKey = QStringLiteral("KeywordWordList");

// A QSettings can be neither copied nor moved; returning it unnamed builds it directly in the
// caller, so keep it a single return expression.
QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrune"),
                   QStringLiteral("Kestrune"));
}

// The order must match the header labels set in the constructor. Besides their text, the keyword
// column carries the 25 cells of the square and the period column the period as a number, both
// under Qt::UserRole.
enum Column { KeywordColumn, RouteColumn, PeriodColumn, ScoreColumn, PlainColumn };

// There is no default case, so a compiler that checks switches can point out a route added later;
// a value outside the enum gives an empty text.
QString RouteName(bifid::KeyRoute route) {
  switch (route) {
    case bifid::KeyRoute::Rows:
      return KeywordView::tr("rows");
    case bifid::KeyRoute::Columns:
      return KeywordView::tr("columns");
    case bifid::KeyRoute::Diagonals:
      return KeywordView::tr("diagonals");
    case bifid::KeyRoute::Spiral:
      return KeywordView::tr("clockwise spiral");
  }
  return {};
}

// "along the rows", as a sentence naming a keyword square says it.
QString AlongRoute(bifid::KeyRoute route) {
  switch (route) {
    case bifid::KeyRoute::Rows:
      return KeywordView::tr("along the rows");
    case bifid::KeyRoute::Columns:
      return KeywordView::tr("down the columns");
    case bifid::KeyRoute::Diagonals:
      return KeywordView::tr("along the diagonals");
    case bifid::KeyRoute::Spiral:
      return KeywordView::tr("in a clockwise spiral");
  }
  return {};
}

// The plaintext a square gives, upper case.
std::string PlaintextOf(const std::string& cipher, std::int32_t period, const char* square) {
  // Deciphers in a scratch state, so the one shown in the window is untouched. The square is
  // copied by length and needs no terminating zero, but must have CellCount characters; text past
  // CipherCapacity is dropped.
  bifid::SolverState state;
  const auto letters = std::min<std::size_t>(cipher.size(), bifid::CipherCapacity);
  std::copy_n(cipher.begin(), letters, state.CipherText);
  state.CipherLen = std::int32_t(letters);
  state.Period = period;
  std::copy_n(square, bifid::CellCount, state.KeySquare);
  bifid::Decipher(state);
  std::string plain(state.PlainText, letters);
  for (char& c : plain) c = bifid::ToKeyLetter(c);
  return plain;
}

// Groups digits the English way whatever the system's locale: 1234567 becomes "1,234,567".
QString Count(std::size_t n) { return QLocale(QLocale::English).toString(qulonglong(n)); }

}  // namespace

// A word list as read from its file, shared by the searches that use it and the naming of squares.
struct KeywordView::WordList {
  // Path, Size and Modified tell whether the file is still the one that was read: Work reads it
  // again when one of them differs.
  QString Path;
  qint64 Size = -1;
  QDateTime Modified;
  std::vector<std::string> Words;
  std::unordered_map<std::string, std::string> BySequence;  // a square's sequence to the word naming it
  bool Cut = false;                                         // lines were left unread
};

// What the thread of one search shares with the window; the window reads the findings once Finished is set.
struct KeywordView::Run {
  // Fixed at the start.
  std::string Cipher;
  std::int32_t FirstPeriod = 0, LastPeriod = 0;
  QString Path;
  std::shared_ptr<const WordList> Known;  // the list read last time, used again if its file is unchanged

  // Set by the window and looked at by the worker, which ends at its next check rather than at
  // once.
  std::atomic<bool> Stop{false};
  std::atomic<bool> Searching{false};  // the list is read; the words are being tried
  std::atomic<std::size_t> Done{0}, Total{0};
  // Publishes the worker's results: they are written before this is set, and the window reads them
  // only after seeing it. Each way out of Work must set it, or Poll would wait forever and the
  // search button would stay disabled.
  std::atomic<bool> Finished{false};

  // Written by the thread before Finished, read by the window after.
  std::shared_ptr<const WordList> List;
  QString Error;
  std::vector<bifid::KeywordMatch> Matches;
  double Seconds = 0;

  // The window's own: what a stop from outside had to say.
  QString StopNote;

  // Runs on the pool's thread, so it may touch this Run and the shared, constant list but no
  // widget. When Read gives nothing, List stays null; Error then tells a failure (filled) from a
  // stop (empty).
  void Work() {
    YieldToTheWindow();
    std::shared_ptr<const WordList> list = Known;
    const QFileInfo info(Path);
    // A list whose file has since been deleted is caught too: the size of a missing file is 0,
    // while a kept list holds at least one word. Read then reports the missing file.
    if (!list || list->Path != Path || list->Size != info.size() || list->Modified != info.lastModified()) {
      list = Read(info);
      if (!list) {
        Finished.store(true);
        return;
      }
    }
    // Set before the search begins, so that even a stopped search leaves its list to Finish, which
    // keeps it for the next run.
    List = list;
    // Total comes before Searching, so that when Poll sees Searching set, the total it divides by
    // is already there.
    Total = list->Words.size();
    Searching = true;
    const auto started = std::chrono::steady_clock::now();
    Matches = bifid::SearchKeywords(Cipher, FirstPeriod, LastPeriod, list->Words, ListedMatches, Stop,
                                    [this](std::size_t done) { Done = done; });
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Finished.store(true);
  }

  // Reads the list at Path, or says in Error why it cannot be used.
  std::shared_ptr<const WordList> Read(const QFileInfo& info) {
    // Path is empty when the user has no list of their own and InstalledWordList found none. The
    // checks run from the most telling message to the most general, so that a folder is named as
    // such instead of failing at open.
    const QString name = QDir::toNativeSeparators(Path);
    if (Path.isEmpty()) {
      Error =
          tr("No word list is installed: install the wamerican package (or another word list in "
             "/usr/share/dict), or choose a list of your own.");
      return nullptr;
    }
    if (!info.exists()) {
      Error = tr("The word list %1 does not exist.").arg(name);
      return nullptr;
    }
    if (info.isDir()) {
      Error = tr("%1 is a folder, not a word list.").arg(name);
      return nullptr;
    }
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
      Error = tr("The word list %1 cannot be read: %2.").arg(name, file.errorString());
      return nullptr;
    }
    auto list = std::make_shared<WordList>();
    list->Path = Path;
    list->Size = info.size();
    list->Modified = info.lastModified();
    // Holds the unfinished line at the end of a chunk until the next chunk brings its rest.
    QByteArray pending;
    qint64 read = 0;
    bool skipping = false;  // within a line too long to be a word
    // Stores one line without its line ending; cutting the '\r' lets files with Windows line
    // endings work. The length is counted in bytes after that cut, so a UTF-8 word of 60 two-byte
    // letters counts as 120 and is left out. A blank line is stored as an empty word and counts
    // towards MostLines.
    const auto take = [&](QByteArrayView line) {
      if (line.endsWith('\r')) line.chop(1);
      if (line.size() > LongestWord) return;
      list->Words.emplace_back(line.data(), std::size_t(line.size()));
    };
    // Stop is looked at once per chunk of at most 1 MiB, so a stop during reading waits for one
    // chunk at the most.
    while (!Stop) {
      const QByteArray chunk = file.read(1 << 20);
      if (chunk.isEmpty()) break;
      // A text has no zero bytes; a program, a picture or a compressed file has many.
      if (chunk.contains('\0')) {
        // This also turns away UTF-16 text, in which the letters A to Z each come with a zero
        // byte.
        Error = tr("%1 is not a text file: a word list has one word a line.").arg(name);
        return nullptr;
      }
      read += chunk.size();
      qsizetype from = 0;
      if (skipping) {
        // indexOf gives -1 when the chunk has no newline, so from becomes 0 and the long line goes
        // on. A newline at index 7 gives 8, the start of the next line; if it is the last byte,
        // the slice below is empty.
        from = chunk.indexOf('\n') + 1;
        skipping = from == 0;
      }
      if (!skipping) pending += QByteArrayView(chunk).sliced(from);
      qsizetype start = 0;
      // Takes the complete lines and leaves the tail. With "cat\r\ndog\nho" pending, it stores
      // "cat" and "dog" and ends with start at 9; "ho" stays and becomes "horse" when the next
      // chunk begins with "rse".
      for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0 && list->Words.size() < MostLines;
           start = end + 1)
        take(QByteArrayView(pending).sliced(start, end - start));
      // Removed once per chunk, not once per line, because each removal moves the bytes that
      // remain.
      pending.remove(0, start);
      if (list->Words.size() >= MostLines || read >= MostBytes) {
        list->Cut = true;
        break;
      }
      // What is left has no newline yet and is already too long. Dropping it now keeps a file
      // without line breaks from piling up in memory as far as MostBytes.
      if (pending.size() > LongestWord) {
        pending.clear();
        skipping = true;
      }
    }
    // A half-read list is never handed out, so it cannot be kept and reused as if it were whole.
    if (Stop) return nullptr;
    // The last line may lack a newline and is still a word. After a cut the tail is left out, as
    // it may be only part of one.
    if (!list->Cut && !pending.isEmpty()) take(QByteArrayView(pending));
    for (const std::string& word : list->Words) {
      std::string sequence = bifid::KeywordSequence(word);
      // Words that share a sequence are named by the first of them in the file, since try_emplace
      // leaves an existing entry alone.
      if (!sequence.empty()) list->BySequence.try_emplace(std::move(sequence), word);
    }
    if (list->BySequence.empty()) {
      Error = tr("The word list %1 holds no words (one word a line, in letters A to Z).").arg(name);
      return nullptr;
    }
    return list;
  }

  // Run is no QObject; going through KeywordView puts its messages in the same translation context
  // as the window's.
  static QString tr(const char* text) { return KeywordView::tr(text); }
};

KeywordView::KeywordView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Keyword search"));
  setAccessibleDescription(
      tr("Tries every word of a word list as the keyword of the square, under every route and period."));

  search_ = new QPushButton(tr("Search key&words"));
  search_->setObjectName(QStringLiteral("KeywordStart"));
  search_->setToolTip(tr("Tries every word of the list as the square's keyword (Shift+F5)."));
  search_->setAccessibleDescription(
      tr("Tries every word of the word list as the square's keyword, along each of the four routes and under "
         "each period chosen, and lists the best."));
  stop_ = new QPushButton(tr("St&op"));
  stop_->setObjectName(QStringLiteral("KeywordStop"));
  stop_->setEnabled(false);
  stop_->setAccessibleName(tr("Stop keyword search"));
  stop_->setAccessibleDescription(tr("Ends the keyword search at once; the best matches so far are listed."));
  fromPeriod_ = new QSpinBox;
  fromPeriod_->setObjectName(QStringLiteral("KeywordFromPeriod"));
  // The two fields do not limit each other, so the shortest may be set past the longest; start
  // refuses such a range.
  fromPeriod_->setRange(1, bifid::CipherCapacity);
  fromPeriod_->setValue(5);
  fromPeriod_->setAccessibleName(tr("Shortest period"));
  fromPeriod_->setAccessibleDescription(tr("The shortest period the keyword search tries."));
  toPeriod_ = new QSpinBox;
  toPeriod_->setObjectName(QStringLiteral("KeywordToPeriod"));
  toPeriod_->setRange(1, bifid::CipherCapacity);
  toPeriod_->setValue(11);
  toPeriod_->setAccessibleName(tr("Longest period"));
  toPeriod_->setAccessibleDescription(tr("The longest period the keyword search tries."));
  auto* periodsLabel = new QLabel(tr("Period ran&ge:"));
  periodsLabel->setBuddy(fromPeriod_);
  auto* toLabel = new QLabel(tr("to"));

  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("KeywordProgress"));
  // Progress is shown in thousandths. start sets the range to 0..0, which Qt draws as a busy bar,
  // until the number of words is known.
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(tr("Keyword search progress"));
  progress_->setAccessibleDescription(tr("How far through the word list the search is."));

  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("KeywordNote"));
  note_->setWordWrap(true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note_->setAccessibleName(tr("Keyword search note"));
  note_->setAccessibleDescription(tr("What the keyword search is doing, or what it found."));

  results_ = new QTreeWidget;
  results_->setObjectName(QStringLiteral("KeywordResults"));
  results_->setColumnCount(5);
  results_->setHeaderLabels({tr("Keyword"), tr("Route"), tr("Period"), tr("Score"), tr("Plaintext")});
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setAllColumnsShowFocus(true);
  for (int column : {KeywordColumn, RouteColumn, PeriodColumn, ScoreColumn})
    results_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  results_->setMinimumHeight(5 * results_->fontMetrics().height());
  results_->setAccessibleName(tr("Keyword matches"));
  results_->setAccessibleDescription(
      tr("The best keyword squares, best first: keyword, route, period, score (mean log10 per four letters) "
         "and the start of the plaintext. Choosing one previews it in the key square and the worksheet."));

  take_ = new QPushButton(tr("Take ke&yword square"));
  take_->setObjectName(QStringLiteral("KeywordTake"));
  take_->setEnabled(false);
  take_->setAccessibleDescription(
      tr("Writes the chosen keyword square into the key square, with its period, as one step."));

  listInUse_ = new QLabel;
  listInUse_->setObjectName(QStringLiteral("KeywordList"));
  listInUse_->setWordWrap(true);
  listInUse_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  listInUse_->setAccessibleName(tr("Word list in use"));
  listInUse_->setAccessibleDescription(
      tr("The word list the keyword search reads: the installed one or your own."));
  ownListButton_ = new QPushButton(tr("Ow&n list\u2026"));
  ownListButton_->setObjectName(QStringLiteral("KeywordOwnList"));
  ownListButton_->setAccessibleDescription(
      tr("Chooses a word list of your own: a text file, one word a line."));
  installedButton_ = new QPushButton(tr("&Back to installed list"));
  installedButton_->setObjectName(QStringLiteral("KeywordInstalledList"));
  installedButton_->setAccessibleDescription(tr("Searches the installed word list again."));

  squareKeyword_ = new QLabel;
  squareKeyword_->setObjectName(QStringLiteral("KeywordOfSquare"));
  squareKeyword_->setWordWrap(true);
  squareKeyword_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  squareKeyword_->setAccessibleName(tr("Keyword of the square"));
  squareKeyword_->setAccessibleDescription(
      tr("Names the keyword and route of the square in the grid when it is a keyword square."));
  align_ = new QPushButton(tr("&Align to the keyword"));
  align_->setObjectName(QStringLiteral("KeywordAlign"));
  align_->setEnabled(false);
  align_->setAccessibleDescription(
      tr("Moves the square's rows together with their columns so that its keyword reads (the plaintext stays "
         "as it is), as one step."));

  // Compact, to share the search panel: the controls on one line, the list and its actions below.
  // The buttons on one line and the periods with the progress under them, as the square search's are:
  // narrow enough for the shared panel on a small screen.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search_);
  buttons->addWidget(stop_);
  buttons->addStretch(1);
  auto* periods = new QHBoxLayout;
  periods->addWidget(periodsLabel);
  periods->addWidget(fromPeriod_);
  periods->addWidget(toLabel);
  periods->addWidget(toPeriod_);
  periods->addWidget(progress_, 1);
  auto* controls = new QVBoxLayout;
  controls->addLayout(buttons);
  controls->addLayout(periods);
  // Take under the list, the square's keyword with Align beside it, then the word list with its buttons
  // under it: no row wider than the panel is on a small screen, in a wide font.
  auto* takeRow = new QHBoxLayout;
  takeRow->addWidget(take_);
  takeRow->addStretch(1);
  auto* keywordRow = new QHBoxLayout;
  keywordRow->addWidget(squareKeyword_, 1);
  keywordRow->addWidget(align_);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(ownListButton_);
  listButtons->addWidget(installedButton_);
  listButtons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(controls);
  layout->addWidget(note_);
  layout->addWidget(results_, 1);
  layout->addLayout(takeRow);
  layout->addLayout(keywordRow);
  layout->addWidget(listInUse_);
  layout->addLayout(listButtons);
  // Comes after the layouts, which give the widgets their common parent: setTabOrder needs both
  // widgets in the same window.
  setTabOrder(search_, stop_);
  setTabOrder(stop_, fromPeriod_);
  setTabOrder(fromPeriod_, toPeriod_);
  setTabOrder(toPeriod_, results_);
  setTabOrder(results_, take_);
  setTabOrder(take_, align_);
  setTabOrder(align_, ownListButton_);
  setTabOrder(ownListButton_, installedButton_);

  // A pool of its own lets the destructor wait for this view's work alone. With a single thread, a
  // new search queues behind one that refresh has dropped until that one notices its Stop.
  pool_ = new QThreadPool(this);
  pool_->setMaxThreadCount(1);
  timer_ = new QTimer(this);
  timer_->setInterval(PollMilliseconds);
  connect(timer_, &QTimer::timeout, this, &KeywordView::Poll);
  connect(search_, &QPushButton::clicked, this, &KeywordView::start);
  // The lambda drops the bool that clicked carries and calls stop with its default reason.
  connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
  connect(results_, &QTreeWidget::currentItemChanged, this, &KeywordView::ShowChosen);
  connect(take_, &QPushButton::clicked, this, [this] {
    const QTreeWidgetItem* item = results_->currentItem();
    if (item == nullptr) return;
    // Reads the values stored with the item rather than its displayed texts: the keyword column
    // shows the word, but its data is the square.
    emit takeRequested(item->data(PeriodColumn, Qt::UserRole).toInt(),
                       item->data(KeywordColumn, Qt::UserRole).toString(), MatchesFrom());
  });
  connect(ownListButton_, &QPushButton::clicked, this, &KeywordView::ChooseOwnList);
  connect(installedButton_, &QPushButton::clicked, this, [this] { setWordList(QString()); });
  connect(align_, &QPushButton::clicked, this, [this] { emit relabelRequested(readOrder_); });

  // A missing key reads as an empty string, which stands for the installed list throughout this
  // class.
  ownList_ = Settings().value(WordListKey).toString();
  ShowListInUse();
  SetNote(
      tr("Search keywords tries every word of the list as the square's keyword: for short texts, where "
         "the square search cannot tell, when the puzzle's square was made from a keyword."));
}

// Stop is set first, or the wait would last until the whole list had been tried. A run dropped by
// refresh has already been told to stop, and the wait covers it as well.
KeywordView::~KeywordView() {
  if (run_) run_->Stop = true;
  pool_->waitForDone();
}

QString KeywordView::InstalledWordList() {
  for (const char* path : {"/usr/share/dict/american-english", "/usr/share/dict/words"}) {
    const QString name = QString::fromLatin1(path);
    if (QFileInfo(name).isFile()) return name;
  }
  return {};
}

// An empty path goes back to the installed list and removes the key rather than storing an empty
// one. The list in memory is left alone: the next search sees the other path and reads the file
// anew.
void KeywordView::setWordList(const QString& path) {
  if (path == ownList_) return;
  ownList_ = path;
  QSettings settings = Settings();
  if (path.isEmpty()) {
    settings.remove(WordListKey);
  } else {
    settings.setValue(WordListKey, path);
  }
  ShowListInUse();
}

QString KeywordView::wordList() const { return ownList_; }

void KeywordView::ShowListInUse() {
  if (ownList_.isEmpty()) {
    const QString installed = InstalledWordList();
    listInUse_->setText(installed.isEmpty() ? tr("Word list: none installed")
                                            : tr("Word list: %1 (installed)").arg(installed));
  } else {
    listInUse_->setText(tr("Word list: %1 (your own)").arg(QDir::toNativeSeparators(ownList_)));
  }
  installedButton_->setEnabled(!ownList_.isEmpty());
}

void KeywordView::ChooseOwnList() {
  const QString start = ownList_.isEmpty() ? QDir::homePath() : QFileInfo(ownList_).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, tr("Choose a word list"), start,
                                                    tr("Word lists (*.txt *.lst *.dic);;All files (*)"));
  // A cancelled dialog returns an empty path, which setWordList would take as a wish for the
  // installed list.
  if (!path.isEmpty()) setWordList(path);
}

void KeywordView::refresh(const bifid::SolverState& state) {
  // start, MatchesFrom and ReadSquare all work from this copy, so refresh must run after each
  // change of the state for them to be current.
  input_ = state;
  const auto letters = std::size_t(std::clamp(state.CipherLen, 0, bifid::CipherCapacity));
  const std::string cipher(state.CipherText, letters);
  // Only a changed text makes the matches stale. An edit of the square or the period leaves them,
  // and a running search, as they are.
  if (cipher != shownCipher_) {
    const bool wasRunning = running();
    if (wasRunning) {
      // The search goes on alone, unheard: what it finds belongs to the earlier text.
      run_->Stop = true;
      // Gives up the window's share only; the worker holds its own, so the Run lives until Work
      // returns. Finish never runs for it, which is why the controls are reset here.
      run_.reset();
      timer_->stop();
      progress_->setRange(0, 1000);
      search_->setEnabled(true);
      stop_->setEnabled(false);
      ownListButton_->setEnabled(true);
      installedButton_->setEnabled(!ownList_.isEmpty());
    }
    if (results_->topLevelItemCount() > 0 || wasRunning)
      Clear(tr("The ciphertext changed: the matches of the earlier text were cleared."));
    shownCipher_ = cipher;
    // Sent after the new text is noted and the old matches are gone, so a listener that calls back
    // finds the view settled.
    if (wasRunning) emit runningChanged(false);
  }
  ReadSquare();
}

// run_ is kept after a search ends, hence the separate flag. Between the worker's end and the next
// Poll this still says true.
bool KeywordView::running() const { return run_ != nullptr && !finished_; }

void KeywordView::start() {
  if (running()) return;
  const auto letters = std::size_t(std::clamp(input_.CipherLen, 0, bifid::CipherCapacity));
  const std::string cipher(input_.CipherText, letters);
  if (cipher.empty()) {
    SetNote(tr("No ciphertext yet: paste one in the main window to search."));
    return;
  }
  if (letters < 4) {
    SetNote(tr("The text is too short: a keyword is scored over four letters at least."));
    return;
  }
  if (fromPeriod_->value() > toPeriod_->value()) {
    SetNote(tr("The shortest period is past the longest: choose a range such as 5 to 11."));
    return;
  }
  // Only the shortest period has to fit: for 30 letters, 5 to 40 is let through and 31 to 40 is
  // refused.
  if (fromPeriod_->value() > std::int32_t(letters)) {
    SetNote(tr("Every period chosen is longer than the text (%1 letters).").arg(letters));
    return;
  }
  // The task captures this shared pointer and not the view, so the worker does not depend on run_
  // still pointing at its Run.
  auto run = std::make_shared<Run>();
  run->Cipher = cipher;
  run->FirstPeriod = fromPeriod_->value();
  run->LastPeriod = toPeriod_->value();
  run->Path = ownList_.isEmpty() ? InstalledWordList() : ownList_;
  run->Known = list_;
  run_ = run;
  finished_ = false;
  // Marks the text as the one being searched; a refresh with the same text then leaves the run
  // alone.
  shownCipher_ = cipher;

  Clear(QString());
  progress_->setRange(0, 0);
  search_->setEnabled(false);
  stop_->setEnabled(true);
  ownListButton_->setEnabled(false);
  installedButton_->setEnabled(false);
  SetNote(tr("Reading the word list\u2026"));
  (void)QtConcurrent::run(pool_, [run] { run->Work(); });
  timer_->start();
  emit runningChanged(true);
}

void KeywordView::stop(const QString& why) {
  // The button's state doubles as the sign that a stop can still be asked for. A second call
  // returns here and does not overwrite the first reason.
  if (!run_ || !stop_->isEnabled()) return;
  run_->StopNote = why.isEmpty() ? tr("Stopped.") : why;
  run_->Stop = true;
  stop_->setEnabled(false);
  // Shows the result at once if the worker has just finished; otherwise the timer, still running,
  // picks it up.
  Poll();
}

void KeywordView::Poll() {
  if (!run_ || finished_) return;
  Run& run = *run_;
  if (run.Finished) {
    Finish();
    return;
  }
  if (run.Searching && run.Total > 0) {
    if (progress_->maximum() == 0) progress_->setRange(0, 1000);
    // Divided as doubles, since whole numbers would give 0 until the end: 25,000 of 100,000 words
    // gives 250 of 1000.
    progress_->setValue(int(double(run.Done) / double(run.Total) * 1000));
    if (!run.Stop)
      SetNote(tr("Trying the words of the list: %1 of %2\u2026").arg(Count(run.Done), Count(run.Total)));
  }
}

void KeywordView::Finish() {
  timer_->stop();
  Run& run = *run_;
  progress_->setRange(0, 1000);
  search_->setEnabled(true);
  stop_->setEnabled(false);
  ownListButton_->setEnabled(true);
  installedButton_->setEnabled(!ownList_.isEmpty());
  // A run that failed has no list, so the one from an earlier search stays in use for naming
  // squares.
  if (run.List) list_ = run.List;
  // Set before the signal, so that a listener asking running() gets false. The matches are not in
  // the list yet at that point.
  finished_ = true;
  emit runningChanged(false);
  if (!run.Error.isEmpty()) {
    progress_->setValue(0);
    SetNote(run.Error);
    return;
  }
  const bool stopped = run.Stop;
  progress_->setValue(stopped ? progress_->value() : 1000);
  {
    // Without this, changes of the current item while clearing and filling would send previews of
    // a half-built list.
    const QSignalBlocker quiet(results_);
    results_->clear();
    for (const bifid::KeywordMatch& match : run.Matches) {
      auto* item = new QTreeWidgetItem(results_);
      const std::string plain = PlaintextOf(run.Cipher, match.Period, match.Square);
      item->setText(KeywordColumn, QString::fromUtf8(match.Keyword.c_str()));
      item->setText(RouteColumn, RouteName(match.Route));
      item->setText(PeriodColumn, QString::number(match.Period));
      item->setText(ScoreColumn, QString::number(match.Score, 'f', 2));
      item->setText(PlainColumn, QString::fromLatin1(plain.substr(0, PlaintextShown).c_str()));
      item->setData(KeywordColumn, Qt::UserRole, QString::fromLatin1(match.Square, bifid::CellCount));
      item->setData(PeriodColumn, Qt::UserRole, match.Period);
    }
  }
  // A match beyond doubt is previewed at once; otherwise the solver chooses.
  if (!run.Matches.empty() && run.Matches.front().Decisive && !stopped)
    results_->setCurrentItem(results_->topLevelItem(0));
  // Called outright because no signal comes when nothing is chosen; it then disables Take and
  // sends an empty preview.
  ShowChosen();
  ReadSquare();  // the list read may name the square's keyword

  QString note;
  const QString seconds = QString::number(run.Seconds, 'f', 1);
  // Tested before the other stop case, because without a list there are no counts to report: Done
  // and Total are still 0.
  if (stopped && !run.List) {
    note = run.StopNote + u' ' + tr("The word list was not read to its end.");
  } else if (stopped) {
    note =
        run.StopNote + u' ' +
        tr("The best matches of the first %1 words of %2 are listed.").arg(Count(run.Done), Count(run.Total));
  } else if (run.Matches.empty()) {
    note = tr("No period chosen fits the text: nothing was tried.");
  } else if (run.Matches.front().Decisive) {
    const bifid::KeywordMatch& best = run.Matches.front();
    // Each arg call fills the lowest places left: %1 and %2, then %3, then %4 and %5. The period
    // has its own call because the form taking several texts accepts no numbers.
    note = tr("Found: keyword %1 %2, period %3. It reads as English beyond doubt (%4 words in %5 s).")
               .arg(QString::fromUtf8(best.Keyword.c_str()), AlongRoute(best.Route))
               .arg(best.Period)
               .arg(Count(run.Total), seconds);
  } else {
    note = tr("No keyword stands out beyond doubt (%1 words in %2 s): the best are listed; judge their "
              "plaintext. The puzzle's keyword may be missing from the list, or the text too short.")
               .arg(Count(run.Total), seconds);
  }
  if (run.List && run.List->Cut)
    note += u' ' + tr("The list is longer than %1 lines or %2 MB: only its beginning was read.")
                       .arg(Count(MostLines))
                       .arg(MostBytes >> 20);
  SetNote(note);
}

// The listed matches read the ciphertext alone (each names its own period), and are cleared when it changes.
DerivedFrom KeywordView::MatchesFrom() const { return DerivedFrom::Of(input_, {}, TextPart); }

void KeywordView::ShowChosen() {
  const QTreeWidgetItem* item = results_->currentItem();
  take_->setEnabled(item != nullptr);
  // With no item chosen, period 0 and an empty square tell the listener to take the preview away.
  emit previewChanged(item != nullptr ? item->data(PeriodColumn, Qt::UserRole).toInt() : 0,
                      item != nullptr ? item->data(KeywordColumn, Qt::UserRole).toString() : QString(),
                      item != nullptr ? MatchesFrom() : DerivedFrom());
}

void KeywordView::Clear(const QString& note) {
  // Must be read before clear removes the current item. As the signals are blocked meanwhile, the
  // preview is withdrawn by hand below, and only if there was one.
  const bool chosen = results_->currentItem() != nullptr;
  {
    const QSignalBlocker quiet(results_);
    results_->clear();
  }
  take_->setEnabled(false);
  progress_->setValue(0);
  if (chosen) emit previewChanged(0, QString(), DerivedFrom());
  if (!note.isEmpty()) SetNote(note);
}

void KeywordView::ReadSquare() {
  const std::optional<bifid::KeywordReading> reading =
      bifid::ReadKeyword(std::string_view(input_.KeySquare, bifid::CellCount));
  QString text;
  bool turned = false;
  if (reading) {
    QString keyword = QString::fromLatin1(reading->Letters.c_str());
    if (list_) {
      // The list gives the whole word behind the square's sequence; the reading's own letters
      // stand in when no list has been read yet or none of its words fits.
      if (const auto word = list_->BySequence.find(reading->Sequence); word != list_->BySequence.end())
        keyword = QString::fromUtf8(word->second.c_str()).toUpper();
    }
    turned = reading->Order != std::array<int, 5>{0, 1, 2, 3, 4};
    // Written only when a keyword was read. Otherwise the old order stays but cannot be sent, as
    // Align is then disabled; the same holds for the order 0 to 4, which would move nothing.
    readOrder_ = reading->Order;
    text = keyword.isEmpty()
               ? tr("The square in the grid is the bare alphabet %1.").arg(AlongRoute(reading->Route))
               : tr("The square in the grid is the keyword square %1 %2.")
                     .arg(keyword, AlongRoute(reading->Route));
    if (turned) text += u' ' + tr("Its rows and columns are moved: Align to the keyword shows it.");
  }
  if (squareKeyword_->text() != text) squareKeyword_->setText(text);
  align_->setEnabled(turned);
}

void KeywordView::SetNote(const QString& text) {
  // During a search Poll comes here about ten times a second, so an unchanged text is not set
  // again.
  if (note_->text() != text) note_->setText(text);
}

}  // namespace kestrune
