// The bench's crib view: where a probable word can stand in the ciphertext, what each placement forces,
// and the cribs kept while solving.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/crib_board.h"
#include "core/solver_state.h"
#include "ui/bench/derived_from.h"
#include "ui/session/placed_crib.h"

template <typename T>
class QFutureWatcher;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QThreadPool;
class QTreeView;

namespace kestrune {

// The chosen placement, or Period 0 for none.
struct CribPreview {
  std::int32_t Period = 0;
  std::int32_t Offset = 0;
  QString Crib;         // the crib's letters, upper case, as placed
  QString ForcedCells;  // 25 characters: a forced letter, or '.' where nothing is forced
  DerivedFrom From;     // the ciphertext the placement was found in
};

class PlacementModel;

// A crib field whose placements (period, offset, score, the ciphertext under the crib, the cells it
// forces) follow every keystroke, for the current period or for every period from 2 to 20, strongest first
// and at most the best 200. Under the current period each placement is read together with the cribs placed
// on the board: those the board refuses come last, greyed, with the reason, and the rest are ranked by the
// joint reading. Choosing a placement shows its equations and announces a preview; Apply (the button, or
// Enter in the list) asks for its forced cells to be written, Place for it to go on the board; neither is
// offered for a placement the board refuses. Beside it, the cribs kept while solving. It never changes the
// solver state itself.
class CribView : public QWidget {
  Q_OBJECT

 public:
  explicit CribView(QWidget* parent = nullptr);
  ~CribView() override;

  // Takes the state the placements are computed on (a copy, replaced by every call). Placements are
  // computed again only when the ciphertext, the square, the period range or the crib differ from the
  // last computation, and in a worker thread, so that neither typing here nor a change in the other
  // window waits for them; until they arrive Apply is off, the list shows the rows it had, and the note
  // says so when the crib, the text or the periods changed. While the
  // view is hidden nothing is computed until it is shown. A chosen placement stays chosen while it is still
  // listed for the same crib.
  void refresh(const bifid::SolverState& state);

  // Takes the cribs placed on the board, each under its own period: those of the state's period are read
  // with every placement of that period, as a change of the square is (computed again, Apply off until
  // the list comes).
  void setPlacedCribs(const PlacedCribList& placed);

  // The kept cribs, in the order shown.
  QStringList cribs() const;
  // Replaces the kept cribs (restoring a solve); emits nothing, since the list then says what its owner
  // already holds. Entries are kept as given, duplicates and empty ones dropped.
  void setCribs(const QStringList& cribs);
  // Empties the crib field, as for a new puzzle.
  void clearCrib();

 signals:
  // The chosen placement changed; Period 0 when none is chosen.
  void previewChanged(const kestrune::CribPreview& preview);
  // The user asked to write these forced cells: 25 characters, '.' where a cell is to be left as it is.
  void applyRequested(const QString& forcedCells);
  // The kept cribs changed by the user's Keep or Remove.
  void cribsChanged(const QStringList& cribs);
  // The user asked to put the chosen placement on the board: the crib's letters at offset under period.
  void placeRequested(const QString& crib, std::int32_t period, std::int32_t offset);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a list of placements is computed from.
  struct Inputs {
    std::string Cipher;
    std::string Square;
    std::string Crib;  // the field's letters, upper case
    std::int32_t First = 0;
    std::int32_t Last = 0;
    bool Blank = true;                     // the field is empty, not merely without letters
    std::int32_t Period = 0;               // the state's period, under which the board stands
    std::vector<bifid::PlacedCrib> Board;  // the cribs placed under that period
    bool operator==(const Inputs&) const = default;
  };
  struct Placed;  // a finished computation

  // In a thread of pool: the placements for inputs, the strongest kept; stops early, incomplete, once
  // latest differs from generation.
  static Placed PlaceStrongest(QThreadPool* pool, const Inputs& inputs, const std::atomic<int>* latest,
                               int generation);
  // Why there is nothing to place, or nothing when there is.
  static QString Unplaceable(const Inputs& inputs);
  // "with period 7", "in periods 2 to 20".
  static QString Where(const Inputs& inputs);

  // Notes that an input changed and updates now when the view is shown.
  void Changed();
  // Asks for the placements of the current inputs: answered at once when there is nothing to place,
  // otherwise by a worker thread, one computation at a time; inputs that change meanwhile are taken up
  // when it finishes, and results for inputs no longer current are dropped.
  void Update();
  void Start();
  void Finished();
  // Shows a finished list, keeping the chosen placement when the same crib still fits there.
  void Show(Placed placed);
  void ShowChosen();
  void SetNote(const QString& text);
  void Emit(const CribPreview& preview);
  void Apply();
  void Place();
  void Keep();
  void Remove();
  void TakeKept(const QModelIndex& index);

  // The last state handed to refresh and the placed cribs: the input of the next computation.
  bifid::SolverState input_{};
  PlacedCribList placed_;
  bool stale_ = false;

  Inputs requested_;  // the inputs last asked for
  Inputs shownFor_;   // the inputs of the list shown
  bool running_ = false;
  std::atomic<int> generation_ = 0;  // counts changes of requested_, read by the worker
  QFutureWatcher<Placed>* watcher_;
  QThreadPool* pool_;  // the placements' own threads, waited for when the view goes

  CribPreview shown_;  // the preview last announced

  QLineEdit* field_;
  QComboBox* scope_;
  QLabel* note_;
  PlacementModel* model_;
  QTreeView* list_;
  QPushButton* apply_;
  QPushButton* place_;
  QPlainTextEdit* equations_;
  QStringListModel* keptModel_;
  // What setCribs last took and the kept list it left, so that the same list given again, the kept list
  // unchanged since, costs nothing (lists that share their data compare at once).
  QStringList cribsGiven_;
  QStringList keptGiven_;
  QListView* kept_;
  QPushButton* keep_;
  QPushButton* remove_;
};

}  // namespace kestrune

Q_DECLARE_METATYPE(kestrune::CribPreview)
