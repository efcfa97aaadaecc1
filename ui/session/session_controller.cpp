// The session's actions around the main window, its recovery copy and the question on closing.
// SPDX-License-Identifier: MIT
#include "ui/session/session_controller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <utility>

#include "ui/main_form.h"
#include "ui/session/recover_dialog.h"
#include "ui/session/session_file.h"
#include "ui/session/worksheet_text.h"

namespace kestrune {

namespace {

// The recovery copy follows a change by at most this much. The timer is not restarted by later changes,
// so steady typing cannot hold the copy back.
constexpr int RecoveryDelayMs = 500;

const QString SessionFilter = QStringLiteral("*.kestrune");

// The names are given here rather than taken from the application object. QSettings cannot be
// copied; returning it unnamed builds it directly in the caller. Objects made by separate calls
// see each other's changes at once within the program.
QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrune"),
                   QStringLiteral("Kestrune"));
}
const QString RecentKey = QStringLiteral("RecentSessions");
// Folder of the session last opened or saved, written by AddRecent and read by StartFolder when
// the solve has no file.
const QString FolderKey = QStringLiteral("SessionFolder");

// How long the note that crash recovery is off stays in view, unless clicked away.
constexpr int NoticeMs = 20000;

// The step that moves the session from one file to another, inside the Open (or New puzzle, or Recover)
// step that changes its state. The files are shared cells, so that a Save As later renames the file for
// this step too.
template <typename Cell>
class FileStep : public QUndoCommand {
 public:
  FileStep(Cell before, Cell after, std::function<void(Cell)> set)
      : before_(std::move(before)), after_(std::move(after)), set_(std::move(set)) {}
  void undo() override { set_(before_); }
  // QUndoStack::push calls redo at once, so pushing the step is also what first switches the
  // session to its new file.
  void redo() override { set_(after_); }

 private:
  Cell before_;
  Cell after_;
  // The functions passed in capture the controller, so a step must not be undone or redone once
  // the controller is gone.
  std::function<void(Cell)> set_;
};

QString DisplayName(const QString& path) { return QFileInfo(path).fileName(); }

// A digest of a file's bytes as they are now; empty when it is no regular file or cannot be read.
QByteArray DiskDigest(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // addData reads to the end of the file and reports a failed read; the digest of a part would
  // later look like a change on disk.
  if (!hash.addData(&file)) return {};
  return hash.result();
}

