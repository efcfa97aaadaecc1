// Steps of the undo history that keep what a change altered, the notes' as one stretch.
// SPDX-License-Identifier: MIT
#include "ui/session/state_step.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrune {

namespace {

// The change with what its two texts share at either end taken off: a change that undoes itself keeps
// nothing.
TextChange Trimmed(TextChange change) {
  const qsizetype shorter = std::min(change.Removed.size(), change.Inserted.size());
  qsizetype start = 0;
  while (start < shorter && change.Removed[start] == change.Inserted[start]) ++start;
  qsizetype end = 0;
  while (end < shorter - start &&
         change.Removed[change.Removed.size() - 1 - end] == change.Inserted[change.Inserted.size() - 1 - end])
    ++end;
  if (start == 0 && end == 0) return change;
  return {change.At + start, change.Removed.mid(start, change.Removed.size() - start - end),
          change.Inserted.mid(start, change.Inserted.size() - start - end)};
}

// How many places left of at a stretch of length inside text can move and leave text as it is: as
// long as the character before it is the stretch's last.
qsizetype SlackOf(const QString& text, qsizetype at, qsizetype length) {
  if (length == 0) return 0;
  qsizetype slack = 0;
  while (at - 1 - slack >= 0 && text[at - 1 - slack] == text[at + length - 1 - slack]) ++slack;
  return slack;
}

// A change that only inserts or only removes, moved by places to the left within its slack: the moved
// stretch is the same text turned round.
TextChange MovedLeft(const TextChange& change, qsizetype places) {
  const auto turned = [places](const QString& text) {
    if (text.isEmpty()) return text;
    const qsizetype turn = places % text.size();
    return text.right(turn) + text.left(text.size() - turn);
  };
  return {change.At - places, turned(change.Removed), turned(change.Inserted), change.Slack - places};
}

}  // namespace

TextChange TextChange::Between(const QString& before, const QString& after) {
  if (before.isSharedWith(after)) return {before.size(), {}, {}};
  // Compared a block at a time: notes of a million characters are compared after every key.
  constexpr qsizetype Block = 256;
  const qsizetype shorter = std::min(before.size(), after.size());
  const QChar* a = before.constData();
  const QChar* b = after.constData();
  qsizetype start = 0;
  while (start + Block <= shorter && std::memcmp(a + start, b + start, Block * sizeof(QChar)) == 0)
    start += Block;
  while (start < shorter && a[start] == b[start]) ++start;
  const QChar* aEnd = a + before.size();
  const QChar* bEnd = b + after.size();
  qsizetype end = 0;
  while (end + Block <= shorter - start &&
         std::memcmp(aEnd - end - Block, bEnd - end - Block, Block * sizeof(QChar)) == 0)
    end += Block;
  while (end < shorter - start && aEnd[-1 - end] == bEnd[-1 - end]) ++end;
  TextChange change{start, before.mid(start, before.size() - start - end),
                    after.mid(start, after.size() - start - end)};
  if (change.Removed.isEmpty()) change.Slack = SlackOf(after, start, change.Inserted.size());
  if (change.Inserted.isEmpty()) change.Slack = SlackOf(before, start, change.Removed.size());
  return change;
}

QString TextChange::Undone(const QString& after) const {
  Q_ASSERT(QStringView(after).mid(At, Inserted.size()) == Inserted);
  if (Removed.isEmpty() && Inserted.isEmpty()) return after;
  QString before = after;
  return before.replace(At, Inserted.size(), Removed);
}

QString TextChange::Redone(const QString& before) const {
  Q_ASSERT(QStringView(before).mid(At, Removed.size()) == Removed);
  if (Removed.isEmpty() && Inserted.isEmpty()) return before;
  QString after = before;
  return after.replace(At, Removed.size(), Inserted);
}

