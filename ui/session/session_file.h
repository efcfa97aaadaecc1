// Session files: a solve kept as UTF-8 JSON, read and written here only, for the command line, Open, Save
// and recovery alike.
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/solver_state.h"
#include "ui/session/placed_crib.h"

namespace kestrune {

// What a session holds: the solver state (its plaintext recomputed when read, never stored), the cribs
// tried, the user's notes and the cribs placed on the board.
struct Session {
  bifid::SolverState state;
  QStringList cribs;
  QString notes;
  PlacedCribList placedCribs = {};  // defaulted, so that a session written as {state, cribs, notes} has none
};

// A session file that cannot be read or written. what() is one line, in UTF-8, that names the file and
// says what was expected.
class SessionError : public std::runtime_error {
 public:
  explicit SessionError(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

// The largest session file: larger ones are refused before they are read, and a session whose file would
// be larger is not written (one limit for both, so that every file the program writes reads back). A
// session is a few KiB; the room is for notes.
inline constexpr std::int64_t SessionSizeLimit = 1 << 20;
// The format version written; files of a later version are refused, earlier ones do not exist.
inline constexpr int SessionVersion = 1;
// The largest period a file may hold: any the period field takes. 0 means none chosen.
inline constexpr std::int32_t SessionPeriodLimit = 2147483647;

// The pasted text as the window shows it: PasteBuffer up to its first zero byte, each CR LF one line break.
QString PastedText(const bifid::SolverState& state);

// The bytes of PasteBuffer that the last LoadCipherText kept. A pasted text may hold zero bytes of its
// own, so this is the first zero byte that ends a text whose letters are exactly CipherText (the
// stale bytes of an earlier, longer paste beyond it are left out). A record that no LoadCipherText
// produced falls back to the first zero byte.
std::string_view KeptPaste(const bifid::SolverState& state);

// The session as a file's bytes: indented UTF-8 JSON with "format" and "version" first, then "period",
// "square", "pasted" (KeptPaste with each CR LF written as one line break), "cribs", "placedCribs" (a list
// of objects with "crib", "period" and "offset"; left out when there are none, as files written before
// the board have it) and "notes". A period
// below 1 is written as 0 (none chosen: the window treats both alike); a cell holding anything but "A".."Z"
// is written as ".".
QByteArray SessionBytes(const Session& session);

// Reads a session from a file's bytes, naming the file as name in messages. The state is rebuilt through
// the core: LoadCipherText on the pasted text, then the period and the square, then Decipher when a period
// is chosen. Accepts a leading UTF-8 byte order mark and ignores members it does not know. Throws
// SessionError for more than SessionSizeLimit bytes, invalid UTF-8, anything but one JSON object, a
// "format" other than "kestrune-session", a "version" other than 1, a missing member or one of the
// wrong type, a period outside 0..SessionPeriodLimit, a square that is not 25 of "A".."Z" and ".", a
// pasted text with characters beyond U+00FF or longer than PasteBuffer keeps (999, each line break
// counting as two), cribs that are not all texts, and a "placedCribs" member (optional: files without it
// open with no placed cribs) that is not a list of objects each with a "crib" of one or more letters
// "A".."Z", a "period" from 1 to SessionPeriodLimit and an "offset" from 0 to 799.
Session ParseSession(QByteArrayView bytes, const QString& name);

// SessionBytes of a session about to be written to path. Throws SessionError, naming path, when they are
// more than SessionSizeLimit: such a file could not be read back.
QByteArray SessionFileBytes(const Session& session, const QString& path);

// Reads the file at path; messages name it as given. Throws SessionError when the file cannot be read
// (missing, no permission), is not a regular file (a folder, a named pipe, a device: refused at once,
// without waiting for a pipe's writer), is larger than SessionSizeLimit (checked before reading it all),
// or ParseSession refuses it.
Session ReadSessionFile(const QString& path);
// As above for a file whose name, as the system spells it, is nativePath (on Unix any bytes, not
// necessarily UTF-8, as a command line may give them); messages name it as shownPath.
Session ReadSessionFile(const QByteArray& nativePath, const QString& shownPath);

// Writes the session to path atomically: afterwards the file is either as it was or the whole new session.
// Throws SessionError when it cannot be written (SessionFileBytes refuses it, or WriteFileAtomically
// fails); the file is then unchanged.
void WriteSessionFile(const QString& path, const Session& session);

// Writes any bytes to path atomically (the worksheet export uses it too): they go to a new file beside it,
// "<name>.unfinished-save-XXXXXX", which then takes the file's place in one step, keeping its
// permissions; a link is followed and stays a link. Every byte is checked to have reached the file
// system, so a full disk cannot leave a cut file in place of a whole one. Throws SessionError, with a
// message that names path and says why in plain words (WriteErrorText), when it cannot be written; the
// file is then as it was, and nothing is left beside it. After a successful write, the leftovers of earlier
// writes of the same file that were cut short (the program killed in the middle) are removed once they
// are older than a few minutes, so that another program's save in progress is never taken for one.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The file that path, as a leftover of a WriteFileAtomically cut short ("<name>.unfinished-save-XXXXXX"),
// was being written for, in the same folder; empty when path is no such leftover.
QString UnfinishedSaveTarget(const QString& path);

// What a failed write's system error (an errno value) means to a user, as a sentence without its full
// stop: "The disk is full" for ENOSPC, and likewise for a quota, a size limit, a read-only disk, a missing
// folder or missing permission; the system's own description otherwise.
QString WriteErrorText(int errorNumber);

}  // namespace kestrune
