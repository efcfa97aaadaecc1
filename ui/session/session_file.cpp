// Session files: writing, and reading with every refusal spelled out.
// SPDX-License-Identifier: MIT
#include "ui/session/session_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/decipher.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrune {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("kestrune::SessionFile", text); }

constexpr std::size_t NoFault = std::string_view::npos;

// Offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), or NoFault.
std::size_t FirstInvalidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else {
      return i;
    }
    if (bytes.size() - i < length) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0u) != 0x80u) return i;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return i;
    if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return i;
    i += length;
  }
  return NoFault;
}

// The messages of a refusal, each naming the file.
[[noreturn]] void NotASession(const QString& name, const QString& what) {
  throw SessionError(Tr("\"%1\" is not a Kestrune session: %2.").arg(name, what));
}

[[noreturn]] void Damaged(const QString& name, const QString& member, const QString& expected) {
  throw SessionError(Tr("\"%1\" is damaged: expected \"%2\" to be %3.").arg(name, member, expected));
}

QJsonValue Member(const QJsonObject& object, const QString& name, const QString& member) {
  const auto found = object.constFind(member);
  if (found == object.constEnd())
    throw SessionError(Tr("\"%1\" is damaged: \"%2\" is missing.").arg(name, member));
  return *found;
}

// A whole number from low to high, or nothing. JSON has only one kind of number, so 5.0 counts as 5.
std::optional<std::int64_t> WholeNumber(const QJsonValue& value, double low, double high) {
  if (!value.isDouble()) return {};
  const double number = value.toDouble();
  if (!(number >= low && number <= high) || std::floor(number) != number) return {};
  return static_cast<std::int64_t>(number);
}

QString Text(const QJsonObject& object, const QString& name, const QString& member) {
  const QJsonValue value = Member(object, name, member);
  if (!value.isString()) Damaged(name, member, Tr("a text"));
  return value.toString();
}

// The pasted text as the bytes LoadCipherText is handed: one byte per character, each line break CR LF,
// as a paste hands them over.
std::string PasteBytes(const QString& pasted, const QString& name) {
  std::string bytes;
  bytes.reserve(std::size_t(pasted.size()) + 64);
  for (qsizetype i = 0; i < pasted.size(); ++i) {
    const QChar c = pasted[i];
    if (c.unicode() > 0xFF) {
      // Every character before this one is a single UTF-16 unit, so i + 1 counts characters too.
      char32_t code = c.unicode();
      if (c.isHighSurrogate() && i + 1 < pasted.size() && pasted[i + 1].isLowSurrogate())
        code = QChar::surrogateToUcs4(c, pasted[i + 1]);
      throw SessionError(Tr("\"%1\" is damaged: expected \"pasted\" to hold only characters the program "
                            "keeps (up to U+00FF), but character %2 is U+%3.")
                             .arg(name)
                             .arg(i + 1)
                             .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0')));
    }
    if (c == u'\n') bytes += '\r';
    bytes += static_cast<char>(c.unicode());
    if (bytes.size() > bifid::PasteCapacity) {
      Damaged(
          name, QStringLiteral("pasted"),
          Tr("a text of at most %1 characters, each line break counting as two").arg(bifid::PasteCapacity));
    }
  }
  return bytes;
}

// Marks the file a write goes to before it takes the place of the real one. A program killed in the middle
// of a write leaves it behind; the name tells a user what it is, and the next save of the same file
// removes it.
const QString UnfinishedMark = QStringLiteral(".unfinished-save-");
constexpr int TagLength = 6;
// A leftover this old is no other program's write in progress: a write takes milliseconds.
constexpr qint64 LeftoverAgeSeconds = 600;

QString RandomTag() {
  static constexpr char Symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString tag;
  for (int i = 0; i < TagLength; ++i)
    tag += QLatin1Char(Symbols[QRandomGenerator::global()->bounded(int(sizeof Symbols) - 1)]);
  return tag;
}

std::filesystem::path NativePath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// The file a write to path replaces: path itself, or the file a link there leads to (through a chain of
// links, as the system follows them), so that the link stays a link.
QString WriteTarget(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; info.isSymLink() && hops < 40; ++hops) info.setFile(info.symLinkTarget());
  return info.filePath();
}

