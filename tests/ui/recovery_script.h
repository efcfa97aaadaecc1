// A series of edits of every kind (real clicks and keys, the form's operations, cribs and notes, an undo),
// played by the program that is killed and by the test that checks what was recovered.
// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <functional>
#include <vector>

#include "ui_test_support.h"

namespace kestrune_test {

// Plays the first count edits (all of them for a larger count) on a shown, active form.
inline void PlayRecoveryScript(TBifid_GUI& form, int count) {
  const Controls ui(form);
  QWindow* window = form.windowHandle();
  const auto typeInCell = [&](int cell, char key) {
    ClickAt(ui.square, DocumentPosition(bifid::OffsetAfterCell(cell)));
    QTest::keyClick(window, key);
  };
  const std::vector<std::function<void()>> edits = {
      [&] {
        SetClipboard(QStringLiteral("VIGDQ ORDIP\nRHCRL OC, p=5\n"));
        QTest::mouseClick(ui.paste, Qt::LeftButton);
      },
      [&] {
        QTest::mouseClick(ui.period->lineEdit(), Qt::LeftButton);
        QTest::keyClick(window, Qt::Key_Down);  // the list's first entry, 5
      },
      [&] { typeInCell(0, 'a'); },
      [&] { typeInCell(6, 'g'); },
      [&] {
        form.SetCribs({QStringLiteral("WAIT"), QStringLiteral("SIGNAL")});
      },
      [&] { form.SetNotes(QStringLiteral("Row 2 starts with F?")); },
      [&] { form.SetSquare("ABCDEFGHIKLMNOPQRSTUVWXY", QStringLiteral("Fill")); },
      [&] {
        form.Relabel({1, 0, 2, 3, 4});
      },
      [&] { typeInCell(24, 'z'); },
      [&] { form.SetAnyPeriod(7); },
      [&] { typeInCell(12, 'q'); },
      [&] { QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier); },  // takes the "q" back
  };
  for (std::size_t i = 0; i < edits.size() && int(i) < count; ++i) edits[i]();
}

}  // namespace kestrune_test
