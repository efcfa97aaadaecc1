// Recovery copies: while the program runs its session is kept in a file of its own in the user's state
// folder, so that a crash, a kill or a power cut loses at most the last moment of work.
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QLockFile;

namespace kestrune {

struct Session;

// This program's recovery copy, and the copies earlier runs left. Each running program holds a lock beside
// its copy for as long as it runs; a copy whose lock nobody holds belongs to a run that has ended, however
// it ended. The last session is the newest such copy.
class RecoveryStore {
 public:
  // Names a copy of its own in directory, and removes the copies of ended runs there except the newest.
  // Nothing is made until the first Write.
  explicit RecoveryStore(const QString& directory = DefaultDirectory());
  // Finishes a write still waiting, then lets go of the lock; the copy stays, for the next run to recover.
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  // The user's state folder for the program: $XDG_STATE_HOME/Kestrune (~/.local/state/Kestrune) on Linux
  // and other Unix desktops, the application's local data folder elsewhere.
  static QString DefaultDirectory();

  // Writes the session to this program's copy, atomically; the first write makes the folder and takes
  // the lock. Throws SessionError when the folder cannot be made or locked, or the copy written.
  void Write(const Session& session);

  // As Write, but only a copy of the session is taken here: writing it out (a million characters of
  // notes take tens of milliseconds) and the disk are left to a thread of the store's own, so that the
  // window never waits for them. A session posted while an earlier one waits replaces it. Throws
  // SessionError when the folder cannot be made or locked; a failed write is only logged.
  void Post(const Session& session);

  // Waits until every posted session is written.
  void Flush();

  // Path of the newest copy of a run that has ended (never this program's own), or an empty string.
  QString LastSession() const;

  // Path of this program's copy (it exists once something was written).
  const QString& OwnCopy() const { return ownCopy_; }

 private:
  void TakeLock();
  void WriteLoop();

  QString directory_;
  QString ownCopy_;
  std::unique_ptr<QLockFile> lock_;

  std::mutex mutex_;  // guards the four below
  std::condition_variable changed_;
  std::unique_ptr<Session> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;  // started by the first Post
};

}  // namespace kestrune
