// The main window's handlers: paste, period, keystrokes in the square, and the redraw.
// SPDX-License-Identifier: MIT
#include "ui/main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/decipher.h"
#include "core/key_square.h"
#include "core/worksheet.h"
#include "ui/bench/legible_colour.h"
#include "ui/session/session_file.h"  // PastedText, as session files keep it
#include "ui/session/state_step.h"
#include "ui_main_form.h"  // generated from main_form.ui

namespace {

// One byte per character, as the solver reads text: US-ASCII stays, everything else becomes a byte of
// 128 or above so that it never counts as a letter. Line breaks are the callers' to handle.
char ToSingleByte(QChar c) {
  const char16_t u = c.unicode();
  return static_cast<char>(u < 256 ? u : 0xBF);
}

// A pasted text as the solver reads it, which is how the worksheet's text box gives it back after
// pasting it: every line break (CR LF, a lone CR or LF, a paragraph or line separator, the document's
// frame marks) a carriage return and a line feed, a no-break space a space, any other UTF-16 unit one byte.
std::string SolverTextOf(QStringView text) {
  std::string bytes;
  // Room for every character and the second byte of each line break, so that a long text is not copied
  // again as it grows.
  bytes.reserve(static_cast<std::size_t>(text.size() + text.count(u'\n') + text.count(u'\r')) + 64);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        [[fallthrough]];
      case u'\n':
      case QChar::LineSeparator:
      case QChar::ParagraphSeparator:
      case 0xFDD0:  // the document's marks for the start and end of a frame
      case 0xFDD1:
        bytes += "\r\n";
        break;
      case QChar::Nbsp:
        bytes += ' ';
        break;
      default:
        bytes += ToSingleByte(c);
    }
  }
  return bytes;
}

// A text box lays out a line with no place to break it in a time that grows with the square of its
// length (a million letters take tens of seconds), and a long text of any shape takes long to put in.
// A pasted text of more UTF-16 units than this is shown by its start alone; the program reads far less.
constexpr qsizetype ShownPasteLimit = 1 << 14;

// The start of a pasted text that the worksheet's text box shows: all of it up to ShownPasteLimit, else
// cut there, never inside a character of two units or between the two of a CR LF.
QStringView ShownStart(QStringView text) {
  if (text.size() <= ShownPasteLimit) return text;
  qsizetype cut = ShownPasteLimit;
  if (text[cut - 1].isHighSurrogate() || (text[cut - 1] == u'\r' && text[cut] == u'\n')) --cut;
  return text.first(cut);
}

// What a text box of the window shows of a pasted text, from the Paste button or its own paste: the whole
// text, or its start and a note of how much that is. solverLength is the length of the text as the solver
// reads it, when the caller has it already; the note counts characters that way.
QString ShownPaste(const QString& pasted, std::size_t solverLength) {
  const QStringView shown = ShownStart(pasted);
  if (shown.size() == pasted.size()) return pasted;
  const QLocale locale;
  return shown.toString() + u'\n' +
         TBifid_GUI::tr("[Only the first %1 of the %2 pasted characters are shown here.]")
             .arg(locale.toString(qulonglong(SolverTextOf(shown).size())),
                  locale.toString(qulonglong(solverLength)));
}

QString ShownPaste(const QString& pasted) {
  return pasted.size() <= ShownPasteLimit ? pasted : ShownPaste(pasted, SolverTextOf(pasted).size());
}

// Each line followed by a line break, as the text boxes show them.
QString JoinLines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    text += QLatin1StringView(line.data(), static_cast<qsizetype>(line.size()));
    text += u'\n';
  }
  return text;
}

// The form is laid out in pixels at 96 dpi, with its fonts given in points at that resolution. Whole
// pixel sizes keep the captions the size the layout was made for, whatever dpi the screen reports.
void PinFontsToPixels(QWidget* form) {
  QList<QWidget*> widgets = form->findChildren<QWidget*>();
  widgets.prepend(form);
  for (QWidget* widget : widgets) {
    if (!widget->testAttribute(Qt::WA_SetFont)) continue;
    QFont font = widget->font();
    if (font.pointSizeF() <= 0) continue;
    font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
    widget->setFont(font);
  }
}

QString MessageCaption() { return QGuiApplication::applicationDisplayName(); }

