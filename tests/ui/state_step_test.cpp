// Undo steps of a solve: a change of the notes is kept as the stretch it changed, merged typing included,
// and every undo and redo gives back exactly the solve it was made from.
// SPDX-License-Identifier: MIT
#include "ui/session/state_step.h"

#include <QTest>
#include <QUndoStack>
#include <random>
#include <vector>

using kestrune::SolveSnapshot;
using kestrune::StateStep;
using kestrune::TextChange;

Q_DECLARE_METATYPE(TextChange)

namespace {

// A solve owned as the form owns it: changes are made, then recorded as a step.
struct Owner {
  SolveSnapshot solve;
  QUndoStack history;

  void Change(const SolveSnapshot& after, StateStep::MergeKey key = StateStep::NoMerge) {
    const SolveSnapshot before = solve;
    solve = after;
    history.push(new StateStep(
        QStringLiteral("step"), before, after, [this](const SolveSnapshot& saved) { solve = saved; },
        [this] { return solve; }, key));
  }
  void Notes(const QString& notes) {
    SolveSnapshot after = solve;
    after.extras.notes = notes;
    Change(after, StateStep::NotesTyping);
  }
};

bool Same(const SolveSnapshot& a, const SolveSnapshot& b) {
  return a.state == b.state && a.extras == b.extras;
}

}  // namespace

class StateStepTest : public QObject {
  Q_OBJECT

