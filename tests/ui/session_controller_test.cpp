// The session around the real window: save and open, refused files, the question on closing and before
// replacing unsaved work, the shortcuts, export, recent files, the bench's File menu, and recovery after a
// normal close and after a hard kill.
// SPDX-License-Identifier: MIT
#include "ui/session/session_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUndoStack>
#include <algorithm>
#include <numeric>
#include <random>

#include "bench_test_support.h"
#include "recovery_cut.h"
#include "recovery_script.h"
#include "session_test_support.h"
#include "tests/core/encipher.h"
#include "ui/bench/bench_window.h"
#include "ui/session/worksheet_text.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

using namespace kestrune;
using namespace kestrune_test;

namespace {

const QString ExamplePaste = QStringLiteral("VIGDQ ORDIP\nRHCRL OC, p=5\n");

// A longer solve: prose enciphered with the keyword square LANTERN at period 7, and that square.
std::string BenchProseCipher() {
  return bifid::fixtures::Encipher(
      bifid::fixtures::PlainLetters(
          "The lighthouse keeper wrote every evening in a small brown book, noting "
          "the wind, the colour of the sea and the ships that passed the headland."),
      "LANTERBCDFGHIKMOPQSUVWXYZ", 7);
}
const QString LanternCells = QStringLiteral("LANTERBCDFGHIKMOPQSUVWXYZ");

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

Session SessionOf(const TBifid_GUI& form) { return {form.State(), form.Cribs(), form.Notes()}; }

// Hands the next file dialog to answer once it shows.
void OnNextFileDialog(std::function<void(QFileDialog*)> answer) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->deleteLater();
    timer->stop();
    answer(dialog);
  });
  timer->start(10);
}

// Answers the next file dialog with a file name typed into it, as Qt's own dialog shows it; an empty
// name cancels it.
void AnswerFileDialog(const QString& path) {
  OnNextFileDialog([path](QFileDialog* dialog) {
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");  // the dialog's own name field
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  });
}

// Answers the next list of recovery copies: records its lines, chooses row and presses the button named
// button ("RecoverButton"; "DiscardButton", and then Cancel; or "" for Cancel).
// Returns the timer that waits for it, to be deleted when the list is not expected to show.
QTimer* AnswerRecoverDialog(int row, QStringList* lines = nullptr, const QString& button = "RecoverButton") {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog->objectName() != "RecoverDialog") return;
    timer->deleteLater();
    timer->stop();
    auto* list = dialog->findChild<QListWidget*>("RecoveryList");
    if (lines != nullptr) {
      for (int i = 0; i < list->count(); ++i) *lines << list->item(i)->text();
    }
    list->setCurrentRow(row);
    if (button.isEmpty()) {
      QTest::keyClick(list, Qt::Key_Escape);
    } else {
      dialog->findChild<QPushButton*>(button)->click();
      if (button != "RecoverButton" && dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
    }
  });
  timer->start(10);
  return timer;
}

}  // namespace

class SessionControllerTest : public QObject, public FormDriver {
  Q_OBJECT

  QTemporaryDir settingsFolder;
  std::unique_ptr<QTemporaryDir> folder;  // sessions and recovery copies of one test
  std::unique_ptr<SessionController> session;

  QString PathOf(const QString& name) const { return folder->filePath(name); }
  QString RecoveryFolder() const { return folder->filePath("state"); }

  // A solve under way, through the window: pasted, period 5, three cells typed, cribs and notes.
  void Solve() {
    SetClipboard(ExamplePaste);
    ClickPaste();
    PickPeriod("5");
    TypeInCell(0, 'a');
    TypeInCell(1, 'b');
    TypeInCell(7, 'h');
    form->SetCribs({"WAIT", "THE"});
    form->SetNotes("columns 2 and 3 look right");
  }

  // A second window with its own session, as the next start of the program would have.
  struct Fresh {
    explicit Fresh(const QString& recoveryFolder) : session(form, recoveryFolder) {}
    TBifid_GUI form;
    SessionController session;
  };

