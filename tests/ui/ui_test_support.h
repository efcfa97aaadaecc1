// Helpers for driving the real window in tests: find its controls, click at a caret position, type,
// and answer the message boxes it opens.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "ui/main_form.h"

namespace kestrune_test {

struct Controls {
  explicit Controls(TBifid_GUI& form)
      : square(form.findChild<QPlainTextEdit*>("Square")),
        display(form.findChild<QPlainTextEdit*>("Display")),
        period(form.findChild<QComboBox*>("ComboBox1")),
        paste(form.findChild<QPushButton*>("Paste")) {}
  QPlainTextEdit* square;
  QPlainTextEdit* display;
  QComboBox* period;
  QPushButton* paste;
};

// The square's caret as the solver counts offsets: every line break two characters.
inline int SolverOffset(const QPlainTextEdit* box) {
  const int position = box->textCursor().position();
  return position + box->document()->findBlock(position).blockNumber();
}

// The document position of a solver offset inside the square's text (13 characters to a line).
inline int DocumentPosition(int solverOffset) { return solverOffset - solverOffset / 13; }

// Clicks the mouse where the caret would stand at the given document position.
inline void ClickAt(QPlainTextEdit* box, int position) {
  QTextCursor cursor(box->document());
  cursor.setPosition(position);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(cursor).center());
}

// A message box the window showed, answered with OK.
struct Message {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  int buttons = 0;
};

// Answers every message box that opens while it lives, and records them.
class MessageWatcher {
 public:
  MessageWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      messages.push_back(
          {box->icon(), box->windowTitle(), box->text(), static_cast<int>(box->buttons().size())});
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start(5);
  }
  std::vector<Message> messages;

 private:
  QTimer timer_;
};

inline void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace kestrune_test