 private slots:
  // The change between two texts is the stretch between their common ends, and it takes either text to
  // the other.
  void changeBetweenTexts_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<TextChange>("change");
    QTest::newRow("same") << "row 2"
                          << "row 2" << TextChange{5, "", ""};
    QTest::newRow("typed at the end") << "row"
                                      << "row 2" << TextChange{3, "", " 2"};
    QTest::newRow("typed inside a run") << "hello"
                                        << "helllo" << TextChange{4, "", "l", 2};
    QTest::newRow("deleted from a run") << "abab x"
                                        << "ab x" << TextChange{2, "ab", "", 2};
    QTest::newRow("deleted at the start") << "xrow"
                                          << "row" << TextChange{0, "x", ""};
    QTest::newRow("replaced in the middle") << "row A col B"
                                            << "row Q col B" << TextChange{4, "A", "Q"};
    QTest::newRow("all replaced") << "abc"
                                  << "xyz" << TextChange{0, "abc", "xyz"};
    QTest::newRow("from nothing") << ""
                                  << "notes" << TextChange{0, "", "notes"};
    QTest::newRow("to nothing") << "notes"
                                << "" << TextChange{0, "notes", ""};
    QTest::newRow("half of a surrogate pair")
        << QString::fromUtf8("a\U0001F600b") << QString::fromUtf8("a\U0001F601b")
        << TextChange{2, QString(QChar(0xDE00)), QString(QChar(0xDE01))};
  }
  void changeBetweenTexts() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(TextChange, change);
    const TextChange found = TextChange::Between(before, after);
    QCOMPARE(found.At, change.At);
    QCOMPARE(found.Removed, change.Removed);
    QCOMPARE(found.Inserted, change.Inserted);
    QCOMPARE(found.Slack, change.Slack);
    QCOMPARE(found.Undone(after), before);
    QCOMPARE(found.Redone(before), after);
  }

  // Two changes in a row are one when the second touches what the first inserted.
  void changesFollowingEachOther_data() {
    QTest::addColumn<QStringList>("texts");  // three texts, each changed into the next
    QTest::addColumn<bool>("joined");
    QTest::newRow("typing goes on") << QStringList{"row", "row ", "row 2"} << true;
    QTest::newRow("typed and taken back") << QStringList{"row", "row 2", "row"} << true;
    QTest::newRow("backspace twice") << QStringList{"row 23", "row 2", "row "} << true;
    QTest::newRow("delete forward twice") << QStringList{"row 23", "row 3", "row "} << true;
    QTest::newRow("typed before what was typed") << QStringList{"ab", "aXb", "aYXb"} << true;
    QTest::newRow("replaced over both ends") << QStringList{"abcdef", "abXXef", "aZf"} << true;
    QTest::newRow("typed before a like letter") << QStringList{"ab", "aXb", "aXbb"} << true;
    QTest::newRow("deleted in a run, typed there") << QStringList{"hello", "helo", "hexlo"} << true;
    QTest::newRow("typed elsewhere") << QStringList{"abcdef", "aXbcdef", "aXbcdeYf"} << false;
    QTest::newRow("deleted elsewhere before") << QStringList{"abcdef", "abcdXef", "bcdXef"} << false;
  }
  void changesFollowingEachOther() {
    QFETCH(QStringList, texts);
    QFETCH(bool, joined);
    const TextChange first = TextChange::Between(texts[0], texts[1]);
    const TextChange second = TextChange::Between(texts[1], texts[2]);
    const std::optional<TextChange> both = first.FollowedBy(second);
    QCOMPARE(both.has_value(), joined);
    if (!both) return;
    QCOMPARE(both->Redone(texts[0]), texts[2]);
    QCOMPARE(both->Undone(texts[2]), texts[0]);
    const TextChange direct = TextChange::Between(texts[0], texts[2]);
    QCOMPARE(both->Removed.size() + both->Inserted.size(), direct.Removed.size() + direct.Inserted.size());
  }

  // Many edits of every kind, notes typed in runs that merge and others that do not, the whole notes
  // replaced (as Open and New puzzle do) and the state and cribs changed between: undoing every step, and
  // redoing it, gives back each solve the history passed through, exactly; and so does a walk back and
  // forth at random.
  void roundTrips() {
    std::mt19937 random(20261217u);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    Owner owner;
    std::vector<SolveSnapshot> seen{owner.solve};  // the solve at each index of the history
    const auto record = [&] {
      seen.resize(std::size_t(owner.history.index()));
      seen.push_back(owner.solve);
    };
    const QString alphabet = QStringLiteral("abc \nXYZ\u00e9\u2028");
    const auto randomText = [&](int length) {
      QString text;
      for (int i = 0; i < length; ++i) text += alphabet[pick(int(alphabet.size()))];
      return text;
    };
    qsizetype caret = 0;
    for (int edit = 0; edit < 3000; ++edit) {
      QString notes = owner.solve.extras.notes;
      caret = std::clamp<qsizetype>(caret, 0, notes.size());
      switch (pick(12)) {
        case 0:  // the caret goes somewhere else
          caret = pick(int(notes.size()) + 1);
          continue;
        case 1: {  // a solve opened, or a new puzzle: the notes replaced whole, with the state and cribs
          SolveSnapshot after = owner.solve;
          after.extras.notes = pick(3) == 0 ? QString() : randomText(pick(400));
          after.extras.cribs = QStringList{randomText(4)};
          after.state.Period = pick(9);
          owner.Change(after);
          caret = 0;
          break;
        }
        case 2: {  // the square or the cribs between the typing
          SolveSnapshot after = owner.solve;
          if (pick(2) == 0) {
            after.state.KeySquare[pick(25)] = char('A' + pick(26));
          } else {
            after.extras.cribs << randomText(3);
          }
          owner.Change(after);
          break;
        }
        case 3:  // Backspace
          if (caret == 0) continue;
          owner.Notes(notes.remove(--caret, 1));
          break;
        case 4:  // Delete
          if (caret == notes.size()) continue;
          owner.Notes(notes.remove(caret, 1));
          break;
        case 5: {  // a paste over a selection
          const qsizetype length = pick(int(notes.size() - caret) + 1);
          const QString pasted = randomText(pick(30));
          owner.Notes(notes.replace(caret, length, pasted));
          caret += pasted.size();
          break;
        }
        default:  // a key typed
          owner.Notes(notes.insert(caret++, alphabet[pick(int(alphabet.size()))]));
          break;
      }
      record();
    }
    QCOMPARE(owner.history.count() + 1, qsizetype(seen.size()));
    QVERIFY2(owner.history.count() < 1500, "typing never merged");

    for (int index = owner.history.count(); index > 0; --index) {
      owner.history.undo();
      QVERIFY2(Same(owner.solve, seen[std::size_t(index - 1)]), qPrintable(QString::number(index - 1)));
    }
    for (int index = 1; index <= owner.history.count(); ++index) {
      owner.history.redo();
      QVERIFY2(Same(owner.solve, seen[std::size_t(index)]), qPrintable(QString::number(index)));
    }
    for (int jump = 0; jump < 200; ++jump) {
      const int index = pick(owner.history.count() + 1);
      owner.history.setIndex(index);
      QVERIFY2(Same(owner.solve, seen[std::size_t(index)]), qPrintable(QString::number(index)));
    }
  }

  // A step of the notes costs what changed, not the notes: a key, or a pasted line, in notes of 200,000
  // characters keeps a few hundred bytes, and typing merged into one step keeps what was typed.
  void aStepCostsItsChange_data() {
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("removed");
    QTest::newRow("one key at the end") << 200000 << "x" << 0;
    QTest::newRow("one key at the start") << 0 << "x" << 0;
    QTest::newRow("backspace in the middle") << 100000 << "" << 1;
    QTest::newRow("a line pasted") << 150000 << QString(2000, u'p') << 0;
    QTest::newRow("a stretch replaced") << 5000 << "short" << 10000;
  }
  void aStepCostsItsChange() {
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(int, removed);
    Owner owner;
    QString notes(200000, u'n');
    for (qsizetype i = 0; i < notes.size(); i += 7) notes[i] = u' ';
    owner.Change({{}, {{}, notes, {}}});
    QString after = notes;
    owner.Notes(after.replace(at, removed, typed));
    const auto* step = static_cast<const StateStep*>(owner.history.command(1));
    const qsizetype change = (typed.size() + removed) * qsizetype(sizeof(QChar));
    QVERIFY2(step->StoredBytes() <= 512 + change, qPrintable(QString::number(step->StoredBytes())));
    after.detach();
    QVERIFY(owner.solve.extras.notes.isDetached());  // no step shares the notes as they are

    // Typing on, without a pause, merges into that step, which grows with what was typed.
    for (int key = 0; key < 100; ++key) {
      const qsizetype caret = at + typed.size() + key;
      owner.Notes(after.insert(caret, u'k'));
    }
    QCOMPARE(owner.history.count(), 2);
    QVERIFY2(step->StoredBytes() <= 512 + change + 100 * qsizetype(sizeof(QChar)),
             qPrintable(QString::number(step->StoredBytes())));
    owner.history.undo();
    QCOMPARE(owner.solve.extras.notes, notes);
    owner.history.redo();
    QCOMPARE(owner.solve.extras.notes, after);
  }
};

QTEST_MAIN(StateStepTest)
#include "state_step_test.moc"
