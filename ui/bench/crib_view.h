// The bench's crib view: where a probable word can stand in the ciphertext, what each placement forces,
// and the cribs kept while solving.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <string>

#include "core/solver_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QTreeView;

namespace kestrune {

// The chosen placement, or Period 0 for none.
struct CribPreview {
  std::int32_t Period = 0;
  std::int32_t Offset = 0;
  QString Crib;         // the crib's letters, upper case, as placed
  QString ForcedCells;  // 25 characters: a forced letter, or '.' where nothing is forced
};

class PlacementModel;

// A crib field whose placements (period, offset, score, the ciphertext under the crib, the cells it
// forces) follow every keystroke, for the current period or for every period from 2 to 20, strongest first
// and at most the best 200. Choosing a placement shows its equations and announces a preview; Apply (the
// button, or Enter in the list) asks for its forced cells to be written. Beside it, the cribs kept while
// solving. It never changes the solver state itself.
class CribView : public QWidget {
  Q_OBJECT

 public:
  explicit CribView(QWidget* parent = nullptr);
  ~CribView() override;

  // Takes the state the placements are computed on (a copy, replaced by every call). Placements are
  // computed again only when the ciphertext, the square, the period range or the crib differ from the
  // last computation; while the view is hidden nothing is computed until it is shown. A chosen placement
  // stays chosen while it is still listed for the same crib.
  void refresh(const bifid::SolverState& state);

  // The kept cribs, in the order shown.
  QStringList cribs() const;
  // Replaces the kept cribs (restoring a solve); emits nothing, since the list then says what its owner
  // already holds. Entries are kept as given, duplicates and empty ones dropped.
  void setCribs(const QStringList& cribs);

 signals:
  // The chosen placement changed; Period 0 when none is chosen.
  void previewChanged(const kestrune::CribPreview& preview);
  // The user asked to write these forced cells: 25 characters, '.' where a cell is to be left as it is.
  void applyRequested(const QString& forcedCells);
  // The kept cribs changed by the user's Keep or Remove.
  void cribsChanged(const QStringList& cribs);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Notes that an input changed and updates now when the view is shown.
  void Changed();
  // Recomputes the placements when their inputs changed, refills the list and the note, and keeps the
  // chosen placement when it is still there.
  void Update();
  void ShowChosen();
  void Emit(const CribPreview& preview);
  void Apply();
  void Keep();
  void Remove();
  void TakeKept(const QModelIndex& index);

  // The last state handed to refresh: the input of the next computation.
  bifid::SolverState input_{};
  bool stale_ = false;

  // What the listed placements were computed from.
  std::string computedCipher_;
  std::string computedSquare_;
  std::string computedCrib_;
  std::int32_t computedFirst_ = -1;
  std::int32_t computedLast_ = -1;
  bool computedBlank_ = false;  // the field was empty, not merely without letters

  CribPreview shown_;  // the preview last announced

  QLineEdit* field_;
  QComboBox* scope_;
  QLabel* note_;
  PlacementModel* model_;
  QTreeView* list_;
  QPushButton* apply_;
  QPlainTextEdit* equations_;
  QStringListModel* keptModel_;
  QListView* kept_;
  QPushButton* keep_;
  QPushButton* remove_;
};

}  // namespace kestrune

Q_DECLARE_METATYPE(kestrune::CribPreview)