void RemoveLeftovers(const QString& target) {
  const QFileInfo info(target);
  const QString prefix = info.fileName() + UnfinishedMark;
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-LeftoverAgeSeconds);
  const QFileInfoList candidates =
      info.absoluteDir().entryInfoList({u'*' + UnfinishedMark + u'*'}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& leftover : candidates) {
    const QString name = leftover.fileName();
    if (name.size() == prefix.size() + TagLength && name.startsWith(prefix) && !leftover.isSymLink() &&
        leftover.lastModified() < old)
      QFile::remove(leftover.absoluteFilePath());
  }
}

// Why a file cannot be read, when it is no regular file.
QString NotAFile(bool folder, [[maybe_unused]] unsigned mode) {
  if (folder) return Tr("It is a folder, not a file");
#ifdef Q_OS_UNIX
  if (S_ISFIFO(mode)) return Tr("It is a named pipe, not a file");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return Tr("It is a device, not a file");
  if (S_ISSOCK(mode)) return Tr("It is a socket, not a file");
#endif
  return Tr("It is not a regular file");
}

// A string as JSON writes it, quotes and escapes included.
QByteArray Encoded(const QJsonValue& value) {
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// The optional "placedCribs" member: files written before the board have none.
PlacedCribList PlacedCribs(const QJsonObject& object, const QString& name) {
  PlacedCribList list;
  const QJsonValue value = object.value(QLatin1StringView("placedCribs"));
  if (value.isUndefined()) return list;
  const auto damaged = [&name] {
    Damaged(name, QStringLiteral("placedCribs"),
            Tr("a list of cribs, each with a \"crib\" of letters A to Z, a \"period\" of 1 or more and an "
               "\"offset\" from 0 to %1")
                .arg(bifid::CipherCapacity - 1));
  };
  if (!value.isArray()) damaged();
  for (const QJsonValue& item : value.toArray()) {
    if (!item.isObject()) damaged();
    const QJsonObject entry = item.toObject();
    const QJsonValue crib = entry.value(QLatin1StringView("crib"));
    const std::optional<std::int64_t> period =
        WholeNumber(entry.value(QLatin1StringView("period")), 1, SessionPeriodLimit);
    const std::optional<std::int64_t> offset =
        WholeNumber(entry.value(QLatin1StringView("offset")), 0, bifid::CipherCapacity - 1);
    const QString letters = crib.toString();
    const bool lettersOnly = !letters.isEmpty() && std::all_of(letters.begin(), letters.end(), [](QChar c) {
      return c >= u'A' && c <= u'Z';
    });
    if (!crib.isString() || !lettersOnly || !period || !offset) damaged();
    list.append({letters, static_cast<std::int32_t>(*period), static_cast<std::int32_t>(*offset)});
  }
  return list;
}

}  // namespace

