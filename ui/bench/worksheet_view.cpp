// The bench's worksheet view: lines from the core, drawn row by row with a style per character.
#include "ui/bench/worksheet_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/decipher.h"
#include "core/worksheet.h"
#include "ui/bench/legible_colour.h"

namespace kestrune {

namespace {

// The worksheet's blocks are at most this wide; the whole plaintext is wrapped to the same width.
constexpr int RowWidth = 76;
// Blank space, in the widget's logical pixels, around the text. The canvas holds it too, so
// RenderAll, Blit, characterRect and the mouse handler must all count it alike, or clicks and
// repaints miss the cells drawn.
constexpr int Margin = 6;

// How each StyleId is drawn: face (0 regular, 1 bold, 2 italic), ink (0: the palette's text colour)
// and paper (0: the background).
struct Style {
  int face;
  QRgb ink;
  QRgb paper;
};
constexpr QRgb FixedInk = qRgb(0x0b, 0x3d, 0x91);
constexpr QRgb OpenInk = qRgb(0xa0, 0xa0, 0xa0);
constexpr QRgb PreviewInk = qRgb(0x1b, 0x6e, 0x2f);
constexpr QRgb PreviewPaper = qRgb(0xdc, 0xf2, 0xdf);
constexpr QRgb ConflictInk = qRgb(0xff, 0xff, 0xff);
constexpr QRgb ConflictPaper = qRgb(0xc6, 0x28, 0x28);
constexpr QRgb PickPaper = qRgb(0xff, 0xe0, 0x66);
// Indexed by StyleId in CellImage, so the entries must stay in the order of that enum. Zero can
// mean "use the palette" because qRgb sets the alpha byte: even black is 0xff000000, never 0.
constexpr Style Styles[] = {
    {0, 0, 0},                        // Symbol
    {0, 0, PickPaper},                // SymbolPicked
    {1, FixedInk, 0},                 // Fixed
    {1, FixedInk, PickPaper},         // FixedFed
    {0, OpenInk, 0},                  // Open
    {0, OpenInk, PickPaper},          // OpenFed
    {2, PreviewInk, PreviewPaper},    // Previewed
    {1, FixedInk, PreviewPaper},      // Agrees
    {1, ConflictInk, ConflictPaper},  // Conflicts
};

// The worksheet's content for screen readers: its name, description and the lines themselves.
class WorksheetAccessible : public QAccessibleWidget {
 public:
  explicit WorksheetAccessible(WorksheetView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    // The value is the guess's line, when there is one, followed by the whole text, so a reader
    // hears first what has just changed. Name and description come from the widget through the
    // base class.
    if (t == QAccessible::Value) {
      const auto* view = static_cast<WorksheetView*>(widget());
      return view->guessNote().isEmpty() ? view->text() : view->guessNote() + u'\n' + view->text();
    }
    return QAccessibleWidget::text(t);
  }
};

// Answers for this one class. For other class names it returns null, which lets Qt go on to its
// other factories, and the isWidgetType test comes before the cast to the view.
QAccessibleInterface* WorksheetAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1StringView(WorksheetView::staticMetaObject.className()) && object->isWidgetType())
    return new WorksheetAccessible(static_cast<WorksheetView*>(object));
  return nullptr;
}

}  // namespace

WorksheetView::WorksheetView(QWidget* parent) : QAbstractScrollArea(parent) {
  // A function-local static is initialised once, so the factory is installed a single time however
  // many views are built.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&WorksheetAccessibleFactory);
    return true;
  }();
  (void)factoryInstalled;

  setObjectName(QStringLiteral("WorksheetView"));
  setAccessibleName(tr("Bench worksheet"));
  setAccessibleDescription(
      tr("The worksheet: for each group, the ciphertext letters giving each plaintext letter its row and its "
         "column, then the plaintext, bold where the square fixes it and a dot where it is open; last the "
         "whole plaintext. A crib's preview shows in green italics. Arrows move the caret; Space or Enter "
         "on a coordinate letter marks it, its cell in the key square and every plaintext letter it feeds; "
         "Escape drops the mark; Ctrl+C copies the worksheet. A word typed on a plaintext position is "
         "guessed there: the line below the worksheet says what cells it fixes or what it contradicts; Enter "
         "places it on the board, Escape drops it."));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setCursor(Qt::PointingHandCursor);

  font_ = QFont(QStringLiteral("Courier New"));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setFixedPitch(true);
  font_.setPixelSize(15);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // paintEvent covers what it paints
  const QFontMetricsF metrics(font_);
  // A whole number of pixels, so that every column starts at Margin + column * charWidth_ with no
  // drift: an advance of 9.4 is drawn as 9. At least 1, because mousePressEvent divides by it.
  charWidth_ = std::max(1, qRound(metrics.horizontalAdvance(QLatin1Char('M'))));
  lineHeight_ = qCeil(metrics.lineSpacing());
  ascent_ = qCeil(metrics.ascent());
  verticalScrollBar()->setSingleStep(lineHeight_);

  // The guess keeps references to shown_ and placed_, so both are changed by assignment and
  // followed by Reread or Drop. It must exist before the refresh below, since ComputePreview asks
  // it whether a guess is active.
  guess_ = new WordGuess(shown_, placed_, this);
  connect(guess_, &WordGuess::changed, this, &WorksheetView::GuessChanged);
  // The note is painted over the canvas and is no part of it, so a repaint is enough and nothing
  // is styled again. The accessibility event is built only while a screen reader or the like is
  // listening.
  connect(guess_, &WordGuess::noteChanged, this, [this] {
    if (QAccessible::isActive()) {
      QAccessibleValueChangeEvent event(this, guess_->Note());
      QAccessible::updateAccessibility(&event);
    }
    viewport()->update();
  });
  connect(guess_, &WordGuess::placeRequested, this, [this](const QString& crib, std::int32_t offset) {
    emit placeRequested(crib, shown_.Period, offset);
  });
  // Here state and shown_ are the same object, so the comparison in refresh finds no difference;
  // it is laidOut_, not yet set, that asks for the first layout.
  refresh(shown_);
}

