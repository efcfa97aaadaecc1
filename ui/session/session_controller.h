// The session around the main window: open and save, recent files, a new puzzle, the worksheet as text
// and on paper, the recovery copy and the question on closing with unsaved changes.
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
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
//   Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as, Ctrl+Shift+R recover a session,
//   Ctrl+Shift+C copy as text, Ctrl+Shift+E save worksheet as text, Ctrl+P print,
//   Ctrl+N new puzzle (in the bench, from its Edit menu), Ctrl+Shift+Delete clear square (in the main
//   window only: the bench's Edit menu has its own, with the same key).
// A session belongs to a file once it was opened from or saved to one (or was recovered from a copy that
// did). The file follows the undo history: undoing an Open brings back the session's earlier file with its
// state, cribs and notes. The windows' titles name the file and mark unsaved changes. Every dialog opens
// over the window the user works in and gives the keyboard focus back to where it was.
//
// The recovery copy holds the solve at most a second behind while it has unsaved changes, and is removed
// once nothing is left to lose (saved, undone to the saved point, or left by closing the window).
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
  // file, cribs and notes behind, which the form's alone would keep. From then on the bench's title names
  // the session's file ("Untitled" before the first save) with a mark while unsaved. Call once per bench.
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
  // Unsaved: the undo history is not at the point last saved or opened.
  bool IsModified() const;
  // Nothing to lose: no text, no period, an empty square, no cribs and no notes.
  bool IsEmpty() const;
  // Path of this program's recovery copy, which exists while the solve has unsaved changes.
  const QString& RecoveryCopyPath() const { return recovery_.OwnCopy(); }
  // Sessions opened or saved, most recent first, at most MaxRecentFiles.
  static QStringList RecentFiles();
  static constexpr int MaxRecentFiles = 8;

 signals:
  // The session's file changed (opened, saved elsewhere, an Open undone): for a window's title.
  void FileNameChanged(const QString& path);

 protected:
  // Asks about unsaved changes when the main window is closed, and removes the recovery copy when it is.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The file a session belongs to, and a digest of the bytes it held when this program last read or wrote
  // it, to tell a change made by another program.
  struct SessionFileRef {
    QString path;
    QByteArray digest;
  };
  using FileCell = std::shared_ptr<SessionFileRef>;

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
  // Unsaved changes that are not empty: asks Save, Discard or Cancel. True to go on (saved or discarded).
  bool MayLeave(const QString& namedQuestion, const QString& unnamedQuestion);
  // Saving over the session's own file that another program changed since: asks. True to go on.
  bool MayOverwrite(const QString& path);
  void ScheduleRecovery();
  void WriteRecovery();
  // Says once, without taking the focus, that crash recovery is off and why.
  void RecoveryIsOff(const QString& why);
  void UpdateTitles();
  // The window a dialog opens over: the active window of the program, else the main window.
  QWidget* DialogParent() const;
  QString StartFolder() const;
  static void AddRecent(const QString& path);

  TBifid_GUI& form_;
  QString formTitle_;  // the main window's own caption, shown while the session has no file
  QPointer<QMainWindow> bench_;
  QString benchTitle_;
  QPointer<QWidget> lastActive_;  // the main window or the bench, whichever had the focus last
  FileCell file_;
  RecoveryStore recovery_;
  QTimer* recoveryTimer_;
  bool recoveryOff_ = false;
  QList<QAction*> fileActions_;
};

// The worksheet as it is printed: ExportText of the state in a fixed-width font.
std::unique_ptr<QTextDocument> PrintDocument(const bifid::SolverState& state, const QString& title);

}  // namespace kestrune
