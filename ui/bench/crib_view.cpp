// The bench's crib view: the placement list that follows the crib field, the chosen placement's
// equations and preview, Apply, and the kept cribs.
#include "ui/bench/crib_view.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStringListModel>
#include <QThread>
#include <QThreadPool>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>
#include <vector>

#include "core/crib.h"
#include "ui/bench/placement_model.h"
#include "ui/bench/worker_priority.h"

namespace kestrune {

namespace {

constexpr std::int32_t FirstPeriod = 2;
constexpr std::int32_t LastPeriod = 20;
// The list shows the strongest placements only: a short crib fits thousands of offsets, and a list that
// long would neither be read nor refresh within a keystroke.
constexpr std::size_t ShownPlacements = 200;
// Over every period a crib of one to three letters fits almost anywhere, which tells nothing and costs the
// most: such cribs are placed in the current period only.
constexpr std::size_t ShortestCribForAllPeriods = 4;

enum Scope { CurrentPeriod, AllPeriods };

// The letters of a typed crib, upper case; everything else (spaces, digits, accented letters) is dropped.
std::string CribLetters(const QString& typed) {
  std::string letters;
  for (QChar c : typed) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') letters += static_cast<char>(u - (u'a' - u'A'));
    if (u >= u'A' && u <= u'Z') letters += static_cast<char>(u);
  }
  return letters;
}

// A word-wrapped note of two lines whatever its text. A new note comes with nearly every keystroke in the
// crib field; a label sized by its text would have the whole view laid out again each time.
class NoteLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override {
    return {fontMetrics().averageCharWidth() * 40, 2 * fontMetrics().lineSpacing() + 2 * margin()};
  }
  QSize minimumSizeHint() const override {
    return {fontMetrics().averageCharWidth() * 10, sizeHint().height()};
  }
  bool hasHeightForWidth() const override { return false; }
  int heightForWidth(int) const override { return -1; }
};

bool SamePreview(const CribPreview& a, const CribPreview& b) {
  return a.Period == b.Period && a.Offset == b.Offset && a.Crib == b.Crib && a.ForcedCells == b.ForcedCells &&
         a.From == b.From;
}

}  // namespace

struct CribView::Placed {
  Inputs For;
  std::vector<bifid::CribPlacement> Rows;  // the strongest, at most ShownPlacements of them
  std::size_t Total = 0;                   // how many fit
  std::size_t Clashing = 0;                // of those, how many the board refuses
  bool Complete = true;                    // false when stopped early because the inputs moved on
};

namespace {

// Placements are listed as PlaceCrib lists them: those the board refuses last, then strongest first;
// equal scores put the smaller period, then the smaller offset first.
bool Stronger(const bifid::CribPlacement& a, const bifid::CribPlacement& b) {
  if (a.Clash.empty() != b.Clash.empty()) return a.Clash.empty();
  if (a.Score != b.Score) return a.Score > b.Score;
  if (a.Period != b.Period) return a.Period < b.Period;
  return a.Offset < b.Offset;
}

}  // namespace

// The periods are handed out one at a time to the two threads of the view's pool. Between periods each thread
// looks whether the inputs moved on, and then stops: a keystroke never waits long for a computation it made
// obsolete. The many placements beyond those listed are freed here too, off the window's thread.
CribView::Placed CribView::PlaceStrongest(QThreadPool* pool, const Inputs& inputs,
                                          const std::atomic<int>* latest, int generation) {
  bifid::SolverState state;
  std::copy(inputs.Cipher.begin(), inputs.Cipher.end(), state.CipherText);
  state.CipherLen = std::int32_t(inputs.Cipher.size());
  std::copy(inputs.Square.begin(), inputs.Square.end(), state.KeySquare);
  state.Period = inputs.Period;

  std::atomic<std::int32_t> next = inputs.First;
  const auto work = [&] {
    YieldToTheWindow();
    std::vector<bifid::CribPlacement> found;
    for (std::int32_t period = next++; period <= inputs.Last; period = next++) {
      if (latest->load() != generation) break;
      std::vector<bifid::CribPlacement> placed =
          bifid::PlaceCrib(state, inputs.Crib, period, period, inputs.Board);
      found.insert(found.end(), std::make_move_iterator(placed.begin()),
                   std::make_move_iterator(placed.end()));
    }
    return found;
  };
  QFuture<std::vector<bifid::CribPlacement>> other;
  if (inputs.Last > inputs.First && pool->maxThreadCount() > 1) other = QtConcurrent::run(pool, work);
  std::vector<bifid::CribPlacement> rows = work();
  if (other.isValid()) {
    std::vector<bifid::CribPlacement> more = other.takeResult();
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }

  Placed placed{inputs, {}, rows.size(), 0, latest->load() == generation};
  placed.Clashing = std::size_t(std::count_if(
      rows.begin(), rows.end(), [](const bifid::CribPlacement& p) { return !p.Clash.empty(); }));
  const auto shown = std::min(rows.size(), ShownPlacements);
  std::partial_sort(rows.begin(), rows.begin() + std::ptrdiff_t(shown), rows.end(), Stronger);
  rows.resize(shown);
  placed.Rows = std::move(rows);
  return placed;
}

