// Helpers for driving the real window in tests: find its controls, click at a caret position, type,
// and answer the message boxes it opens.
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemView>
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
#include <memory>
#include <string_view>

#include "core/key_square.h"
#include "core/worksheet.h"
#include "tests/shared/shared_fixtures.h"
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

using bifid::fixtures::DocumentPosition;

// A solver text shown in a text box: one character per byte.
inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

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

// Answers every message box that opens while it lives, and records them. A box is answered with its
// button answer when it has one, else with OK, else it is closed as Escape would close it.
class MessageWatcher {
 public:
  MessageWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      messages.push_back(
          {box->icon(), box->windowTitle(), box->text(), static_cast<int>(box->buttons().size())});
      if (answerKey != Qt::Key_unknown) {
        QTest::keyPress(box->windowHandle(), answerKey);  // the release is the test's to send
        return;
      }
      QAbstractButton* button = box->button(answer);
      if (button == nullptr) button = box->button(QMessageBox::Ok);
      if (button != nullptr) {
        button->click();
      } else {
        box->reject();
      }
    });
    timer_.start(5);
  }
  std::vector<Message> messages;
  // When set, boxes are answered as a keyboard user does: by pressing this key in the box, which closes it
  // on the press. The key stays down; its release lands wherever the focus then is.
  Qt::Key answerKey = Qt::Key_unknown;
  QMessageBox::StandardButton answer = QMessageBox::Ok;

 private:
  QTimer timer_;
};

inline void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// The same settings as the program's start-up, and numbers in messages without group separators.
inline void SetUpApplication() {
  QApplication::setApplicationName("Kestrune");
  QLocale::setDefault(QLocale::c());
}

// One window per test, opened and closed around it, with the actions a user takes on it.
class FormDriver {
 protected:
  std::unique_ptr<TBifid_GUI> form;
  std::unique_ptr<Controls> ui;
  std::unique_ptr<MessageWatcher> watcher;  // answers every message box, so that none can hang a test

  void Open() {
    QGuiApplication::clipboard()->clear();
    form = std::make_unique<TBifid_GUI>();
    ui = std::make_unique<Controls>(*form);
    watcher = std::make_unique<MessageWatcher>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }

  // Fails the test on any message box it did not take.
  void Close() {
    const std::vector<Message> unexpected = TakeMessages();
    watcher.reset();
    ui.reset();
    form.reset();
    for (const Message& message : unexpected) QFAIL(qPrintable("unexpected message: " + message.text));
  }

  // The message boxes shown since the last call.
  std::vector<Message> TakeMessages() { return std::exchange(watcher->messages, {}); }

  // Keys go to the window, which hands the press and the release each to the control that has the
  // focus at that moment, as the keyboard does.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->windowHandle(), key, modifiers);
  }
  void Type(const QString& text) {
    for (QChar c : text) QTest::keyClick(form->windowHandle(), c.toLatin1());
  }

  // Picks a period from the drop-down list with the mouse.
  void PickPeriod(const QString& period) {
    ui->period->showPopup();
    QAbstractItemView* list = ui->period->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const int row = ui->period->findText(period);
    QVERIFY(row >= 0);
    const QRect item = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!list->window()->isVisible());
  }

  void ClickPaste() { QTest::mouseClick(ui->paste, Qt::LeftButton); }

  // Clicks just after the character of a cell and types a key there.
  void TypeInCell(int cell, char key) {
    ClickAt(ui->square, DocumentPosition(bifid::OffsetAfterCell(cell)));
    QTest::keyClick(form->windowHandle(), key);
  }

  // Drags the mouse over the whole square's text and deletes it: the Delete key's release finds the
  // square empty and reports it.
  void DeleteSquareByDragging() {
    QTextCursor end(ui->square->document());
    end.movePosition(QTextCursor::End);
    QTest::mousePress(ui->square->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(ui->square->viewport(), ui->square->cursorRect(end).center());
    QTest::mouseRelease(ui->square->viewport(), Qt::LeftButton, {}, ui->square->cursorRect(end).center());
    QCOMPARE(ui->square->textCursor().selectedText().size(), 60);
    Key(Qt::Key_Delete);
    QVERIFY(ui->square->toPlainText().isEmpty());
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].text, "Range check error.");
  }

  void FillSquare(const QString& cells) {
    for (int cell = 0; cell < 25; ++cell) {
      if (cells[cell] != u'.') TypeInCell(cell, cells[cell].toLatin1());
    }
  }
};

// Each line followed by a line break, as the window shows the solver's lines.
inline QString Joined(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += Latin1(line) + u'\n';
  return text;
}

// Empty when the square's text is what the solver holds and coloured as it says; otherwise what differs.
// An empty text box is allowed: the user may have deleted the text, and it stays so until a redraw.
inline QString SquareMismatch(const TBifid_GUI& form, const Controls& ui) {
  const bifid::SolverState& state = form.State();
  for (int i = 0; i < 25; ++i) {
    const char c = state.KeySquare[i];
    if (c != bifid::EmptyCell && !bifid::IsCipherLetter(c))
      return QStringLiteral("cell %1 holds byte %2").arg(i).arg(int(c));
  }
  if (state.KeySquare[25] != '\0') return QStringLiteral("KeySquare[25] is not zero");
  const QString text = ui.square->toPlainText();
  if (text.isEmpty()) return {};
  if (text != Joined(bifid::SquareLines(state.KeySquare))) return "square shows " + text;
  const QColor expected = bifid::HasDuplicate(state.KeySquare) ? Qt::red : Qt::black;
  if (ui.square->palette().color(QPalette::Text) != expected)
    return QStringLiteral("square has the wrong colour");
  return {};
}

}  // namespace kestrune_test