SessionError::SessionError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString PastedText(const bifid::SolverState& state) {
  QString text =
      QString::fromLatin1(state.PasteBuffer, qsizetype(strnlen(state.PasteBuffer, sizeof state.PasteBuffer)));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string_view KeptPaste(const bifid::SolverState& state) {
  const char* buffer = state.PasteBuffer;
  std::int32_t letters = 0;
  bool matching = state.CipherLen >= 0 && state.CipherLen <= bifid::CipherCapacity;
  for (std::size_t k = 0; matching && k < sizeof state.PasteBuffer; ++k) {
    const char c = buffer[k];
    if (c == '\0' && letters == state.CipherLen) return {buffer, k};
    if (bifid::IsCipherLetter(c) && letters < bifid::CipherCapacity) {
      matching = letters < state.CipherLen && state.CipherText[letters] == c;
      ++letters;
    }
  }
  return {buffer, strnlen(buffer, sizeof state.PasteBuffer)};
}

QByteArray SessionBytes(const Session& session) {
  const bifid::SolverState& state = session.state;
  const std::string_view kept = KeptPaste(state);
  QString pasted = QString::fromLatin1(kept.data(), qsizetype(kept.size()));
  pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QByteArray square(bifid::CellCount, bifid::EmptyCell);
  for (int i = 0; i < bifid::CellCount; ++i) {
    if (bifid::IsCipherLetter(state.KeySquare[i])) square[i] = state.KeySquare[i];
  }
  QJsonArray cribs;
  for (const QString& crib : session.cribs) cribs.append(crib);

  // Written member by member so that "format" leads (a file manager's content test looks for it there)
  // and the order reads as the window does; QJsonObject would sort the names.
  QByteArray bytes = "{\n";
  const auto add = [&bytes](const char* member, const QByteArray& value, bool last = false) {
    bytes += "    \"";
    bytes += member;
    bytes += "\": ";
    bytes += value;
    bytes += last ? "\n" : ",\n";
  };
  add("format", Encoded(QStringLiteral("kestrune-session")));
  add("version", QByteArray::number(SessionVersion));
  add("period", QByteArray::number(state.Period < 1 ? 0 : state.Period));
  add("square", Encoded(QString::fromLatin1(square)));
  add("pasted", Encoded(pasted));
  add("cribs", QJsonDocument(cribs).toJson(QJsonDocument::Compact));
  if (!session.placedCribs.isEmpty()) {
    QJsonArray placed;
    for (const PlacedCribEntry& entry : session.placedCribs) {
      placed.append(QJsonObject{{QStringLiteral("crib"), entry.Crib},
                                {QStringLiteral("period"), entry.Period},
                                {QStringLiteral("offset"), entry.Offset}});
    }
    add("placedCribs", QJsonDocument(placed).toJson(QJsonDocument::Compact));
  }
  add("notes", Encoded(session.notes), true);
  bytes += "}\n";
  // Qt's JSON reader drops a byte order mark (U+FEFF) standing raw inside a text, so it is written as an
  // escape, which reads back. Its UTF-8 bytes stand for nothing else, and only texts can hold them.
  bytes.replace("\xEF\xBB\xBF", "\\ufeff");
  return bytes;
}

Session ParseSession(QByteArrayView bytes, const QString& name) {
  if (bytes.size() > SessionSizeLimit) {
    throw SessionError(Tr("\"%1\" is too large for a Kestrune session, which has at most %2 bytes.")
                           .arg(name)
                           .arg(SessionSizeLimit));
  }
  // A byte order mark some editors add; messages still count bytes from the start of the file.
  const qsizetype mark = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  bytes = bytes.sliced(mark);
  const std::size_t fault = FirstInvalidUtf8(std::string_view(bytes.data(), std::size_t(bytes.size())));
  if (fault != NoFault)
    NotASession(name, Tr("expected UTF-8 text, but byte %1 is not").arg(qsizetype(fault) + mark + 1));

  if (bytes.trimmed().isEmpty()) NotASession(name, Tr("expected JSON text, but the file is empty"));

  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
  if (error.error != QJsonParseError::NoError) {
    NotASession(name, Tr("expected JSON text, but near byte %1 there is an error (%2)")
                          .arg(error.offset + mark + 1)
                          .arg(error.errorString()));
  }
  const QString expectedFormat = Tr("expected an object with \"format\": \"kestrune-session\"");
  if (!document.isObject()) NotASession(name, expectedFormat);
  const QJsonObject object = document.object();
  if (object.value(QLatin1StringView("format")) != QJsonValue(QStringLiteral("kestrune-session")))
    NotASession(name, expectedFormat);

  const QJsonValue versionValue = Member(object, name, QStringLiteral("version"));
  const std::optional<std::int64_t> version = WholeNumber(versionValue, 1, 9.0e15);
  if (!version) Damaged(name, QStringLiteral("version"), Tr("a whole number, 1 or more"));
  if (*version > SessionVersion) {
    throw SessionError(Tr("\"%1\" was saved by a newer version of Kestrune (session format %2); this "
                          "version reads format %3.")
                           .arg(name)
                           .arg(*version)
                           .arg(SessionVersion));
  }

  const std::optional<std::int64_t> period =
      WholeNumber(Member(object, name, QStringLiteral("period")), 0, SessionPeriodLimit);
  if (!period) {
    Damaged(name, QStringLiteral("period"),
            Tr("a whole number from 0 (none chosen) to %1").arg(SessionPeriodLimit));
  }

  const QString square = Text(object, name, QStringLiteral("square"));
  const bool squareFits =
      square.size() == bifid::CellCount && std::all_of(square.begin(), square.end(), [](QChar c) {
        return c == QChar(bifid::EmptyCell) || (c >= u'A' && c <= u'Z');
      });
  if (!squareFits)
    Damaged(name, QStringLiteral("square"), Tr("25 characters, each a capital A to Z or \".\""));

  const std::string pasted = PasteBytes(Text(object, name, QStringLiteral("pasted")), name);

  const QJsonValue cribsValue = Member(object, name, QStringLiteral("cribs"));
  const QJsonArray cribs = cribsValue.toArray();
  if (!cribsValue.isArray() ||
      !std::all_of(cribs.begin(), cribs.end(), [](const QJsonValue& crib) { return crib.isString(); })) {
    Damaged(name, QStringLiteral("cribs"), Tr("a list of texts"));
  }

  Session session;
  session.notes = Text(object, name, QStringLiteral("notes"));
  for (const QJsonValue& crib : cribs) session.cribs.append(crib.toString());
  session.placedCribs = PlacedCribs(object, name);
  bifid::SolverState& state = session.state;
  bifid::LoadCipherText(state, pasted);
  state.Period = static_cast<std::int32_t>(*period);
  const QByteArray cells = square.toLatin1();
  std::memcpy(state.KeySquare, cells.constData(), bifid::CellCount);
  state.KeySquare[bifid::CellCount] = '\0';
  bifid::Decipher(state);  // writes nothing without a period
  return session;
}

QByteArray SessionFileBytes(const Session& session, const QString& path) {
  QByteArray bytes = SessionBytes(session);
  if (bytes.size() > SessionSizeLimit) {
    throw SessionError(Tr("Cannot save \"%1\": The session would take %2 bytes, more than the %3 a session "
                          "file may have. Shorten the notes or remove some cribs.")
                           .arg(path)
                           .arg(bytes.size())
                           .arg(SessionSizeLimit));
  }
  return bytes;
}

Session ReadSessionFile(const QString& path) { return ReadSessionFile(QFile::encodeName(path), path); }

Session ReadSessionFile(const QByteArray& nativePath, const QString& shownPath) {
  const auto refuse = [&shownPath](const QString& reason) {
    throw SessionError(Tr("Cannot read \"%1\": %2.").arg(shownPath, reason));
  };
  QFile file;
#ifdef Q_OS_UNIX
  // Only a regular file is opened: opening a named pipe would wait for a writer, and opening a device
  // may do something. The file is opened without waiting and looked at again, in case it was replaced.
  struct stat status {};
  if (::stat(nativePath.constData(), &status) != 0) refuse(qt_error_string(errno));
  if (!S_ISREG(status.st_mode)) refuse(NotAFile(S_ISDIR(status.st_mode), status.st_mode));
  const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) refuse(qt_error_string(errno));
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
      !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    refuse(NotAFile(S_ISDIR(status.st_mode), status.st_mode));
  }