 private slots:
  void initTestCase() {
    SetUpApplication();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  }
  void init() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Kestrune", "Kestrune").clear();
    folder = std::make_unique<QTemporaryDir>();
    Open();
    session = std::make_unique<SessionController>(*form, RecoveryFolder());
  }
  void cleanup() {
    session.reset();
    Close();
    folder.reset();
  }

  // Saved, then opened in a fresh window: the same state, cribs, notes and worksheet.
  void roundTripInAFreshWindow() {
    Solve();
    const QString path = PathOf("solve.kestrune");
    QVERIFY(session->SaveTo(path));
    QCOMPARE(session->FileName(), path);
    QVERIFY(!session->IsModified());
    TypeInCell(12, 'n');
    QVERIFY(session->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);  // saved to the same file, from the square
    QVERIFY(!session->IsModified());
    QCOMPARE(QString::fromLatin1(form->State().KeySquare, 25), "AB.....H....N............");

    Fresh fresh(RecoveryFolder());
    QVERIFY(fresh.session.OpenFile(path));
    QCOMPARE(SessionDifference(SessionOf(*form), SessionOf(fresh.form)), QString());
    QCOMPARE(fresh.form.findChild<QPlainTextEdit*>("Display")->toPlainText(), ui->display->toPlainText());
    QCOMPARE(fresh.form.findChild<QPlainTextEdit*>("Square")->toPlainText(), ui->square->toPlainText());
    QCOMPARE(fresh.form.findChild<QComboBox*>("ComboBox1")->currentText(), "5");
    QCOMPARE(fresh.session.FileName(), path);
    QVERIFY(!fresh.session.IsModified());
    QCOMPARE(fresh.form.UndoStack()->count(), 1);  // the opening, one step
  }

  // A damaged, hostile or newer file is refused with its message and changes nothing at all.
  void refusedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // after the file's name in quotes
    QTest::newRow("truncated")
        << QByteArray("{\"format\": \"kestrune-session\", \"vers")
        << " is not a Kestrune session: expected JSON text, but near byte 38 there is an "
           "error (unterminated string).";
    QTest::newRow("newer")
        << QByteArray("{\"format\": \"kestrune-session\", \"version\": 3}")
        << " was saved by a newer version of Kestrune (session format 3); this version reads "
           "format 1.";
    QTest::newRow("bad square")
        << QByteArray(
               "{\"format\": \"kestrune-session\", \"version\": 1, \"period\": 5, "
               "\"square\": \"abc\", \"pasted\": \"\", \"cribs\": [], \"notes\": \"\"}")
        << " is damaged: expected \"square\" to be 25 characters, each a capital A to Z or "
           "\".\".";
    QTest::newRow("not UTF-8") << QByteArray("\xFF\xFE{}")
                               << " is not a Kestrune session: expected UTF-8 text, but "
                                  "byte 1 is not.";
  }
  void refusedFileChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Solve();
    const QString named = PathOf("mine.kestrune");
    QVERIFY(session->SaveTo(named));
    const Session before = SessionOf(*form);
    const int steps = form->UndoStack()->count();
    const QString path = PathOf("bad.kestrune");
    WriteBytes(path, bytes);
    QVERIFY(!session->OpenFile(path));
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].text, "\"" + path + "\"" + message);
    QVERIFY(form->State() == before.state);
    QCOMPARE(SessionDifference(before, SessionOf(*form)), QString());
    QCOMPARE(form->UndoStack()->count(), steps);
    QCOMPARE(session->FileName(), named);
    QVERIFY(!session->IsModified());
    QCOMPARE(SessionController::RecentFiles(), QStringList{named});
  }

#ifdef Q_OS_UNIX
  // A disk that fills up while saving (for the moment files may not grow past 64 bytes): Save and the
  // worksheet's export each say so in a message that names the file and the reason, the files stay as they
  // were, and the solve stays unsaved.
  void fullDiskSaveSaysSo() {
    Solve();
    const QString path = PathOf("solve.kestrune"), text = PathOf("solve.txt");
    QVERIFY(session->SaveTo(path));
    QVERIFY(session->SaveWorksheetTo(text));
    const QByteArray saved = Contents(path), exported = Contents(text);
    form->SetNotes(QString(9000, u'n'));  // a file of 9 KiB, less than Qt's write buffer
    QVERIFY(session->IsModified());

    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    const auto signalBefore = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, before.rlim_max};
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    Key(Qt::Key_S, Qt::ControlModifier);
    const bool exportedAnyway = session->SaveWorksheetTo(text);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signalBefore);

    QVERIFY(!exportedAnyway);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), 2u);
    for (const QString& file : {path, text}) {
      const Message& message = messages[file == path ? 0 : 1];
      QCOMPARE(message.icon, QMessageBox::Critical);
      QCOMPARE(message.text,
               "Cannot save \"" + file + "\": The file would be larger than the system allows.");
    }
    QVERIFY(session->IsModified());
    QCOMPARE(Contents(path), saved);
    QCOMPARE(Contents(text), exported);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), (QStringList{"solve.kestrune", "solve.txt"}));

    QVERIFY(session->Save());  // room again
    QVERIFY(!session->IsModified());
    QCOMPARE(ReadSessionFile(path).notes, QString(9000, u'n'));
  }
