// Recovery copies, one per running program, told apart by the locks beside them.
// SPDX-License-Identifier: MIT
#include "ui/session/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <utility>

#include "ui/session/session_file.h"

namespace kestrune {

namespace {

const QString CopyPrefix = QStringLiteral("recovery-");
const QString CopySuffix = QStringLiteral(".kestrune");
// The member of a copy that names the session's file; session readers skip members they do not know.
constexpr QLatin1StringView FileMember("file");
constexpr int CipherStartLetters = 12;

QString Tr(const char* text) { return QCoreApplication::translate("kestrune::Recovery", text); }

const QString LockSuffix = QStringLiteral(".lock");

// The copy a file of a run belongs to: itself, or the copy an unfinished write of it was meant to become.
QString RunCopy(const QString& path) {
  const QString target = UnfinishedSaveTarget(path);
  return target.isEmpty() ? path : target;
}

QString LockPath(const QString& copy) { return RunCopy(copy).chopped(CopySuffix.size()) + LockSuffix; }

// A lock on a copy, taken only when no running program holds it. Only a dead holder makes a lock stale:
// without a stale time, Qt would also take a long-held lock of a running program for an abandoned one.
std::unique_ptr<QLockFile> LockOf(const QString& copy) {
  auto lock = std::make_unique<QLockFile>(LockPath(copy));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) lock.reset();
  return lock;
}

// The session's bytes as a copy at copyPath, with the file it belongs to added as one more member before
// the closing brace. A copy that the member would take past what the reader accepts goes without it: the
// solve matters more than its file's name. Throws SessionError when the session alone is too large.
QByteArray CopyBytes(const Session& session, const QString& file, const QString& copyPath) {
  QByteArray bytes = SessionFileBytes(session, copyPath);
  if (file.isEmpty()) return bytes;
  const qsizetype brace = bytes.lastIndexOf('}');
  const QByteArray array = QJsonDocument(QJsonArray{file}).toJson(QJsonDocument::Compact);
  const QByteArray member = ",\n    \"" + QByteArray(FileMember.data(), FileMember.size()) +
                            "\": " + array.mid(1, array.size() - 2);
  const qsizetype at = brace > 0 && bytes[brace - 1] == '\n' ? brace - 1 : brace;
  if (bytes.size() + member.size() > SessionSizeLimit) return bytes;
  bytes.insert(at, member);
  return bytes;
}

// The file named in a copy that the session reader has already accepted.
QString FileOfCopy(const QString& copy) {
  QFile file(copy);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.read(SessionSizeLimit + 4)).object().value(FileMember).toString();
}

// Why the folder cannot hold a copy, in words a user can act on.
QString FolderFault(const QString& directory) {
  QFileInfo existing(directory);
  while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath())
    existing = QFileInfo(existing.absolutePath());
  const QString shown = QDir::toNativeSeparators(existing.absoluteFilePath());
  if (existing.exists() && !existing.isDir()) return Tr("\"%1\" is a file, not a folder").arg(shown);
  if (existing.exists() && !existing.isWritable()) return Tr("you may not write in \"%1\"").arg(shown);
  return Tr("its lock file cannot be made");
}

}  // namespace

struct RecoveryStore::PendingCopy {
  Session session;
  QString file;
};

RecoveryStore::RecoveryStore(const QString& directory) : directory_(directory) {
  // Named by start time first, so that names sort by age too.
  ownCopy_ = QDir(directory_)
                 .filePath(CopyPrefix +
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-")) +
                           QUuid::createUuid().toString(QUuid::Id128).left(8) + CopySuffix);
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
    throw SessionError(Tr("Cannot keep a recovery copy in \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(directory_), FolderFault(directory_)));
  }
}

void RecoveryStore::Write(const Session& session, const QString& file) {
  TakeLock();
  Flush();  // an older posted session must not land after this one
  WriteFileAtomically(ownCopy_, CopyBytes(session, file, ownCopy_));
}

void RecoveryStore::Post(const Session& session, const QString& file) {
  TakeLock();
  // The copy shares its texts with the window's until either changes.
  auto copy = std::make_unique<PendingCopy>(PendingCopy{session, file});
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

void RecoveryStore::Remove() {
  std::unique_lock<std::mutex> lock(mutex_);
  pending_.reset();
  changed_.wait(lock, [this] { return !writing_; });
  QFile::remove(ownCopy_);  // under the mutex: the writer cannot start another write meanwhile
}

QString RecoveryStore::TakeWriteFault() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(writeFault_, QString());
}

void RecoveryStore::WriteLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, with nothing left to write
    const std::unique_ptr<PendingCopy> copy = std::move(pending_);
    writing_ = true;
    lock.unlock();
    QString fault;
    try {
      WriteFileAtomically(ownCopy_, CopyBytes(copy->session, copy->file, ownCopy_));
    } catch (const SessionError& error) {
      fault = error.Message();
    }
    lock.lock();
    if (!fault.isEmpty() && writeFault_.isEmpty()) writeFault_ = fault;
    writing_ = false;
    changed_.notify_all();
  }
}

