// Recovery copies: while the program runs its unsaved session is kept in a file of its own in the user's
// state folder, so that a crash, a kill or a power cut loses at most the last moment of work.
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QLockFile;

namespace kestrune {

struct Session;

// A copy left by a run that has ended, as Recover lists it.
struct RecoveryCopy {
  QString path;         // the copy itself
  QDateTime written;    // when it was last written, local time
  QString file;         // the session file the solve belonged to, absolute; empty when it had none
  QString cipherStart;  // the first letters of its ciphertext
  int period = 0;       // 0 when none was chosen
  int cells = 0;        // filled cells of the square
  QString fault;        // why the copy cannot be read; empty when it can
  // A write its run began and never finished: the run ended before the copy took its place. It holds the
  // run's newest state, newer than the run's finished copy, if that is listed too.
  bool unfinished = false;
};

// This program's recovery copy, and the copies other runs left. Each running program holds a lock beside
// its copy for as long as it runs; a copy whose lock nobody holds belongs to a run that has ended, however
// it ended. A copy stays until its own run removes it (its solve was saved, or left with nothing unsaved)
// or a later run takes it over or discards it at the user's word: starting and ending other runs never
// removes one.
class RecoveryStore {
 public:
  // Names a copy of its own in directory. Nothing is made until the first Write or Post.
  explicit RecoveryStore(const QString& directory = DefaultDirectory());
  // Finishes a write still waiting, then lets go of the lock; the copy stays, for a later run to recover.
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  // The user's state folder for the program: $XDG_STATE_HOME/Kestrune (~/.local/state/Kestrune) on Linux
  // and other Unix desktops, the application's local data folder elsewhere.
  static QString DefaultDirectory();

  // Writes the session, and the file it belongs to (empty for none), to this program's copy, atomically;
  // the first write makes the folder and takes the lock. Throws SessionError when the folder cannot be
  // made or locked (the message says why), or the copy written.
  void Write(const Session& session, const QString& file);

  // As Write, but only a copy of the session is taken here: writing it out (a million characters of
  // notes take tens of milliseconds) and the disk are left to a thread of the store's own, so that the
  // window never waits for them. A session posted while an earlier one waits replaces it. Throws
  // SessionError when the folder cannot be made or locked; a failed write (one too large for a session
  // file included) is kept for TakeWriteFault.
  void Post(const Session& session, const QString& file);

  // Waits until every posted session is written.
  void Flush();

  // Removes this program's copy (a posted session still waiting is dropped): the solve has nothing left
  // to lose. The next Write or Post makes it again.
  void Remove();

  // The message of the first write that failed on the store's thread since the last call; empty if none.
  QString TakeWriteFault();

  // The copies of ended runs in the folder (never this program's own), newest first: each finished copy,
  // and each unfinished one (a write cut short, by a kill or a power cut, before it took the copy's place)
  // that reads whole as a session. On the way it removes what ended runs left that holds no solve: the
  // unfinished copies that do not read (cut short in the middle of the write), and the locks of runs
  // whose program has gone. A running program's files are never touched.
  std::vector<RecoveryCopy> EndedCopies();

  // Reads an ended run's copy for this program to take over, and the file its solve belonged to. The
  // copy's lock is held until Release, so that no other run takes the same copy meanwhile. Throws
  // SessionError when the copy is locked by a running program or cannot be read.
  Session Claim(const QString& copy, QString* file);
  // Removes a claimed copy (once this program's own copy holds its solve) and lets go of its lock. An
  // unfinished copy takes its run's finished copy with it: that holds an earlier moment of the same solve.
  void Release(const QString& copy);

  // Removes an ended run's copy at the user's word. False when a running program holds it.
  static bool Discard(const QString& copy);

  // Path of this program's copy (it exists once something was written).
  const QString& OwnCopy() const { return ownCopy_; }

 private:
  void TakeLock();
  void WriteLoop();

  QString directory_;
  QString ownCopy_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLockFile> claimed_;  // the lock of a copy being taken over

  std::mutex mutex_;  // guards the five below
  std::condition_variable changed_;
  struct PendingCopy;  // a session and its file, waiting for the writer
  std::unique_ptr<PendingCopy> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  QString writeFault_;
  std::thread writer_;  // started by the first Post
};

}  // namespace kestrune
