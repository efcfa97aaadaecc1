// The bench's notes: long lines shown in pieces joined by soft breaks, which the notes never contain.
// SPDX-License-Identifier: MIT
#include "ui/bench/notes_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace kestrune {

namespace {

// Marks the character format of a paragraph end that is a soft break. A paragraph's character format
// (QTextBlock::charFormat) is that of the paragraph end before it.
constexpr int SoftBreakProperty = QTextFormat::UserProperty + 0x4B;

bool FollowsSoftBreak(const QTextBlock& block) {
  return block.isValid() && block.charFormat().boolProperty(SoftBreakProperty);
}

// Where a piece that starts at start, inside a line longer than a piece, ends: after a space near
// PieceLength, so that the soft break falls where the line could wrap anyway; in a stretch without spaces,
// which a text box lays out in a time that grows with the square of its length, after
// UnbrokenPieceLength. Never inside a surrogate pair.
qsizetype PieceEnd(const QString& text, qsizetype start) {
  const qsizetype end = start + NotesBox::PieceLength;
  for (qsizetype i = end - 1; i >= end - NotesBox::PieceLength / 10; --i) {
    if (text[i] == u' ') return i + 1;
  }
  const qsizetype cut = start + NotesBox::UnbrokenPieceLength;
  return text[cut - 1].isHighSurrogate() ? cut - 1 : cut;
}

// Inserts text at the cursor, the cursor ending after it. A text box also spends some microseconds on each
// paragraph, so the text's lines are gathered into paragraphs of about PieceLength characters, the line
// breaks inside one written as line separators (which the notes read as line breaks); only a line longer
// than that is cut, by a soft break.
void InsertInPieces(QTextCursor& cursor, const QString& text) {
  QTextCharFormat plain = cursor.charFormat();
  plain.clearProperty(SoftBreakProperty);
  QTextCharFormat soft = plain;
  soft.setProperty(SoftBreakProperty, true);
  const auto insert = [&](qsizetype from, qsizetype to) {
    QString piece = text.mid(from, to - from);
    piece.replace(u'\n', QChar::LineSeparator);
    cursor.insertText(piece, plain);
  };
  qsizetype start = 0;
  while (text.size() - start > NotesBox::PieceLength) {
    // The last line break within the next PieceLength characters (looked for there only: a search back
    // to the start of a long text would make the whole quadratic).
    qsizetype lineEnd = start + NotesBox::PieceLength - 1;
    while (lineEnd >= start && text[lineEnd] != u'\n') --lineEnd;
    if (lineEnd >= start) {
      insert(start, lineEnd);
      cursor.insertBlock(cursor.blockFormat(), plain);
      start = lineEnd + 1;
    } else {
      const qsizetype end = PieceEnd(text, start);
      insert(start, end);
      cursor.insertBlock(cursor.blockFormat(), soft);
      start = end;
    }
  }
  insert(start, text.size());
}

}  // namespace

NotesBox::NotesBox(QWidget* parent) : QPlainTextEdit(parent) {
  // The document is the box's own for as long as the box lives.
  connect(document(), &QTextDocument::contentsChange, this, [this] { notes_.reset(); });
}

QString NotesBox::Notes() const {
  // Asked for after every key, by the bench and the form alike; read again only after a change.
  if (!notes_) notes_ = TextBetween(0, document()->characterCount() - 1);
  return *notes_;
}

void NotesBox::SetNotes(const QString& notes) {
  document()->setUndoRedoEnabled(false);  // and the history goes
  setPlainText(QString());
  QTextCursor cursor(document());
  cursor.beginEditBlock();  // laid out once, at the end
  InsertInPieces(cursor, notes);
  cursor.endEditBlock();
  document()->setUndoRedoEnabled(true);
  setTextCursor(QTextCursor(document()));  // at the start, as after setPlainText
}

QString NotesBox::TextBetween(int start, int end) const {
  QString text;
  text.reserve(end - start);
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
       block = block.next()) {
    const int blockStart = block.position();
    const int paragraphEnd = blockStart + block.length() - 1;
    const int from = std::max(start, blockStart);
    const int to = std::min(end, paragraphEnd);
    if (to > from) text += QStringView(block.text()).sliced(from - blockStart, to - from);
    if (paragraphEnd >= start && paragraphEnd < end && !FollowsSoftBreak(block.next())) text += u'\n';
  }
  // A line separator (Shift+Enter, or one the notes were shown with) is a line break.
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

void NotesBox::TypePlain() {
  QTextCharFormat format = textCursor().charFormat();
  if (!format.hasProperty(SoftBreakProperty)) return;
  format.clearProperty(SoftBreakProperty);
  setCurrentCharFormat(format);
}

void NotesBox::keyPressEvent(QKeyEvent* event) {
  // Keys that act on the character before or after the caret reach past a soft break, which is no
  // character of the notes.
  QTextCursor cursor = textCursor();
  const bool backward = (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier) &&
                         !cursor.hasSelection()) ||
                        (event->matches(QKeySequence::MoveToPreviousChar) && !cursor.hasSelection()) ||
                        event->matches(QKeySequence::SelectPreviousChar);
  const bool forward = (event->matches(QKeySequence::Delete) && !cursor.hasSelection()) ||
                       (event->matches(QKeySequence::MoveToNextChar) && !cursor.hasSelection()) ||
                       event->matches(QKeySequence::SelectNextChar);
  const QTextCursor::MoveMode mode =
      event->matches(QKeySequence::SelectPreviousChar) || event->matches(QKeySequence::SelectNextChar)
          ? QTextCursor::KeepAnchor
          : QTextCursor::MoveAnchor;
  bool moved = false;
  while (backward && cursor.atBlockStart() && FollowsSoftBreak(cursor.block())) {
    cursor.setPosition(cursor.position() - 1, mode);
    moved = true;
  }
  while (forward && cursor.atBlockEnd() && FollowsSoftBreak(cursor.block().next())) {
    cursor.setPosition(cursor.position() + 1, mode);
    moved = true;
  }
  if (moved) setTextCursor(cursor);
  TypePlain();
  QPlainTextEdit::keyPressEvent(event);
}

void NotesBox::inputMethodEvent(QInputMethodEvent* event) {
  TypePlain();
  QPlainTextEdit::inputMethodEvent(event);
}

QMimeData* NotesBox::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto* data = new QMimeData;
  data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
  return data;
}

void NotesBox::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText() || isReadOnly()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();  // one step to undo
  cursor.removeSelectedText();
  InsertInPieces(cursor, source->text());
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace kestrune