std::optional<TextChange> TextChange::FollowedBy(const TextChange& next) const {
  // In the text between the two changes, this one's text lies at [At, insertedEnd) and next's stretch
  // at [next.At, removedEnd).
  const qsizetype insertedEnd = At + Inserted.size();
  const qsizetype removedEnd = next.At + next.Removed.size();
  if (next.At > insertedEnd) {
    if (next.At - insertedEnd > next.Slack) return std::nullopt;
    return FollowedBy(MovedLeft(next, next.At - insertedEnd));
  }
  if (removedEnd < At) {
    if (At - removedEnd > Slack) return std::nullopt;
    return MovedLeft(*this, At - removedEnd).FollowedBy(next);
  }
  // The stretch both cover, in that text, is read from the two changes' own texts: this one's Inserted
  // where it lies, next's Removed around it.
  TextChange joined;
  joined.At = std::min(At, next.At);
  // The text before both: next's Removed before and after this one's stretch, with this one's Removed.
  if (next.At < At) joined.Removed += QStringView(next.Removed).first(At - next.At);
  joined.Removed += Removed;
  if (removedEnd > insertedEnd) joined.Removed += QStringView(next.Removed).sliced(insertedEnd - next.At);
  // The text after both: this one's Inserted before and after next's stretch, with next's Inserted.
  if (next.At > At) joined.Inserted += QStringView(Inserted).first(next.At - At);
  joined.Inserted += next.Inserted;
  if (insertedEnd > removedEnd) joined.Inserted += QStringView(Inserted).sliced(removedEnd - At);
  return Trimmed(std::move(joined));
}

struct StateStep::States {
  bifid::SolverState before;
  bifid::SolverState after;
};

StateStep::StateStep(const QString& text, const SolveSnapshot& before, const SolveSnapshot& after,
                     Restore restore, Current current, MergeKey mergeKey)
    : QUndoCommand(text),
      notes_(TextChange::Between(before.extras.notes, after.extras.notes)),
      restore_(std::move(restore)),
      current_(std::move(current)),
      mergeKey_(mergeKey) {
  if (!(before.state == after.state)) states_ = std::make_unique<States>(States{before.state, after.state});
  if (before.extras.cribs != after.extras.cribs) cribs_.emplace(before.extras.cribs, after.extras.cribs);
  if (before.extras.placed != after.extras.placed) placed_.emplace(before.extras.placed, after.extras.placed);
  sinceLastChange_.start();
}

StateStep::~StateStep() = default;

SolveSnapshot StateStep::Side(bool before) const {
  SolveSnapshot solve = current_();
  if (states_) solve.state = before ? states_->before : states_->after;
  if (cribs_) solve.extras.cribs = before ? cribs_->first : cribs_->second;
  if (placed_) solve.extras.placed = before ? placed_->first : placed_->second;
  solve.extras.notes = before ? notes_.Undone(solve.extras.notes) : notes_.Redone(solve.extras.notes);
  return solve;
}

void StateStep::undo() {
  done_ = false;
  restore_(Side(true));
}

void StateStep::redo() {
  if (std::exchange(done_, false)) return;  // pushed after the change was made
  restore_(Side(false));
}

bool StateStep::mergeWith(const QUndoCommand* other) {
  // The stack asks only about a step of the same key that was just pushed, on top of this one. Only
  // changes of the notes alone merge.
  const auto* next = static_cast<const StateStep*>(other);
  if (sinceLastChange_.elapsed() > MergePause) return false;
  if (states_ || cribs_ || placed_ || next->states_ || next->cribs_ || next->placed_) return false;
  std::optional<TextChange> joined = notes_.FollowedBy(next->notes_);
  if (!joined) return false;
  notes_ = std::move(*joined);
  sinceLastChange_.restart();
  return true;
}

qsizetype StateStep::StoredBytes() const {
  const auto list = [](const QStringList& texts) {
    qsizetype bytes = texts.size() * qsizetype(sizeof(QString));
    for (const QString& text : texts) bytes += text.size() * qsizetype(sizeof(QChar));
    return bytes;
  };
  const auto placed = [](const PlacedCribList& cribs) {
    qsizetype bytes = cribs.size() * qsizetype(sizeof(PlacedCribEntry));
    for (const PlacedCribEntry& crib : cribs) bytes += crib.Crib.size() * qsizetype(sizeof(QChar));
    return bytes;
  };
  qsizetype bytes = qsizetype(sizeof *this) + text().size() * qsizetype(sizeof(QChar));
  bytes += (notes_.Removed.size() + notes_.Inserted.size()) * qsizetype(sizeof(QChar));
  if (states_) bytes += qsizetype(sizeof(States));
  if (cribs_) bytes += list(cribs_->first) + list(cribs_->second);
  if (placed_) bytes += placed(placed_->first) + placed(placed_->second);
  return bytes;
}

}  // namespace kestrune
