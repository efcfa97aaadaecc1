// The Recover dialog's list of copies, with Recover, Discard and Cancel.
// SPDX-License-Identifier: MIT
#include "ui/session/recover_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace kestrune {

// Shows recovery copies as a list and hands back the path of the one picked. Row i of list_ stands
// for copies_[i], and both Chosen and DiscardChosen index the vector by the current row, so rows
// must not be sorted, added or removed on one side alone. Accepting ends the dialog with a row to
// read, while discarding asks first, shrinks vector and list together and leaves the dialog open
// until the last copy is gone. DescribeRecoveryCopy supplies the text of the rows.
RecoverDialog::RecoverDialog(std::vector<RecoveryCopy> copies, QWidget* parent)
    : QDialog(parent), copies_(std::move(copies)), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("RecoverDialog"));
  setWindowTitle(tr("Recover a session"));
  auto* layout = new QVBoxLayout(this);
  auto* label =
      new QLabel(tr("These solves were not saved when their Kestrune ended. Choose one to recover:"), this);
  label->setWordWrap(true);
  list_->setObjectName(QStringLiteral("RecoveryList"));
  list_->setAccessibleName(tr("Recovery copies"));
  label->setBuddy(list_);
  for (const RecoveryCopy& copy : copies_) {
    auto* item = new QListWidgetItem(DescribeRecoveryCopy(copy), list_);
    QString tip = QDir::toNativeSeparators(copy.file.isEmpty() ? copy.path : copy.file);
    if (copy.unfinished)
      tip += u'\n' + tr("Its Kestrune ended while writing this copy; it reads whole and holds the solve as "
                        "it was last.");
    item->setToolTip(tip);
  }
  list_->setCurrentRow(0);
  list_->setMinimumWidth(list_->sizeHintForColumn(0) + 40);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* recover = buttons->addButton(tr("&Recover"), QDialogButtonBox::AcceptRole);
  recover->setObjectName(QStringLiteral("RecoverButton"));
  // ActionRole makes the button box emit neither accepted nor rejected, so this button leaves the
  // dialog open and needs a connection of its own.
  QPushButton* discard = buttons->addButton(tr("&Discard…"), QDialogButtonBox::ActionRole);
  discard->setObjectName(QStringLiteral("DiscardButton"));
  buttons->addButton(QDialogButtonBox::Cancel);
  recover->setDefault(true);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
  connect(discard, &QPushButton::clicked, this, &RecoverDialog::DiscardChosen);
}

QString RecoverDialog::Chosen() const {
  const int row = list_->currentRow();
  // The row alone is not enough: it stays set after Cancel, and is -1 once the list is empty.
  if (result() != QDialog::Accepted || row < 0 || row >= int(copies_.size())) return {};
  return copies_[std::size_t(row)].path;
}

void RecoverDialog::DiscardChosen() {
  const int row = list_->currentRow();
  if (row < 0) return;
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  tr("Discard the recovery copy of %1? Its solve cannot be recovered afterwards.")
                      .arg(QLocale().toString(copies_[std::size_t(row)].written, QLocale::ShortFormat)),
                  QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Cancel);
  if (box.exec() != QMessageBox::Discard) return;
  RecoveryStore::Discard(copies_[std::size_t(row)].path);
  copies_.erase(copies_.begin() + row);
  // takeItem gives up ownership, hence the delete. Later entries move up by one on both sides:
  // after discarding row 1 of three, the old third copy is row 1 and copies_[1].
  delete list_->takeItem(row);
  if (copies_.empty()) reject();
}

QString DescribeRecoveryCopy(const RecoveryCopy& copy) {
  const QString when = QLocale().toString(copy.written, QLocale::ShortFormat);
  // A copy that could not be read has nothing in its other fields, so the reason takes their
  // place.
  if (!copy.fault.isEmpty()) return RecoverDialog::tr("%1 — cannot be read: %2").arg(when, copy.fault);
  const QString text = copy.cipherStart.isEmpty() ? RecoverDialog::tr("no ciphertext")
                                                  : copy.cipherStart + QStringLiteral("…");
  const QString period =
      copy.period >= 1 ? RecoverDialog::tr("period %1").arg(copy.period) : RecoverDialog::tr("no period");
  const QString cells = RecoverDialog::tr("%1 of 25 cells").arg(copy.cells);
  const QString file =
      copy.file.isEmpty() ? RecoverDialog::tr("never saved") : QFileInfo(copy.file).fileName();
  // One arg call fills the five places in a single pass, so a "%1" inside a file name stays as it
  // is.
  const QString line = QStringLiteral("%1 — %2 — %3 — %4 — %5").arg(when, text, period, cells, file);
  return copy.unfinished ? RecoverDialog::tr("%1 — unfinished, its newest state").arg(line) : line;
}

}  // namespace kestrune