void WorksheetView::refresh(const bifid::SolverState& state) {
  // The rows and what stands where follow from the ciphertext and the period alone; the square only
  // changes the plaintext letters.
  const bool relayout = !laidOut_ || state.Period != shown_.Period || state.CipherLen != shown_.CipherLen ||
                        std::memcmp(state.CipherText, shown_.CipherText, sizeof state.CipherText) != 0;
  // Relayout is worked out before this, as it compares the new state with the old one. The
  // comparison takes in the whole ciphertext buffer, not just the first CipherLen letters.
  shown_ = state;
  bifid::Decipher(shown_);  // writes nothing before a period is chosen
  lines_ = bifid::WorksheetLines(shown_);
  if (shown_.CipherLen <= 0) lines_.clear();  // empty blocks tell nothing; the note says what to do
  if (relayout) BuildRows();
  laidOut_ = true;
  // A guess belongs to the text and the period it was typed in; a new square is read with it again.
  if (relayout) {
    // Both calls can come back through GuessChanged, so shown_, lines_ and rows_ are already the
    // new ones at this point.
    guess_->Drop();
  } else {
    guess_->Reread();
  }
  // Preview and fed marks are both computed before Restyle, because Classify reads them to choose
  // each character's style.
  ComputePreview();
  ComputeFed();
  if (relayout) UpdateScrollBars();
  Restyle(relayout);
}

void WorksheetView::setPreview(std::int32_t period, std::int32_t offset, const QString& crib,
                               const QString& forcedCells) {
  // In lower case because ComputePreview compares the crib's letters directly with
  // shown_.PlainText. Forced cells are cut to one letter per cell of the square; a shorter string
  // predicts nothing, as ComputePreview wants exactly CellCount.
  std::string lowerCrib = crib.toLower().toStdString();
  std::string forced = forcedCells.left(bifid::CellCount).toStdString();
  // The bench tells the preview again after every change of the solve's extras (a note typed, say);
  // the same preview needs no new styling. A new state is previewed again by refresh.
  if (period == previewPeriod_ && offset == previewOffset_ && lowerCrib == previewCrib_ &&
      forced == previewForced_)
    return;
  previewPeriod_ = period;
  previewOffset_ = offset;
  previewCrib_ = std::move(lowerCrib);
  previewForced_ = std::move(forced);
  ComputePreview();
  Restyle(false);
}

// The marks are indexed by plaintext position and drawn by paintEvent on top of the canvas, so a
// change needs a repaint but no restyling.
void WorksheetView::setBoardMarks(const std::vector<bool>& covered, const std::vector<bool>& fixed) {
  if (covered == boardCovered_ && fixed == boardFixed_) return;
  boardCovered_ = covered;
  boardFixed_ = fixed;
  viewport()->update();
}

// What Ctrl+C copies and what screen readers get. It is built from the core's lines, so letters of
// a preview or a guess are not in it. Without lines it gives the hint shown in their place.
QString WorksheetView::text() const {
  if (lines_.empty()) return Note();
  QString all;
  for (const std::string& line : lines_) {
    all += QLatin1StringView(line.data(), qsizetype(line.size()));
    all += u'\n';
  }
  return all;
}

QString WorksheetView::Note() const {
  if (shown_.CipherLen <= 0) return tr("Paste a ciphertext in the main window to begin.");
  if (shown_.Period < 1) return tr("Choose a period to lay out the worksheet.");
  return {};
}

// Cuts the row out of its line, since the last line is wrapped over several rows. These are the
// core's characters; those drawn, with previewed letters filled in, are in rowChars_.
QString WorksheetView::rowText(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const Row& r = rows_[std::size_t(row)];
  return QString::fromLatin1(lines_[std::size_t(r.line)].data() + r.start, r.length);
}