// A key cell's content from a letter handed to an operation: upper case, EmptyCell for anything else.
char ToCell(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = bifid::ToKeyLetter(letter);
  return bifid::IsCipherLetter(letter) ? letter : bifid::EmptyCell;
}

// Two states that differ at most in their plaintext, which is derived from the rest.
bool SameButPlaintext(const bifid::SolverState& a, const bifid::SolverState& b) {
  bifid::SolverState copy = a;
  std::memcpy(copy.PlainText, b.PlainText, sizeof copy.PlainText);
  return copy == b;
}

// What the solver is handed for a key release in the square: the offset of the character just before
// the selection's start, and that character (none when the text box is empty).
struct Keystroke {
  int offset = 0;
  std::optional<char> character;
};

// Both line breaks the text box shows: between paragraphs (Enter) and within one (Shift+Enter).
bool IsLineBreak(QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// Offsets count characters as the user sees them, while the document counts UTF-16 units and one unit
// per line break: a character outside the Basic Multilingual Plane is one character here, not two, and
// every line break is two, the carriage return and the line feed that the square's text is written with.
Keystroke CharacterBeforeSelection(const QPlainTextEdit* box) {
  const QTextDocument* document = box->document();
  if (document->isEmpty()) return {};
  const QString text = document->toRawText();  // one unit per document position, breaks included
  const qsizetype start = std::min<qsizetype>(box->textCursor().selectionStart(), text.size());
  if (start == 0) return {0, IsLineBreak(text[0]) ? '\r' : ToSingleByte(text[0])};
  int offset = 0;  // characters before the selection's start
  char before = 0;
  for (qsizetype i = 0; i < start; ++i) {
    const QChar c = text[i];
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) continue;  // the pair's second half
    if (IsLineBreak(c)) {
      offset += 2;
      before = '\n';  // the break's second character stands just before the caret
    } else {
      offset += 1;
      before = ToSingleByte(c);
    }
  }
  return {offset - 1, before};
}

// A key as both its press and its release name it: by the platform's code for the physical key where
// there is one (the scan code; on some platforms only the virtual key), which stays the same when a
// modifier changes the key's meaning in between (Shift let go before "1"); events without either (made
// up by a program) by the key code alone.
quint64 KeyIdentity(const QKeyEvent* event) {
  if (event->nativeScanCode() != 0) return (quint64{1} << 32) | event->nativeScanCode();
  if (event->nativeVirtualKey() != 0) return (quint64{2} << 32) | event->nativeVirtualKey();
  return static_cast<quint32>(event->key());
}

// Tells plainly what a paste had to leave out.
QString CutNote(const bifid::IntakeSummary& summary) {
  const QLocale locale;
  QStringList parts;
  if (summary.TextKept < summary.TextLength) {
    parts << TBifid_GUI::tr("Only the first %1 of the %2 pasted characters were read.")
                 .arg(locale.toString(qulonglong(summary.TextKept)),
                      locale.toString(qulonglong(summary.TextLength)));
  }
  if (summary.LettersKept < static_cast<std::int64_t>(summary.LettersOffered)) {
    parts << TBifid_GUI::tr("The ciphertext holds %1 of the %2 capital letters pasted.")
                 .arg(locale.toString(summary.LettersKept),
                      locale.toString(qulonglong(summary.LettersOffered)));
  }
  if (summary.LettersShown < summary.LettersKept) {
    parts << TBifid_GUI::tr(
                 "The worksheet blocks show the groups within the first %1 letters; "
                 "the plaintext line shows all %2.")
                 .arg(locale.toString(summary.LettersShown), locale.toString(summary.LettersKept));
  }
  return parts.join(u' ');
}

}  // namespace

