// The bench's notes: a plain text box that shows a line of any length without holding up the window.
// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <optional>

class QMimeData;

namespace kestrune {

// A text box lays a paragraph out whole after every key, in a time that grows with its length (with the
// square of it for a stretch without spaces), so one line of a million characters would hold the window
// for minutes; and it spends microseconds on every paragraph, so half a million empty lines take seconds
// to show. The box therefore holds the notes in paragraphs of about PieceLength characters: short lines
// gathered into one, their breaks written as line separators, and a longer line cut in pieces that end
// in soft breaks, after a space where there is one near PieceLength, else after UnbrokenPieceLength.
// Notes() joins them again. The soft breaks are invisible to the text: Backspace and Delete beside one
// remove the character beyond it, the arrow keys step over it, a copy leaves it out, and a long text
// pasted in is held the same way. The box's own undo keeps them (a soft break is a paragraph end marked
// in its character format, which undo restores).
class NotesBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The longest paragraph the box makes. A key in one of words this long takes about a millisecond.
  static constexpr int PieceLength = 2000;
  // The piece of a stretch without spaces, whose layout grows with the square of its length.
  static constexpr int UnbrokenPieceLength = 500;

  explicit NotesBox(QWidget* parent = nullptr);

  // The notes as the user wrote them: the box's text with its soft breaks left out, each line separator
  // (the ones the box made, and Shift+Enter's) a line break.
  QString Notes() const;
  // Shows notes, the long lines in pieces, in place of the box's text; the box's undo history starts
  // afresh, as with setPlainText.
  void SetNotes(const QString& notes);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The notes between two positions of the box, soft breaks left out.
  QString TextBetween(int start, int end) const;
  // Typing goes in with the character format of the text before it; at the start of a piece that was
  // emptied, that is a soft break's, which a new paragraph end must not take over.
  void TypePlain();

  mutable std::optional<QString> notes_;  // Notes() since the last change
};

}  // namespace kestrune
