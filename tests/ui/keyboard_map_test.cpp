// The keys of both windows: every shortcut of the README's table pressed in every window it names, the
// menus that show each, Help > Keyboard listing them all, and access keys that no two controls of the
// bench share, with every combination of tabs in front.
// SPDX-License-Identifier: MIT
#include "ui/bench/keyboard_map.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUndoStack>
#include <functional>
#include <map>

#include "bench_test_support.h"
#include "ui/bench/bench_window.h"
#include "ui/session/session_controller.h"

using namespace kestrune_test;

namespace {

struct Shortcut {
  QString keys;         // one key sequence, as the README writes it
  QStringList windows;  // "main window", "bench"
};

// The rows of the README's table of shortcuts ("| Keys | Does | Works in |" under "## Keyboard"); a row
// naming several keys ("Ctrl+Shift+Z, Ctrl+Y") gives one entry per key.
std::vector<Shortcut> ReadmeShortcuts() {
  QFile file(QStringLiteral(KESTRUNE_README));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  std::vector<Shortcut> shortcuts;
  bool inSection = false;
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("## "))) inSection = line == QStringLiteral("## Keyboard");
    if (!inSection || !line.startsWith(u'|') || line.startsWith(QStringLiteral("|---")) ||
        line.startsWith(QStringLiteral("| Keys")))
      continue;
    const QStringList cells = line.split(u'|');
    if (cells.size() < 5) continue;
    const QStringList windows = cells[3].trimmed().split(QStringLiteral(", "));
    for (const QString& keys : cells[1].trimmed().split(QStringLiteral(", ")))
      shortcuts.push_back({QString(keys).remove(u'`'), windows});
  }
  return shortcuts;
}

}  // namespace

class KeyboardMapTest : public QObject, public FormDriver {
  Q_OBJECT

  QTemporaryDir settingsFolder;
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<kestrune::SessionController> session;
  QMainWindow* bench = nullptr;
  // The dialogs (other than message boxes) that opened since the last look, by class; each is closed.
  QStringList dialogs;
  QTimer dialogCloser;

