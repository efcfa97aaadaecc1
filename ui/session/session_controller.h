// The session around the main window: open and save, recent files, a new puzzle, the worksheet as text
// and on paper, the recovery copy and the question on closing with unsaved changes.
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/solver_state.h"
#include "ui/session/recovery.h"

class QAction;
class QMainWindow;
class QMenu;
class QTextDocument;
class QTimer;
class TBifid_GUI;

namespace kestrune {

struct Session;

// Owns the session's actions. Each has a shortcut with Ctrl held, so that none of them types into the
// square, and works in the main window (which gets no menu) and, once Furnish has run, in the bench:
//   Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as, Ctrl+Shift+R recover last session,
//   Ctrl+Shift+C copy as text, Ctrl+Shift+E save worksheet as text, Ctrl+P print,
//   Ctrl+N new puzzle (in the bench, from its Edit menu), Ctrl+Shift+Delete clear square (in the main
//   window only: the bench's Edit menu has its own, with the same key).
// A session belongs to a file once it was opened from or saved to one. The file follows the undo history:
// undoing an Open brings back the session's earlier file with its state.
class SessionController : public QObject {
  Q_OBJECT

 public:
  // Looks after form's session; recovery copies are kept in recoveryDirectory. Must go before the form
  // does (it is not the form's child, so that its last recovery copy is written while the form is whole).
  explicit SessionController(TBifid_GUI& form,
                             const QString& recoveryDirectory = RecoveryStore::DefaultDirectory());
  // Writes the recovery copy when a change is still waiting for it.
  ~SessionController() override;

  // The action with the given objectName: OpenAction, SaveAction, SaveAsAction, RecoverAction,
  // CopyTextAction, SaveWorksheetAction, PrintAction, NewPuzzleAction, ClearSquareAction; null for
  // any other name.
  QAction* Action(const QString& objectName) const;

  // Puts the session's actions at the top of the bench's File menu (objectName "FileMenu"; made in the
  // bench's menu bar when missing), with the recent files as a submenu. The session's New puzzle takes
  // the place of an entry "NewPuzzleAction" in the bench's "EditMenu": a new puzzle leaves the session's
  // file, cribs and notes behind, which the form's alone would keep. Call once per bench.
  void Furnish(QMainWindow& bench);

  // Takes a session read at start-up over without a question or an undo step: the history starts there.
  void OpenAtStart(const Session& session, const QString& path);

  // Opens the session at path in place of the current one, as one undoable step; cribs and notes are
  // replaced too. Asks first whether to save unsaved changes. Returns false, changing nothing, when the
  // user cancels or the file is refused (the message box says why).
  bool OpenFile(const QString& path);
  // Saves to the session's file, or asks for one when it has none. False when cancelled or it failed.
  bool Save();
  // Saves to path, which becomes the session's file. False, with a message box, when it cannot be written.
  bool SaveTo(const QString& path);
  // Takes over the newest recovery copy of a run that has ended (as one undoable step, unnamed), after
  // asking about unsaved changes. False when cancelled, there is none (said in a message box) or it is
  // refused.
  bool RecoverLastSession();
  // Clears the text, the period, the square, the cribs and the notes as one undoable step (cribs and notes
  // are kept outside the history) after asking about unsaved changes; the new puzzle has no file yet.
  void NewPuzzle();
  // Puts ExportText of the state on the clipboard.
  void CopyAsText();
  // Writes ExportText of the state to path, UTF-8. False, with a message box, when it cannot be written.
  bool SaveWorksheetTo(const QString& path);

  // The session's file, absolute; empty when it has none.
  QString FileName() const;
  // Unsaved: the undo history is not at the point last saved or opened, or the cribs or notes changed since.
  bool IsModified() const;
  // Sessions opened or saved, most recent first, at most MaxRecentFiles.
  static QStringList RecentFiles();
  static constexpr int MaxRecentFiles = 8;

 signals:
  // The session's file changed (opened, saved elsewhere, an Open undone): for a window's title.
  void FileNameChanged(const QString& path);

 protected:
  // Asks about unsaved changes when the main window is closed.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using FileCell = std::shared_ptr<QString>;

  // An action of the main window with its shortcut, found by objectName name.
  QAction* AddAction(const QString& name, const QString& text, const QKeySequence& keys);
  void OpenDialog();
  // Asks for a file (Save as) and saves there. False when cancelled or it failed.
  bool SaveWithName();
  void SaveWorksheetDialog();
  void Print();
  void FillRecentMenu(QMenu* menu);
  // Replaces the session as one undoable step named stepName whose file is file.
  void TakeOver(const Session& session, const QString& stepName, const QString& file);
  void SetFile(FileCell file);
  void Saved(const QString& path);
  // Unsaved changes: asks Save, Discard or Cancel. True to go on (saved or discarded).
  bool MayLeave(const QString& namedQuestion, const QString& unnamedQuestion);
  void ScheduleRecovery();
  void WriteRecovery();
  QString StartFolder() const;
  static void AddRecent(const QString& path);

  TBifid_GUI& form_;
  FileCell file_;
  bool extrasChanged_ = false;
  RecoveryStore recovery_;
  QTimer* recoveryTimer_;
  QList<QAction*> fileActions_;
};

// The worksheet as it is printed: ExportText of the state in a fixed-width font.
std::unique_ptr<QTextDocument> PrintDocument(const bifid::SolverState& state, const QString& title);

}  // namespace kestrune
