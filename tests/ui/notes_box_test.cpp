// The bench's notes box: any notes come back exactly as set, long lines are held in short pieces, and the
// keys, undo, copy and paste act on the notes as written, whatever pieces the box shows them in.
// SPDX-License-Identifier: MIT
#include "ui/bench/notes_box.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>
#include <QTextBlock>
#include <QUndoStack>

#include "ui/bench/bench_window.h"
#include "ui/main_form.h"
#include "ui/session/state_step.h"

using kestrune::NotesBox;

namespace {

// Count letters a to z over and over, so that every character tells where it stood.
QString Letters(int count, int from = 0) {
  QString text;
  text.reserve(count);
  for (int i = from; i < from + count; ++i) text += QChar(u'a' + i % 26);
  return text;
}

// The longest paragraph the box lays out.
int LongestParagraph(const QPlainTextEdit& box) {
  int longest = 0;
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
    longest = std::max(longest, block.length() - 1);
  return longest;
}

void PutCaret(QPlainTextEdit& box, int position, int anchor = -1) {
  QTextCursor cursor(box.document());
  cursor.setPosition(anchor < 0 ? position : anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  box.setTextCursor(cursor);
}

}  // namespace

class NotesBoxTest : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesBox> box;

 private slots:
  void init() {
    box = std::make_unique<NotesBox>();
    box->resize(300, 400);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    box->setFocus();
  }
  void cleanup() { box.reset(); }