// Gives the keyboard focus back, when a dialog closes, to the widget that had it in the window the dialog
// opened over: the window manager would otherwise activate whichever window it likes, and keys meant for
// one window would land in the other.
class FocusReturn {
 public:
  // Must be made before the dialog is shown, while the old widget still has the focus. Declared
  // ahead of the dialog in the same block, it is also destroyed after it, when the focus can go
  // back.
  explicit FocusReturn(QWidget* window) : window_(window), focus_(QApplication::focusWidget()) {
    if (focus_ != nullptr && focus_->window() != window) focus_ = nullptr;
  }
  ~FocusReturn() {
    if (window_ == nullptr || !window_->isVisible()) return;
    window_->activateWindow();
    if (focus_ != nullptr && focus_->isVisible()) focus_->setFocus(Qt::ActiveWindowFocusReason);
  }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  // Both pointers turn null if their widget is deleted while the dialog is open, which the
  // destructor checks.
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace

SessionController::SessionController(TBifid_GUI& form, const QString& recoveryDirectory)
    : form_(form),
      formTitle_(form.windowTitle()),
      file_(std::make_shared<SessionFileRef>()),
      recovery_(recoveryDirectory),
      recoveryTimer_(new QTimer(this)) {
  recoveryTimer_->setSingleShot(true);
  recoveryTimer_->setInterval(RecoveryDelayMs);
  connect(recoveryTimer_, &QTimer::timeout, this, &SessionController::WriteRecovery);
  connect(&form_, &TBifid_GUI::StateChanged, this, &SessionController::ScheduleRecovery);
  connect(&form_, &TBifid_GUI::ExtrasChanged, this, &SessionController::ScheduleRecovery);
  connect(form_.UndoStack(), &QUndoStack::cleanChanged, this, &SessionController::UpdateTitles);
  // cleanChanged is silent when the stack is clean both before and after, so a change of file
  // needs its own way to the captions.
  connect(this, &SessionController::FileNameChanged, this, &SessionController::UpdateTitles);
  form_.installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // now is null while no widget of the program has the focus, and may lie in a dialog; both
    // leave lastActive_ as it was, for DialogParent to fall back on.
    if (now != nullptr && (now->window() == &form_ || now->window() == bench_.data()))
      lastActive_ = now->window();
  });

  // The square takes a key's release for a keystroke (and, while it is empty, answers one with an
  // error); the keys held for a shortcut belong to the shortcut.
  const auto add = [this](const char* name, const QString& text, const QKeySequence& keys, auto slot) {
    QAction* action = AddAction(QString::fromLatin1(name), text, keys);
    // Connected before the action's own slot because Qt calls slots in the order of connection:
    // the keys are forgotten before a dialog opens and takes their release.
    connect(action, &QAction::triggered, &form_, &TBifid_GUI::ForgetKeysDown);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  // Furnish picks these by position: 0 open, 1 save, 2 save as, 3 recover, 4 copy, 5 worksheet, 6
  // print. An action put in between shifts the rest and means changing the indices there.
  fileActions_ << add("OpenAction", tr("&Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
                      [this] { OpenDialog(); });
  fileActions_ << add("SaveAction", tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
  fileActions_ << add("SaveAsAction", tr("Save &as…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                      [this] { SaveWithName(); });
  fileActions_ << add("RecoverAction", tr("Reco&ver a session…"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), [this] { RecoverLastSession(); });
  fileActions_ << add("CopyTextAction", tr("Cop&y as text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                      [this] { CopyAsText(); });
  fileActions_ << add("SaveWorksheetAction", tr("Save &worksheet as text…"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), [this] { SaveWorksheetDialog(); });
  fileActions_ << add("PrintAction", tr("&Print…"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Print(); });
  // This and the next stay out of fileActions_, as they do not belong in the File menu; Furnish
  // finds New puzzle by its name.
  add("NewPuzzleAction", tr("&New puzzle"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewPuzzle(); });
  add("ClearSquareAction", tr("Clear square"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete),
      [this] { form_.ClearSquare(); });
}

// An active timer means a change not yet handed to the store. Posting it here is enough, since
// recovery_ is destroyed after this body and its destructor finishes the waiting write. The form
// is read on the way, so it must still exist.
SessionController::~SessionController() {
  if (recoveryTimer_->isActive()) WriteRecovery();
}

QAction* SessionController::AddAction(const QString& name, const QString& text, const QKeySequence& keys) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  action->setShortcut(keys);
  form_.addAction(action);  // a shortcut of the main window, which shows no menu
  return action;
}

// AddAction makes its actions direct children of the controller, so the search goes no deeper. The
// result is null for an unknown name.
QAction* SessionController::Action(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

// Puts the session's actions into the bench's File menu, made here if it has none, and swaps the
// bench's New puzzle for the controller's. The actions are the same objects the main window holds,
// so both windows share one shortcut and one slot.
void SessionController::Furnish(QMainWindow& bench) {
  bench_ = &bench;
  benchTitle_ = bench.windowTitle();
  UpdateTitles();
  auto* menu = bench.findChild<QMenu*>(QStringLiteral("FileMenu"));
  if (menu == nullptr) {
    menu = bench.menuBar()->addMenu(tr("&File"));
    menu->setObjectName(QStringLiteral("FileMenu"));
  }
  // Null for an empty menu, and inserting before null appends, so the calls below serve both
  // cases. A menu holding just Close ends up with Close last, after a separator.
  QAction* before = menu->actions().value(0);  // the bench's own entries (closing, say) stay last

  auto* recent = new QMenu(tr("Open &recent"), menu);
  recent->setObjectName(QStringLiteral("RecentMenu"));
  // Rebuilt before each showing, because opening and saving change the stored list without
  // touching the menu.
  connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentMenu(recent); });
  FillRecentMenu(recent);

  const auto separator = [&] { menu->insertSeparator(before); };
  menu->insertAction(before, fileActions_[0]);  // open
  menu->insertMenu(before, recent);
  separator();
  menu->insertActions(before, {fileActions_[1], fileActions_[2]});  // save, save as
  separator();
  menu->insertAction(before, fileActions_[3]);  // recover
  separator();
  menu->insertActions(before, {fileActions_[4], fileActions_[5], fileActions_[6]});  // copy, export, print
  if (before != nullptr) separator();

  QAction* newPuzzle = Action(QStringLiteral("NewPuzzleAction"));
  if (auto* edit = bench.findChild<QMenu*>(QStringLiteral("EditMenu"))) {
    for (QAction* theirs : edit->actions()) {
      // The bench may have an entry of its own under this name. The controller's action takes its
      // exact place, so that the menu entry also asks about unsaved work. edit->actions() is a
      // copy of the list, so the menu can change inside the loop.
      if (theirs == newPuzzle || theirs->objectName() != newPuzzle->objectName()) continue;
      edit->insertAction(theirs, newPuzzle);
      edit->removeAction(theirs);
    }
  }
}

void SessionController::FillRecentMenu(QMenu* menu) {
  menu->clear();
  const QStringList files = RecentFiles();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    // The digit after the ampersand is the entry's access key: the first file becomes "&1  name".
    QAction* action = menu->addAction(QStringLiteral("&%1  %2").arg(i + 1).arg(DisplayName(path)));
    action->setToolTip(QDir::toNativeSeparators(path));
    action->setStatusTip(QDir::toNativeSeparators(path));
    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
  }
  if (!files.isEmpty()) menu->addSeparator();
  QAction* clear = menu->addAction(tr("Clear the list"));
  clear->setEnabled(!files.isEmpty());
  // Removes the list but keeps the remembered folder. The menu itself catches up at its next
  // showing.
  connect(clear, &QAction::triggered, this, [] { Settings().remove(RecentKey); });
}

QStringList SessionController::RecentFiles() { return Settings().value(RecentKey).toStringList(); }

// Removing before prepending moves a known file to the top instead of listing it twice: A, B, C
// becomes C, A, B when C is used. Paths are compared as plain text, so callers pass absolute ones.
void SessionController::AddRecent(const QString& path) {
  QSettings settings = Settings();
  QStringList files = settings.value(RecentKey).toStringList();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > MaxRecentFiles) files.removeLast();
  settings.setValue(RecentKey, files);
  settings.setValue(FolderKey, QFileInfo(path).absolutePath());
}

QString SessionController::StartFolder() const {
  if (!file_->path.isEmpty()) return QFileInfo(file_->path).absolutePath();
  const QString folder = Settings().value(FolderKey).toString();
  // The remembered folder may have gone since it was stored, on a drive taken out for instance;
  // the home folder then stands in.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

// Only the main window and the bench qualify. A dialog that happens to be active may close soon,
// and would take a child dialog with it. The result is never null.
QWidget* SessionController::DialogParent() const {
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && (active == &form_ || active == bench_.data())) return active;
  // Between two dialogs, or while a window is being activated again: the window the user last worked in.
  if (lastActive_ != nullptr && lastActive_->isVisible()) return lastActive_;
  return &form_;
}

QString SessionController::FileName() const { return file_->path; }

// The undo stack's clean mark is the one record of unsaved work: after a save, one edit makes the
// solve modified and undoing that edit makes it unmodified again.
bool SessionController::IsModified() const { return !form_.UndoStack()->isClean(); }

// An empty solve may still count as modified, say after a letter was typed and deleted. MayLeave
// and WriteRecovery ask this as well, so that such a solve brings up no question and keeps no
// copy. Cribs and notes count as content.
bool SessionController::IsEmpty() const {
  const bifid::SolverState& state = form_.State();
  const bool squareEmpty = std::none_of(state.KeySquare, state.KeySquare + bifid::CellCount,
                                        [](char c) { return bifid::IsCipherLetter(c); });
  return KeptPaste(state).empty() && state.CipherLen == 0 && state.Period < 1 && squareEmpty &&
         form_.Extras() == SolveExtras{};
}

void SessionController::SetFile(FileCell file) {
  // Compared before the move, which empties file. The signal waits until file_ is replaced,
  // because UpdateTitles reads the new path from there.
  const bool changed = file->path != file_->path;
  file_ = std::move(file);
  if (changed) emit FileNameChanged(file_->path);
}

void SessionController::UpdateTitles() {
  const bool modified = IsModified();
  const QString name = DisplayName(file_->path);
  // The main window keeps its own caption until the solve belongs to a file.
  form_.setWindowTitle(file_->path.isEmpty() ? formTitle_ : tr("%1[*] — %2").arg(name, formTitle_));
  form_.setWindowModified(modified && !file_->path.isEmpty());  // its caption alone has no mark
  if (bench_ != nullptr) {
    bench_->setWindowFilePath(file_->path);
    // Qt shows the "[*]" as the modified mark, or hides it, according to setWindowModified. Unlike
    // the main window, the bench marks an unsaved solve without a file too.
    bench_->setWindowTitle(tr("%1[*] — %2").arg(file_->path.isEmpty() ? tr("Untitled") : name, benchTitle_));
    bench_->setWindowModified(modified);
  }
}

// Leaves the stack modified on purpose: OpenFile marks it clean afterwards, while a recovered
// solve is not in its file yet and has to count as unsaved.
void SessionController::TakeOver(const Session& session, const QString& stepName, const QString& file) {
  QUndoStack* history = form_.UndoStack();
  // The macro binds state, cribs, notes and file into one step, so a single undo brings back the
  // old solve together with the file it belongs to. Nothing between here and endMacro may leave
  // early, or the macro stays open.
  history->beginMacro(stepName);
  form_.ReplaceState(session.state, stepName);
  form_.SetExtras({session.cribs, session.notes, session.placedCribs}, stepName);
  history->push(
      new FileStep<FileCell>(file_, std::make_shared<SessionFileRef>(SessionFileRef{file, DiskDigest(file)}),
                             [this](FileCell cell) { SetFile(cell); }));
  history->endMacro();
}

void SessionController::Saved(const QString& path) {
  const bool renamed = path != file_->path;
  // The cell the history shares: undoing and redoing an Open keeps the new name.
  file_->path = path;
  // Read back from the disk after the write, so that MayOverwrite later compares against what this
  // program wrote. It must be renewed at each save, or the next one would take our own write for
  // someone else's.
  file_->digest = DiskDigest(path);
  form_.UndoStack()->setClean();
  AddRecent(path);
  recoveryTimer_->stop();
  recovery_.Remove();  // the file now holds everything
  if (renamed) emit FileNameChanged(path);
  // Needed for a save under the same name with the stack already clean, when neither signal is
  // emitted.
  UpdateTitles();
}

// Asks nothing and keeps no way back, so it is for a form that holds no work yet.
void SessionController::OpenAtStart(const Session& session, const QString& path) {
  form_.ReplaceState(session.state, tr("Open %1").arg(DisplayName(path)));
  form_.SetExtras({session.cribs, session.notes, session.placedCribs}, tr("Open %1").arg(DisplayName(path)));
  // Drops the steps just made, so undo cannot lead back to the empty form; an emptied stack is
  // also clean. With no step left to share the file, SetFile is called directly.
  form_.UndoStack()->clear();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  SetFile(std::make_shared<SessionFileRef>(SessionFileRef{absolute, DiskDigest(absolute)}));
  AddRecent(absolute);
  UpdateTitles();
}

// The question comes first, then the reading. ReadSessionFile throws before TakeOver starts, so a
// file that cannot be read leaves the current solve, its history and its file as they were.
bool SessionController::OpenFile(const QString& path) {
  if (!MayLeave(tr("Save the changes to \"%1\" before opening another session?"),
                tr("Save this puzzle before opening another session?")))
    return false;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  try {
    const Session session = ReadSessionFile(absolute);
    TakeOver(session, tr("Open %1").arg(DisplayName(absolute)), absolute);
  } catch (const SessionError& error) {
    QWidget* parent = DialogParent();
    const FocusReturn back(parent);
    ShowException(parent, error);
    return false;
  }
  // Has to follow the end of the macro, as a stack inside one refuses the mark. Undoing the Open
  // then leaves the clean state, so the earlier solve shows as modified.
  form_.UndoStack()->setClean();
  AddRecent(absolute);
  UpdateTitles();
  return true;
}

void SessionController::OpenDialog() {
  QWidget* parent = DialogParent();
  QString chosen;
  {
    const FocusReturn back(parent);
    QFileDialog dialog(parent, tr("Open session"), StartFolder(),
                       tr("Kestrune sessions (%1);;All files (*)").arg(SessionFilter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    chosen = dialog.selectedFiles().constFirst();
  }
  // Outside the block, so the file dialog is gone and the focus is back before OpenFile asks a
  // question or reports an error.
  OpenFile(chosen);
}

bool SessionController::SaveTo(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (!MayOverwrite(absolute)) return false;
  try {
    // A failed write skips Saved, so the solve stays modified and its recovery copy stays in
    // place.
    WriteSessionFile(absolute, Session{form_.State(), form_.Cribs(), form_.Notes(), form_.PlacedCribs()});
  } catch (const SessionError& error) {
    QWidget* parent = DialogParent();
    const FocusReturn back(parent);
    ShowException(parent, error);
    return false;
  }
  Saved(absolute);
  return true;
}

bool SessionController::MayOverwrite(const QString& path) {
  // A different path comes from the save dialog, which asks about replacing a file itself. An
  // empty digest means there is nothing to compare with.
  if (path != file_->path || file_->digest.isEmpty()) return true;
  // Contents are compared, not times: a file merely touched or rewritten with the same bytes
  // raises no question.
  const QByteArray now = DiskDigest(path);
  if (now.isEmpty() || now == file_->digest) return true;  // unchanged, or gone: nothing to overwrite
  QWidget* parent = DialogParent();
  const FocusReturn back(parent);
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                  tr("\"%1\" was changed on disk since it was opened or saved here, perhaps by another "
                     "Kestrune window. Save over those changes?")
                      .arg(DisplayName(path)),
                  QMessageBox::Save | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Save;
}

bool SessionController::Save() { return file_->path.isEmpty() ? SaveWithName() : SaveTo(file_->path); }

bool SessionController::SaveWithName() {
  QWidget* parent = DialogParent();
  QString chosen;
  {
    const FocusReturn back(parent);
    const QString name = file_->path.isEmpty() ? tr("untitled.kestrune") : DisplayName(file_->path);
    QFileDialog dialog(parent, tr("Save session"), QDir(StartFolder()).filePath(name),
                       tr("Kestrune sessions (%1)").arg(SessionFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a name typed without a suffix: "monday" becomes "monday.kestrune", which the filter
    // of the open dialog shows.
    dialog.setDefaultSuffix(QStringLiteral("kestrune"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().constFirst();
  }
  return SaveTo(chosen);
}

// True means the current solve may be replaced or closed: it had nothing to lose, was saved, or
// was given up. The named question must hold a %1 for the file name.
bool SessionController::MayLeave(const QString& namedQuestion, const QString& unnamedQuestion) {
  if (!IsModified() || IsEmpty()) return true;
  const QString question =
      file_->path.isEmpty() ? unnamedQuestion : namedQuestion.arg(DisplayName(file_->path));
  QWidget* parent = DialogParent();
  QMessageBox::StandardButton answer;
  {
    const FocusReturn back(parent);
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    answer = QMessageBox::StandardButton(box.exec());
  }
  switch (answer) {
    case QMessageBox::Save:
      // A save that fails or is cancelled in its own dialog counts as staying, so the caller stops
      // and no work is lost.
      return Save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

bool SessionController::RecoverLastSession() {
  QWidget* parent = DialogParent();
  std::vector<RecoveryCopy> copies = recovery_.EndedCopies();
  if (copies.empty()) {
    const FocusReturn back(parent);
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                    tr("There is no earlier session to recover."), QMessageBox::Ok, parent);
    box.exec();
    return false;
  }

  QString chosen;
  {
    const FocusReturn back(parent);
    RecoverDialog dialog(std::move(copies), parent);
    dialog.exec();
    chosen = dialog.Chosen();
  }
  if (chosen.isEmpty()) return false;

  // Asked after the choice, so closing the list costs no question. Another Kestrune may take the
  // chosen copy while this one is open, which is why Claim can still fail below.
  if (!MayLeave(tr("Save the changes to \"%1\" before recovering another session?"),
                tr("Save this puzzle before recovering another session?")))
    return false;
  Session session;
  QString file;
  try {
    session = recovery_.Claim(chosen, &file);
  } catch (const SessionError& error) {
    const FocusReturn back(parent);
    ShowException(parent, error);
    return false;
  }
  TakeOver(session, tr("Recover session"), file);
  try {
    // The solve is this program's now: its own copy holds it before the old copy goes.
    recoveryTimer_->stop();
    // Write rather than Post: it returns with the copy on disk, and Release then deletes the old
    // one. With Post there could be a moment when neither file holds the solve.
    recovery_.Write(session, file);
    recovery_.Release(chosen);
  } catch (const SessionError& error) {
    recovery_.Release(QString());  // the old copy stays, unlocked: nothing is lost
    RecoveryIsOff(error.Message());
  }
  UpdateTitles();
  return true;
}

void SessionController::NewPuzzle() {
  if (!MayLeave(tr("Save the changes to \"%1\" before starting a new puzzle?"),
                tr("Save this puzzle before starting a new one?")))
    return;
  QUndoStack* history = form_.UndoStack();
  history->beginMacro(tr("New puzzle"));
  form_.NewPuzzle();
  form_.SetExtras({}, tr("New puzzle"));
  // A fresh cell with an empty path, so the next Save asks for a name instead of writing over the
  // previous puzzle's file. Undo puts the old cell back.
  history->push(new FileStep<FileCell>(file_, std::make_shared<SessionFileRef>(),
                                       [this](FileCell cell) { SetFile(cell); }));
  history->endMacro();
  history->setClean();  // nothing in it yet to lose
  UpdateTitles();
}

void SessionController::CopyAsText() { QGuiApplication::clipboard()->setText(ExportText(form_.State())); }

bool SessionController::SaveWorksheetTo(const QString& path) {
  try {
    // An export, not a save: the session's file, the clean mark, the recent list and the recovery
    // copy stay untouched.
    WriteFileAtomically(path, ExportText(form_.State()).toUtf8());
  } catch (const SessionError& error) {
    ShowException(&form_, error);
    return false;
  }
  return true;
}

void SessionController::SaveWorksheetDialog() {
  QWidget* parent = DialogParent();
  QString chosen;
  {
    const FocusReturn back(parent);
    // completeBaseName drops the last suffix alone: "week.3.kestrune" suggests "week.3.txt".
    const QString suggested =
        file_->path.isEmpty() ? tr("worksheet") : QFileInfo(file_->path).completeBaseName();
    QFileDialog dialog(parent, tr("Save worksheet as text"),
                       QDir(StartFolder()).filePath(suggested + QStringLiteral(".txt")),
                       tr("Text files (*.txt);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    chosen = dialog.selectedFiles().constFirst();
  }
  SaveWorksheetTo(chosen);
}

void SessionController::Print() {
  const QString title = file_->path.isEmpty() ? tr("Kestrune worksheet") : DisplayName(file_->path);
  const std::unique_ptr<QTextDocument> document = PrintDocument(form_.State(), title);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  QWidget* parent = DialogParent();
  const FocusReturn back(parent);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(tr("Print the worksheet"));
  // The preview emits this again whenever it needs the pages redrawn, so the document is built
  // once and must outlive the dialog. The capture by reference holds because exec returns before
  // document goes out of scope.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [&document](QPrinter* target) { document->print(target); });
  preview.exec();
}

void SessionController::ScheduleRecovery() {
  // Changes at 0, 200 and 450 ms share one write at 500 ms; a change at 600 ms starts the next
  // wait, to 1100 ms.
  if (!recoveryTimer_->isActive()) recoveryTimer_->start();
}

void SessionController::WriteRecovery() {
  recoveryTimer_->stop();
  // A posted write fails on the store's thread, after Post has returned, so its message is picked
  // up here at the next run.
  if (const QString fault = recovery_.TakeWriteFault(); !fault.isEmpty()) RecoveryIsOff(fault);
  // Undoing back to the saved state ends up here too, and takes away the copy written for the
  // undone change.
  if (!IsModified() || IsEmpty()) {
    recovery_.Remove();  // nothing to lose: the file, or nothing at all, holds the solve
    return;
  }
  try {
    recovery_.Post(Session{form_.State(), form_.Cribs(), form_.Notes(), form_.PlacedCribs()}, file_->path);
  } catch (const SessionError& error) {
    RecoveryIsOff(error.Message());
  }
}

void SessionController::RecoveryIsOff(const QString& why) {
  // exchange returns the old value, so the note appears for the first fault and later ones pass
  // silently. WriteRecovery goes on trying all the same.
  if (std::exchange(recoveryOff_, true)) return;
  qWarning("%s", qPrintable(why));
  // A note of the kind a tooltip is: it never takes the focus, on any
  // platform, and goes by itself or when clicked, so that typing goes on.
  auto* notice = new QLabel(&form_, Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
  notice->setObjectName(QStringLiteral("RecoveryNotice"));
  notice->setAttribute(Qt::WA_ShowWithoutActivating);
  // Closing deletes the label, whether by a click or by the timer below.
  notice->setAttribute(Qt::WA_DeleteOnClose);
  notice->setText(tr("Crash recovery is off. %1 Save your work to keep it.").arg(why));
  notice->setToolTip(tr("Click to close"));
  notice->setWordWrap(true);
  notice->setMargin(8);
  notice->setFrameStyle(QFrame::Box | QFrame::Plain);
  notice->setAutoFillBackground(true);
  notice->setBackgroundRole(QPalette::ToolTipBase);
  notice->setForegroundRole(QPalette::ToolTipText);
  // At the foot of the window the user works in, over its status line rather than its work.
  const QWidget* anchor = DialogParent();
  notice->setFixedWidth(std::clamp(anchor->width() - 16, 240, 640));
  // The width is fixed first, at 484 for a window 500 wide and within 240 to 640 otherwise. The
  // height of the wrapped text follows from it and is needed for the placing below.
  notice->adjustSize();
  QPoint place = anchor->mapToGlobal(QPoint(8, std::max(0, anchor->height() - notice->height() - 8)));
  if (const QScreen* screen = anchor->screen()) {  // a window taller than the screen keeps it in sight
    const QRect room = screen->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one when the note is taller
    // than the screen; std::clamp is undefined for crossed bounds.
    place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() - notice->height())));
  }
  notice->move(place);
  notice->installEventFilter(this);
  if (form_.isVisible()) notice->show();
  // The notice is the timer's receiver, so one already clicked away and deleted cancels the call.
  QTimer::singleShot(NoticeMs, notice, &QWidget::close);
}

bool SessionController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      watched->objectName() == QLatin1StringView("RecoveryNotice")) {
    static_cast<QWidget*>(watched)->close();  // only the notice is watched under that name
    return true;
  }
  if (watched == &form_ && event->type() == QEvent::Close) {
    // Asked whether or not a recovery copy is kept: a closed window's work is the user's decision.
    if (!MayLeave(tr("Save the changes to \"%1\" before closing?"), tr("Save this puzzle before closing?"))) {
      // Both steps count: ignoring the event tells Qt to keep the window open, and returning true
      // keeps it from the form's own handling.
      event->ignore();
      return true;
    }
    // After Discard the stack is still modified, so a timer left running, or the destructor
    // finding it active, would write the discarded solve to a new copy.
    recoveryTimer_->stop();
    recovery_.Remove();  // saved or discarded: nothing left to recover
  }
  return QObject::eventFilter(watched, event);
}

std::unique_ptr<QTextDocument> PrintDocument(const bifid::SolverState& state, const QString& title) {
  auto document = std::make_unique<QTextDocument>();
  // The window's worksheet font; its metric twin stands in where it is missing.
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::TypeWriter);
  // The text's columns line up only in a font of fixed pitch, so a substitute font is asked for
  // the same.
  font.setFixedPitch(true);
  document->setDefaultFont(font);
  document->setMetaInformation(QTextDocument::DocumentTitle, title);
  // Plain text rather than HTML, so characters such as "<" in the worksheet print as they are and
  // spaces are kept.
  document->setPlainText(ExportText(state));
  return document;
}

}  // namespace kestrune
