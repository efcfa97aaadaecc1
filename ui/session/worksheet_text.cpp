// The session's text as the window shows it.
// SPDX-License-Identifier: MIT
#include "ui/session/worksheet_text.h"

#include <QCoreApplication>
#include <string>
#include <vector>

#include "core/decipher.h"
#include "core/key_square.h"
#include "core/worksheet.h"
#include "ui/session/session_file.h"

namespace kestrune {

namespace {

// Ends every line, the last included, with a line break, so an empty list gives an empty text;
// each byte becomes one character, as Latin-1.
QString JoinLines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    text += QLatin1StringView(line.data(), qsizetype(line.size()));
    text += u'\n';
  }
  return text;
}

}  // namespace

QString ShownText(const bifid::SolverState& state) {
  if (state.Period < 1) return PastedText(state);
  // Decipher fills in a copy, so the caller's state stays as it was.
  bifid::SolverState deciphered = state;
  bifid::Decipher(deciphered);
  return JoinLines(bifid::WorksheetLines(deciphered));
}

QString ExportText(const bifid::SolverState& state) {
  QString text;
  if (state.Period >= 1) {
    text += QCoreApplication::translate("kestrune::WorksheetText", "Period %1").arg(state.Period);
    text += QStringLiteral("\n\n");
  }
  QString shown = ShownText(state);
  // A pasted text may lack a final line break. With it added, the next one leaves a blank line
  // above the square: "AB" becomes "AB\n\n".
  if (!shown.isEmpty() && !shown.endsWith(u'\n')) shown += u'\n';
  text += shown;
  text += u'\n';
  text += JoinLines(bifid::SquareLines(state.KeySquare));
  return text;
}

}  // namespace kestrune
