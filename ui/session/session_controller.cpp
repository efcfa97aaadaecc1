// The session's actions around the main window, its recovery copy and the question on closing.
// SPDX-License-Identifier: MIT
#include "ui/session/session_controller.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <utility>

#include "ui/main_form.h"
#include "ui/session/session_file.h"
#include "ui/session/worksheet_text.h"

namespace kestrune {

namespace {

// The recovery copy follows a change by at most this much. The timer is not restarted by later changes,
// so steady typing cannot hold the copy back.
constexpr int RecoveryDelayMs = 500;

const QString SessionFilter = QStringLiteral("*.kestrune");

QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrune"),
                   QStringLiteral("Kestrune"));
}
const QString RecentKey = QStringLiteral("RecentSessions");
const QString FolderKey = QStringLiteral("SessionFolder");

// The step that moves the session from one file to another, inside the Open (or New puzzle, or Recover)
// step that changes its state. The files are shared cells, so that a Save As later renames the file for
// this step too.
class FileStep : public QUndoCommand {
 public:
  using Cell = std::shared_ptr<QString>;
  FileStep(Cell before, Cell after, std::function<void(Cell)> set)
      : before_(std::move(before)), after_(std::move(after)), set_(std::move(set)) {}
  void undo() override { set_(before_); }
  void redo() override { set_(after_); }

 private:
  Cell before_;
  Cell after_;
  std::function<void(Cell)> set_;
};