// In viewport coordinates, with the scroll position taken off: unscrolled, column 3 at a character
// width of 9 starts at 6 + 27 = 33. Row tops come from rows_ because the gaps between blocks make
// them uneven.
QRect WorksheetView::characterRect(int row, int column) const {
  const int x = Margin + column * charWidth_ - horizontalScrollBar()->value();
  const int top = row >= 0 && row < rowCount() ? rows_[std::size_t(row)].top : row * lineHeight_;
  const int y = Margin + top - verticalScrollBar()->value();
  return QRect(x, y, charWidth_, lineHeight_);
}

// Gives each line a row and a top, and wraps the last line. With two blocks there are 8 lines: 0
// to 2, 3 to 5, an empty one and the whole plaintext. At a line height of 18 their tops are 0, 18,
// 36, 63, 81, 99, 126 and 144.
void WorksheetView::BuildRows() {
  rows_.clear();
  columns_ = 0;
  const int last = int(lines_.size()) - 1;
  int top = 0;
  for (int line = 0; line <= last; ++line) {
    const int length = int(lines_[std::size_t(line)].size());
    if (line < last) {
      rows_.push_back({line, 0, length, top});
      top += lineHeight_;
      // Half a line between blocks, so that each block's three lines read as one.
      if (line % 3 == 2 && line < last - 1) top += lineHeight_ / 2;
    } else {
      // 200 letters give rows of 76, 76 and 48. The test for start == 0 gives an empty last line a
      // row as well.
      for (int start = 0; start < length || start == 0; start += RowWidth) {
        rows_.push_back({line, start, std::min(RowWidth, length - start), top});
        top += lineHeight_;
      }
    }
    columns_ = std::max(columns_, std::min(length, line < last ? length : RowWidth));
  }
  // A new layout may have fewer rows than the last one, so the caret's row is brought back among
  // them.
  caretRow_ = std::clamp(caretRow_, 0, std::max(0, rowCount() - 1));
  // What stands at each character depends on the layout alone, so it is worked out once here and
  // looked up by PlaceAt and Classify. It needs a loop of its own after the rows are built,
  // because LocatePlace reads them.
  places_.assign(rows_.size(), {});
  for (int row = 0; row < rowCount(); ++row) {
    std::vector<Place>& places = places_[std::size_t(row)];
    places.resize(std::size_t(rows_[std::size_t(row)].length));
    for (int column = 0; column < int(places.size()); ++column)
      places[std::size_t(column)] = LocatePlace(row, column);
  }
  // Lets Restyle pass over the coordinate rows when only plaintext can have changed.
  rowHasPlain_.assign(rows_.size(), false);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    for (const Place& place : places_[row])
      rowHasPlain_[row] = rowHasPlain_[row] || place.kind == Place::Plain;
  }
}

// Takes y from the top of the first row, with margin and scrolling already removed. The last row
// whose top is not below y is chosen, so a gap belongs to the row above it: with tops 0, 18, 36
// and 63, y = 58 gives row 2. The result is 0 when y is negative or there are no rows.
int WorksheetView::RowAt(int y) const {
  const auto after =
      std::upper_bound(rows_.begin(), rows_.end(), y, [](int at, const Row& r) { return at < r.top; });
  return std::max(0, int(after - rows_.begin()) - 1);
}

// Positions outside the rows give an empty Place. Callers count on that: Pick(-1, -1) drops the
// mark this way, and a click beyond the end of a row finds nothing.
WorksheetView::Place WorksheetView::PlaceAt(int row, int column) const {
  if (row < 0 || row >= int(places_.size()) || column < 0) return {};
  const std::vector<Place>& places = places_[std::size_t(row)];
  return column < int(places.size()) ? places[std::size_t(column)] : Place{};
}

WorksheetView::Place WorksheetView::LocatePlace(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return {};
  const Row& r = rows_[std::size_t(row)];
  if (column >= r.length) return {};
  const int line = r.line, c = r.start + column;
  const int lineCount = int(lines_.size());
  if (line == lineCount - 1) return {Place::Plain, c, 0};  // the whole plaintext
  if (line >= lineCount - 2) return {};                    // the empty line before it
  // A block line: groups of Period symbols, each followed by a space (the layout of WorksheetLines).
  const std::int64_t period = shown_.Period;
  const std::int64_t perBlock = RowWidth / (period + 1);
  const std::int64_t w = c % (period + 1);
  // The space after each group stands for nothing.
  if (w == period) return {};
  const std::int64_t group = (line / 3) * perBlock + c / (period + 1);
  const std::int64_t start = group * period;
  if (line % 3 == 2) return {Place::Plain, std::int32_t(start + w), 0};
  // Stream entry m of the group belongs to ciphertext letter start + m / 2.
  const std::int64_t m = line % 3 == 0 ? w : period + w;
  return {Place::Symbol, 0, shown_.CipherText[start + m / 2]};
}