  void comesBackExactly_data() {
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("paragraphs");  // as the box holds them
    const int unbroken = NotesBox::UnbrokenPieceLength;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("short lines, gathered in one paragraph") << "row 2: KLMNO?\n\ncolumns\n" << 1;
    QTest::newRow("a line just fits") << Letters(NotesBox::PieceLength) << 1;
    QTest::newRow("one over, cut where there is no space") << Letters(NotesBox::PieceLength + 1) << 2;
    QTest::newRow("a long line between short ones") << "start\n" + Letters(4500) + "\nend" << 8;
    QTest::newRow("a line of words, cut after spaces") << QString("ENEMY AT DAWN ").repeated(400) << 3;
    QTest::newRow("lines that fill a paragraph each")
        << (Letters(NotesBox::PieceLength - 1) + '\n').repeated(3) << 3;
    QTest::newRow("a surrogate pair at a piece's end")
        << Letters(unbroken - 1) + QString::fromUtf8("\xF0\x9F\x98\x80") + Letters(2000) << 3;
    QTest::newRow("spaces that are not breaks") << Letters(3000).replace(u'e', QChar::Nbsp) << 3;
    QTest::newRow("a million characters, one line") << Letters(1'000'000) << 1997;
    QTest::newRow("half a million empty lines") << QString(500'000, u'\n') << 250;
  }
  void comesBackExactly() {
    QFETCH(QString, notes);
    QFETCH(int, paragraphs);
    box->SetNotes(notes);
    QCOMPARE(box->Notes(), notes);
    QCOMPARE(box->document()->blockCount(), paragraphs);
    QVERIFY(LongestParagraph(*box) <= NotesBox::PieceLength);
    QVERIFY(!box->document()->isUndoAvailable());
  }

  // A line separator, in notes read from a file or typed with Shift+Enter, is a line break of the notes.
  void lineSeparatorsAreLineBreaks() {
    box->SetNotes(QString("a") + QChar::LineSeparator + "b");
    QCOMPARE(box->Notes(), QString("a\nb"));
    QTest::keyClick(box.get(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(box->Notes(), QString("\na\nb"));
  }

  // Keys beside the soft break after the first piece of a line without spaces act on the letters beyond
  // it; undo and redo give back the notes exactly.
  void keysReachPastSoftBreaks_data() {
    QTest::addColumn<int>("position");  // in the box
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("expected");
    const QString line = Letters(4500);
    const int end = NotesBox::UnbrokenPieceLength;  // the first piece's end; the second starts after it
    const auto keys = [](std::initializer_list<Qt::Key> list) {
      QTestEventList events;
      for (Qt::Key key : list) events.addKeyClick(key);
      return events;
    };
    QTest::newRow("backspace at a piece's start")
        << end + 1 << keys({Qt::Key_Backspace}) << QString(line).remove(end - 1, 1);
    QTest::newRow("delete at a piece's end") << end << keys({Qt::Key_Delete}) << QString(line).remove(end, 1);
    QTest::newRow("enter at a piece's start")
        << end + 1 << keys({Qt::Key_Return}) << QString(line).insert(end, u'\n');
    QTest::newRow("enter at a piece's end")
        << end << keys({Qt::Key_Return}) << QString(line).insert(end, u'\n');
    QTest::newRow("left over a soft break")
        << end + 1 << keys({Qt::Key_Left, Qt::Key_Z}) << QString(line).insert(end - 1, u'z');
    QTest::newRow("right over a soft break")
        << end << keys({Qt::Key_Right, Qt::Key_Z}) << QString(line).insert(end + 1, u'z');
    QTest::newRow("two backspaces") << end + 1 << keys({Qt::Key_Backspace, Qt::Key_Backspace})
                                    << QString(line).remove(end - 2, 2);
  }
  void keysReachPastSoftBreaks() {
    QFETCH(int, position);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, expected);
    const QString line = Letters(4500);
    box->SetNotes(line);
    PutCaret(*box, position);
    keys.simulate(box.get());
    QCOMPARE(box->Notes(), expected);
    QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier);
    if (keys.size() > 1) QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->Notes(), line);
    QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    if (keys.size() > 1) QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box->Notes(), expected);
  }

  // A piece rubbed out whole leaves its soft break; what is typed there is plain text, Enter included.
  void typingInAnEmptiedPiece() {
    const QString line = Letters(4500);
    const int piece = NotesBox::UnbrokenPieceLength;
    box->SetNotes(line);
    PutCaret(*box, 2 * piece + 1, piece + 1);  // the whole second piece
    QTest::keyClick(box.get(), Qt::Key_Delete);
    QCOMPARE(box->Notes(), QString(line).remove(piece, piece));
    QTest::keyClicks(box.get(), "xy");
    QTest::keyClick(box.get(), Qt::Key_Return);
    QTest::keyClicks(box.get(), "z");
    QCOMPARE(box->Notes(), QString(line).replace(piece, piece, "xy\nz"));
  }

  // A copy across a soft break leaves it out; a long line pasted in is shown in pieces and undone in one.
  void copyAndPaste() {
    const QString line = Letters(4500);
    const int end = NotesBox::UnbrokenPieceLength;
    box->SetNotes(line);
    PutCaret(*box, end + 11, end - 10);
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), line.mid(end - 10, 20));

    const QString pasted = "first\n" + Letters(9000, 3) + "\nlast";
    QApplication::clipboard()->setText(pasted);
    PutCaret(*box, end + 11, end - 10);  // replaces the selection
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->Notes(), QString(line).replace(end - 10, 20, pasted));
    QVERIFY(LongestParagraph(*box) <= 2 * NotesBox::PieceLength);
    QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->Notes(), line);
  }

  // In the bench: notes of a million characters in one line, as a session may hold them, are shown in
  // pieces, and typing in them reaches the form's notes.
  void benchShowsLongNotesInPieces() {
    box.reset();
    TBifid_GUI form;
    kestrune::BenchWindow bench(form);
    const QString notes = Letters(1'000'000);
    form.SetNotes(notes);
    bench.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bench));
    auto* shown = bench.findChild<QPlainTextEdit*>("BenchNotes");
    QVERIFY(LongestParagraph(*shown) <= NotesBox::PieceLength);
    shown->setFocus();
    PutCaret(*shown, shown->document()->characterCount() - 1);
    QTest::keyClick(shown, Qt::Key_Period);
    QCOMPARE(form.Notes(), notes + '.');
  }

  // A paste into the bench's notes reaches the form's notes at once, a first paste into empty notes
  // included (the box's own change signal once came before it forgot the notes it had read).
  void pasteReachesTheForm() {
    box.reset();
    TBifid_GUI form;
    kestrune::BenchWindow bench(form);
    bench.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bench));
    auto* shown = bench.findChild<QPlainTextEdit*>("BenchNotes");
    shown->setFocus();
    QApplication::clipboard()->setText("FGHIK");
    QTest::keyClick(shown, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Notes(), "FGHIK");
    QTest::keyClick(shown, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Notes(), "FGHIKFGHIK");
  }

  // Typed into the bench's notes, each run of typing is one step of the form's history that keeps what
  // was typed, not the notes, and the history takes the notes back exactly.
  void typingIsUndoneInSteps() {
    box.reset();
    TBifid_GUI form;
    kestrune::BenchWindow bench(form);
    const QString notes = Letters(100'000);
    form.SetNotes(notes);
    form.UndoStack()->clear();
    bench.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bench));
    auto* shown = bench.findChild<QPlainTextEdit*>("BenchNotes");
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(shown, "end?");
    QTest::keyClick(shown, Qt::Key_Backspace);
    QTest::keyClick(shown, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(shown, "start ");
    QCOMPARE(form.Notes(), "start " + notes + "end");
    QUndoStack* history = form.UndoStack();
    QCOMPARE(history->count(), 2);
    for (int step = 0; step < history->count(); ++step) {
      const auto* kept = static_cast<const kestrune::StateStep*>(history->command(step));
      QVERIFY2(kept->StoredBytes() < 1024, qPrintable(QString::number(kept->StoredBytes())));
    }
    history->undo();
    QCOMPARE(form.Notes(), notes + "end");
    QCOMPARE(static_cast<NotesBox*>(shown)->Notes(), notes + "end");  // the box shows it too
    history->undo();
    QCOMPARE(form.Notes(), notes);
    history->redo();
    history->redo();
    QCOMPARE(form.Notes(), "start " + notes + "end");
  }
};

QTEST_MAIN(NotesBoxTest)
#include "notes_box_test.moc"
