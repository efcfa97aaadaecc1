// Recovery copies, one per running program, told apart by the locks beside them.
// SPDX-License-Identifier: MIT
#include "ui/session/recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>

#include "ui/session/session_file.h"

namespace kestrune {

namespace {

const QString CopyPrefix = QStringLiteral("recovery-");
const QString CopySuffix = QStringLiteral(".kestrune");

QString LockPath(const QString& copy) { return copy.chopped(CopySuffix.size()) + QStringLiteral(".lock"); }

// True when no running program holds the copy's lock. Only a dead holder makes a lock stale: without a
// stale time, Qt would also take a long-held lock of a running program for an abandoned one.
bool Ended(const QString& copy) {
  QLockFile lock(LockPath(copy));
  lock.setStaleLockTime(0);
  return lock.tryLock(0);  // unlocked again, and its file removed, when lock goes
}

// Copies of ended runs, newest first (by the time they were last written, then by name).
QFileInfoList EndedCopies(const QString& directory, const QString& own) {
  QFileInfoList copies = QDir(directory).entryInfoList({CopyPrefix + u'*' + CopySuffix}, QDir::Files);
  copies.removeIf([&](const QFileInfo& copy) {
    return copy.absoluteFilePath() == own || !Ended(copy.absoluteFilePath());
  });
  std::sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime aTime = a.lastModified(), bTime = b.lastModified();
    return aTime != bTime ? aTime > bTime : a.fileName() > b.fileName();
  });
  return copies;
}

}  // namespace

RecoveryStore::RecoveryStore(const QString& directory) : directory_(directory) {
  // Named by start time first, so that names sort by age too.
  ownCopy_ = QDir(directory_)
                 .filePath(CopyPrefix +
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
                           QUuid::createUuid().toString(QUuid::Id128).left(8) + CopySuffix);
  const QFileInfoList ended = EndedCopies(directory_, ownCopy_);
  for (qsizetype i = 1; i < ended.size(); ++i) QFile::remove(ended[i].absoluteFilePath());
}

RecoveryStore::~RecoveryStore() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();  // the loop writes what waits before it stops
}

QString RecoveryStore::DefaultDirectory() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The XDG state folder, which QStandardPaths names only from Qt 6.7 on.
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + u'/' + QCoreApplication::applicationName();
#else
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
}

void RecoveryStore::TakeLock() {
  if (!lock_ && QDir().mkpath(directory_)) {
    // Taken at the first write: a run that changes nothing leaves nothing behind.
    lock_ = std::make_unique<QLockFile>(LockPath(ownCopy_));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) lock_.reset();
  }
  if (!lock_) {
    throw SessionError(
        QCoreApplication::translate("kestrune::Recovery", "Cannot keep a recovery copy in \"%1\".")
            .arg(directory_));
  }
}

void RecoveryStore::Write(const Session& session) {
  TakeLock();
  Flush();  // an older posted session must not land after this one
  WriteFileAtomically(ownCopy_, SessionFileBytes(session, ownCopy_));
}

void RecoveryStore::Post(const Session& session) {
  TakeLock();
  auto copy = std::make_unique<Session>(session);  // shares its texts with the window's until either changes
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    pending_ = std::move(copy);
    if (!writer_.joinable()) writer_ = std::thread(&RecoveryStore::WriteLoop, this);
  }
  changed_.notify_all();
}

void RecoveryStore::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void RecoveryStore::WriteLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, with nothing left to write
    const std::unique_ptr<Session> session = std::move(pending_);
    writing_ = true;
    lock.unlock();
    try {
      WriteFileAtomically(ownCopy_, SessionFileBytes(*session, ownCopy_));
    } catch (const SessionError& error) {
      qWarning("%s", error.what());  // not worth interrupting the solve for: the user's own saves still work
    }
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

QString RecoveryStore::LastSession() const {
  const QFileInfoList ended = EndedCopies(directory_, ownCopy_);
  return ended.isEmpty() ? QString() : ended.front().absoluteFilePath();
}

}  // namespace kestrune
