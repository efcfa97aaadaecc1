// What a screen reader finds in the window, and the workflow from the keyboard alone.
// SPDX-License-Identifier: MIT
#include <QAccessible>

#include "ui_test_support.h"

using namespace kestrune_test;

// Checks the names and descriptions the window's controls give to assistive technology, then works
// the window by key presses alone. Qt Test calls init and cleanup around each test and each data
// row, so no test sees the focus or text another one left.
class AccessibilityTest : public QObject, public FormDriver {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpApplication(); }
  void init() { Open(); }
  void cleanup() { Close(); }

  // The name must match in full, while the third column is only a fragment the description has to
  // contain.
  void namesAndDescriptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("describes");
    QTest::newRow("square") << "Square"
                            << "Key square"
                            << "type a letter";
    QTest::newRow("worksheet") << "Display"
                               << "Worksheet"
                               << "whole plaintext";
    QTest::newRow("period") << "ComboBox1"
                            << "Period"
                            << "period, 5 to 11";
    QTest::newRow("paste") << "Paste"
                           << "Paste"
                           << "clipboard";
  }

  void namesAndDescriptions() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, describes);
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    // Qt owns the interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QVERIFY2(accessible->text(QAccessible::Description).contains(describes),
             qPrintable(accessible->text(QAccessible::Description)));
  }

  // Every control a screen reader can reach says what it is and what to do with it.
  void everyFocusableControlIsDescribed() {
    for (QWidget* widget : form->findChildren<QWidget*>()) {
      // Only direct children of the form count; the inner parts of a compound control are passed
      // over.
      if (widget->focusPolicy() == Qt::NoFocus || widget->parentWidget() != form.get()) continue;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
      QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(widget->objectName()));
    }
  }

  // Paste and period from the keyboard, in the tab order: Square, Display, period list, Paste.
  void pasteAndPeriodFromTheKeyboard() {
    SetClipboard(Latin1(bifid::fixtures::ExampleClipboard));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui->paste);
    Key(Qt::Key_Space);
    // The 10 capitals of the first line and 7 of the second; the small p and the 5 are not
    // counted.
    QCOMPARE(form->State().CipherLen, 17);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    // The focus may rest on the period list itself or on a child widget inside it.
    QVERIFY(QApplication::focusWidget() == ui->period ||
            QApplication::focusWidget()->parentWidget() == ui->period);
    Key(Qt::Key_Down);  // the first entry, "5"
    QCOMPARE(form->State().Period, 5);
    // Five lines, each closed by a line feed. No key square was typed and nothing deciphered, so
    // the last three are empty.
    QCOMPARE(ui->display->toPlainText(), "VvIiG OoRrD RrHhC \ngDdQq dIiPp cRrLl \n\n\n\n");
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
