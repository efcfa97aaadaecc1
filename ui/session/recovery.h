// Recovery copies: while the program runs its session is kept in a file of its own in the user's state
// folder, so that a crash, a kill or a power cut loses at most the last moment of work.
#pragma once

#include <QString>
#include <memory>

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
  // Lets go of the lock; the copy stays, for the next run to recover.
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  // The user's state folder for the program: $XDG_STATE_HOME/Kestrune (~/.local/state/Kestrune) on Linux
  // and other Unix desktops, the application's local data folder elsewhere.
  static QString DefaultDirectory();

  // Writes the session to this program's copy, atomically; the first write makes the folder and takes
  // the lock. Throws SessionError when the folder cannot be made or locked, or the copy written.
  void Write(const Session& session);

  // Path of the newest copy of a run that has ended (never this program's own), or an empty string.
  QString LastSession() const;

  // Path of this program's copy (it exists once something was written).
  const QString& OwnCopy() const { return ownCopy_; }

 private:
  QString directory_;
  QString ownCopy_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace kestrune