namespace kestrune {

void ShowException(QWidget* parent, const std::exception& error) {
  QString message = QString::fromUtf8(error.what());
  if (!message.isEmpty() && message.back() > u'.') message += u'.';
  QMessageBox box(QMessageBox::Critical, MessageCaption(), message, QMessageBox::Ok, parent);
  box.exec();
}

void FitOnScreen(TBifid_GUI& form) {
  QScreen* screen = form.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // Before the window manager has framed the window its frame is not known; a title bar's height and a
  // thin border stand in for it.
  QMargins frame(form.geometry().left() - form.frameGeometry().left(),
                 form.geometry().top() - form.frameGeometry().top(),
                 form.frameGeometry().right() - form.geometry().right(),
                 form.frameGeometry().bottom() - form.geometry().bottom());
  if (frame.isNull()) {
    const int border = form.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    frame = QMargins(border, form.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
  }
  const QSize room = area.size().shrunkBy(frame);
  auto* scroll = form.findChild<QScrollArea*>(QStringLiteral("FormScroll"), Qt::FindDirectChildrenOnly);
  const QSize designed = scroll != nullptr ? scroll->widget()->size() : form.size();
  if (scroll == nullptr && (designed.width() > room.width() || designed.height() > room.height())) {
    // The form places its controls by pixel and cannot shrink: they move, as they stand, into a page that
    // scrolls, keeping their order for the Tab key.
    QList<QWidget*> order;
    for (QWidget* next = form.nextInFocusChain(); next != &form; next = next->nextInFocusChain()) {
      if (form.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus)) order << next;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("FormPage"));
    page->setFixedSize(designed);
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      const QRect place = child->geometry();
      const bool hidden = child->isHidden();
      child->setParent(page);
      child->setGeometry(place);
      child->setVisible(!hidden);
    }
    scroll = new QScrollArea(&form);
    scroll->setObjectName(QStringLiteral("FormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    form.setMinimumSize(160, 120);
  }
  const QSize size = scroll != nullptr ? designed.boundedTo(room) : designed;
  form.resize(size);
  const QRect outer(form.pos(), size.grownBy(frame));  // the frame's top left corner is the position
  const int x =
      std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
  const int y = std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
  form.move(x, y);
}

void ReplaceText(QPlainTextEdit* box, const QString& text) {
  // Setting a text lays it all out again; an unchanged text (a key that changed no cell, a period picked
  // twice) is left as it stands. The document keeps its line breaks as paragraph separators.
  QString raw = text;
  raw.replace(u'\n', QChar::ParagraphSeparator);
  if (box->document()->toRawText() != raw) box->setPlainText(text);
  box->moveCursor(QTextCursor::End);  // the caret rests after the last line, as after appending lines
}

}  // namespace kestrune

using kestrune::ReplaceText;
using kestrune::ShowException;

TBifid_GUI::TBifid_GUI(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TBifid_GUI>()) {
  // "MS Sans Serif" has no metric twin here; the fallback fontconfig picks is far wider than the
  // captions' boxes. A narrow sans keeps them close to their designed size. Qt turns to a substitute
  // only where the named family is missing.
  static const bool substituted = [] {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    return true;
  }();
  (void)substituted;

  ui->setupUi(this);
  move(123, 183);  // the stored form gives the position too, which Designer only applies as a size
  PinFontsToPixels(this);
  // Labels fit their captions, keeping left and top; the stored widths were measured in other fonts.
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  ui->ComboBox1->setCompleter(nullptr);  // a typed period stays exactly as typed
  // Designer applies "no entry selected" after the texts, which would clear the list's caption.
  ui->ComboBox1->setEditText(tr("Period"));

  connect(ui->Paste, &QPushButton::clicked, this, &TBifid_GUI::PasteClick);
  connect(ui->ComboBox1, &QComboBox::activated, this, &TBifid_GUI::ComboBox1Change);
  connect(ui->ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TBifid_GUI::PeriodEdited);
  // When its edit field is left (focus elsewhere, a message box, the list opened) or gets Return, the list
  // itself looks for an entry equal to the typed text and reports it as picked. A typed period never is
  // a pick: those handlers of the list are cut off, and picks come from the list's entries alone.
  disconnect(ui->ComboBox1->lineEdit(), &QLineEdit::editingFinished, ui->ComboBox1, nullptr);
  disconnect(ui->ComboBox1->lineEdit(), &QLineEdit::returnPressed, ui->ComboBox1, nullptr);
  ui->Square->installEventFilter(this);
  // A long paste straight into either text box is cut as the Paste button's is.
  for (kestrune::PasteBox* box : {ui->Square, ui->Display})
    box->ShownPaste = [](const QString& pasted) { return ShownPaste(pasted); };

  // Undo and redo from anywhere in the window. The text boxes' and the period field's own text undo
  // would take these keys first (see eventFilter); the solve's history is the one that counts.
  undoStack_ = new QUndoStack(this);
  const auto addShortcut = [this](const QKeySequence& keys, void (QUndoStack::*step)()) {
    auto* shortcut = new QShortcut(keys, this);
    // The keys held for it belong to the undo: their releases are no keystrokes in the square.
    connect(shortcut, &QShortcut::activated, this, &TBifid_GUI::ForgetKeysDown);
    connect(shortcut, &QShortcut::activated, undoStack_, step);
  };
  addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &QUndoStack::undo);
  addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &QUndoStack::redo);
  addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &QUndoStack::redo);
  for (QWidget* box : {static_cast<QWidget*>(ui->Display), static_cast<QWidget*>(ui->ComboBox1->lineEdit())})
    box->installEventFilter(this);

  // The bench opens from its button here and from F2 in any window of the program, the bench included.
  // The button takes no keyboard focus until there is a bench for it to open (AttachBench); it then
  // follows the four controls the window always had in the Tab order.
  connect(ui->Bench, &QPushButton::clicked, this, &TBifid_GUI::BenchRequested);
  auto* benchKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
  benchKey->setContext(Qt::ApplicationShortcut);
  connect(benchKey, &QShortcut::activated, this, [this] {
    ForgetKeysDown();  // the key's release belongs to the request, not to the square
    emit BenchRequested();
  });

  FormCreate();
}

