// The program's keyboard map: the shortcuts of both windows and the keys of the bench's panels.
// SPDX-License-Identifier: MIT
#include "ui/bench/keyboard_map.h"

#include <QCoreApplication>

namespace kestrune {

namespace {

// Builds the keyboard map as data and as an HTML page. WindowKeys and PanelKeys each return a
// fresh list of entries, whose texts are looked up in the "KeyboardMap" translation context at the
// moment of the call, so the lists follow the translators installed then. Table turns one list
// into an HTML table, and KeyboardMapHtml puts both under their headings. Nothing here binds a key
// or keeps state: the rows only describe shortcuts, so a changed binding needs its row changed by
// hand.
QString Tr(const char* text) { return QCoreApplication::translate("KeyboardMap", text); }

// Rows come out in the order of entries; an empty list still gives the heading row.
QString Table(const std::vector<KeyboardEntry>& entries) {
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
  html += QStringLiteral(
              "<tr><th align=\"left\">%1</th><th align=\"left\">%2</th><th align=\"left\">%3</th></tr>")
              .arg(Tr("Keys"), Tr("Does"), Tr("Where"));
  for (const KeyboardEntry& entry : entries) {
    // The entry texts are escaped because a translation may hold "<" or "&", which would otherwise
    // be read as markup. The three go in with one arg call, so a "%1" inside a text is not filled
    // in by the next one.
    html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                .arg(entry.Keys.toHtmlEscaped(), entry.Does.toHtmlEscaped(), entry.Where.toHtmlEscaped());
  }
  return html + QStringLiteral("</table>");
}

}  // namespace

// Key names are plain literals and read the same in every language; what they do and where they
// work goes through Tr.
std::vector<KeyboardEntry> WindowKeys() {
  const QString both = Tr("both windows");
  const QString bench = Tr("bench");
  return {
      {QStringLiteral("F2"), Tr("Open the bench, or bring it to the front"), both},
      {QStringLiteral("F1"), Tr("This keyboard map"), bench},
      {QStringLiteral("Ctrl+1"), Tr("Go to the key square"), bench},
      {QStringLiteral("Ctrl+2"), Tr("Go to the worksheet"), bench},
      {QStringLiteral("Ctrl+3"), Tr("Go to the period list"), bench},
      {QStringLiteral("Ctrl+4"), Tr("Go to the crib field"), bench},
      {QStringLiteral("Ctrl+5"), Tr("Go to the notes"), bench},
      {QStringLiteral("Ctrl+6"), Tr("Go to the board"), bench},
      {QStringLiteral("Ctrl+7"), Tr("Go to the search"), bench},
      {QStringLiteral("F5"), Tr("Search for the square"), bench},
      {QStringLiteral("Shift+F5"), Tr("Search the word list for a keyword"), bench},
      {QStringLiteral("Ctrl+Z"), Tr("Undo"), both},
      {QStringLiteral("Ctrl+Shift+Z, Ctrl+Y"), Tr("Redo"), both},
      {QStringLiteral("Ctrl+Shift+Delete"), Tr("Clear the square"), both},
      {QStringLiteral("Ctrl+N"), Tr("New puzzle"), both},
      {QStringLiteral("Ctrl+O"), Tr("Open a session"), both},
      {QStringLiteral("Ctrl+S"), Tr("Save the session"), both},
      {QStringLiteral("Ctrl+Shift+S"), Tr("Save the session as"), both},
      {QStringLiteral("Ctrl+Shift+R"), Tr("Recover a session"), both},
      {QStringLiteral("Ctrl+Shift+C"), Tr("Copy the worksheet as text"), both},
      {QStringLiteral("Ctrl+Shift+E"), Tr("Save the worksheet as text"), both},
      {QStringLiteral("Ctrl+P"), Tr("Print the worksheet"), both},
      {QStringLiteral("Ctrl+W"), Tr("Close the bench"), bench},
  };
}

// Keys described in words, such as "A letter", are translated here, while bare key names stay
// literals. Enter has several rows because its effect depends on the field that has the focus.
std::vector<KeyboardEntry> PanelKeys() {
  const QString grid = Tr("key square");
  return {
      {Tr("A letter"), Tr("Put it in the current cell and move to the next"), grid},
      {QStringLiteral("Space, Delete, Backspace"), Tr("Empty the current cell"), grid},
      {Tr("Arrows, Tab, Shift+Tab"), Tr("Move between the cells"), grid},
      {QStringLiteral("Alt+Up, Alt+Down"),
       Tr("Move the current row, and the column of the same number, one place (relabel)"), grid},
      {QStringLiteral("Escape"), Tr("Leave the square for the next control"), grid},
      {QStringLiteral("Enter"), Tr("Fill the square from the keyword"), Tr("keyword field")},
      {QStringLiteral("Enter"), Tr("Use the period"), Tr("period list and period field")},
      {QStringLiteral("Enter, Down"), Tr("Go to the placements"), Tr("crib field")},
      {QStringLiteral("Enter"), Tr("Apply the chosen placement"), Tr("placements")},
      {QStringLiteral("Delete"), Tr("Remove the chosen crib"), Tr("kept cribs")},
      {Tr("Arrows, Space, Escape"), Tr("Move over the symbols, pick a letter's cell, drop the pick"),
       Tr("worksheet")},
      {Tr("Alt+underlined letter"), Tr("Go to that control, or press that button"), Tr("bench")},
  };
}

// One arg call fills all four places at once, so a percent sign with a digit inside a finished
// table is left as it is.
QString KeyboardMapHtml() {
  return QStringLiteral("<h3>%1</h3>%2<h3>%3</h3>%4")
      .arg(Tr("Shortcuts"), Table(WindowKeys()), Tr("Keys in the bench's panels"), Table(PanelKeys()));
}

}  // namespace kestrune