  void OpenBench() {
    Key(Qt::Key_F2);
    bench = FindBench();
    QVERIFY(bench != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bench));
  }

  QWindow* WindowNamed(const QString& name) {
    if (name == "bench") return bench->windowHandle();
    return form->windowHandle();
  }

  void Activate(const QString& name) {
    QWidget* window = name == "bench" ? static_cast<QWidget*>(bench) : static_cast<QWidget*>(form.get());
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The keys are pressed where a solve has the focus most: in the square (text fields keep their own
    // undo while they have it).
    if (name == "bench") bench->findChild<QWidget*>("KeyGridCells")->setFocus(Qt::OtherFocusReason);
  }

 private slots:
  void initTestCase() {
    SetUpApplication();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    connect(&dialogCloser, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || qobject_cast<QMessageBox*>(modal) != nullptr) return;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialogs << dialog->metaObject()->className();
        dialog->reject();
      }
    });
    dialogCloser.start(20);
  }
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    Open();
    session = std::make_unique<kestrune::SessionController>(*form, folder->filePath("state"));
    kestrune::AttachBench(*form, [this](QMainWindow& window) { session->Furnish(window); });
    watcher->answer = QMessageBox::Discard;  // unsaved changes are not kept
    dialogs.clear();
  }
  void cleanup() {
    bench = nullptr;
    session.reset();
    Close();
    folder.reset();
  }

  // Each shortcut of the README pressed in each window the README names, with what it does seen there.
  void everyReadmeShortcutWorks() {
    const std::vector<Shortcut> shortcuts = ReadmeShortcuts();
    QVERIFY2(shortcuts.size() >= 15, "the README's table of shortcuts was not found");
    using Check = std::function<void()>;
    // What each key does, seen from outside: set up, then checked after the key.
    const auto cell = [this] { return form->State().KeySquare[0]; };
    const std::map<QString, std::pair<Check, Check>> effects = {
        {"F2", {[] {}, [this] { QTRY_VERIFY(bench->isActiveWindow()); }}},
        {"F1",
         {[] {},
          [this] {
            QTRY_VERIFY(bench->findChild<QDialog*>("KeyboardMap") &&
                        bench->findChild<QDialog*>("KeyboardMap")->isVisible());
            bench->findChild<QDialog*>("KeyboardMap")->close();
          }}},
        {"Ctrl+1", {[] {}, [] { QCOMPARE(QApplication::focusWidget()->objectName(), "KeyGridCells"); }}},
        {"Ctrl+2", {[] {}, [] { QCOMPARE(QApplication::focusWidget()->objectName(), "WorksheetView"); }}},
        {"Ctrl+3", {[] {}, [] { QCOMPARE(QApplication::focusWidget()->objectName(), "PeriodCandidates"); }}},
        {"Ctrl+4", {[] {}, [] { QCOMPARE(QApplication::focusWidget()->objectName(), "CribField"); }}},
        {"Ctrl+5", {[] {}, [] { QCOMPARE(QApplication::focusWidget()->objectName(), "BenchNotes"); }}},
        {"Ctrl+6",
         {[] {},
          [this] {
            QVERIFY(bench->findChild<QWidget*>("BoardView")->isAncestorOf(QApplication::focusWidget()));
          }}},
        {"Ctrl+7",
         {[] {},
          [this] {
            QVERIFY(bench->findChild<QWidget*>("SearchView")->isAncestorOf(QApplication::focusWidget()));
          }}},
        // With no ciphertext the search says why it cannot start, in its panel brought to the front.
        {"F5",
         {[] {},
          [this] {
            QVERIFY(bench->findChild<QWidget*>("SearchDock")->isVisible());
            QVERIFY(!bench->findChild<QLabel*>("SearchNote")->text().isEmpty());
          }}},
        // Likewise the keyword search.
        {"Shift+F5",
         {[] {},
          [this] {
            QVERIFY(bench->findChild<QWidget*>("SearchDock")->isVisible());
            QVERIFY(bench->findChild<QLabel*>("KeywordNote")->text().startsWith("No ciphertext yet"));
          }}},
        {"Ctrl+Z", {[this] { form->SetCell(0, 'A'); }, [&] { QCOMPARE(cell(), bifid::EmptyCell); }}},
        {"Ctrl+Shift+Z",
         {[this] {
            form->SetCell(0, 'B');
            form->UndoStack()->undo();
          },
          [&] { QCOMPARE(cell(), 'B'); }}},
        {"Ctrl+Y",
         {[this] {
            form->SetCell(0, 'C');
            form->UndoStack()->undo();
          },
          [&] { QCOMPARE(cell(), 'C'); }}},
        {"Ctrl+Shift+Delete",
         {[this] { form->SetCell(0, 'D'); }, [&] { QCOMPARE(cell(), bifid::EmptyCell); }}},
        {"Ctrl+N",
         {[this] {
            SetClipboard("VIGDQ ORDIP");
            ClickPaste();
          },
          [this] { QCOMPARE(form->State().CipherLen, 0); }}},
        {"Ctrl+O", {[] {}, [this] { QTRY_COMPARE(dialogs, QStringList{"QFileDialog"}); }}},
        {"Ctrl+S", {[] {}, [this] { QTRY_COMPARE(dialogs, QStringList{"QFileDialog"}); }}},
        {"Ctrl+Shift+S", {[] {}, [this] { QTRY_COMPARE(dialogs, QStringList{"QFileDialog"}); }}},
        {"Ctrl+Shift+E", {[] {}, [this] { QTRY_COMPARE(dialogs, QStringList{"QFileDialog"}); }}},
        {"Ctrl+P", {[] {}, [this] { QTRY_COMPARE(dialogs, QStringList{"QPrintPreviewDialog"}); }}},
        {"Ctrl+Shift+R",
         {[] {},
          [this] {
            const std::vector<Message> messages = TakeMessages();
            QVERIFY(!messages.empty());
            QCOMPARE(messages.back().text, "There is no earlier session to recover.");
          }}},
        {"Ctrl+Shift+C",
         {[this] {
            SetClipboard("VIGDQ ORDIP");
            ClickPaste();
            SetClipboard("");
          },
          [] { QVERIFY(QGuiApplication::clipboard()->text().contains("VIGDQ")); }}},
        {"Ctrl+W", {[] {}, [this] { QTRY_VERIFY(!bench->isVisible()); }}},
    };
    OpenBench();
    for (const Shortcut& shortcut : shortcuts) {
      const auto effect = effects.find(shortcut.keys);
      QVERIFY2(effect != effects.end(), qPrintable("no check for " + shortcut.keys));
      const QKeySequence sequence(shortcut.keys, QKeySequence::PortableText);
      QVERIFY2(sequence.count() == 1, qPrintable(shortcut.keys));
      for (const QString& window : shortcut.windows) {
        QVERIFY2(window == "main window" || window == "bench", qPrintable(window));
        const QString what = shortcut.keys + " in the " + window;
        Activate(window);
        effect->second.first();
        dialogs.clear();
        TakeMessages();
        const QKeyCombination key = sequence[0];
        QTest::keyClick(WindowNamed(window), key.key(), key.keyboardModifiers());
        effect->second.second();
        if (QTest::currentTestFailed()) QFAIL(qPrintable("after " + what));
      }
    }
  }

  // Every menu entry with a key shows it, and each key of the README's table that works in the bench is
  // on an entry of its menus (F2 aside: it opens the bench itself).
  void menusShowTheirKeys() {
    OpenBench();
    QList<QKeySequence> shown;
    for (QMenu* menu : bench->menuBar()->findChildren<QMenu*>()) {
      for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu() != nullptr) continue;
        for (const QKeySequence& key : action->shortcuts()) shown << key;
      }
    }
    for (const Shortcut& shortcut : ReadmeShortcuts()) {
      if (!shortcut.windows.contains("bench") || shortcut.keys == "F2") continue;
      QVERIFY2(shown.contains(QKeySequence(shortcut.keys, QKeySequence::PortableText)),
               qPrintable(shortcut.keys + " is on no menu entry of the bench"));
    }
  }

  // Help > Keyboard lists every key of the README's table, and the README every key it lists.
  void helpKeyboardListsEveryShortcut() {
    OpenBench();
    QTest::keyClick(bench->windowHandle(), Qt::Key_F1);
    auto* map = bench->findChild<QDialog*>("KeyboardMap");
    QTRY_VERIFY(map && map->isVisible());
    const QString text = map->findChild<QTextBrowser*>("KeyboardMapText")->toPlainText();
    QStringList readmeKeys;
    for (const Shortcut& shortcut : ReadmeShortcuts()) {
      QVERIFY2(text.contains(shortcut.keys), qPrintable(shortcut.keys));
      readmeKeys << shortcut.keys;
    }
    for (const kestrune::KeyboardEntry& entry : kestrune::WindowKeys()) {
      for (const QString& keys : entry.Keys.split(", "))
        QVERIFY2(readmeKeys.contains(keys), qPrintable(keys + " is missing from the README"));
    }
    QTest::keyClick(map->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!map->isVisible());
  }

  // No two controls in view share an access key: the menu titles, every label, button and group title
  // of the bench, and the panel tabs, with every combination of tabs in front; within each menu, its
  // entries.
  void accessKeysApart() {
    OpenBench();
    int combinations = 0;
    ForEveryFrontTab(bench, [&](const QString& front) {
      ++combinations;
      if (QTest::currentTestFailed()) return;
      std::map<QChar, QString> taken;
      const auto take = [&](const QString& caption, const QString& who) {
        const QChar key = AccessKey(caption);
        if (key.isNull()) return;
        const auto [at, fresh] = taken.emplace(key, who);
        QVERIFY2(fresh,
                 qPrintable(
                     QStringLiteral("Alt+%1: %2 and %3 with %4 in front").arg(key, at->second, who, front)));
      };
      for (QAction* title : bench->menuBar()->actions()) take(title->text(), "menu " + title->text());
      for (QWidget* widget : bench->findChildren<QWidget*>()) {
        // In view: shown, and not in a panel that is a tab behind another (the bench disables that panel;
        // a control that is merely off for now still shows its key).
        if (!widget->isVisibleTo(bench) || BehindAnotherTab(widget)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) take(label->text(), "label " + label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
          take(button->text(), "button " + button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) take(group->title(), "group " + group->title());
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
          for (int i = 0; i < tabs->count(); ++i) take(tabs->tabText(i), "tab " + tabs->tabText(i));
        }
      }
    });
    if (QTest::currentTestFailed()) return;
    // Period, Cribs, Board and Search stacked in one place.
    QVERIFY(combinations >= 4);
    for (QMenu* menu : bench->menuBar()->findChildren<QMenu*>()) {
      std::map<QChar, QString> taken;
      for (QAction* action : menu->actions()) {
        const QChar key = AccessKey(action->text());
        if (key.isNull()) continue;
        const auto [at, fresh] = taken.emplace(key, action->text());
        QVERIFY2(
            fresh,
            qPrintable(QStringLiteral("%1 menu: %2 and %3").arg(menu->title(), at->second, action->text())));
      }
    }
  }
};

QTEST_MAIN(KeyboardMapTest)
#include "keyboard_map_test.moc"
