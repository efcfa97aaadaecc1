// The main window's two text boxes: plain text boxes that take a long paste by its start alone.
// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <functional>

class QMimeData;

namespace kestrune {

// A text box lays out a line with no place to break it in a time that grows with the square of its length,
// so a paste of a million letters in one line would hold the window for tens of seconds. Every way of
// pasting into the box (the keys, its menu, the middle button, a drop) goes through ShownPaste when set.
class PasteBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

  // What the box puts in for a pasted text: the text itself when short enough, else its start with a note
  // of what was left out. Null: the box pastes as any text box does. The window that owns the box sets it,
  // so that its Paste button and the box's own paste show a text alike.
  std::function<QString(const QString& pasted)> ShownPaste;

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace kestrune