#else
  Q_UNUSED(nativePath);
  const QFileInfo info(shownPath);
  if (info.exists() && !info.isFile()) refuse(NotAFile(info.isDir(), 0));
  file.setFileName(shownPath);
  if (!file.open(QIODevice::ReadOnly)) refuse(file.errorString());
#endif
  // Reading one byte past the limit tells a file that is too large without trusting its size.
  const QByteArray bytes = file.read(SessionSizeLimit + 1);
  if (file.error() != QFileDevice::NoError) refuse(file.errorString());
  return ParseSession(bytes, shownPath);
}

QString UnfinishedSaveTarget(const QString& path) {
  const qsizetype mark = path.lastIndexOf(UnfinishedMark);
  const qsizetype tag = mark + UnfinishedMark.size();
  if (mark <= 0 || path.size() - tag != TagLength || path[mark - 1] == u'/') return {};
  for (qsizetype i = tag; i < path.size(); ++i)
    if (!path[i].isLetterOrNumber() || path[i].unicode() > 127) return {};
  return path.left(mark);
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  const auto refuse = [&path](const QString& reason) {
    throw SessionError(Tr("Cannot save \"%1\": %2.").arg(path, reason));
  };
  const QString target = WriteTarget(path);
  const QFileInfo existing(target);
  if (existing.exists()) {
    if (!existing.isFile()) refuse(existing.isDir() ? Tr("It is a folder") : Tr("It is not a regular file"));
    if (!existing.isWritable()) refuse(Tr("The file is read-only"));
  }

  // Qt's own atomic file (QSaveFile, 6.4) can miss a write that fails in its last flush and put the cut
  // file in place; this one writes unbuffered and checks every step.
  QFile unfinished;
  for (int attempt = 0;; ++attempt) {
    unfinished.setFileName(target + UnfinishedMark + RandomTag());
    errno = 0;
    if (unfinished.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
    const int error = errno;
    if (error != EEXIST || attempt == 20)
      refuse(error != 0 ? WriteErrorText(error) : unfinished.errorString());
  }
  const auto fail = [&](int error) {
    const QString reason = error != 0 ? WriteErrorText(error) : unfinished.errorString();
    unfinished.close();
    unfinished.remove();
    refuse(reason);
  };
  errno = 0;
  if (unfinished.write(bytes) != bytes.size()) fail(errno);
  errno = 0;
  if (!unfinished.flush()) fail(errno);
  if (existing.exists()) unfinished.setPermissions(existing.permissions());
  errno = 0;
  unfinished.close();  // some file systems report a failed write only here
  if (unfinished.error() != QFileDevice::NoError) fail(errno);

  std::error_code error;
  std::filesystem::rename(NativePath(unfinished.fileName()), NativePath(target), error);
  if (error) {
    unfinished.remove();
#ifdef Q_OS_WIN
    refuse(QString::fromStdString(error.message()));
#else
    refuse(WriteErrorText(error.value()));
#endif
  }
  RemoveLeftovers(target);
}

QString WriteErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return Tr("The disk is full");
#ifdef EDQUOT
    case EDQUOT:
      return Tr("Your disk quota is used up");
#endif
    case EFBIG:
      return Tr("The file would be larger than the system allows");
    case EROFS:
      return Tr("The disk is read-only");
    case EACCES:
    case EPERM:
      return Tr("You have no permission to write there");
    case ENOENT:
      return Tr("The folder does not exist");
    case ENOTDIR:
      return Tr("A part of the path is not a folder");
    case EISDIR:
      return Tr("It is a folder");
    case ENAMETOOLONG:
      return Tr("The name is too long");
    case EIO:
      return Tr("The disk reported a fault (input/output error)");
    case EMFILE:
    case ENFILE:
      return Tr("Too many files are open");
    default:
      return qt_error_string(errorNumber);
  }
}

void WriteSessionFile(const QString& path, const Session& session) {
  WriteFileAtomically(path, SessionFileBytes(session, path));
}

}  // namespace kestrune
