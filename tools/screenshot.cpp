// Opens the real window, works the example through it (paste, period 5, key letters with one letter
// twice) with real mouse and key events, and saves a picture of the window to the path given.
// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>

#include "core/key_square.h"
#include "tests/shared/shared_fixtures.h"
#include "ui/main_form.h"

namespace {

void ClickCell(QPlainTextEdit* square, int cell) {
  QTextCursor cursor(square->document());
  cursor.setPosition(bifid::fixtures::DocumentPosition(bifid::OffsetAfterCell(cell)));  // just after it
  QTest::mouseClick(square->viewport(), Qt::LeftButton, {}, square->cursorRect(cursor).center());
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrune"));
  if (argc != 2) {
    qCritical("usage: screenshot OUTPUT.png");
    return 2;
  }
  TBifid_GUI form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;

  auto* square = form.findChild<QPlainTextEdit*>(QStringLiteral("Square"));
  auto* period = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  const std::string_view example = bifid::fixtures::ExampleClipboard;
  QGuiApplication::clipboard()->setText(QString::fromLatin1(example.data(), qsizetype(example.size())));
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Paste")), Qt::LeftButton);

  period->showPopup();
  QAbstractItemView* list = period->view();
  if (!QTest::qWaitForWindowExposed(list->window())) return 1;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 0)).center());
  QTest::qWait(100);

  // The first three rows of the alphabetical square, then "E" once more in the last row.
  const QString letters = QStringLiteral("abcdefghiklmnop");
  for (int cell = 0; cell < letters.size(); ++cell) {
    ClickCell(square, cell);
    QTest::keyClick(form.windowHandle(), letters[cell].toLatin1());
  }
  ClickCell(square, 22);
  QTest::keyClick(form.windowHandle(), 'e');
  QTest::qWait(300);

  const QPixmap picture = form.screen()->grabWindow(form.winId());
  return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