QString DisplayName(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

SessionController::SessionController(TBifid_GUI& form, const QString& recoveryDirectory)
    : form_(form),
      file_(std::make_shared<QString>()),
      recovery_(recoveryDirectory),
      recoveryTimer_(new QTimer(this)) {
  recoveryTimer_->setSingleShot(true);
  recoveryTimer_->setInterval(RecoveryDelayMs);
  connect(recoveryTimer_, &QTimer::timeout, this, &SessionController::WriteRecovery);
  connect(&form_, &TBifid_GUI::StateChanged, this, &SessionController::ScheduleRecovery);
  connect(&form_, &TBifid_GUI::ExtrasChanged, this, [this] {
    extrasChanged_ = true;
    ScheduleRecovery();
  });
  form_.installEventFilter(this);

  // The square takes a key's release for a keystroke (and, while it is empty, answers one with an
  // error); the keys held for a shortcut belong to the shortcut.
  const auto add = [this](const char* name, const QString& text, const QKeySequence& keys, auto slot) {
    QAction* action = AddAction(QString::fromLatin1(name), text, keys);
    connect(action, &QAction::triggered, &form_, &TBifid_GUI::ForgetKeysDown);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  fileActions_ << add("OpenAction", tr("&Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
                      [this] { OpenDialog(); });
  fileActions_ << add("SaveAction", tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
  fileActions_ << add("SaveAsAction", tr("Save &as…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                      [this] { SaveWithName(); });
  fileActions_ << add("RecoverAction", tr("Recover &last session"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), [this] { RecoverLastSession(); });
  fileActions_ << add("CopyTextAction", tr("Cop&y as text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                      [this] { CopyAsText(); });
  fileActions_ << add("SaveWorksheetAction", tr("Save &worksheet as text…"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), [this] { SaveWorksheetDialog(); });
  fileActions_ << add("PrintAction", tr("&Print…"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Print(); });
  add("NewPuzzleAction", tr("&New puzzle"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewPuzzle(); });
  add("ClearSquareAction", tr("Clear square"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete),
      [this] { form_.ClearSquare(); });
}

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

QAction* SessionController::Action(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

void SessionController::Furnish(QMainWindow& bench) {
  auto* menu = bench.findChild<QMenu*>(QStringLiteral("FileMenu"));
  if (menu == nullptr) {
    menu = bench.menuBar()->addMenu(tr("&File"));
    menu->setObjectName(QStringLiteral("FileMenu"));
  }
  QAction* before = menu->actions().value(0);  // the bench's own entries (closing, say) stay last

  auto* recent = new QMenu(tr("Open &recent"), menu);
  recent->setObjectName(QStringLiteral("RecentMenu"));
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
    QAction* action = menu->addAction(QStringLiteral("&%1  %2").arg(i + 1).arg(DisplayName(path)));
    action->setToolTip(QDir::toNativeSeparators(path));
    action->setStatusTip(QDir::toNativeSeparators(path));
    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
  }
  if (!files.isEmpty()) menu->addSeparator();
  QAction* clear = menu->addAction(tr("Clear the list"));
  clear->setEnabled(!files.isEmpty());
  connect(clear, &QAction::triggered, this, [] { Settings().remove(RecentKey); });
}

QStringList SessionController::RecentFiles() { return Settings().value(RecentKey).toStringList(); }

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
  if (!file_->isEmpty()) return QFileInfo(*file_).absolutePath();
  const QString folder = Settings().value(FolderKey).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SessionController::FileName() const { return *file_; }

bool SessionController::IsModified() const { return !form_.UndoStack()->isClean() || extrasChanged_; }

void SessionController::SetFile(FileCell file) {
  const bool changed = *file != *file_;
  file_ = std::move(file);
  if (changed) emit FileNameChanged(*file_);
}

void SessionController::TakeOver(const Session& session, const QString& stepName, const QString& file) {
  QUndoStack* history = form_.UndoStack();
  history->beginMacro(stepName);
  form_.ReplaceState(session.state, stepName);
  history->push(
      new FileStep(file_, std::make_shared<QString>(file), [this](FileCell cell) { SetFile(cell); }));
  history->endMacro();
  form_.SetCribs(session.cribs);
  form_.SetNotes(session.notes);
  form_.SetPlacedCribs(session.placedCribs);
}

void SessionController::Saved(const QString& path) {
  const bool renamed = path != *file_;
  *file_ = path;  // the cell the history shares: undoing and redoing an Open keeps the new name
  form_.UndoStack()->setClean();
  extrasChanged_ = false;
  AddRecent(path);
  if (renamed) emit FileNameChanged(path);
}

void SessionController::OpenAtStart(const Session& session, const QString& path) {
  form_.ReplaceState(session.state, tr("Open %1").arg(DisplayName(path)));
  form_.UndoStack()->clear();
  form_.SetCribs(session.cribs);
  form_.SetNotes(session.notes);
  form_.SetPlacedCribs(session.placedCribs);
  const QString absolute = QFileInfo(path).absoluteFilePath();
  SetFile(std::make_shared<QString>(absolute));
  extrasChanged_ = false;
  AddRecent(absolute);
}

bool SessionController::OpenFile(const QString& path) {
  if (!MayLeave(tr("Save the changes to \"%1\" before opening another session?"),
                tr("Save this puzzle before opening another session?")))
    return false;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  try {
    const Session session = ReadSessionFile(absolute);
    TakeOver(session, tr("Open %1").arg(DisplayName(absolute)), absolute);
  } catch (const SessionError& error) {
    ShowException(&form_, error);
    return false;
  }
  form_.UndoStack()->setClean();
  extrasChanged_ = false;
  AddRecent(absolute);
  return true;
}

void SessionController::OpenDialog() {
  QFileDialog dialog(&form_, tr("Open session"), StartFolder(),
                     tr("Kestrune sessions (%1);;All files (*)").arg(SessionFilter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    OpenFile(dialog.selectedFiles().constFirst());
}

bool SessionController::SaveTo(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  try {
    WriteSessionFile(absolute, Session{form_.State(), form_.Cribs(), form_.Notes(), form_.PlacedCribs()});
  } catch (const SessionError& error) {
    ShowException(&form_, error);
    return false;
  }
  Saved(absolute);
  return true;
}

bool SessionController::Save() { return file_->isEmpty() ? SaveWithName() : SaveTo(*file_); }

bool SessionController::SaveWithName() {
  QFileDialog dialog(&form_, tr("Save session"), StartFolder(),
                     tr("Kestrune sessions (%1)").arg(SessionFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("kestrune"));
  if (!file_->isEmpty()) dialog.selectFile(*file_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return SaveTo(dialog.selectedFiles().constFirst());
}

bool SessionController::MayLeave(const QString& namedQuestion, const QString& unnamedQuestion) {
  if (!IsModified()) return true;
  const QString question = file_->isEmpty() ? unnamedQuestion : namedQuestion.arg(DisplayName(*file_));
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &form_);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return Save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

bool SessionController::RecoverLastSession() {
  if (!MayLeave(tr("Save the changes to \"%1\" before recovering the last session?"),
                tr("Save this puzzle before recovering the last session?")))
    return false;
  const QString path = recovery_.LastSession();
  if (path.isEmpty()) {
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                    tr("There is no earlier session to recover."), QMessageBox::Ok, &form_);
    box.exec();
    return false;
  }
  try {
    TakeOver(ReadSessionFile(path), tr("Recover last session"), QString());
  } catch (const SessionError& error) {
    ShowException(&form_, error);
    return false;
  }
  return true;
}

void SessionController::NewPuzzle() {
  if (!MayLeave(tr("Save the changes to \"%1\" before starting a new puzzle?"),
                tr("Save this puzzle before starting a new one?")))
    return;
  QUndoStack* history = form_.UndoStack();
  history->beginMacro(tr("New puzzle"));
  form_.NewPuzzle();
  history->push(new FileStep(file_, std::make_shared<QString>(), [this](FileCell cell) { SetFile(cell); }));
  history->endMacro();
  form_.SetCribs({});
  form_.SetNotes({});
  form_.SetPlacedCribs({});
  history->setClean();  // nothing in it yet to lose
  extrasChanged_ = false;
}

void SessionController::CopyAsText() { QGuiApplication::clipboard()->setText(ExportText(form_.State())); }

bool SessionController::SaveWorksheetTo(const QString& path) {
  try {
    WriteFileAtomically(path, ExportText(form_.State()).toUtf8());
  } catch (const SessionError& error) {
    ShowException(&form_, error);
    return false;
  }
  return true;
}

void SessionController::SaveWorksheetDialog() {
  QString suggested = file_->isEmpty() ? tr("worksheet") : QFileInfo(*file_).completeBaseName();
  QFileDialog dialog(&form_, tr("Save worksheet as text"), QDir(StartFolder()).filePath(suggested + ".txt"),
                     tr("Text files (*.txt);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    SaveWorksheetTo(dialog.selectedFiles().constFirst());
}

void SessionController::Print() {
  const QString title = file_->isEmpty() ? tr("Kestrune worksheet") : DisplayName(*file_);
  const std::unique_ptr<QTextDocument> document = PrintDocument(form_.State(), title);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  QPrintPreviewDialog preview(&printer, &form_);
  preview.setWindowTitle(tr("Print the worksheet"));
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [&document](QPrinter* target) { document->print(target); });
  preview.exec();
}

void SessionController::ScheduleRecovery() {
  if (!recoveryTimer_->isActive()) recoveryTimer_->start();
}

void SessionController::WriteRecovery() {
  recoveryTimer_->stop();
  try {
    recovery_.Post(Session{form_.State(), form_.Cribs(), form_.Notes(), form_.PlacedCribs()});
  } catch (const SessionError& error) {
    // Not worth interrupting the solve for: the user's own saves still work.
    qWarning("%s", error.what());
  }
}

bool SessionController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::Close && !file_->isEmpty()) {
    // Without a file there is nothing to ask: the recovery copy keeps the work.
    if (!MayLeave(tr("Save the changes to \"%1\" before closing?"), QString())) {
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

std::unique_ptr<QTextDocument> PrintDocument(const bifid::SolverState& state, const QString& title) {
  auto document = std::make_unique<QTextDocument>();
  // The window's worksheet font; its metric twin stands in where it is missing.
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  document->setDefaultFont(font);
  document->setMetaInformation(QTextDocument::DocumentTitle, title);
  document->setPlainText(ExportText(state));
  return document;
}

}  // namespace kestrune