// Fills two arrays with an entry per plaintext position: the kind of preview and the letter to
// show. Forced cells go in first and the crib after them, so where both reach a position the
// crib's entry stands.
void WorksheetView::ComputePreview() {
  const std::int32_t length = std::clamp(shown_.CipherLen, 0, bifid::CipherCapacity);
  preview_.assign(std::size_t(length), NoPreview);
  previewLetters_.assign(std::size_t(length), '\0');
  // A guess being typed takes the place of the preview the bench asks for.
  const bool guessing = guess_->Active();
  std::string guessCrib = guess_->Word();
  // The guess is held in upper case; this brings it to the form of the plaintext it is compared
  // with below.
  for (char& letter : guessCrib) letter = bifid::ToPlainLetter(letter);
  const std::int32_t period = guessing ? shown_.Period : previewPeriod_;
  const std::int32_t offset = guessing ? guess_->Offset() : previewOffset_;
  const std::string& crib = guessing ? guessCrib : previewCrib_;
  const std::string none;
  // Forced is null until there is a reading of the guess as it stands. Until then only the guess's
  // own letters are previewed, not the forced cells of an earlier guess.
  const std::string& forcedCells =
      guessing ? (guess_->Forced() != nullptr ? *guess_->Forced() : none) : previewForced_;
  // The arrays are already reset, so returning here leaves no preview at all rather than the last
  // one.
  if (period < 1 || shown_.Period < 1) return;

  // What the square would fix with the forced cells added: the plaintext the placement predicts.
  if (period == shown_.Period && forcedCells.size() == std::size_t(bifid::CellCount)) {
    // Deciphered on a copy, so that predicted letters never get into shown_. Forced cells fill
    // only empty cells of the square, and only positions that were open and now have a letter are
    // marked.
    bifid::SolverState withForced = shown_;
    bool any = false;
    for (int cell = 0; cell < bifid::CellCount; ++cell) {
      const char forced = forcedCells[std::size_t(cell)];
      if (withForced.KeySquare[cell] == bifid::EmptyCell && bifid::IsCipherLetter(forced)) {
        withForced.KeySquare[cell] = forced;
        any = true;
      }
    }
    if (any) {
      bifid::Decipher(withForced);
      for (std::int32_t p = 0; p < length; ++p) {
        if (shown_.PlainText[p] == bifid::EmptyCell && withForced.PlainText[p] != bifid::EmptyCell) {
          preview_[std::size_t(p)] = Forced;
          previewLetters_[std::size_t(p)] = withForced.PlainText[p];
        }
      }
    }
  }
  // This pass also runs when the preview's period differs from the one shown; only the prediction
  // above needs them equal. If the plaintext at the crib "the" reads t, open, x, the three letters
  // become CribAgrees, Crib and Conflict.
  for (std::size_t t = 0; t < crib.size(); ++t) {
    const std::int64_t p = std::int64_t(offset) + std::int64_t(t);
    // A crib may stick out at either end of the text; letters outside it are skipped. The sum is
    // made in 64 bits so that a large offset cannot overflow.
    if (p < 0 || p >= length) continue;
    const char letter = crib[t];
    const char fixed = shown_.PlainText[p];
    const auto at = std::size_t(p);
    if (fixed == bifid::EmptyCell) {
      preview_[at] = Crib;
      previewLetters_[at] = letter;
    } else {
      // No preview letter is stored for a fixed position: Classify keeps the square's own letter
      // there and changes only its style.
      preview_[at] = fixed == letter ? CribAgrees : Conflict;
    }
  }
}

void WorksheetView::ComputeFed() {
  const std::int32_t length = std::clamp(shown_.CipherLen, 0, bifid::CipherCapacity);
  fed_.assign(std::size_t(length), false);
  // Without a mark nothing is fed. The period must be at least 1 here, since the loop below
  // advances by it.
  if (picked_ == 0 || shown_.Period < 1) return;
  const std::int32_t period = shown_.Period;
  // Plaintext letter s+u of a group of n letters takes its row from letter s + u/2 and its column from
  // letter s + (n+u)/2.
  for (std::int32_t s = 0; s < length; s += period) {
    // The last group may be short, and its own length then decides the column letter. For 10
    // letters at period 7 the second group has n = 3, so its plaintext letter 8 (u = 1) is fed by
    // ciphertext letters 7 and 9.
    const std::int32_t n = std::min(period, length - s);
    for (std::int32_t u = 0; u < n; ++u) {
      fed_[std::size_t(s + u)] =
          shown_.CipherText[s + u / 2] == picked_ || shown_.CipherText[s + (n + u) / 2] == picked_;
    }
  }
}

// Assigns into the list the guess refers to and then has it read again, as its reading was made
// against the old cribs.
void WorksheetView::setPlacedCribs(const PlacedCribList& placed) {
  if (placed == placed_) return;
  placed_ = placed;
  guess_->Reread();
}

void WorksheetView::GuessChanged(bool moved) {
  // The caret goes to where the next letter would land: a word of 3 letters at 12 puts it on 15.
  // When only a reading came back, moved is false and the caret stays where the user left it.
  if (moved && guess_->Active()) CaretToPosition(guess_->Offset() + std::int32_t(guess_->Word().size()));
  ComputePreview();
  Restyle(false);
}

