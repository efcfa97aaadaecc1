// The crib view's placements as a table model, and the delegate that draws them.
// SPDX-License-Identifier: MIT
#include "ui/bench/placement_model.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <utility>

namespace kestrune {

// Starts from a board of empty cells and copies over just the cipher letters, so any other value
// in forced reads as an empty cell. The caller must supply CellCount characters; no terminator is
// looked for.
QString ForcedText(const char* forced) {
  QString cells(bifid::CellCount, QChar(bifid::EmptyCell));
  for (int cell = 0; cell < bifid::CellCount; ++cell) {
    if (bifid::IsCipherLetter(forced[cell])) cells[cell] = QChar::fromLatin1(forced[cell]);
  }
  return cells;
}

// Applies the same letter test as ForcedText, so the number in the list agrees with the letters on
// the board.
int ForcedCount(const char* forced) {
  return int(
      std::count_if(forced, forced + bifid::CellCount, [](char c) { return bifid::IsCipherLetter(c); }));
}

// A model reset makes attached views drop their selection and current row, so Refill is the
// gentler way when the placements are the same.
void PlacementModel::Reset(std::vector<bifid::CribPlacement> rows, const std::string& cipher,
                           std::size_t cribLength) {
  beginResetModel();
  rows_ = std::move(rows);
  cipher_ = cipher;
  cribLength_ = cribLength;
  clashing_ = int(std::count_if(rows_.begin(), rows_.end(),
                                [](const bifid::CribPlacement& p) { return !p.Clash.empty(); }));
  endResetModel();
}

// Swaps in new scores, forced cells and clashes only if every row keeps its period and offset, in
// the same order; selected rows then still mean the same placement. On false, rows is untouched
// and can go on to Reset. The ciphertext and crib length stay as Reset left them, so a change of
// either needs Reset.
bool PlacementModel::Refill(std::vector<bifid::CribPlacement>& rows) {
  if (rows.empty() || rows.size() != rows_.size()) return false;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].Period != rows_[row].Period || rows[row].Offset != rows_[row].Offset) return false;
  }
  rows_ = std::move(rows);
  clashing_ = int(std::count_if(rows_.begin(), rows_.end(),
                                [](const bifid::CribPlacement& p) { return !p.Clash.empty(); }));
  // No roles are named, which tells views that colours and tips may have changed as well as text.
  emit dataChanged(index(0, 0), index(rowCount({}) - 1, ColumnCount - 1));
  return true;
}

// The pointer leads into rows_, so it must not be kept across a Reset or Refill.
const bifid::CribPlacement* PlacementModel::At(int row) const {
  return row >= 0 && row < int(rows_.size()) ? &rows_[std::size_t(row)] : nullptr;
}

// Gives the first match, or -1, which At answers with null.
int PlacementModel::Find(std::int32_t period, std::int32_t offset) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].Period == period && rows_[row].Offset == offset) return int(row);
  }
  return -1;
}

int PlacementModel::Clashing() const { return clashing_; }

// A table has no child rows, so a valid parent counts none.
int PlacementModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int PlacementModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlacementModel::data(const QModelIndex& index, int role) const {
  const bifid::CribPlacement* placement = At(index.row());
  if (placement == nullptr) return {};
  const bool clashes = !placement->Clash.empty();
  if (role == Qt::TextAlignmentRole)
    return index.column() == CipherColumn || index.column() == BoardColumn
               ? QVariant()
               : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::ForegroundRole && clashes)
    return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
  // The clash text is set after "it", so it must read as the rest of a sentence.
  if (role == Qt::ToolTipRole && clashes)
    return tr("Cannot stand with the placed cribs: it %1.").arg(QString::fromStdString(placement->Clash));
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  switch (index.column()) {
    case PeriodColumn:
      return placement->Period;
    case OffsetColumn:
      return placement->Offset;
    case ScoreColumn:
      return QString::number(placement->Score, 'f', 2);
    case CipherColumn: {
      // substr throws when its start lies past the end, hence the clamp. With 10 letters and a
      // crib of 4, offset 8 shows the last 2 letters and offset 12 shows none.
      const auto start = std::min(std::size_t(std::max(placement->Offset, 0)), cipher_.size());
      const std::string under = cipher_.substr(start, cribLength_);
      return QString::fromLatin1(under.data(), qsizetype(under.size()));
    }
    case ForcesColumn:
      return ForcedCount(placement->ForcedCells);
    case BoardColumn:
      return QString::fromStdString(placement->Clash);
    default:
      return {};
  }
}

QVariant PlacementModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case PeriodColumn:
      return tr("Period");
    case OffsetColumn:
      return tr("Offset");
    case ScoreColumn:
      return tr("Score");
    case CipherColumn:
      return tr("Ciphertext");
    case ForcesColumn:
      return tr("Forces");
    case BoardColumn:
      return tr("Against the placed cribs");
    default:
      return {};
  }
}

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // With the text taken out, the style draws the rest of the cell, such as its selection, and the
  // text is drawn below from the cached layout.
  const QString text = std::exchange(item.text, QString());
  const QWidget* widget = item.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  if (text.isEmpty()) return;

  const QStaticText& laidOut = LaidOut(text, item.font);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, widget) + 1;
  const QRect room = item.rect.adjusted(margin, 0, -margin, 0);
  const QSizeF size = laidOut.size();
  // QRect::right() is one less than the true edge: a room from 4, 50 wide, has right() 53, so text
  // 30 wide starts at 24.
  const qreal x = item.displayAlignment & Qt::AlignRight ? room.right() + 1 - size.width() : room.left();
  const bool selected = item.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      item.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
  painter->save();
  // Text too long for the cell is cut here, without an ellipsis.
  painter->setClipRect(room);
  painter->setFont(item.font);
  // The row's own ink (a greyed placement's) comes in the palette's text colour.
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawStaticText(QPointF(x, room.top() + (room.height() - size.height()) / 2), laidOut);
  painter->restore();
}

// The reference holds only until the next call, which may clear or grow the cache.
const QStaticText& CachedTextDelegate::LaidOut(const QString& text, const QFont& font) const {
  // Layouts belong to one font, so a new font empties the cache. The size is tested before
  // inserting, so it peaks at 4097 entries.
  if (font != font_ || cache_.size() > 4096) {  // a bound on what a long session gathers
    cache_.clear();
    font_ = font;
  }
  auto found = cache_.find(text);
  if (found == cache_.end()) {
    found = cache_.insert(text, QStaticText(text));
    // Keeps text that looks like markup from being read as rich text.
    found->setTextFormat(Qt::PlainText);
    // Laying out with the cell's font now makes the size() that paint reads right for that font.
    found->prepare(QTransform(), font);
  }
  return *found;
}

}  // namespace kestrune