QString CribView::Unplaceable(const Inputs& inputs) {
  if (inputs.Cipher.empty()) return tr("No ciphertext yet: paste one in the main window to place a crib.");
  if (inputs.Crib.empty())
    return inputs.Blank ? tr("Type a probable word to list where it can stand.")
                        : tr("The crib has no letters: only A to Z are placed.");
  if (inputs.First < 1)
    return tr("No period chosen yet: choose one, or place the crib in all periods 2 to 20.");
  if (inputs.Crib.size() > inputs.Cipher.size()) return tr("The crib is longer than the ciphertext.");
  if (inputs.First != inputs.Last && inputs.Crib.size() < ShortestCribForAllPeriods)
    return tr("Type at least %1 letters to place a crib in all periods: a shorter one fits almost anywhere.")
        .arg(ShortestCribForAllPeriods);
  return {};
}

QString CribView::Where(const Inputs& inputs) {
  return inputs.First == inputs.Last ? tr("with period %1").arg(inputs.First) : tr("in periods 2 to 20");
}

CribView::CribView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Cribs"));
  setAccessibleDescription(
      tr("Where a probable word can stand in the ciphertext, and the cribs kept while solving."));

  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("CribField"));
  field_->setPlaceholderText(tr("a probable word"));
  field_->setAccessibleName(tr("Crib"));
  field_->setAccessibleDescription(
      tr("A probable word of the plaintext; its letters are placed as you type, anything else is ignored. "
         "Down or Enter moves to the placements."));
  field_->setToolTip(
      tr("Type a probable word. Enter or Down goes to the placements. Ctrl+4 comes here from "
         "anywhere in the bench."));
  auto* fieldLabel = new QLabel(tr("Cri&b:"));
  fieldLabel->setBuddy(field_);

  scope_ = new QComboBox;
  scope_->setObjectName(QStringLiteral("CribScope"));
  scope_->addItem(tr("Current period"));
  scope_->addItem(tr("All periods 2 to 20"));
  scope_->setAccessibleName(tr("Periods to try"));
  scope_->setAccessibleDescription(
      tr("Place the crib for the current period only, or for every period from 2 to 20."));
  auto* scopeLabel = new QLabel(tr("I&n:"));
  scopeLabel->setBuddy(scope_);

  note_ = new NoteLabel;
  note_->setObjectName(QStringLiteral("CribNote"));
  note_->setWordWrap(true);
  note_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  note_->setAccessibleName(tr("Crib note"));
  note_->setAccessibleDescription(tr("How many placements fit, or why none are listed."));

  model_ = new PlacementModel(this);
  list_ = new QTreeView;
  list_->setObjectName(QStringLiteral("CribPlacements"));
  list_->setModel(model_);
  list_->setItemDelegate(new CachedTextDelegate(list_));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);  // rows are never measured one by one
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const QFontMetrics metrics(list_->font());
  for (int column : {PlacementModel::PeriodColumn, PlacementModel::OffsetColumn, PlacementModel::ScoreColumn,
                     PlacementModel::ForcesColumn}) {
    const QString caption = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    list_->header()->resizeSection(column, metrics.horizontalAdvance(caption + QStringLiteral("0000")));
  }
  list_->header()->resizeSection(PlacementModel::CipherColumn, metrics.horizontalAdvance(QString(16, u'M')));
  list_->setAccessibleName(tr("Placements"));
  list_->setAccessibleDescription(
      tr("Where the crib can stand, strongest first: the period, the offset (letters before it), the "
         "score, the ciphertext under it, how many empty cells it fills, and why it cannot stand with the "
         "placed cribs when it cannot (such placements are greyed and listed last). Choosing one shows its "
         "equations and previews its cells; Enter applies it."));

  list_->setToolTip(tr("Choosing a placement previews its cells; Enter applies it."));

  apply_ = new QPushButton(tr("&Apply"));
  apply_->setObjectName(QStringLiteral("CribApply"));
  apply_->setEnabled(false);
  apply_->setAccessibleName(tr("Apply placement"));
  apply_->setAccessibleDescription(tr("Writes the cells the chosen placement forces into the key square."));
  apply_->setToolTip(
      tr("Writes the chosen placement's cells into the square (Enter in the placements does the "
         "same; Ctrl+Z undoes it)."));
  place_ = new QPushButton(tr("Pla&ce"));
  place_->setObjectName(QStringLiteral("CribPlace"));
  place_->setEnabled(false);
  place_->setAccessibleName(tr("Place on the board"));
  place_->setAccessibleDescription(
      tr("Keeps the chosen placement on the board, where it is read together with every other placed crib."));
  place_->setToolTip(tr("Keeps the chosen placement on the board, to be read with every other placed crib."));

  equations_ = new QPlainTextEdit;
  equations_->setObjectName(QStringLiteral("CribEquations"));
  equations_->setReadOnly(true);
  equations_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  equations_->setAccessibleName(tr("Equations"));
  equations_->setAccessibleDescription(
      tr("What the chosen placement says about the square: the cells it forces and its equations between "
         "the rows and columns of letters."));

  keptModel_ = new QStringListModel(this);
  kept_ = new QListView;
  kept_->setObjectName(QStringLiteral("KeptCribs"));
  kept_->setModel(keptModel_);
  kept_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  kept_->setUniformItemSizes(true);  // rows of one line: a long list is laid out without measuring each
  kept_->setAccessibleName(tr("Kept cribs"));
  kept_->setAccessibleDescription(
      tr("Cribs kept while solving. Selecting one puts it back in the crib field; Delete removes it."));
  kept_->setToolTip(tr("Selecting a crib puts it back in the crib field; Delete removes it."));
  auto* keptLabel = new QLabel(tr("Kep&t cribs:"));
  keptLabel->setBuddy(kept_);

  keep_ = new QPushButton(tr("Kee&p"));
  keep_->setObjectName(QStringLiteral("CribKeep"));
  keep_->setEnabled(false);
  keep_->setAccessibleName(tr("Keep crib"));
  keep_->setAccessibleDescription(tr("Adds the crib in the field to the kept cribs."));
  remove_ = new QPushButton(tr("Re&move"));
  remove_->setObjectName(QStringLiteral("CribRemove"));
  remove_->setEnabled(false);
  remove_->setAccessibleName(tr("Remove crib"));
  remove_->setAccessibleDescription(tr("Removes the selected crib from the kept cribs."));

  auto* top = new QHBoxLayout;
  top->addWidget(fieldLabel);
  top->addWidget(field_, 1);
  top->addWidget(scopeLabel);
  top->addWidget(scope_);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(note_, 1);
  applyRow->addWidget(place_);
  applyRow->addWidget(apply_);
  auto* placements = new QVBoxLayout;
  placements->addLayout(top);
  placements->addWidget(list_, 3);
  placements->addLayout(applyRow);
  placements->addWidget(equations_, 2);
  // One above the other: the kept list's column stays narrow on a small screen.
  auto* keptButtons = new QVBoxLayout;
  keptButtons->addWidget(keep_);
  keptButtons->addWidget(remove_);
  auto* keptColumn = new QVBoxLayout;
  keptColumn->addWidget(keptLabel);
  keptColumn->addWidget(kept_, 1);
  keptColumn->addLayout(keptButtons);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(placements, 3);
  layout->addLayout(keptColumn, 1);
  setTabOrder(field_, scope_);
  setTabOrder(scope_, list_);
  setTabOrder(list_, place_);
  setTabOrder(place_, apply_);
  setTabOrder(apply_, equations_);
  setTabOrder(equations_, kept_);
  setTabOrder(kept_, keep_);
  setTabOrder(keep_, remove_);

  pool_ = new QThreadPool(this);
  pool_->setObjectName(QStringLiteral("CribPlacing"));
  pool_->setMaxThreadCount(std::min(2, QThread::idealThreadCount()));
  watcher_ = new QFutureWatcher<Placed>(this);
  connect(watcher_, &QFutureWatcherBase::finished, this, &CribView::Finished);

  field_->installEventFilter(this);
  list_->installEventFilter(this);
  kept_->installEventFilter(this);
  connect(field_, &QLineEdit::textChanged, this, [this] {
    keep_->setEnabled(!CribLetters(field_->text()).empty());
    Changed();
  });
  connect(scope_, &QComboBox::currentIndexChanged, this, &CribView::Changed);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &CribView::ShowChosen);
  connect(apply_, &QPushButton::clicked, this, &CribView::Apply);
  connect(place_, &QPushButton::clicked, this, &CribView::Place);
  connect(keep_, &QPushButton::clicked, this, &CribView::Keep);
  connect(remove_, &QPushButton::clicked, this, &CribView::Remove);
  connect(kept_->selectionModel(), &QItemSelectionModel::currentChanged, this, &CribView::TakeKept);

  Update();
}