// A plaintext position can be shown twice, in its block and in the whole plaintext.
// guessInWholeLine_ says in which of them the guess was begun, so the caret does not jump between
// the two while typing.
void WorksheetView::CaretToPosition(std::int32_t position) {
  position = std::clamp(position, 0, std::max(0, shown_.CipherLen - 1));
  const int wholeLine = int(lines_.size()) - 1;
  int found = -1, column = 0;
  for (int row = 0; row < rowCount() && found < 0; ++row) {
    const bool whole = rows_[std::size_t(row)].line == wholeLine;
    if (whole != guessInWholeLine_) continue;
    const std::vector<Place>& places = places_[std::size_t(row)];
    for (std::size_t c = 0; c < places.size(); ++c) {
      if (places[c].kind == Place::Plain && places[c].position == position) {
        found = row;
        column = int(c);
        break;
      }
    }
  }
  if (found < 0 && !guessInWholeLine_) {  // a short last group stands only in the whole plaintext
    guessInWholeLine_ = true;
    // This repeats at most once, since guessInWholeLine_ is now true. It stays true, so the caret
    // follows the rest of the guess in the whole plaintext.
    CaretToPosition(position);
    return;
  }
  if (found >= 0) MoveCaret(found, column);
}

void WorksheetView::UpdateScrollBars() {
  const QSize area = viewport()->size();
  // Room below the last row for the line a guess shows at the foot.
  const int height = (rows_.empty() ? 0 : rows_.back().top + 2 * lineHeight_ + 2 * Margin) + 2 * Margin;
  const int width = columns_ * charWidth_ + 2 * Margin;
  verticalScrollBar()->setPageStep(area.height());
  // The range is the part that does not fit: 500 pixels of content in a viewport of 300 scroll
  // from 0 to 200, and content that fits does not scroll.
  verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setSingleStep(charWidth_);
  horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
}

// The canvas does not depend on the size of the viewport, so only the scroll ranges have to
// follow.
void WorksheetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// Gives the characters and styles a row should have now, both as long as the row. Nothing is drawn
// here; Restyle compares the result with what is on the canvas.
void WorksheetView::Classify(int row, std::string& chars, std::string& styles) const {
  const Row& r = rows_[std::size_t(row)];
  const std::vector<Place>& places = places_[std::size_t(row)];
  chars.assign(lines_[std::size_t(r.line)].data() + r.start, std::size_t(r.length));
  styles.assign(std::size_t(r.length), char(Symbol));
  for (std::size_t column = 0; column < chars.size(); ++column) {
    const Place& place = places[column];
    StyleId id = Symbol;
    if (place.kind == Place::Symbol) {
      if (picked_ != 0 && place.letter == picked_) id = SymbolPicked;
    } else if (place.kind == Place::Plain) {
      const auto p = std::size_t(place.position);
      // A position without an entry in fed_ or preview_ counts as not fed and not previewed.
      const bool fed = p < fed_.size() && fed_[p];
      id = chars[column] != bifid::EmptyCell ? (fed ? FixedFed : Fixed) : (fed ? OpenFed : Open);
      // A preview outranks the mark: a fed letter that is also previewed loses its picked paper
      // and takes the preview's style.
      switch (p < preview_.size() ? Preview(preview_[p]) : NoPreview) {
        case Forced:
        case Crib:
          chars[column] = previewLetters_[p];
          id = Previewed;
          break;
        case CribAgrees:
          id = Agrees;
          break;
        case Conflict:
          id = Conflicts;
          break;
        default:
          break;
      }
    }
    styles[column] = char(id);
  }
}

// Keeps rowChars_ and rowStyles_ equal to what the canvas shows. They must change together with
// it, because the next call decides from them what to draw.
void WorksheetView::Restyle(bool relayout) {
  if (relayout || rowChars_.size() != rows_.size() || canvas_.isNull()) {
    rowChars_.resize(rows_.size());
    rowStyles_.resize(rows_.size());
    for (int row = 0; row < rowCount(); ++row)
      Classify(row, rowChars_[std::size_t(row)], rowStyles_[std::size_t(row)]);
    pickedDrawn_ = picked_;
    RenderAll();
    viewport()->update();
    return;
  }

  // Only what looks different is drawn again. A change of the square leaves the coordinate rows alone,
  // and within a row only the characters that changed are copied into the canvas.
  const bool symbols = picked_ != pickedDrawn_;
  pickedDrawn_ = picked_;
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  std::string chars, styles;
  for (int row = 0; row < rowCount(); ++row) {
    // The coordinate rows change only with the marked letter. Plaintext rows are always classified
    // again, as the square, the preview and the mark all affect them.
    if (!symbols && !rowHasPlain_[std::size_t(row)]) continue;
    Classify(row, chars, styles);
    std::string& drawnChars = rowChars_[std::size_t(row)];
    std::string& drawnStyles = rowStyles_[std::size_t(row)];
    if (chars == drawnChars && styles == drawnStyles) continue;
    // The rows differ somewhere, so first is set by the end of the loop. One rectangle from the
    // first to the last changed character is repainted, though only the changed ones were copied.
    int first = -1, last = -1;
    for (std::size_t column = 0; column < chars.size(); ++column) {
      if (chars[column] == drawnChars[column] && styles[column] == drawnStyles[column]) continue;
      Blit(row, int(column), chars[column], std::uint8_t(styles[column]));
      if (first < 0) first = int(column);
      last = int(column);
    }
    drawnChars.swap(chars);
    drawnStyles.swap(styles);
    viewport()->update(characterRect(row, first).united(characterRect(row, last)));
  }
}