std::vector<RecoveryCopy> RecoveryStore::EndedCopies() {
  std::vector<RecoveryCopy> copies;
  const QString own = QFileInfo(ownCopy_).absoluteFilePath();
  const QDir folder(directory_);
  const QFileInfoList found = folder.entryInfoList({CopyPrefix + u'*'}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& info : found) {
    const QString path = info.absoluteFilePath();
    const QString run = RunCopy(path);
    const bool unfinished = run != path;
    if (!run.endsWith(CopySuffix) || run == own || info.isSymLink()) continue;
    if (!LockOf(path)) continue;  // a running program's, its write perhaps in progress
    RecoveryCopy copy;
    copy.path = path;
    copy.written = info.lastModified();
    copy.unfinished = unfinished;
    try {
      const Session session = ReadSessionFile(path);
      const bifid::SolverState& state = session.state;
      const int letters = std::clamp(state.CipherLen, 0, std::min(CipherStartLetters, bifid::CipherCapacity));
      copy.cipherStart = QString::fromLatin1(state.CipherText, letters);
      copy.period = std::max(state.Period, 0);
      copy.cells = int(std::count_if(state.KeySquare, state.KeySquare + bifid::CellCount,
                                     [](char c) { return bifid::IsCipherLetter(c); }));
      copy.file = FileOfCopy(path);
    } catch (const SessionError& error) {
      if (unfinished) {
        QFile::remove(path);  // cut short in the middle: its run's finished copy, if any, is what is left
        continue;
      }
      copy.fault = error.Message();
    }
    copies.push_back(std::move(copy));
  }
  // A run that ended without a copy to show (killed in its first write, say) leaves its lock alone behind;
  // taking a lock whose program has gone and letting it go removes it.
  const QString ownLock = LockPath(own);
  for (const QFileInfo& info :
       folder.entryInfoList({CopyPrefix + u'*' + LockSuffix}, QDir::Files | QDir::Hidden)) {
    if (info.absoluteFilePath() == ownLock) continue;
    QLockFile lock(info.absoluteFilePath());
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) lock.unlock();
  }
  // Newest first; a run's unfinished copy was begun after its finished one was written, whatever the clock
  // says.
  std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
    if (a.written != b.written) return a.written > b.written;
    if (a.unfinished != b.unfinished) return a.unfinished;
    return a.path > b.path;
  });
  return copies;
}

Session RecoveryStore::Claim(const QString& copy, QString* file) {
  claimed_ = LockOf(copy);
  if (!claimed_) {
    throw SessionError(Tr("The recovery copy \"%1\" belongs to a Kestrune that is running.")
                           .arg(QDir::toNativeSeparators(copy)));
  }
  try {
    Session session = ReadSessionFile(copy);
    if (file != nullptr) *file = FileOfCopy(copy);
    return session;
  } catch (...) {
    claimed_.reset();
    throw;
  }
}

void RecoveryStore::Release(const QString& copy) {
  QFile::remove(copy);
  if (const QString run = RunCopy(copy); run != copy) QFile::remove(run);
  claimed_.reset();  // unlocked, and the lock file removed
}

bool RecoveryStore::Discard(const QString& copy) {
  const std::unique_ptr<QLockFile> lock = LockOf(copy);
  if (!lock) return false;
  QFile::remove(copy);
  return true;
}

}  // namespace kestrune