CribView::~CribView() {
  ++generation_;  // a computation under way stops at its next period
  pool_->waitForDone();
}

void CribView::refresh(const bifid::SolverState& state) {
  input_ = state;
  Changed();
}

void CribView::setPlacedCribs(const PlacedCribList& placed) {
  if (placed == placed_) return;
  placed_ = placed;
  Changed();
}

void CribView::Changed() {
  stale_ = true;
  if (isVisible()) Update();
}

void CribView::clearCrib() { field_->clear(); }

QStringList CribView::cribs() const { return keptModel_->stringList(); }

void CribView::setCribs(const QStringList& cribs) {
  // The bench hands the form's list over after every change of the notes too; a list with duplicates
  // never equals the kept one, and would be sorted out again at every key.
  if (cribs == cribsGiven_ && keptModel_->stringList() == keptGiven_) return;
  cribsGiven_ = cribs;
  // A file may hold a hundred thousand cribs: duplicates are found by hashing, not one against another.
  QStringList kept;
  QSet<QString> seen;
  seen.reserve(cribs.size());
  for (const QString& crib : cribs) {
    if (!crib.isEmpty() && !seen.contains(crib)) {
      seen.insert(crib);
      kept << crib;
    }
  }
  if (kept != keptModel_->stringList()) {
    keptModel_->setStringList(kept);
    remove_->setEnabled(false);
  }
  keptGiven_ = keptModel_->stringList();
}