// Draws each pair of style and character once and keeps the image: 'a' (97) in style 2 is entry 2
// * 128 + 97 = 353. Masking to 7 bits keeps the index inside its style's 128 entries. Ratio and
// colours are part of the image, so RenderAll empties the cache for a new ratio and changeEvent
// for a new palette.
const QImage& WorksheetView::CellImage(char c, std::uint8_t style) {
  const std::size_t index = std::size_t(style) * 128 + std::size_t(c & 0x7f);
  if (cells_.size() != std::size_t(StyleCount) * 128) cells_.assign(std::size_t(StyleCount) * 128, QImage());
  QImage& cell = cells_[index];
  if (cell.isNull()) {
    const Style& look = Styles[style];
    const qreal ratio = canvas_.devicePixelRatio();
    // The pixel format must be the canvas's own, because Blit copies the bytes without converting
    // them.
    cell = QImage(QSize(charWidth_, lineHeight_) * ratio, QImage::Format_ARGB32_Premultiplied);
    cell.setDevicePixelRatio(ratio);
    // Fitted to the palette: a dark one gets dark papers and inks light enough to read on them.
    const QColor paper =
        look.paper != 0 ? Tinted(QColor::fromRgb(look.paper), palette()) : palette().color(QPalette::Base);
    cell.fill(paper);
    if (c != ' ') {
      QPainter painter(&cell);
      QFont font = font_;
      font.setBold(look.face == 1);
      font.setItalic(look.face == 2);
      painter.setFont(font);
      painter.setPen(look.ink != 0 ? Legible(QColor::fromRgb(look.ink), paper)
                                   : palette().color(QPalette::Text));
      painter.drawText(QPointF(0, ascent_), QString(QLatin1Char(c)));
    }
  }
  return cell;
}

void WorksheetView::Blit(int row, int column, char c, std::uint8_t style) {
  // A plain copy of pixel rows: the cells of the canvas lie on whole device pixels.
  const QImage& cell = CellImage(c, style);
  const qreal ratio = canvas_.devicePixelRatio();
  const int x = qRound((Margin + column * charWidth_) * ratio);
  const int y = qRound((Margin + rows_[std::size_t(row)].top) * ratio);
  // Cut to the canvas, so the copy below never runs past the end of a pixel row. A negative height
  // simply leaves the loop with nothing to do.
  const int width = std::min(cell.width(), canvas_.width() - x);
  const int height = std::min(cell.height(), canvas_.height() - y);
  if (x < 0 || y < 0 || width <= 0) return;
  for (int line = 0; line < height; ++line) {
    // Four bytes per pixel, as both images are 32-bit ARGB. At a ratio of 2 and a width of 9,
    // column 3 starts at device pixel (6 + 27) * 2 = 66.
    std::memcpy(canvas_.scanLine(y + line) + std::size_t(x) * 4, cell.constScanLine(line),
                std::size_t(width) * 4);
  }
}

// Draws the whole canvas from rowChars_ and rowStyles_, so Restyle must have filled them for the
// present rows.
void WorksheetView::RenderAll() {
  const int height = (rows_.empty() ? 0 : rows_.back().top + lineHeight_) + 2 * Margin;
  const int width = columns_ * charWidth_ + 2 * Margin;
  const qreal ratio = viewport()->devicePixelRatioF();
  // Compared before the canvas is replaced, while it still has the ratio the cached cells were
  // drawn for.
  if (canvas_.devicePixelRatio() != ratio) cells_.clear();
  canvas_ = QImage(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
  canvas_.setDevicePixelRatio(ratio);
  canvas_.fill(palette().color(QPalette::Base));
  for (int row = 0; row < rowCount(); ++row) {
    const std::string& chars = rowChars_[std::size_t(row)];
    const std::string& styles = rowStyles_[std::size_t(row)];
    for (std::size_t column = 0; column < chars.size(); ++column) {
      // An unmarked space looks like the background just filled in, so it needs no copy.
      if (chars[column] != ' ' || styles[column] != char(Symbol))
        Blit(row, int(column), chars[column], std::uint8_t(styles[column]));
    }
  }
}

void WorksheetView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    // The cells carry the old colours, and RenderAll alone would keep them, as the ratio has not
    // changed.
    cells_.clear();
    RenderAll();
    viewport()->update();
  }
}

