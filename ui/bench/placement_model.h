// The crib view's list of placements: a table model of one row per placement, strongest first, those that
// clash with the placed cribs greyed at the end with the reason, and the delegate that draws its rows.
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/crib.h"

namespace kestrune {

class PlacementModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    PeriodColumn,
    OffsetColumn,
    ScoreColumn,
    CipherColumn,
    ForcesColumn,
    BoardColumn,
    ColumnCount
  };

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces every row in one reset, which costs the view one relayout however many rows change. cipher is
  // the text the rows were placed in, cribLength the crib's letters.
  void Reset(std::vector<bifid::CribPlacement> rows, const std::string& cipher, std::size_t cribLength);

  // Takes rows that name the same placements in the same order, as a change of the square gives: only
  // their figures change, so the list is repainted without being laid out again and keeps its choice.
  // False, taking nothing, when the placements differ.
  bool Refill(std::vector<bifid::CribPlacement>& rows);

  // The placement in a row, or nullptr outside the list.
  const bifid::CribPlacement* At(int row) const;
  // The row of the placement at period and offset, or -1 when it is not listed.
  int Find(std::int32_t period, std::int32_t offset) const;
  // How many rows clash with the placed cribs: the last ones.
  int Clashing() const;

  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  // Display and accessible text per column; a clashing row in the disabled text colour, with its reason
  // as the tooltip of every cell.
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<bifid::CribPlacement> rows_;
  std::string cipher_;
  std::size_t cribLength_ = 0;
  int clashing_ = 0;
};

// Draws each cell's text from a cache of laid-out texts. The list is redrawn whole at every keystroke in
// the crib field, and laying out the same numbers and letters again each time was most of the view's
// share of that keystroke. Background, selection and focus are drawn by the style as usual.
class CachedTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QStaticText& LaidOut(const QString& text, const QFont& font) const;

  mutable QHash<QString, QStaticText> cache_;
  mutable QFont font_;
};

// The 25 cells a placement forces, '.' where it forces nothing.
QString ForcedText(const char* forced);
// How many cells a placement forces.
int ForcedCount(const char* forced);

}  // namespace kestrune
