// The bench's keyword search driven with real keys and clicks beside the main window: a short text's keyword
// found, previewed and taken with its period as one undo step; matches that go when the text changes; word
// lists that cannot be used; one search at a time; the square in the grid named by its keyword; and access
// keys of its own with the search panel in front.
// SPDX-License-Identifier: MIT
#include "ui/bench/keyword_view.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>
#include <map>
#include <random>

#include "bench_test_support.h"
#include "core/keyword_square.h"
#include "ui/bench/bench_window.h"
#include "ui/bench/search_view.h"

using namespace kestrune_test;

namespace {

// Generous: a debug build under sanitizers on a loaded machine is many times slower.
constexpr int SearchTimeout = 300000;

// A word list of its own for each test: LANTERN among made-up words, from a fixed seed.
QByteArray MadeUpWords(int count) {
  std::mt19937 random(27);
  QByteArray list = "orchard\nLantern\nkeeper\n";
  for (int w = 0; w < count; ++w) {
    const int letters = 3 + int(random() % 8);
    for (int k = 0; k < letters; ++k) list += char('a' + random() % 26);
    list += '\n';
  }
  return list;
}

}  // namespace

class KeywordViewTest : public QObject, public FormDriver {
  Q_OBJECT

  QTemporaryDir folder;
  QMainWindow* bench = nullptr;
  kestrune::KeywordView* view = nullptr;

  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = bench->findChild<Widget*>(QLatin1StringView(name));
    if (widget == nullptr) qWarning("no %s in the bench", name);
    return widget;
  }

  QString WriteList(const char* name, const QByteArray& bytes) {
    const QString path = folder.filePath(QLatin1StringView(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qWarning("cannot write %s", name);
    return path;
  }

  void OpenBench(const QString& list) {
    Key(Qt::Key_F2);
    bench = FindBench();
    QVERIFY(bench != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bench));
    view = Find<kestrune::KeywordView>("KeywordView");
    QVERIFY(view);
    view->setWordList(list);
    QTest::keyClick(bench->windowHandle(), Qt::Key_7, Qt::ControlModifier);
    QTRY_VERIFY(view->isVisible() && view->isEnabled());
  }

  void PasteCipher(const std::string& cipher, int period) {
    SetClipboard(Spaced(cipher));
    ClickPaste();
    PickPeriod(QString::number(period));
    QCOMPARE(form->State().Period, period);
  }

  // LANTERN along the rows under period 7, 40 letters of prose.
  std::string Short() { return Encipher(PlainLetters(BenchProse).substr(0, 40), LanternSquare, 7); }

  QString Note() { return Find<QLabel>("KeywordNote")->text(); }
  QString Cells() const { return QString::fromLatin1(form->State().KeySquare, 25); }
  QTreeWidget* Results() { return Find<QTreeWidget>("KeywordResults"); }

  // Shift+F5 from the key square, and the search's end.
  void SearchFromTheKeyboard() {
    Find<QWidget>("KeyGridCells")->setFocus();
    QSignalSpy started(view, &kestrune::KeywordView::runningChanged);
    QTest::keyClick(bench->windowHandle(), Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(!started.isEmpty());
    QCOMPARE(started.front().front().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(!view->running(), SearchTimeout);
  }

  // The cells the key grid previews (italic letters in empty cells), as a screen reader hears them.
  QString PreviewedInGrid() {
    auto* grid = Find<QTableWidget>("KeyGridCells");
    QString previewed;
    for (int cell = 0; cell < 25; ++cell) {
      const QString spoken = SpokenCell(grid, cell);
      const qsizetype at = spoken.indexOf("the crib would put ");
      previewed += at >= 0 ? spoken[at + 19] : QChar(u'.');
    }
    return previewed;
  }

 private slots:
  void initTestCase() {
    SetUpApplication();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath("settings"));
  }
  void init() {
    Open();
    kestrune::AttachBench(*form);
  }
  void cleanup() {
    bench = nullptr;
    view = nullptr;
    Close();
  }

  // Forty letters under a wrong period in front: the keyword and period are found, the match previewed, and
  // Take writes square and period as one step that Ctrl+Z takes back whole.
  void findPreviewAndTake() {
    PasteCipher(Short(), 5);
    OpenBench(WriteList("words.txt", MadeUpWords(3000)));
    SearchFromTheKeyboard();
    QVERIFY2(Note().startsWith("Found: keyword LANTERN along the rows, period 7."), qPrintable(Note()));
    QTreeWidgetItem* first = Results()->topLevelItem(0);
    QVERIFY(first);
    QCOMPARE(first->text(0), "LANTERN");
    QCOMPARE(first->text(1), "rows");
    QCOMPARE(first->text(2), "7");
    QVERIFY(first->text(4).startsWith(QString::fromStdString(PlainLetters(BenchProse).substr(0, 30))));
    QCOMPARE(Find<QProgressBar>("KeywordProgress")->value(), 1000);
    // Found beyond doubt, it is chosen and previewed; nothing changed yet.
    QCOMPARE(Results()->currentItem(), first);
    QTRY_COMPARE(PreviewedInGrid(), QString::fromStdString(LanternSquare));
    QCOMPARE(Cells(), QString(25, u'.'));
    QCOMPARE(form->State().Period, 5);

    const int steps = form->UndoStack()->count();
    // Take ke&yword square: the button shows itself pressed for a moment, then clicks.
    QTest::keyClick(bench->windowHandle(), Qt::Key_Y, Qt::AltModifier);
    QTRY_COMPARE(Cells(), QString::fromStdString(LanternSquare));
    QCOMPARE(form->State().Period, 7);
    QCOMPARE(form->UndoStack()->count(), steps + 1);
    QCOMPARE(Find<QLabel>("KeywordOfSquare")->text(),
             "The square in the grid is the keyword square LANTERN along the rows.");
    QTest::keyClick(bench->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cells(), QString(25, u'.'));
    QCOMPARE(form->State().Period, 5);
  }

  // A result belongs to its text: a new paste takes the list, the preview and Take away; Alt+W searches the
  // new text.
  void matchesGoWithTheirText() {
    PasteCipher(Short(), 7);
    OpenBench(WriteList("words.txt", MadeUpWords(3000)));
    SearchFromTheKeyboard();
    QVERIFY(Results()->topLevelItemCount() > 0);
    QTRY_VERIFY(PreviewedInGrid() != QString(25, u'.'));

    SetClipboard(Spaced(Encipher(PlainLetters(BenchProse).substr(50, 40), LanternSquare, 6)));
    ClickPaste();
    QCOMPARE(Results()->topLevelItemCount(), 0);
    QVERIFY(!Find<QPushButton>("KeywordTake")->isEnabled());
    QVERIFY2(Note().startsWith("The ciphertext changed"), qPrintable(Note()));
    QTRY_COMPARE(PreviewedInGrid(), QString(25, u'.'));

    // Search key&words, on a list long enough to be caught running.
    view->setWordList(WriteList("many.txt", MadeUpWords(200000)));
    QTest::keyClick(bench->windowHandle(), Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(view->running());
    // Pasting while it runs ends it: nothing of the earlier text is listed.
    SetClipboard(Spaced(Short()));
    ClickPaste();
    QVERIFY(!view->running());
    QVERIFY(Find<QPushButton>("KeywordStart")->isEnabled());
    QTest::qWait(300);  // whatever the abandoned search still finds is never shown
    QCOMPARE(Results()->topLevelItemCount(), 0);
  }

  // Lists that cannot be used say why, at once or after reading in the background; the window goes on.
  void badWordLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // the file's content; a null array for no file
    QTest::addColumn<QString>("note");
    QTest::newRow("missing") << "missing.txt" << QByteArray() << "The word list %1 does not exist.";
    QTest::newRow("folder") << "." << QByteArray() << "%1 is a folder, not a word list.";
    QTest::newRow("empty") << "empty.txt" << QByteArray("") << "The word list %1 holds no words";
    QTest::newRow("no letters") << "digits.txt" << QByteArray("123\n--\n\xc3\xa9\xc3\xa9\n\n")
                                << "The word list %1 holds no words";
    QTest::newRow("one line of 5 MB")
        << "long.txt" << QByteArray(5 << 20, 'a') << "The word list %1 holds no words";
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); i += 3) binary[i] = char('a' + i % 26);
    QTest::newRow("not text") << "picture.png" << binary << "%1 is not a text file";
  }
  void badWordLists() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    const QString path = bytes.isNull() ? folder.filePath(name) : WriteList(qPrintable(name), bytes);
    PasteCipher(Short(), 7);
    OpenBench(path);
    SearchFromTheKeyboard();
    QVERIFY2(Note().startsWith(note.arg(QDir::toNativeSeparators(path))), qPrintable(Note()));
    QCOMPARE(Results()->topLevelItemCount(), 0);
    QVERIFY(Find<QPushButton>("KeywordStart")->isEnabled());
    QCOMPARE(Cells(), QString(25, u'.'));
  }

  // Ten million lines: the first million are tried, and the note says so.
  void hugeWordList() {
    QByteArray bytes = MadeUpWords(2000);
    bytes += QByteArray("ab\n").repeated(10'000'000);
    PasteCipher(Short(), 7);
    OpenBench(WriteList("huge.txt", bytes));
    SearchFromTheKeyboard();
    QVERIFY2(Note().contains("only its beginning was read"), qPrintable(Note()));
    QCOMPARE(Results()->topLevelItem(0)->text(0), "LANTERN");
  }

  // The square search and the keyword search never run together: the one asked for last goes on.
  void oneSearchAtATime() {
    PasteCipher(Encipher(PlainLetters(BenchProse).substr(0, 200), LanternSquare, 7), 7);
    OpenBench(WriteList("many.txt", MadeUpWords(200000)));
    auto* squares = Find<kestrune::SearchView>("SearchView");
    QTest::keyClick(bench->windowHandle(), Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(view->running());
    QTest::keyClick(bench->windowHandle(), Qt::Key_F5);
    QVERIFY(squares->running());
    QTRY_VERIFY_WITH_TIMEOUT(!view->running(), SearchTimeout);
    QVERIFY2(Note().startsWith("Stopped: the square search started."), qPrintable(Note()));

    QTest::keyClick(bench->windowHandle(), Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(view->running());
    QVERIFY(!squares->running());
    QTest::keyClick(bench->windowHandle(), Qt::Key_O, Qt::AltModifier);  // St&op
    QTRY_VERIFY_WITH_TIMEOUT(!view->running(), SearchTimeout);
    QVERIFY2(Note().startsWith("Stopped."), qPrintable(Note()));
  }

  // However the square came to be, the bench names its keyword and route, and aligns a relabelled one.
  void namesTheSquaresKeyword_data() {
    QTest::addColumn<QString>("square");
    QTest::addColumn<QString>("named");
    QTest::newRow("as made")
        << QString::fromStdString(bifid::KeywordSquare("LIGHTHOUSE", bifid::KeyRoute::Spiral))
        << "The square in the grid is the keyword square LIGHTOUSE in a clockwise spiral.";
    QTest::newRow("relabelled")
        << "BFDGEQTPUSRHOACWYVZXKMINL"
        << "The square in the grid is the keyword square ORCHAD along the rows. Its rows "
           "and columns are moved: Align to the keyword shows it.";
    QTest::newRow("not a keyword square") << "FYEIDTXRSWKGQZVAMBHUCOLPN"
                                          << "";
    QTest::newRow("unfinished") << "ORCHADBEFGIKLMNPQSTUVWXY."
                                << "";
  }
  void namesTheSquaresKeyword() {
    QFETCH(QString, square);
    QFETCH(QString, named);
    OpenBench(QString());
    form->SetSquare(square.toStdString(), "test");
    auto* label = Find<QLabel>("KeywordOfSquare");
    QCOMPARE(label->text(), named);
    auto* align = Find<QPushButton>("KeywordAlign");
    QCOMPARE(align->isEnabled(), named.contains("Align"));
    if (!align->isEnabled()) return;
    QTest::keyClick(bench->windowHandle(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(Cells(), QString::fromStdString(bifid::KeywordSquare("ORCHARD", bifid::KeyRoute::Rows)));
    QCOMPARE(label->text(), "The square in the grid is the keyword square ORCHAD along the rows.");
    QVERIFY(!align->isEnabled());
  }

  // A list that was read names the keyword as the list writes it.
  void namesTheWordOfTheList() {
    PasteCipher(Short(), 7);
    OpenBench(WriteList("words.txt", MadeUpWords(100)));
    SearchFromTheKeyboard();
    form->SetSquare(bifid::KeywordSquare("ORCHARD", bifid::KeyRoute::Columns), "test");
    QCOMPARE(Find<QLabel>("KeywordOfSquare")->text(),
             "The square in the grid is the keyword square ORCHARD down the columns.");
  }

  // With the search panel in front, the keyword search's access keys are its own.
  void accessKeysOfItsOwn() {
    OpenBench(QString());
    const QList<QAbstractButton*> mine = view->findChildren<QAbstractButton*>();
    std::map<QChar, QStringList> users;
    for (QAction* title : bench->menuBar()->actions()) users[AccessKey(title->text())] << title->text();
    for (QWidget* widget : bench->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(bench) || BehindAnotherTab(widget)) continue;
      if (auto* label = qobject_cast<QLabel*>(widget)) users[AccessKey(label->text())] << label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(widget))
        users[AccessKey(button->text())] << button->text();
    }
    QStringList checked;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
      QString caption;
      if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
      const QChar key = AccessKey(caption);
      if (key.isNull()) continue;
      QVERIFY2(users[key].size() == 1,
               qPrintable(QStringLiteral("Alt+%1: %2").arg(key, users[key].join(", "))));
      checked << caption;
    }
    QCOMPARE(checked.size(), 7);
  }
};

QTEST_MAIN(KeywordViewTest)
#include "keyword_view_test.moc"
