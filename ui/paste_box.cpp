// The main window's two text boxes: plain text boxes that take a long paste by its start alone.
// SPDX-License-Identifier: MIT
#include "ui/paste_box.h"

#include <QMimeData>

namespace kestrune {

void PasteBox::insertFromMimeData(const QMimeData* source) {
  if (ShownPaste && source != nullptr && source->hasText()) {
    const QString pasted = source->text();
    const QString shown = ShownPaste(pasted);
    if (shown != pasted) {
      insertPlainText(shown);
      ensureCursorVisible();  // as after the box's own paste
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace kestrune
