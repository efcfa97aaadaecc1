// The bench's status line: what the square still lacks, how much of the plaintext is fixed, letter counts
// on request, and what a paste left unread.
#pragma once

#include <QStatusBar>

#include "core/solver_state.h"

class QLabel;
class QToolButton;

namespace kestrune {

// One line under the bench (two while the letter counts are shown): the ciphertext letters in no cell
// yet, how many plaintext positions the square fixes ("131 of 174"), and, when the pasted text held
// lower-case letters, how many (only capitals are read as ciphertext). The "Letter counts" button shows or
// hides how often each letter occurs in the ciphertext.
class StatusLine : public QStatusBar {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void refresh(const bifid::SolverState& state);

 protected:
  // A new palette (a dark desktop) recolours the paste note.
  void changeEvent(QEvent* event) override;

 private:
  void ShowCounts();
  // Colours the paste note for the palette in use.
  void ShowNoteColour();

  QLabel* missing_;
  QLabel* fixed_;
  QLabel* pasteNote_;
  QToolButton* countsButton_;
  QLabel* counts_;
  // The ciphertext the counts are taken from, as last refreshed; counted only while they are shown.
  QByteArray cipher_;
};

}  // namespace kestrune
