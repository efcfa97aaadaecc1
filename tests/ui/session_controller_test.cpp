// The session around the real window: save and open, refused files, the question on closing and before
// replacing unsaved work, the shortcuts, export, recent files, the bench's File menu, and recovery after a
// normal close and after a hard kill.
// SPDX-License-Identifier: MIT
#include "ui/session/session_controller.h"

#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUndoStack>

#include "recovery_script.h"
#include "session_test_support.h"
#include "ui/session/worksheet_text.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

using namespace kestrune;
using namespace kestrune_test;

namespace {

const QString ExamplePaste = QStringLiteral("VIGDQ ORDIP\nRHCRL OC, p=5\n");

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

// Answers the next file dialog with a file name typed into it, as Qt's own dialog shows it.
void AnswerFileDialog(const QString& path) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, path] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->deleteLater();
    timer->stop();
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");  // the dialog's own name field
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  });
  timer->start(10);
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
      QCOMPARE(message.text, "Cannot save \"" + file + "\": The file would be larger than the system allows.");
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

  // Closing with unsaved changes to a named session asks; the answer decides.
  void closeAsks_data() {
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("savedEdit");
    QTest::newRow("save") << true << true << int(QMessageBox::Save) << true << true << true;
    QTest::newRow("discard") << true << true << int(QMessageBox::Discard) << true << true << false;
    QTest::newRow("cancel") << true << true << int(QMessageBox::Cancel) << true << false << false;
    QTest::newRow("saved: no question")
        << true << false << int(QMessageBox::Cancel) << false << true << false;
    QTest::newRow("no file: no question")
        << false << true << int(QMessageBox::Cancel) << false << true << false;
  }
  void closeAsks() {
    QFETCH(bool, named);
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, savedEdit);
    Solve();
    const QString path = PathOf("named.kestrune");
    if (named) QVERIFY(session->SaveTo(path));
    if (edited) TypeInCell(24, 'z');
    watcher->answer = QMessageBox::StandardButton(answer);
    QCOMPARE(form->close(), closed);
    const std::vector<Message> messages = TakeMessages();
    QCOMPARE(messages.size(), std::size_t(asked));
    if (asked) {
      QCOMPARE(messages[0].icon, QMessageBox::Question);
      QCOMPARE(messages[0].text, QString("Save the changes to \"named.kestrune\" before closing?"));
      QCOMPARE(messages[0].buttons, 3);
    }
    QCOMPARE(form->isVisible(), !closed);
    if (named) QCOMPARE(ReadSessionFile(path).state.KeySquare[24], savedEdit ? 'Z' : '.');
  }

  // Opening over unsaved work asks first, named or not: the cribs and notes are not in the history.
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
             (QStringList{"Open…", "Open recent", "-", "Save", "Save as…", "-", "Recover last session", "-",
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

  // Closed normally without a file: no question, and the next start recovers everything with Ctrl+Shift+R.
  void recoveredAfterANormalClose() {
    Solve();
    const Session solved = SessionOf(*form);
    session.reset();  // the program ends: the pending copy is written
    Close();
    Open();
    session = std::make_unique<SessionController>(*form, RecoveryFolder());
    QCOMPARE(form->State().CipherLen, 0);  // nothing happens on its own
    Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(SessionDifference(solved, SessionOf(*form)), QString());
    QCOMPARE(ui->display->toPlainText(), ShownText(solved.state));
    QCOMPARE(form->UndoStack()->undoText(), QString("Recover last session"));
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

  // The program is killed hard (SIGKILL) after a series of edits; the next start recovers every one.
  void recoveredAfterAKill_data() {
    QTest::addColumn<int>("edits");
    QTest::newRow("paste and period") << 2;
    QTest::newRow("cribs and notes") << 6;
    QTest::newRow("every edit, ending with an undo") << 100;
  }
  void recoveredAfterAKill() {
    QFETCH(int, edits);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(KESTRUNE_RECOVERY_HELPER, {RecoveryFolder(), QString::number(edits)});
    QVERIFY(program.waitForStarted());
    QByteArray output;
    while (!output.contains("ready\n")) {
      QVERIFY2(program.waitForReadyRead(120000), "the program never got ready");
      output += program.readAllStandardOutput();
    }
    program.kill();
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    PlayRecoveryScript(*form, edits);  // the same edits here tell what the killed program held
    const Session expected = SessionOf(*form);
    Fresh next(RecoveryFolder());
    QVERIFY(next.session.RecoverLastSession());
    QCOMPARE(SessionDifference(expected, SessionOf(next.form)), QString());
    QCOMPARE(next.form.findChild<QPlainTextEdit*>("Display")->toPlainText(), ShownText(expected.state));
  }
};

QTEST_MAIN(SessionControllerTest)
#include "session_controller_test.moc"