// Paints in layers: the canvas, then the board's marks, the guess's line and the caret. The last
// three are never in the canvas, so they can change without drawing any text again.
void WorksheetView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QColor base = palette().color(QPalette::Base);
  if (lines_.empty()) {
    painter.fillRect(event->rect(), base);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(Margin, Margin, -Margin, -Margin),
                     Qt::AlignCenter | Qt::TextWordWrap, Note());
    return;
  }
  if (canvas_.devicePixelRatio() != viewport()->devicePixelRatioF()) RenderAll();  // moved to another screen

  // The canvas holds every row as drawn; painting copies the part in view.
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QRect canvas(QPoint(0, 0), canvas_.deviceIndependentSize().toSize());
  const qreal ratio = canvas_.devicePixelRatio();
  for (const QRect& rect : event->region()) {
    const QRect source = rect.translated(scroll) & canvas;
    // Where the exposed part reaches past the canvas, the background is filled first. Qt does not
    // clear the viewport itself, because of WA_OpaquePaintEvent.
    if (source != rect.translated(scroll)) painter.fillRect(rect, base);
    if (source.isEmpty()) continue;
    painter.drawImage(QRectF(source.translated(-scroll)), canvas_,
                      QRectF(source.topLeft() * ratio, source.size() * ratio));
  }

  // The board's marks: a line under each marked plaintext letter of the rows in view.
  if (!boardCovered_.empty() || !boardFixed_.empty()) {
    // The marks may be empty or shorter than the text; a position without an entry is unmarked.
    const auto marked = [](const std::vector<bool>& marks, std::int32_t p) {
      return p >= 0 && std::size_t(p) < marks.size() && marks[std::size_t(p)];
    };
    for (int row = 0; row < rowCount(); ++row) {
      const QRect first = characterRect(row, 0);
      if (first.bottom() < event->rect().top() || first.top() > event->rect().bottom()) continue;
      for (int column = 0; column < rows_[std::size_t(row)].length; ++column) {
        const Place place = PlaceAt(row, column);
        if (place.kind != Place::Plain) continue;
        const bool fixed = marked(boardFixed_, place.position);
        if (!fixed && !marked(boardCovered_, place.position)) continue;
        const QRect cell = characterRect(row, column);
        // A fixed letter gets a line of 3 pixels and a covered one 2, and fixed wins when both
        // apply. Both end on the bottom pixel row of the cell.
        painter.fillRect(
            QRect(cell.left() + 1, cell.bottom() - (fixed ? 2 : 1), cell.width() - 2, fixed ? 3 : 2),
            Legible(fixed ? QColor(PreviewInk) : QColor(FixedInk), base));
      }
    }
  }

  if (!guess_->Note().isEmpty()) {
    // The guess's line at the foot of the view, red while the guess cannot stand.
    const QRect area = viewport()->rect();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a viewport 300 high
    // with a line height of 18 the band starts at 299 + 1 - 18 - 12 = 270 and is 30 high.
    const QRect band(area.left(), area.bottom() + 1 - lineHeight_ - 2 * Margin, area.width(),
                     lineHeight_ + 2 * Margin);
    painter.fillRect(band, QColor(guess_->Contradicts() ? ConflictPaper : PreviewPaper));
    painter.setPen(guess_->Contradicts() ? QColor(ConflictInk) : QColor(PreviewInk));
    QFont font = QApplication::font(this);
    painter.setFont(font);
    const QRect text = band.adjusted(Margin, 0, -Margin, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(guess_->Note(), Qt::ElideRight, text.width()));
  }

  if (hasFocus() && !rows_.empty()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // Drawn one pixel inside the cell so that the 2 pixel pen stays within it; MoveCaret repaints
    // no more than that cell.
    painter.drawRect(characterRect(caretRow_, caretColumn_).adjusted(1, 1, -1, -1));
  }
}

// Works as a switch: picking the marked letter again, or a place that holds no ciphertext letter,
// drops the mark. letterClicked then carries 0, and it is sent only when the mark has changed.
void WorksheetView::Pick(int row, int column) {
  const Place place = PlaceAt(row, column);
  const char letter = place.kind == Place::Symbol && place.letter != picked_ ? place.letter : 0;
  if (letter == picked_) return;
  picked_ = letter;
  ComputeFed();
  Restyle(false);
  emit letterClicked(picked_);
}

// Clamps whatever it is given, so the keys can simply ask for column - 1 or a page further down.
// The column is cut to the length of the new row, which may be shorter than the one left.
void WorksheetView::MoveCaret(int row, int column) {
  if (rows_.empty()) return;
  viewport()->update(characterRect(caretRow_, caretColumn_));
  caretRow_ = std::clamp(row, 0, rowCount() - 1);
  caretColumn_ = std::clamp(column, 0, std::max(0, rows_[std::size_t(caretRow_)].length - 1));
  // Scrolls just enough to show the caret.
  const QRect caret = characterRect(caretRow_, caretColumn_);
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  if (caret.top() < area.top() + Margin)
    vertical->setValue(vertical->value() - (area.top() + Margin - caret.top()));
  if (caret.bottom() > area.bottom() - Margin)
    vertical->setValue(vertical->value() + caret.bottom() - area.bottom() + Margin);
  QScrollBar* horizontal = horizontalScrollBar();
  if (caret.left() < area.left()) horizontal->setValue(horizontal->value() - (area.left() - caret.left()));
  if (caret.right() > area.right()) horizontal->setValue(horizontal->value() + caret.right() - area.right());
  // Worked out afresh, since the scrolling above may have moved the cell.
  viewport()->update(characterRect(caretRow_, caretColumn_));
}