TBifid_GUI::~TBifid_GUI() = default;

void TBifid_GUI::FormCreate() { bifid::ClearKeySquare(state_); }

// Each handler shows any error and ends there: nothing after the failing step runs, and no exception
// reaches the event loop.

void TBifid_GUI::PasteClick() {
  try {
    // The clipboard's text is read as it stands rather than back from the text box, which need then hold
    // no more of a long text than it can show at once.
    const QString pasted = QGuiApplication::clipboard()->text();
    const std::string text = SolverTextOf(pasted);
    ui->Display->clear();
    ui->Display->insertPlainText(ShownPaste(pasted, text.size()));
    ui->Display->ensureCursorVisible();  // as after the text box's own paste
    const bifid::SolverState before = state_;
    const bifid::IntakeSummary summary = bifid::LoadCipherText(state_, text);
    Record(before, tr("Paste"));
    if (summary.WasCut()) {
      QMessageBox box(QMessageBox::Information, MessageCaption(), CutNote(summary), QMessageBox::Ok, this);
      box.exec();
    }
  } catch (const std::exception& error) {
    ShowException(this, error);
  }
}

void TBifid_GUI::ComboBox1Change() {
  try {
    const int index = ui->ComboBox1->currentIndex();
    const QString text = index < 0 ? QString() : ui->ComboBox1->itemText(index);
    const bifid::SolverState before = state_;
    bifid::SetPeriod(state_, text.toStdString());
    Redraw();
    Record(before, tr("Period %1").arg(state_.Period));
  } catch (const std::exception& error) {
    ShowException(this, error);
  }
}

void TBifid_GUI::PeriodEdited() {
  // A typed period selects no entry of the list, even when it matches one.
  if (ui->ComboBox1->currentIndex() != -1) {
    QLineEdit* edit = ui->ComboBox1->lineEdit();
    const QString text = edit->text();
    const int caret = edit->cursorPosition();
    const QSignalBlocker blocker(ui->ComboBox1);
    ui->ComboBox1->setCurrentIndex(-1);  // clears the edit text, put back below
    edit->setText(text);
    edit->setCursorPosition(caret);
  }
  ComboBox1Change();
}

void TBifid_GUI::SquareKeyUp() {
  try {
    const Keystroke keystroke = CharacterBeforeSelection(ui->Square);
    const bifid::SolverState before = state_;
    const bool recompute = bifid::ApplyKeystroke(state_, keystroke.offset, keystroke.character);
    // Before a period is chosen there are no groups to decipher or lay out: the square alone is redrawn.
    if (state_.Period < 1) {
      RedrawSquare();
    } else {
      if (recompute) bifid::Decipher(state_);
      Redraw();
    }
    Record(before, tr("Type in the square"));
  } catch (const std::exception& error) {
    ShowException(this, error);
  }
}