void CribView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Update();
}

bool CribView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* press = static_cast<QKeyEvent*>(event);
  const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
  if (watched == field_ && (enter || press->key() == Qt::Key_Down) && model_->rowCount({}) > 0 &&
      shownFor_ == requested_) {
    list_->setFocus(Qt::TabFocusReason);
    if (!list_->currentIndex().isValid()) list_->setCurrentIndex(model_->index(0, 0));
    return true;
  }
  if (watched == list_ && enter) {
    Apply();
    return true;
  }
  if (watched == kept_ && press->key() == Qt::Key_Delete) {
    Remove();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CribView::Update() {
  stale_ = false;
  const auto letters = std::clamp(input_.CipherLen, 0, bifid::CipherCapacity);
  Inputs wanted;
  wanted.Cipher.assign(input_.CipherText, std::size_t(letters));
  wanted.Square.assign(input_.KeySquare, bifid::CellCount);
  wanted.Crib = CribLetters(field_->text());
  wanted.Blank = field_->text().isEmpty();
  // Periods beyond the text's length all read it as one group, which the text's length names.
  if (scope_->currentIndex() == CurrentPeriod) {
    wanted.First = wanted.Last = std::min(input_.Period, std::max(letters, 1));
  } else {
    wanted.First = FirstPeriod;
    wanted.Last = std::min(LastPeriod, std::max(letters, FirstPeriod));
  }
  for (const PlacedCribEntry& entry : placed_) {
    if (entry.Period == input_.Period) wanted.Board.push_back({entry.Crib.toStdString(), entry.Offset});
  }
  // Without a board the period changes nothing beyond the range.
  wanted.Period = wanted.Board.empty() ? 0 : input_.Period;
  if (wanted == requested_) return;
  const bool newList = wanted.Crib != requested_.Crib || wanted.Cipher != requested_.Cipher;
  const bool newRange = wanted.First != requested_.First || wanted.Last != requested_.Last;
  requested_ = std::move(wanted);
  ++generation_;  // a computation under way for other inputs stops at its next period

  if (!Unplaceable(requested_).isEmpty()) {
    Show({requested_, {}, 0, 0, true});
    return;
  }
  if (newList) {
    // The rows shown belong to another crib or text. The choice goes at once; the rows stay in view until
    // the new ones replace them in one go, as a search's list does while one types.
    list_->selectionModel()->clear();
    ShowChosen();
  }
  // A change of the square alone (a letter typed in either window) leaves the list and its note as they
  // are until the new list comes; only Apply waits for it.
  if (newList || newRange)
    SetNote(tr("Placing %1 %2\u2026").arg(QString::fromLatin1(requested_.Crib), Where(requested_)));
  apply_->setEnabled(false);
  place_->setEnabled(false);
  if (!running_) Start();
}

void CribView::Start() {
  running_ = true;
  watcher_->setFuture(QtConcurrent::run(pool_, &CribView::PlaceStrongest, pool_, requested_, &generation_,
                                        generation_.load()));
}

void CribView::Finished() {
  running_ = false;
  Placed placed = watcher_->future().takeResult();  // moved, not copied: 200 placements and their equations
  if (placed.Complete && placed.For == requested_) {
    Show(std::move(placed));
  } else if (Unplaceable(requested_).isEmpty()) {
    Start();  // the inputs moved on while it ran
  }
}

void CribView::Show(Placed placed) {
  // The chosen placement stays chosen while the same crib still fits there.
  const bifid::CribPlacement* chosen = model_->At(list_->currentIndex().row());
  const bool keep = chosen != nullptr && placed.For.Crib == shownFor_.Crib;
  const std::int32_t chosenPeriod = keep ? chosen->Period : 0;
  const std::int32_t chosenOffset = keep ? chosen->Offset : 0;

  QString note = Unplaceable(placed.For);
  if (!note.isEmpty()) {
  } else if (placed.Total == 0) {
    note = tr("%1 fits nowhere %2.").arg(QString::fromLatin1(placed.For.Crib), Where(placed.For));
  } else if (placed.Total > placed.Rows.size()) {
    note = tr("%1 placements fit %2; the best %3 are listed.")
               .arg(placed.Total)
               .arg(Where(placed.For))
               .arg(placed.Rows.size());
  } else {
    note = placed.Total == 1 ? tr("1 placement fits %1.").arg(Where(placed.For))
                             : tr("%1 placements fit %2.").arg(placed.Total).arg(Where(placed.For));
  }
  if (placed.Clashing > 0)
    note +=
        u' ' +
        (placed.Clashing == 1
             ? tr("1 cannot stand with the placed cribs and is listed last, greyed.")
             : tr("%1 cannot stand with the placed cribs and are listed last, greyed.").arg(placed.Clashing));
  SetNote(note);

  const bool sameText = placed.For.Crib == shownFor_.Crib && placed.For.Cipher == shownFor_.Cipher;
  shownFor_ = std::move(placed.For);
  if (placed.Rows.empty() && model_->rowCount({}) == 0) return;  // nothing listed before or now
  if (sameText && model_->Refill(placed.Rows)) {
    ShowChosen();  // still chosen; its cells may differ
    return;
  }
  model_->Reset(std::move(placed.Rows), shownFor_.Cipher, shownFor_.Crib.size());
  const int row = chosenPeriod != 0 ? model_->Find(chosenPeriod, chosenOffset) : -1;
  if (row >= 0) {
    list_->setCurrentIndex(model_->index(row, 0));  // announces the preview again, its cells may differ
  } else {
    ShowChosen();
  }
}

void CribView::ShowChosen() {
  const bifid::CribPlacement* placement = model_->At(list_->currentIndex().row());
  if (placement == nullptr) {
    if (!equations_->document()->isEmpty()) equations_->clear();
    apply_->setEnabled(false);
    Emit({});
    return;
  }
  const QString crib = QString::fromLatin1(shownFor_.Crib);
  const QString forced = ForcedText(placement->ForcedCells);
  const int forcedCount = ForcedCount(placement->ForcedCells);
  const bool agrees = placement->Clash.empty();
  apply_->setEnabled(forcedCount > 0 && agrees && shownFor_ == requested_);
  place_->setEnabled(agrees && shownFor_ == requested_);

  QStringList lines;
  lines << tr("%1 at offset %2 with period %3.").arg(crib).arg(placement->Offset).arg(placement->Period);
  if (!agrees)
    lines << tr("It cannot stand with the placed cribs: it %1. Remove that crib from the board to apply or "
                "place this one.")
                 .arg(QString::fromStdString(placement->Clash));
  if (placement->Period != input_.Period)
    lines << tr("The current period is %1: use period %2 before reading the worksheet with this placement.")
                 .arg(input_.Period)
                 .arg(placement->Period);
  if (forcedCount == 0) {
    lines << tr("It fills no empty cell.");
  } else {
    lines << (forcedCount == 1 ? tr("It fills 1 empty cell:")
                               : tr("It fills %1 empty cells:").arg(forcedCount));
    // The cells as the square shows them, five to a line.
    for (int row = 0; row < 5; ++row) {
      QString line;
      for (int column = 0; column < 5; ++column) line += u' ' + forced[row * 5 + column];
      lines << line;
    }
  }
  if (!placement->Equations.empty()) lines << tr("Equations:");
  for (const std::string& equation : placement->Equations)
    lines << QString::fromLatin1(equation.data(), qsizetype(equation.size()));
  const QString text = lines.join(u'\n');
  if (equations_->toPlainText() != text) equations_->setPlainText(text);
  DerivedFrom from;
  from.Made = true;
  from.Reads = TextPart;
  from.Text = shownFor_.Cipher;
  Emit({placement->Period, placement->Offset, crib, forced, std::move(from)});
}

void CribView::SetNote(const QString& text) {
  if (note_->text() != text) note_->setText(text);  // a new text lays the view out again
}

void CribView::Emit(const CribPreview& preview) {
  if (SamePreview(preview, shown_)) return;
  shown_ = preview;
  emit previewChanged(preview);
}

void CribView::Apply() {
  const bifid::CribPlacement* placement = model_->At(list_->currentIndex().row());
  if (placement == nullptr || ForcedCount(placement->ForcedCells) == 0 || !placement->Clash.empty() ||
      !(shownFor_ == requested_))
    return;
  emit applyRequested(ForcedText(placement->ForcedCells));
}

void CribView::Place() {
  const bifid::CribPlacement* placement = model_->At(list_->currentIndex().row());
  if (placement == nullptr || !placement->Clash.empty() || !(shownFor_ == requested_)) return;
  emit placeRequested(QString::fromLatin1(shownFor_.Crib), placement->Period, placement->Offset);
}

void CribView::Keep() {
  const std::string letters = CribLetters(field_->text());
  if (letters.empty()) return;
  const QString crib = QString::fromLatin1(letters.data(), qsizetype(letters.size()));
  QStringList kept = keptModel_->stringList();
  int row = int(kept.indexOf(crib));
  if (row < 0) {
    row = int(kept.size());
    kept << crib;
    keptModel_->setStringList(kept);
    emit cribsChanged(kept);
  }
  kept_->setCurrentIndex(keptModel_->index(row));
}

void CribView::Remove() {
  const QModelIndex current = kept_->currentIndex();
  if (!current.isValid()) return;
  keptModel_->removeRow(current.row());
  remove_->setEnabled(kept_->currentIndex().isValid());
  emit cribsChanged(keptModel_->stringList());
}

void CribView::TakeKept(const QModelIndex& index) {
  remove_->setEnabled(index.isValid());
  if (!index.isValid()) return;
  const QString crib = index.data().toString();
  // A crib just kept from the field stays as it was typed.
  if (CribLetters(field_->text()) != CribLetters(crib)) field_->setText(crib);
}

}  // namespace kestrune