void WorksheetView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  // The inverse of characterRect: from the viewport to the text, without the margin. The column
  // may lie beyond the row's end; MoveCaret then clamps it, while PlaceAt finds nothing there.
  const int y = at.y() + verticalScrollBar()->value() - Margin;
  const int x = at.x() + horizontalScrollBar()->value() - Margin;
  const int row = RowAt(y);
  const int column = x / charWidth_;
  // Between blocks, above or left of the text, or below the last row: nothing is there to pick.
  if (y < 0 || x < 0 || rows_.empty() || y >= rows_[std::size_t(row)].top + lineHeight_) {
    Pick(-1, -1);
    return;
  }
  MoveCaret(row, column);
  if (const Place place = PlaceAt(row, column); guess_->Active() && place.kind == Place::Plain) {
    // Set before Move, because the changed signal leads to CaretToPosition, which reads it. A
    // click on a coordinate letter does not come here: it marks the letter even during a guess.
    guessInWholeLine_ = rows_[std::size_t(row)].line == int(lines_.size()) - 1;
    guess_->Move(place.position);  // the guess moves where the user points
    return;
  }
  Pick(row, column);
}

void WorksheetView::keyPressEvent(QKeyEvent* event) {
  // One row less than fits, so that a row of the old page stays in view; in a small viewport still
  // at least one.
  const int page = std::max(1, viewport()->height() / lineHeight_ - 1);
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(text());
    return;
  }
  // A letter on a plaintext position starts a guess there; while one is typed, the keys act on it.
  const QString typed = event->text();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Only ASCII letters without Ctrl, Alt or Meta count as typing; Shift is allowed, and the letter
  // is passed on in upper case either way.
  if (plain && typed.size() == 1 && typed[0].unicode() < 128 && typed[0].isLetter()) {
    if (!guess_->Active()) {
      const Place place = PlaceAt(caretRow_, caretColumn_);
      // With no plaintext under the caret, or no period, there is nowhere to guess, so the key is
      // left to the base class.
      if (place.kind != Place::Plain || shown_.Period < 1) return QAbstractScrollArea::keyPressEvent(event);
      guessInWholeLine_ = rows_[std::size_t(caretRow_)].line == int(lines_.size()) - 1;
      guess_->Start(place.position);
    }
    if (!guess_->Type(char(typed[0].toUpper().unicode()))) QApplication::beep();  // the text ends here
    return;
  }
  // Keys not listed here go on to the switch below, so during a guess Up and Down still move the
  // caret and Space still marks a letter.
  if (guess_->Active()) {
    switch (event->key()) {
      case Qt::Key_Backspace:
        guess_->Back();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        guess_->Place();
        return;
      case Qt::Key_Escape:
        guess_->Drop();
        return;
      case Qt::Key_Left:
        guess_->Move(guess_->Offset() - 1);
        return;
      case Qt::Key_Right:
        guess_->Move(guess_->Offset() + 1);
        return;
      default:
        break;
    }
  }
  switch (event->key()) {
    case Qt::Key_Left:
      MoveCaret(caretRow_, caretColumn_ - 1);
      return;
    case Qt::Key_Right:
      MoveCaret(caretRow_, caretColumn_ + 1);
      return;
    case Qt::Key_Up:
      MoveCaret(caretRow_ - 1, caretColumn_);
      return;
    case Qt::Key_Down:
      MoveCaret(caretRow_ + 1, caretColumn_);
      return;
    case Qt::Key_PageUp:
      MoveCaret(caretRow_ - page, caretColumn_);
      return;
    case Qt::Key_PageDown:
      MoveCaret(caretRow_ + page, caretColumn_);
      return;
    case Qt::Key_Home:
      MoveCaret(control ? 0 : caretRow_, 0);
      return;
    case Qt::Key_End:
      // RowWidth lies past the end of the row, and MoveCaret clamps it to the last character.
      MoveCaret(control ? rowCount() - 1 : caretRow_, RowWidth);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Pick(caretRow_, caretColumn_);
      return;
    case Qt::Key_Escape:
      // Escape is used up only when there is a mark to drop; otherwise it goes on to the base
      // class.
      if (picked_ != 0) {
        Pick(-1, -1);
        return;
      }
      break;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// The caret is drawn only while the view has the focus, so gaining or losing it needs a repaint.
void WorksheetView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void WorksheetView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace kestrune