void TBifid_GUI::RedrawSquare() {
  // Red and black on the light paper of a light palette; on a dark one the palette's own text, and a red
  // light enough to read there.
  const QPalette& colours = palette();
  const bool repeated = bifid::HasDuplicate(state_.KeySquare);
  QColor colour = repeated ? QColor(Qt::red) : QColor(Qt::black);
  if (kestrune::IsDark(colours))
    colour =
        repeated ? kestrune::Legible(colour, colours.color(QPalette::Base)) : colours.color(QPalette::Text);
  if (ui->Square->palette().color(QPalette::Text) != colour) {
    // The text's colour alone is the square's own; the rest follows the desktop's palette.
    QPalette palette;
    palette.setColor(QPalette::Text, colour);
    ui->Square->setPalette(palette);
  }
  ReplaceText(ui->Square, JoinLines(bifid::SquareLines(state_.KeySquare)));
}

void TBifid_GUI::Redraw() {
  RedrawSquare();
  ReplaceText(ui->Display, JoinLines(bifid::WorksheetLines(state_)));
}

void TBifid_GUI::Record(const bifid::SolverState& before, const QString& stepName) {
  if (before == state_) return;
  if (!SameButPlaintext(before, state_)) {
    undoStack_->push(new kestrune::StateStep(
        stepName, {before, extras_}, {state_, extras_},
        [this](const kestrune::SolveSnapshot& saved) { Restore(saved); }, [this] { return Snapshot(); }));
  }
  emit StateChanged();
}

kestrune::SolveSnapshot TBifid_GUI::Snapshot() const { return {state_, extras_}; }

void TBifid_GUI::Restore(const kestrune::SolveSnapshot& snapshot) {
  const bool stateChanged = !(snapshot.state == state_);
  const bool extrasChanged = snapshot.extras != extras_;
  extras_ = snapshot.extras;
  if (stateChanged) {
    state_ = snapshot.state;
    ShowWholeState();
    emit StateChanged();
  }
  if (extrasChanged) emit ExtrasChanged();
}

void TBifid_GUI::ChangeExtras(kestrune::SolveExtras after, const QString& stepName,
                              kestrune::StateStep::MergeKey mergeKey) {
  if (after == extras_) return;
  kestrune::SolveSnapshot before{state_, extras_};
  extras_ = std::move(after);
  undoStack_->push(new kestrune::StateStep(
      stepName, before, {state_, extras_}, [this](const kestrune::SolveSnapshot& saved) { Restore(saved); },
      [this] { return Snapshot(); }, mergeKey));
  emit ExtrasChanged();
}

void TBifid_GUI::ShowWholeState() {
  if (state_.Period >= 1) {
    bifid::Decipher(state_);
    Redraw();
  } else {
    // No groups yet: the square, and the text as pasted, as after a paste.
    RedrawSquare();
    ReplaceText(ui->Display, kestrune::PastedText(state_));
  }
  ShowPeriodInList();
}

void TBifid_GUI::ShowPeriodInList() {
  QComboBox* list = ui->ComboBox1;
  const QSignalBlocker blocker(list);
  const int index = state_.Period >= 1 ? list->findText(QString::number(state_.Period)) : -1;
  if (index >= 0) {
    list->setCurrentIndex(index);
    return;
  }
  list->setCurrentIndex(-1);
  list->setEditText(state_.Period >= 1 ? QString::number(state_.Period) : tr("Period"));
}

template <typename Change>
void TBifid_GUI::ChangeSquare(const QString& stepName, Change change) {
  const bifid::SolverState before = state_;
  change();
  if (std::memcmp(before.KeySquare, state_.KeySquare, sizeof state_.KeySquare) == 0) return;
  if (state_.Period >= 1) {
    bifid::Decipher(state_);
    Redraw();
  } else {
    RedrawSquare();
  }
  Record(before, stepName);
}

void TBifid_GUI::SetCell(int cell, char letter) {
  if (cell < 0 || cell >= bifid::CellCount) return;
  ChangeSquare(tr("Set cell"), [&] { state_.KeySquare[cell] = ToCell(letter); });
}

void TBifid_GUI::SetSquare(std::string_view cells, const QString& stepName) {
  ChangeSquare(stepName, [&] {
    for (std::size_t i = 0; i < std::size_t(bifid::CellCount); ++i)
      state_.KeySquare[i] = i < cells.size() ? ToCell(cells[i]) : bifid::EmptyCell;
  });
}

void TBifid_GUI::Relabel(const std::array<int, 5>& order) {
  try {
    ChangeSquare(tr("Relabel"), [&] { bifid::RelabelSquare(state_, order); });
  } catch (const std::exception& error) {
    ShowException(this, error);
  }
}