#endif

  // Undoing an Open brings back the earlier session with its file, so that Save goes where it belongs.
  void undoingAnOpenBringsBackTheFile() {
    Solve();
    const QString first = PathOf("first.kestrune"), second = PathOf("second.kestrune");
    QVERIFY(session->SaveTo(first));
    const bifid::SolverState firstState = form->State();
    WriteSessionFile(second, {MakeState("ABCDE FGHIK", 6, "QRS"), {}, "other"});
    const QByteArray secondBytes = Contents(second);
    QVERIFY(session->OpenFile(second));
    QCOMPARE(session->FileName(), second);

    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StateDifference(firstState, form->State()), QString());
    QCOMPARE(session->FileName(), first);
    TypeInCell(3, 'd');
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadSessionFile(first).state.KeySquare[3], 'D');
    QCOMPARE(Contents(second), secondBytes);
  }

  // A Save as after an Open renames the session for the history too: redoing the Open keeps the new name.
  void saveAsRenamesForTheHistory() {
    const QString opened = PathOf("opened.kestrune"), renamed = PathOf("renamed.kestrune");
    WriteSessionFile(opened, {MakeState("ABC", 5, ""), {}, {}});
    QVERIFY(session->OpenFile(opened));
    QVERIFY(session->SaveTo(renamed));
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(session->FileName(), QString());
    Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(session->FileName(), renamed);
  }

  // Closing with unsaved work that is not empty asks, named or not, whatever the recovery copy holds;
  // the answer decides. What was left with nothing unsaved leaves no recovery copy behind.
  void closeAsks_data() {
    QTest::addColumn<QString>("edit");  // "solve", "notes", "cribs", "" for none
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");  // empty: none asked
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");  // the named file holds the edit afterwards
    const QString named = "Save the changes to \"named.kestrune\" before closing?";
    const int save = QMessageBox::Save, discard = QMessageBox::Discard, cancel = QMessageBox::Cancel;
    QTest::newRow("save") << "solve" << true << save << named << true << true;
    QTest::newRow("discard") << "solve" << true << discard << named << true << false;
    QTest::newRow("cancel") << "solve" << true << cancel << named << false << false;
    QTest::newRow("saved: no question") << "" << true << cancel << QString() << true << false;
    QTest::newRow("notes only") << "notes" << true << save << named << true << true;
    QTest::newRow("kept cribs only") << "cribs" << true << cancel << named << false << false;
    QTest::newRow("no file: asks") << "solve" << false << cancel << "Save this puzzle before closing?"
                                   << false << false;
    QTest::newRow("no file, discard")
        << "notes" << false << discard << "Save this puzzle before closing?" << true << false;
    QTest::newRow("empty: no question") << "empty" << false << cancel << QString() << true << false;
  }
  void closeAsks() {
    QFETCH(QString, edit);
    QFETCH(bool, named);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const QString path = PathOf("named.kestrune");
    if (edit != "empty") Solve();
    if (named) QVERIFY(session->SaveTo(path));
    Session expected = SessionOf(*form);
    if (edit == "solve") TypeInCell(24, 'z');
    if (edit == "notes") form->SetNotes("a second thought");
    if (edit == "cribs") form->SetCribs({"WAIT"});
    if (edit == "empty") {  // something done and undone to nothing: unsaved, but nothing to lose
      form->SetNotes("x");
      form->SetNotes("");
    }
    QCOMPARE(session->IsModified(), edit != "");
    if (saved) expected = SessionOf(*form);
    QTRY_VERIFY(named ? !QDir(RecoveryFolder()).isEmpty() || edit == "" : true);
    watcher->answer = QMessageBox::StandardButton(answer);
    QCOMPARE(form->close(), closed);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), std::size_t(!question.isEmpty()));
    if (!question.isEmpty()) {
      QCOMPARE(messages[0].icon, QMessageBox::Question);
      QCOMPARE(messages[0].text, question);
      QCOMPARE(messages[0].buttons, 3);
    }
    QCOMPARE(form->isVisible(), !closed);
    if (named) QCOMPARE(SessionDifference(expected, ReadSessionFile(path)), QString());
    if (closed) {
      session.reset();  // the program ends
      QCOMPARE(QDir(RecoveryFolder()).entryList({"*.kestrune"}, QDir::Files), QStringList());
    }
  }

  // Opening over unsaved work asks first, named or not.
  void openAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true;
  }
  void openAsksFirst() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    const QString other = PathOf("other.kestrune");
    WriteSessionFile(other, {MakeState("QQQ", 9, ""), {"X"}, "other"});
    QVERIFY(session->OpenFile(other));  // nothing unsaved yet: no question
    QVERIFY(TakeMessages().empty());
    Key(Qt::Key_Z, Qt::ControlModifier);  // back to the new puzzle, which has no file
    Solve();
    const Session before = SessionOf(*form);
    watcher->answer = QMessageBox::StandardButton(answer);
    QCOMPARE(session->OpenFile(other), opened);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].text, QString("Save this puzzle before opening another session?"));
    QCOMPARE(SessionDifference(opened ? ReadSessionFile(other) : before, SessionOf(*form)), QString());
  }

  // Undoing a New puzzle or an Open brings back the cribs and notes that went with the state, so that a
  // Save then writes the session as it was.
  void undoBringsBackCribsAndNotes_data() {
    QTest::addColumn<bool>("openAnother");
    QTest::newRow("new puzzle, undo, save") << false;
    QTest::newRow("open another, undo, save") << true;
  }
  void undoBringsBackCribsAndNotes() {
    QFETCH(bool, openAnother);
    const QString a = PathOf("a.kestrune"), b = PathOf("b.kestrune");
    const Session first{MakeState("VIGDQ ORDIP RHCRL OC", 5, "AB"), {"WAIT", "THE"}, "notes of a"};
    const Session second{MakeState("QQQ", 9, ""), {"X"}, "notes of b"};
    WriteSessionFile(a, first);
    WriteSessionFile(b, second);
    const QByteArray bBytes = Contents(b);
    session->OpenAtStart(ReadSessionFile(a), a);
    if (openAnother) {
      QVERIFY(session->OpenFile(b));
    } else {
      Key(Qt::Key_N, Qt::ControlModifier);
    }
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(SessionDifference(first, SessionOf(*form)), QString());
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(SessionDifference(first, ReadSessionFile(a)), QString());
    QCOMPARE(Contents(b), bBytes);
    Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(SessionDifference(openAnother ? second : Session{}, SessionOf(*form)).isEmpty(), openAnother);
    QCOMPARE(form->Cribs(), openAnother ? second.cribs : QStringList());
    QCOMPARE(form->Notes(), openAnother ? second.notes : QString());
  }

  // Notes typed without a pause are one step; anything done between, or a pause, starts another. Each
  // change of the kept cribs is a step of its own.
  void notesAndCribsAreUndoSteps() {
    QUndoStack* history = form->UndoStack();
    form->SetCribs({"WAIT"});
    for (const char* notes : {"r", "ro", "row"}) form->SetNotes(notes);
    QCOMPARE(history->count(), 2);
    form->SetCell(0, 'A');
    form->SetNotes("row 2");
    QCOMPARE(history->count(), 4);
    QTest::qWait(int(StateStep::MergePause) + 300);  // a pause in the typing
    form->SetNotes("row 2?");
    QCOMPARE(history->count(), 5);
    const QStringList expected[] = {
        {"row 2", "WAIT", "A"}, {"row", "WAIT", "A"}, {"row", "WAIT", "."}, {"", "WAIT", "."}, {"", "", "."}};
    for (const QStringList& step : expected) {
      Key(Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(form->Notes(), step[0]);
      QCOMPARE(form->Cribs().join(u','), step[1]);
      QCOMPARE(QString(QChar(form->State().KeySquare[0])), step[2]);
    }
    QVERIFY(!session->IsModified());
  }

  // The main window is "Kestrune" until the solve belongs to a file, then "name — Kestrune" with a mark
  // while unsaved; the bench says "Untitled" before the first save, then the file's name, with the mark.
  void titlesNameTheFile_data() {
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("mainTitle");
    QTest::addColumn<QString>("benchTitle");
    QTest::newRow("new") << false << false << "Kestrune"
                         << "Untitled — Kestrune Bench";
    QTest::newRow("new, edited") << false << true << "Kestrune"
                                 << "Untitled* — Kestrune Bench";
    QTest::newRow("saved") << true << false << "title.kestrune — Kestrune"
                           << "title.kestrune — Kestrune Bench";
    QTest::newRow("saved, edited") << true << true << "title.kestrune* — Kestrune"
                                   << "title.kestrune* — Kestrune Bench";
  }
  void titlesNameTheFile() {
    QFETCH(bool, named);
    QFETCH(bool, edited);
    QFETCH(QString, mainTitle);
    QFETCH(QString, benchTitle);
    QMainWindow bench;
    bench.setWindowTitle("Kestrune Bench");
    session->Furnish(bench);
    bench.show();
    const QString path = PathOf("title.kestrune");
    if (named) QVERIFY(session->SaveTo(path));
    if (edited) form->SetNotes("changed");
    QCOMPARE(form->windowHandle()->title(), mainTitle);
    QCOMPARE(bench.windowHandle()->title(), benchTitle);
    QCOMPARE(bench.windowFilePath(), named ? path : QString());
    watcher->answer = QMessageBox::Discard;
    session->NewPuzzle();  // a new puzzle has no file
    TakeMessages();
    QCOMPARE(form->windowHandle()->title(), QString("Kestrune"));
    QCOMPARE(bench.windowHandle()->title(), QString("Untitled — Kestrune Bench"));
  }

  // A solve recovered after its program ended belongs to the file it belonged to, says so, and is
  // unsaved: Ctrl+S writes that file without asking for a name.
  void recoveredSessionKeepsItsFile() {
    Solve();
    const QString path = PathOf("named.kestrune");
    QVERIFY(session->SaveTo(path));
    TypeInCell(24, 'z');
    const Session edited = SessionOf(*form);
    session.reset();  // ends as a kill after the copy was written would leave it
    Close();
    Open();
    session = std::make_unique<SessionController>(*form, RecoveryFolder());
    QStringList lines;
    AnswerRecoverDialog(0, &lines);
    Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(" — VIGDQORDIPRH… — period 5 — 4 of 25 cells — named.kestrune"),
             qPrintable(lines[0]));
    QCOMPARE(session->FileName(), path);
    QVERIFY(session->IsModified());
    QCOMPARE(form->windowHandle()->title(), QString("named.kestrune* — Kestrune"));
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(SessionDifference(edited, ReadSessionFile(path)), QString());
    QVERIFY(!session->IsModified());
  }

  // Copies of several ended runs are all listed, newest first, whatever other runs come and go; each is
  // recovered or discarded at the user's word, and only then gone.
  void everyEndedRunIsListed() {
    const QString opened = PathOf("opened.kestrune");
    WriteSessionFile(opened, {MakeState("ABC", 5, ""), {}, {}});
    for (int run = 0; run < 3; ++run) {
      Fresh ended(RecoveryFolder());
      ended.form.SetNotes(QStringLiteral("run %1").arg(run));
      QTest::qWait(20);  // copies written at least a clock tick apart, so that their order is known
    }
    {
      Fresh clean(RecoveryFolder());  // a run that only opened a file leaves nothing
      QVERIFY(clean.session.OpenFile(opened));
    }
    QStringList lines;
    AnswerRecoverDialog(1, &lines);
    Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].endsWith(" — no ciphertext — no period — 0 of 25 cells — never saved"),
             qPrintable(lines[0]));
    QCOMPARE(form->Notes(), QString("run 1"));

    Fresh next(RecoveryFolder());
    lines.clear();
    watcher->answer = QMessageBox::Discard;
    AnswerRecoverDialog(0, &lines, "DiscardButton");  // run 2 discarded; the dialog then cancelled
    QVERIFY(!next.session.RecoverLastSession());
    QCOMPARE(lines.size(), 2);  // run 1 is this window's now, and this window still runs
    QCOMPARE(TakeMessages().size(), 1u);
    lines.clear();
    AnswerRecoverDialog(0, &lines);
    QVERIFY(next.session.RecoverLastSession());
    QCOMPARE(lines.size(), 1);
    QCOMPARE(next.form.Notes(), QString("run 0"));
  }

  // Without a usable state folder the window says once, without taking the focus, that crash recovery
  // is off and why; closing still asks.
  void recoveryOffIsSaidOnce() {
    session.reset();
    WriteBytes(PathOf("blocker"), "a file where a folder should be");
    session = std::make_unique<SessionController>(*form, PathOf("blocker/state/Kestrune"));
    Solve();
    QWidget* focus = QApplication::focusWidget();
    QLabel* notice = nullptr;
    QTRY_VERIFY((notice = form->findChild<QLabel*>("RecoveryNotice")) != nullptr && notice->isVisible());
    QCOMPARE(notice->text(), "Crash recovery is off. Cannot keep a recovery copy in \"" +
                                 PathOf("blocker/state/Kestrune") + "\": \"" + PathOf("blocker") +
                                 "\" is a file, not a folder. Save your work to keep it.");
    QCOMPARE(QApplication::activeWindow(), form.get());
    QCOMPARE(QApplication::focusWidget(), focus);
    QTest::mouseClick(notice, Qt::LeftButton);
    QTRY_VERIFY(form->findChild<QLabel*>("RecoveryNotice") == nullptr);
    TypeInCell(20, 'v');
    QTest::qWait(1500);  // the next copy falls due, and fails again: nothing more is said
    QVERIFY(form->findChild<QLabel*>("RecoveryNotice") == nullptr);
    watcher->answer = QMessageBox::Cancel;
    QVERIFY(!form->close());
    QCOMPARE(TakeMessages().size(), 1u);
  }

  // Two windows with one file: the second to save learns that the file changed since it opened it.
  void changedOnDiskIsAsked() {
    const QString path = PathOf("shared.kestrune");
    WriteSessionFile(path, {MakeState("ABC", 5, ""), {}, "first"});
    QVERIFY(session->OpenFile(path));
    Fresh other(RecoveryFolder());
    QVERIFY(other.session.OpenFile(path));
    other.form.SetNotes("theirs");
    QVERIFY(other.session.Save());

    form->SetNotes("mine");
    watcher->answer = QMessageBox::Cancel;
    QVERIFY(!session->Save());
    std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].text, QString("\"shared.kestrune\" was changed on disk since it was opened or saved "
                                       "here, perhaps by another Kestrune window. Save over those changes?"));
    QCOMPARE(ReadSessionFile(path).notes, QString("theirs"));
    QVERIFY(session->IsModified());
    watcher->answer = QMessageBox::Save;
    QVERIFY(session->Save());
    QCOMPARE(TakeMessages().size(), 1u);
    QCOMPARE(ReadSessionFile(path).notes, QString("mine"));
    form->SetNotes("mine, again");
    QVERIFY(session->Save());  // its own save is no change by another
    QVERIFY(TakeMessages().empty());
  }

  // The file named on the command line is the session's file: Ctrl+S saves there without a dialog.
  void startFileIsSavedWithCtrlS() {
    WriteSessionFile(PathOf("start.kestrune"), {MakeState("VIGDQ ORDIP", 5, "A"), {}, {}});
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder->path()));
    session->OpenAtStart(ReadSessionFile("start.kestrune"), "start.kestrune");
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(session->FileName(), PathOf("start.kestrune"));
    TypeInCell(1, 'b');
    int dialogs = 0;
    QTimer refuse;  // a dialog asking for a name would be the fault: count it and close it
    connect(&refuse, &QTimer::timeout, [&dialogs] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        ++dialogs;
        dialog->reject();
      }
    });
    refuse.start(10);
    Key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs, 0);
    QCOMPARE(ReadSessionFile(PathOf("start.kestrune")).state.KeySquare[1], 'B');
  }

  // Edited every 100 ms, the solve's recovery copy still follows while the edits go on: the delay does
  // not start again with every change. Prints how far behind the copy was at worst.
  void copyFollowsSteadyEdits() {
    Solve();
    const int edits = 30;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> madeAt;
    int seenDuringEdits = 0;
    qint64 worstLag = 0;
    const auto copied = [this]() -> int {
      for (const QString& name : QDir(RecoveryFolder()).entryList({"*.kestrune"}, QDir::Files)) {
        try {
          const QString notes = ReadSessionFile(QDir(RecoveryFolder()).filePath(name)).notes;
          if (notes.startsWith("edit ")) return notes.mid(5).toInt();
        } catch (const SessionError&) {
        }
      }
      return 0;
    };
    for (int edit = 1; edit <= edits; ++edit) {
      form->SetNotes(QStringLiteral("edit %1").arg(edit));
      madeAt.push_back(clock.elapsed());
      QTest::qWait(100);
      const int held = copied();
      if (held >= 1) {
        // Seen before the last edit was made: the copy followed while edits still came.
        if (edit < edits) seenDuringEdits = std::max(seenDuringEdits, held);
        // The newest edit not yet in the copy has waited since it was made.
        if (held < edit) worstLag = std::max(worstLag, clock.elapsed() - madeAt[std::size_t(held)]);
      }
    }
    qInfo("copy behind the edits by at most %lld ms", static_cast<long long>(worstLag));
    QVERIFY2(seenDuringEdits >= 1, "the copy did not follow while edits went on");
    QTRY_COMPARE(copied(), edits);
  }

  // A file dialog opened from the bench gives the keyboard back to the bench's widget that had it, however
  // it ends; so does a message it leads to.
  void dialogsGiveTheFocusBack_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("answer");  // a file name for the dialog, empty to cancel it
    const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("save as") << int(Qt::Key_S) << ctrlShift << "named";
    QTest::newRow("save as, cancelled") << int(Qt::Key_S) << ctrlShift << "";
    QTest::newRow("save, unnamed") << int(Qt::Key_S) << ctrl << "unnamed";
    QTest::newRow("open") << int(Qt::Key_O) << ctrl << "other.kestrune";
    QTest::newRow("open, cancelled") << int(Qt::Key_O) << ctrl << "";
    QTest::newRow("open a damaged file") << int(Qt::Key_O) << ctrl << "damaged.kestrune";
    QTest::newRow("save worksheet") << int(Qt::Key_E) << ctrlShift << "sheet";
    QTest::newRow("recover, nothing there") << int(Qt::Key_R) << ctrlShift << "";
  }
  void dialogsGiveTheFocusBack() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, answer);
    WriteSessionFile(PathOf("other.kestrune"), {MakeState("ABC", 5, ""), {}, {}});
    WriteBytes(PathOf("damaged.kestrune"), "{");
    AttachBench(*form, [this](QMainWindow& bench) { session->Furnish(bench); });
    Key(Qt::Key_F2);
    QMainWindow* bench = FindBench();
    QVERIFY(QTest::qWaitForWindowActive(bench));
    auto* notes = bench->findChild<QPlainTextEdit*>("BenchNotes");
    QTest::mouseClick(notes->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), notes);
    if (key != Qt::Key_R) AnswerFileDialog(answer.isEmpty() ? QString() : PathOf(answer));
    QTest::keyClick(bench->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    TakeMessages();
    QTRY_COMPARE(QApplication::activeWindow(), bench);
    QCOMPARE(QApplication::focusWidget(), notes);
  }

  // The Save dialog starts in the session's folder, else the last folder used, else the home folder, with
  // the session's name or "untitled.kestrune".
  void saveDialogStartsWhereExpected_data() {
    QTest::addColumn<QString>("lastFolder");  // under the test's folder; empty for none
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("folder");  // expected: "home", "last" or "session"
    QTest::addColumn<QString>("name");
    QTest::newRow("first save") << "" << false << "home"
                                << "untitled.kestrune";
    QTest::newRow("last folder") << "used" << false << "last"
                                 << "untitled.kestrune";
    QTest::newRow("last folder gone") << "gone" << false << "home"
                                      << "untitled.kestrune";
    QTest::newRow("named") << "used" << true << "session"
                           << "mine.kestrune";
  }
  void saveDialogStartsWhereExpected() {
    QFETCH(QString, lastFolder);
    QFETCH(bool, named);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QVERIFY(QDir().mkpath(PathOf("used")));
    QVERIFY(QDir().mkpath(PathOf("sessions")));
    if (named) QVERIFY(session->SaveTo(PathOf("sessions/mine.kestrune")));
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Kestrune", "Kestrune");
    if (lastFolder.isEmpty()) {
      settings.remove("SessionFolder");
    } else {
      settings.setValue("SessionFolder", PathOf(lastFolder));
    }
    settings.sync();
    QString shownFolder, shownName;
    OnNextFileDialog([&](QFileDialog* dialog) {
      shownFolder = dialog->directory().absolutePath();
      shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
      dialog->reject();
    });
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QString expected = folder == "home"   ? QDir::homePath()
                             : folder == "last" ? PathOf("used")
                                                : PathOf("sessions");
    QCOMPARE(shownFolder, expected);
    QCOMPARE(shownName, name);
  }

  // Edit > New puzzle empties the bench's crib field too.
  void newPuzzleEmptiesTheCribField() {
    AttachBench(*form, [this](QMainWindow& bench) { session->Furnish(bench); });
    Key(Qt::Key_F2);
    QMainWindow* bench = FindBench();
    QVERIFY(bench != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bench));
    auto* field = bench->findChild<QLineEdit*>("CribField");
    field->setText("LIGHT");
    watcher->answer = QMessageBox::Discard;
    QTest::keyClick(bench->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(field->text(), QString());
  }

  // Ctrl+N from the square: a new puzzle without a file; undo brings back the session and its file.
  void newPuzzleShortcut() {
    Solve();
    const QString path = PathOf("kept.kestrune");
    QVERIFY(session->SaveTo(path));
    const bifid::SolverState solved = form->State();
    QVERIFY(ui->square->hasFocus());
    Key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY(TakeMessages().empty());
    QCOMPARE(form->State().CipherLen, 0);
    QCOMPARE(QString::fromLatin1(form->State().KeySquare, 25), QString(25, u'.'));
    QCOMPARE(form->Cribs(), QStringList());
    QCOMPARE(form->Notes(), QString());
    QCOMPARE(session->FileName(), QString());
    QVERIFY(!session->IsModified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StateDifference(solved, form->State()), QString());
    QCOMPARE(session->FileName(), path);
  }

  // Ctrl+Shift+Delete from the square empties it as one step; its key release stores nothing.
  void clearSquareShortcut() {
    Solve();
    const int steps = form->UndoStack()->count();
    ClickAt(ui->square, DocumentPosition(bifid::OffsetAfterCell(1)));  // the caret just after "B"
    Key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QString::fromLatin1(form->State().KeySquare, 25), QString(25, u'.'));
    QCOMPARE(form->UndoStack()->count(), steps + 1);
    QCOMPARE(SquareMismatch(*form, *ui), QString());
  }

  // Ctrl+Shift+C from the square copies the worksheet, not the square's selection, and types nothing.
  void copyAsTextShortcut() {
    Solve();
    const bifid::SolverState before = form->State();
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), ExportText(form->State()));
    QVERIFY(QGuiApplication::clipboard()->text().contains("Period 5\n\nVvIiG OoRrD RrHhC \n"));
    QCOMPARE(StateDifference(before, form->State()), QString());
  }

  // Ctrl+Shift+E asks for a file and writes the worksheet there, the suffix added.
  void saveWorksheetShortcut() {
    Solve();
    AnswerFileDialog(PathOf("sheet"));
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QString::fromUtf8(Contents(PathOf("sheet.txt"))), ExportText(form->State()));
  }

  // Ctrl+Shift+S asks for a name; the session then belongs to that file and is listed among the recent.
  void saveAsShortcut() {
    Solve();
    AnswerFileDialog(PathOf("chosen"));
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QString path = PathOf("chosen.kestrune");
    QCOMPARE(session->FileName(), path);
    QCOMPARE(SessionDifference(SessionOf(*form), ReadSessionFile(path)), QString());
    QCOMPARE(SessionController::RecentFiles(), QStringList{path});
  }

  // A session opened at start-up, before the window is shown, shows as the same solve typed by hand
  // does: the square from its first row, the worksheet from its first line.
  void startUpShowsTheSolveFromTheTop() {
    const QString pasted = QString::fromLatin1(BenchProseCipher().c_str());
    SetClipboard(pasted);
    ClickPaste();
    PickPeriod("7");
    FillSquare(LanternCells);
    const Session typed = SessionOf(*form);

    TBifid_GUI started;
    SessionController startedSession(started, RecoveryFolder());
    const QString path = PathOf("start.kestrune");
    WriteSessionFile(path, typed);
    startedSession.OpenAtStart(ReadSessionFile(path), path);
    started.move(form->pos());
    started.show();
    QVERIFY(QTest::qWaitForWindowExposed(&started));
    for (const char* name : {"Square", "Display"}) {
      auto* mine = form->findChild<QPlainTextEdit*>(name);
      auto* theirs = started.findChild<QPlainTextEdit*>(name);
      QCOMPARE(theirs->toPlainText(), mine->toPlainText());
      QCOMPARE(theirs->cursorForPosition(QPoint(4, 4)).blockNumber(),
               mine->cursorForPosition(QPoint(4, 4)).blockNumber());
      QCOMPARE(theirs->verticalScrollBar()->value(), mine->verticalScrollBar()->value());
      QCOMPARE(theirs->verticalScrollBar()->isVisible(), mine->verticalScrollBar()->isVisible());
    }
  }

  // Copy as text and the printed page name the period, period 1 included; without a period, none.
  void exportAndPrintNameThePeriod_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("heading");
    QTest::newRow("period 1") << 1 << "Period 1\n\n";
    QTest::newRow("period 7") << 7 << "Period 7\n\n";
    QTest::newRow("none") << 0 << "";
  }
  void exportAndPrintNameThePeriod() {
    QFETCH(int, period);
    QFETCH(QString, heading);
    SetClipboard(ExamplePaste);
    ClickPaste();
    if (period >= 1) form->SetAnyPeriod(period);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QString printed = PrintDocument(form->State(), "t")->toPlainText();
    for (const QString& text : {copied, printed}) {
      QVERIFY2(text.startsWith(heading + (period >= 1 ? ShownText(form->State()) : ExamplePaste)),
               qPrintable(text));
    }
  }

  // The printed worksheet: the exported text in a fixed-width font, and a printer takes it.
  void printing() {
    Solve();
    const std::unique_ptr<QTextDocument> document = PrintDocument(form->State(), "solve");
    QCOMPARE(document->toPlainText(), ExportText(form->State()));
    QVERIFY(QFontInfo(document->defaultFont()).fixedPitch());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PathOf("sheet.pdf"));
    document->print(&printer);
    QVERIFY(Contents(PathOf("sheet.pdf")).startsWith("%PDF"));
  }

  // At most eight recent files, the last used first, each once.
  void recentFiles() {
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
      paths.prepend(PathOf(QStringLiteral("s%1.kestrune").arg(i)));
      QVERIFY(session->SaveTo(paths.front()));
    }
    QCOMPARE(SessionController::RecentFiles(), paths.mid(0, 8));
    QVERIFY(session->OpenFile(paths[5]));
    QCOMPARE(SessionController::RecentFiles().mid(0, 2), (QStringList{paths[5], paths[0]}));
    QCOMPARE(SessionController::RecentFiles().size(), 8);
  }

  // The bench's File menu gets the session's actions above its own, with their shortcuts working there,
  // and the recent files as a submenu that opens them.
  void benchFileMenu() {
    QMainWindow bench;
    QMenu* file = bench.menuBar()->addMenu("&File");
    file->setObjectName("FileMenu");
    file->addAction("Close bench");
    QMenu* edit = bench.menuBar()->addMenu("&Edit");
    edit->setObjectName("EditMenu");
    edit->addAction("&Clear square");
    edit->addAction("&New puzzle", form.get(), &TBifid_GUI::NewPuzzle)->setObjectName("NewPuzzleAction");
    session->Furnish(bench);
    QCOMPARE(edit->actions().size(), 2);
    QCOMPARE(edit->actions()[1], session->Action("NewPuzzleAction"));  // the session's own, which unnames
    QStringList texts;
    for (QAction* action : file->actions())
      texts << (action->isSeparator() ? "-" : action->text().remove(u'&'));
    QCOMPARE(texts,
             (QStringList{"Open…", "Open recent", "-", "Save", "Save as…", "-", "Recover a session…", "-",
                          "Copy as text", "Save worksheet as text…", "Print…", "-", "Close bench"}));
    QVERIFY(file->actions().contains(session->Action("SaveAction")));
    QCOMPARE(session->Action("NewPuzzleAction")->shortcut(), QKeySequence("Ctrl+N"));
    QCOMPARE(session->Action("Bogus"), nullptr);

    Solve();
    const QString path = PathOf("bench.kestrune");
    QVERIFY(session->SaveTo(path));
    TypeInCell(20, 'v');
    bench.show();
    bench.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bench));
    QTest::keyClick(bench.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadSessionFile(path).state.KeySquare[20], 'V');

    QTest::keyClick(bench.windowHandle(), Qt::Key_N, Qt::ControlModifier);  // the new puzzle from the bench
    QCOMPARE(session->FileName(), QString());
    auto* recent = bench.findChild<QMenu*>("RecentMenu");
    emit recent->aboutToShow();
    QCOMPARE(recent->actions().size(), 3);  // the file, a separator, clearing the list
    QCOMPARE(recent->actions()[0]->text(), QString("&1  bench.kestrune"));
    recent->actions()[0]->trigger();
    QCOMPARE(session->FileName(), path);
    QCOMPARE(form->State().KeySquare[20], 'V');
    recent->actions()[2]->trigger();
    QCOMPARE(SessionController::RecentFiles(), QStringList());
  }

  // A run killed as its recovery write renamed its file into place: that file, its newest state, is listed
  // first and marked unfinished, and Recover brings it back, its older copy gone with it.
  void unfinishedCopyIsRecovered() {
    QVERIFY(RunCutHelper(RecoveryFolder(), 3, 2));
    QStringList lines;
    AnswerRecoverDialog(0, &lines);
    Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(" — period 6 — 2 of 25 cells — never saved — unfinished, its newest state"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(" — period 5 — 2 of 25 cells — never saved"), qPrintable(lines[1]));
    QCOMPARE(SessionDifference(CutSession(2), SessionOf(*form)), QString());
    Fresh next(RecoveryFolder());
    const std::unique_ptr<QTimer> wrongList(AnswerRecoverDialog(0, nullptr, ""));  // should it show
    QVERIFY(!next.session.RecoverLastSession());
    QCOMPARE(TakeMessages().size(), 1u);  // "There is no earlier session to recover."
  }

  // Closed normally without a file: no question, and the next start recovers everything with Ctrl+Shift+R.
  void recoveredAfterANormalClose() {
    Solve();
    const Session solved = SessionOf(*form);
    session.reset();  // the program ends: the pending copy is written
    Close();
    Open();
    session = std::make_unique<SessionController>(*form, RecoveryFolder());
    QCOMPARE(form->State().CipherLen, 0);  // nothing happens on its own
    AnswerRecoverDialog(0);
    Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(SessionDifference(solved, SessionOf(*form)), QString());
    QCOMPARE(ui->display->toPlainText(), ShownText(solved.state));
    QCOMPARE(form->UndoStack()->undoText(), QString("Recover session"));
    QCOMPARE(session->FileName(), QString());
  }

  void nothingToRecover() {
    Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].icon, QMessageBox::Information);
    QCOMPARE(messages[0].text, QString("There is no earlier session to recover."));
    QCOMPARE(form->UndoStack()->count(), 0);
  }

  // Programs killed hard (SIGKILL) after a series of edits each, in a random order, with another run
  // coming and going between the kills: every one of their solves is listed and comes back, whole.
  void everyKilledRunComesBack_data() {
    QTest::addColumn<QList<int>>("runs");  // the number of edits each run makes
    QTest::newRow("one run, paste and period") << QList<int>{2};
    QTest::newRow("one run, every edit, ending with an undo") << QList<int>{100};
    QTest::newRow("three runs") << QList<int>{3, 7, 100};
  }
  void everyKilledRunComesBack() {
    QFETCH(QList<int>, runs);
    const unsigned seed = qEnvironmentVariableIsSet("KESTRUNE_RECOVERY_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("KESTRUNE_RECOVERY_SEED"))
                              : 20261216u;
    qInfo("seed %u (KESTRUNE_RECOVERY_SEED=<seed> replays another order)", seed);
    std::mt19937 random(seed);
    std::shuffle(runs.begin(), runs.end(), random);

    std::vector<std::unique_ptr<QProcess>> programs;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (int edits : runs) {
      auto program = std::make_unique<QProcess>();
      program->setProcessEnvironment(environment);
      program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      program->start(KESTRUNE_RECOVERY_HELPER, {RecoveryFolder(), QString::number(edits)});
      QVERIFY(program->waitForStarted());
      programs.push_back(std::move(program));
    }
    for (const auto& program : programs) {
      QByteArray output;
      while (!output.contains("ready\n")) {
        QVERIFY2(program->waitForReadyRead(120000), "a program never got ready");
        output += program->readAllStandardOutput();
      }
    }
    std::vector<std::size_t> order(programs.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t k = 0; k < order.size(); ++k) {
      QProcess& program = *programs[order[k]];
      program.kill();
      QVERIFY(program.waitForFinished());
      QCOMPARE(program.exitStatus(), QProcess::CrashExit);
      if (k == 0) {  // a run that comes and goes, saving its work, between the kills
        Fresh passing(RecoveryFolder());
        passing.form.SetNotes("passing");
        QVERIFY(passing.session.SaveTo(PathOf("passing.kestrune")));
      }
    }

    // The same edits here tell what each killed program held.
    std::vector<Session> expected;
    session.reset();
    for (int edits : runs) {
      Close();
      Open();
      PlayRecoveryScript(*form, edits);
      expected.push_back(SessionOf(*form));
    }
    session = std::make_unique<SessionController>(*form, RecoveryFolder());

    for (std::size_t left = runs.size(); left > 0; --left) {
      Fresh next(RecoveryFolder());
      QStringList lines;
      AnswerRecoverDialog(0, &lines);
      QVERIFY(next.session.RecoverLastSession());
      QCOMPARE(lines.size(), qsizetype(left));
      const Session recovered = SessionOf(next.form);
      const auto match = std::find_if(expected.begin(), expected.end(), [&](const Session& candidate) {
        return SessionDifference(candidate, recovered).isEmpty();
      });
      QVERIFY2(match != expected.end(), qPrintable("recovered a solve no run held: " + recovered.notes));
      QCOMPARE(next.form.findChild<QPlainTextEdit*>("Display")->toPlainText(), ShownText(match->state));
      expected.erase(match);
      QVERIFY(next.session.SaveTo(PathOf(QStringLiteral("recovered-%1.kestrune").arg(left))));
    }
    const std::unique_ptr<QTimer> wrongList(AnswerRecoverDialog(0, nullptr, ""));  // should it show
    QVERIFY(!session->RecoverLastSession());
    QCOMPARE(TakeMessages().size(), 1u);  // "There is no earlier session to recover."
  }
};

QTEST_MAIN(SessionControllerTest)
#include "session_controller_test.moc"
