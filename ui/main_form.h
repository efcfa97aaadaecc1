// The main window: the Designer form, its handlers, and the redraw from the solver state.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/solver_state.h"

class QPlainTextEdit;
namespace Ui {
class TBifid_GUI;  // generated from main_form.ui
}

class TBifid_GUI : public QWidget {
  Q_OBJECT

 public:
  explicit TBifid_GUI(QWidget* parent = nullptr);
  ~TBifid_GUI() override;

  // The solver state, read-only, for tests and tools that compare the window with it.
  const bifid::SolverState& State() const { return state_; }

  // Fills the key square with empty cells.
  void FormCreate();
  // Replaces the worksheet's text with the clipboard's and takes its ciphertext in; redraws nothing.
  // A very long text is shown by its start with a line that says how much of it that is. Tells the user
  // when the text did not fit.
  void PasteClick();
  // Takes the selected period (none while the user types) and redraws; a text that is no number is
  // reported and changes nothing.
  void ComboBox1Change();
  // Stores the character just before the caret into the cell it stands by, recomputes the plaintext
  // when the character counts, and redraws. Runs for a key released in the square whose press the square
  // also had.
  void SquareKeyUp();
  // Rewrites the square (red when a letter repeats) and the worksheet from the solver state.
  void Redraw();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RedrawSquare();
  void PeriodEdited();

  std::unique_ptr<Ui::TBifid_GUI> ui;
  bifid::SolverState state_;
  std::vector<quint64> keysDownInSquare_;  // keys whose press the square had and whose release it awaits
  bool compositionAwaitsRelease_ = false;  // an input method put a character in; its key is not up yet
};

namespace kestrune {

// Shows an error's message the way the program reports every failure: a stop icon, one OK button, the
// application's name as caption, and a full stop added when the message ends in a character after ".".
void ShowException(QWidget* parent, const std::exception& error);

// Shows text in a text box the way every redraw does: the text replaced whole (skipped when it is already
// there) and the caret put after it.
void ReplaceText(QPlainTextEdit* box, const QString& text);

}  // namespace kestrune