void TBifid_GUI::ClearSquare() {
  ChangeSquare(tr("Clear square"), [&] { bifid::ClearKeySquare(state_); });
}

void TBifid_GUI::SetAnyPeriod(std::int32_t period) {
  if (period < 1 || period == state_.Period) return;
  const bifid::SolverState before = state_;
  state_.Period = period;
  Redraw();
  ShowPeriodInList();
  Record(before, tr("Period %1").arg(period));
}

void TBifid_GUI::SetCribs(const QStringList& cribs) {
  kestrune::SolveExtras after = extras_;
  after.cribs = cribs;
  ChangeExtras(std::move(after), tr("Kept cribs"));
}

void TBifid_GUI::SetNotes(const QString& notes) {
  kestrune::SolveExtras after = extras_;
  after.notes = notes;
  ChangeExtras(std::move(after), tr("Notes"), kestrune::StateStep::NotesTyping);
}

void TBifid_GUI::SetExtras(const kestrune::SolveExtras& extras, const QString& stepName) {
  ChangeExtras(extras, stepName);
}

void TBifid_GUI::SetPlacedCribs(const kestrune::PlacedCribList& placed) {
  kestrune::SolveExtras after = extras_;
  after.placed = placed;
  ChangeExtras(std::move(after), tr("Placed cribs"));
}

void TBifid_GUI::NewPuzzle() {
  const bifid::SolverState before = state_;
  state_ = bifid::SolverState{};
  FormCreate();
  ShowWholeState();
  Record(before, tr("New puzzle"));
  emit PuzzleStarted();
}

void TBifid_GUI::ReplaceState(const bifid::SolverState& state, const QString& stepName) {
  const bifid::SolverState before = state_;
  state_ = state;
  ShowWholeState();
  Record(before, stepName);
}

void TBifid_GUI::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // A redraw before the first show (a session opened at start-up) scrolled the boxes in viewports not yet
  // laid out; from the top with the caret kept in view is where a redraw leaves a shown box.
  for (QPlainTextEdit* box : {static_cast<QPlainTextEdit*>(ui->Square), static_cast<QPlainTextEdit*>(ui->Display)}) {
    box->verticalScrollBar()->setValue(0);
    box->ensureCursorVisible();
  }
}

void TBifid_GUI::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && ui->Square != nullptr)
    RedrawSquare();  // the square's colours follow the palette
}

void TBifid_GUI::ForgetKeysDown() {
  keysDownInSquare_.clear();
  compositionAwaitsRelease_ = false;
}

bool TBifid_GUI::eventFilter(QObject* watched, QEvent* event) {
  // The text boxes' own undo keys would win over the window's shortcuts; refusing the override hands
  // them on to the solve's history.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
        key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
        key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)) {
      event->ignore();
      return true;
    }
  }
  if (watched != ui->Square) return QWidget::eventFilter(watched, event);

  // A release is a keystroke in the square only when the square also had the key's press. Releases of
  // keys pressed elsewhere (the Return that closed a message box, the Tab that moved the focus in, the
  // keys of a shortcut the window took) store nothing and report nothing. A held key's repeats end in
  // one release.
  switch (event->type()) {
    case QEvent::KeyPress: {
      const quint64 key = KeyIdentity(static_cast<QKeyEvent*>(event));
      if (std::find(keysDownInSquare_.begin(), keysDownInSquare_.end(), key) == keysDownInSquare_.end())
        keysDownInSquare_.push_back(key);
      break;
    }
    case QEvent::InputMethod:
      // A composed character arrives without a press of its own; the release that finishes it is its
      // keystroke.
      if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty()) compositionAwaitsRelease_ = true;
      break;
    case QEvent::KeyRelease: {
      const auto* release = static_cast<QKeyEvent*>(event);
      if (release->isAutoRepeat()) break;
      const auto pressed =
          std::find(keysDownInSquare_.begin(), keysDownInSquare_.end(), KeyIdentity(release));
      if (pressed != keysDownInSquare_.end()) {
        keysDownInSquare_.erase(pressed);
      } else if (compositionAwaitsRelease_) {
        compositionAwaitsRelease_ = false;
      } else {
        break;
      }
      SquareKeyUp();
      break;
    }
    case QEvent::FocusOut:
      ForgetKeysDown();  // they now go up elsewhere, or come back after the focus has been away
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
