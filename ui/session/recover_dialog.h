// The Recover dialog: the solves that ended runs left unsaved, one to take over or to discard.
// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ui/session/recovery.h"

class QListWidget;

namespace kestrune {

// Lists copies (RecoveryStore::EndedCopies, at least one), one line each as DescribeRecoveryCopy says,
// the first chosen. Recover (or Enter, or a double click) accepts the chosen one; Discard removes it at the
// user's word, after asking, and the dialog closes as cancelled when none is left; Cancel and Escape
// close it.
class RecoverDialog : public QDialog {
  Q_OBJECT

 public:
  RecoverDialog(std::vector<RecoveryCopy> copies, QWidget* parent);

  // The copy chosen when the dialog was accepted; empty when none is.
  QString Chosen() const;

 private:
  void DiscardChosen();

  std::vector<RecoveryCopy> copies_;
  QListWidget* list_;
};

// One line of the list: when the copy was written, the start of its ciphertext, its period, its filled
// cells and its session file ("never saved" without one), or why it cannot be read; an unfinished copy
// is marked as such.
QString DescribeRecoveryCopy(const RecoveryCopy& copy);

}  // namespace kestrune
