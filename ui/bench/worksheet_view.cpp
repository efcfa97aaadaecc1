// The bench's worksheet view: lines from the core, drawn row by row with a style per character.
#include "ui/bench/worksheet_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "core/decipher.h"
#include "core/worksheet.h"

namespace kestrune {

namespace {

// The worksheet's blocks are at most this wide; the whole plaintext is wrapped to the same width.
constexpr int RowWidth = 76;
constexpr int Margin = 6;

// How one character is drawn. Characters of one style on a row are drawn with one call.
struct Style {
  std::uint8_t font = 0;  // 0 regular, 1 bold, 2 italic
  QRgb ink = 0;
  QRgb paper = 0;  // 0: the background
  bool operator==(const Style&) const = default;
};

constexpr QRgb FixedInk = qRgb(0x0b, 0x3d, 0x91);
constexpr QRgb OpenInk = qRgb(0xa0, 0xa0, 0xa0);
constexpr QRgb PreviewInk = qRgb(0x1b, 0x6e, 0x2f);
constexpr QRgb PreviewPaper = qRgb(0xdc, 0xf2, 0xdf);
constexpr QRgb ConflictInk = qRgb(0xff, 0xff, 0xff);
constexpr QRgb ConflictPaper = qRgb(0xc6, 0x28, 0x28);
constexpr QRgb PickPaper = qRgb(0xff, 0xe0, 0x66);

// The worksheet's content for screen readers: its name, description and the lines themselves.
class WorksheetAccessible : public QAccessibleWidget {
 public:
  explicit WorksheetAccessible(WorksheetView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<WorksheetView*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* WorksheetAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1StringView(WorksheetView::staticMetaObject.className()) && object->isWidgetType())
    return new WorksheetAccessible(static_cast<WorksheetView*>(object));
  return nullptr;
}

}  // namespace

WorksheetView::WorksheetView(QWidget* parent) : QAbstractScrollArea(parent) {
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
         "Escape drops the mark; Ctrl+C copies the worksheet."));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(false);  // paintEvent fills it
  viewport()->setCursor(Qt::PointingHandCursor);

  font_ = QFont(QStringLiteral("Courier New"));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setFixedPitch(true);
  font_.setPixelSize(15);
  boldFont_ = font_;
  boldFont_.setBold(true);
  italicFont_ = font_;
  italicFont_.setItalic(true);
  const QFontMetricsF metrics(font_);
  charWidth_ = metrics.horizontalAdvance(QLatin1Char('M'));
  lineHeight_ = qCeil(metrics.lineSpacing());
  ascent_ = qCeil(metrics.ascent());
  verticalScrollBar()->setSingleStep(lineHeight_);
  refresh(shown_);
}

void WorksheetView::refresh(const bifid::SolverState& state) {
  shown_ = state;
  bifid::Decipher(shown_);  // writes nothing before a period is chosen
  lines_ = bifid::WorksheetLines(shown_);
  if (shown_.CipherLen <= 0) lines_.clear();  // empty blocks tell nothing; the note says what to do
  BuildRows();
  ComputePreview();
  ComputeFed();
  UpdateScrollBars();
  viewport()->update();
}

void WorksheetView::setPreview(std::int32_t period, std::int32_t offset, const QString& crib,
                               const QString& forcedCells) {
  previewPeriod_ = period;
  previewOffset_ = offset;
  previewCrib_ = crib.toLower().toStdString();
  previewForced_ = forcedCells.left(bifid::CellCount).toStdString();
  ComputePreview();
  viewport()->update();
}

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

QString WorksheetView::rowText(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const Row& r = rows_[std::size_t(row)];
  return QString::fromLatin1(lines_[std::size_t(r.line)].data() + r.start, r.length);
}

QRect WorksheetView::characterRect(int row, int column) const {
  const int x = Margin + qRound(column * charWidth_) - horizontalScrollBar()->value();
  const int y = Margin + row * lineHeight_ - verticalScrollBar()->value();
  return QRect(x, y, qCeil(charWidth_), lineHeight_);
}

void WorksheetView::BuildRows() {
  rows_.clear();
  columns_ = 0;
  const int last = int(lines_.size()) - 1;
  for (int line = 0; line <= last; ++line) {
    const int length = int(lines_[std::size_t(line)].size());
    if (line < last) {
      rows_.push_back({line, 0, length});
    } else {
      for (int start = 0; start < length || start == 0; start += RowWidth)
        rows_.push_back({line, start, std::min(RowWidth, length - start)});
    }
    columns_ = std::max(columns_, std::min(length, line < last ? length : RowWidth));
  }
  caretRow_ = std::clamp(caretRow_, 0, std::max(0, rowCount() - 1));
}

WorksheetView::Place WorksheetView::PlaceAt(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return {};
  const Row& r = rows_[std::size_t(row)];
  if (column >= r.length) return {};
  const int line = r.line, c = r.start + column;
  const int lineCount = int(lines_.size());
  if (line == lineCount - 1) return {Place::Plain, c, 0};  // the whole plaintext
  if (line >= lineCount - 2) return {};                     // the empty line before it
  // A block line: groups of Period symbols, each followed by a space (the layout of WorksheetLines).
  const std::int64_t period = shown_.Period;
  const std::int64_t perBlock = RowWidth / (period + 1);
  const std::int64_t w = c % (period + 1);
  if (w == period) return {};
  const std::int64_t group = (line / 3) * perBlock + c / (period + 1);
  const std::int64_t start = group * period;
  if (line % 3 == 2) return {Place::Plain, std::int32_t(start + w), 0};
  // Stream entry m of the group belongs to ciphertext letter start + m / 2.
  const std::int64_t m = line % 3 == 0 ? w : period + w;
  return {Place::Symbol, 0, shown_.CipherText[start + m / 2]};
}

void WorksheetView::ComputePreview() {
  const std::int32_t length = std::clamp(shown_.CipherLen, 0, bifid::CipherCapacity);
  preview_.assign(std::size_t(length), NoPreview);
  previewLetters_.assign(std::size_t(length), '\0');
  if (previewPeriod_ < 1 || shown_.Period < 1) return;

  // What the square would fix with the forced cells added: the plaintext the placement predicts.
  if (previewPeriod_ == shown_.Period && previewForced_.size() == std::size_t(bifid::CellCount)) {
    bifid::SolverState withForced = shown_;
    bool any = false;
    for (int cell = 0; cell < bifid::CellCount; ++cell) {
      const char forced = previewForced_[std::size_t(cell)];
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
  for (std::size_t t = 0; t < previewCrib_.size(); ++t) {
    const std::int64_t p = std::int64_t(previewOffset_) + std::int64_t(t);
    if (p < 0 || p >= length) continue;
    const char letter = previewCrib_[t];
    const char fixed = shown_.PlainText[p];
    const auto at = std::size_t(p);
    if (fixed == bifid::EmptyCell) {
      preview_[at] = Crib;
      previewLetters_[at] = letter;
    } else {
      preview_[at] = fixed == letter ? CribAgrees : Conflict;
    }
  }
}

void WorksheetView::ComputeFed() {
  const std::int32_t length = std::clamp(shown_.CipherLen, 0, bifid::CipherCapacity);
  fed_.assign(std::size_t(length), false);
  if (picked_ == 0 || shown_.Period < 1) return;
  const std::int32_t period = shown_.Period;
  // Plaintext letter s+u of a group of n letters takes its row from letter s + u/2 and its column from
  // letter s + (n+u)/2.
  for (std::int32_t s = 0; s < length; s += period) {
    const std::int32_t n = std::min(period, length - s);
    for (std::int32_t u = 0; u < n; ++u) {
      fed_[std::size_t(s + u)] =
          shown_.CipherText[s + u / 2] == picked_ || shown_.CipherText[s + (n + u) / 2] == picked_;
    }
  }
}

void WorksheetView::UpdateScrollBars() {
  const QSize area = viewport()->size();
  const int height = rowCount() * lineHeight_ + 2 * Margin;
  const int width = qCeil(columns_ * charWidth_) + 2 * Margin;
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setSingleStep(qCeil(charWidth_));
  horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
}

void WorksheetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void WorksheetView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), palette().color(QPalette::Base));
  const QColor ink = palette().color(QPalette::Text);

  if (lines_.empty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(Margin, Margin, -Margin, -Margin),
                     Qt::AlignCenter | Qt::TextWordWrap, Note());
    return;
  }

  const QFont* fonts[] = {&font_, &boldFont_, &italicFont_};
  const int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
  const int first = std::max(0, (event->rect().top() + top - Margin) / lineHeight_);
  const int last = std::min(rowCount() - 1, (event->rect().bottom() + top - Margin) / lineHeight_);

  // One row at a time: the characters of each style gathered into one string (spaces elsewhere), so a
  // row costs one draw call per style rather than one per run.
  std::vector<Style> styles;
  std::vector<Style> seen;
  QString chars, layer;
  for (int row = first; row <= last; ++row) {
    const Row& r = rows_[std::size_t(row)];
    const char* text = lines_[std::size_t(r.line)].data() + r.start;
    styles.assign(std::size_t(r.length), Style{});
    chars.resize(r.length);
    for (int column = 0; column < r.length; ++column) {
      char c = text[column];
      Style style{0, ink.rgb(), 0};
      const Place place = PlaceAt(row, column);
      if (place.kind == Place::Symbol) {
        if (picked_ != 0 && place.letter == picked_) style.paper = PickPaper;
      } else if (place.kind == Place::Plain) {
        const auto p = std::size_t(place.position);
        const bool fixed = c != bifid::EmptyCell;
        style = fixed ? Style{1, FixedInk, 0} : Style{0, OpenInk, 0};
        switch (p < preview_.size() ? preview_[p] : NoPreview) {
          case Forced:
          case Crib:
            c = previewLetters_[p];
            style = {2, PreviewInk, PreviewPaper};
            break;
          case CribAgrees:
            style.paper = PreviewPaper;
            break;
          case Conflict:
            style = {1, ConflictInk, ConflictPaper};
            break;
          default:
            break;
        }
        if (p < fed_.size() && fed_[p] && style.paper == 0) style.paper = PickPaper;
      }
      styles[std::size_t(column)] = style;
      chars[column] = QLatin1Char(c);
    }

    const int y = Margin + row * lineHeight_ - top;
    const double x0 = Margin - left;
    // Backgrounds first, run by run.
    for (int column = 0; column < r.length;) {
      int end = column + 1;
      while (end < r.length && styles[std::size_t(end)].paper == styles[std::size_t(column)].paper) ++end;
      if (const QRgb paper = styles[std::size_t(column)].paper) {
        painter.fillRect(QRectF(x0 + column * charWidth_, y, (end - column) * charWidth_, lineHeight_),
                         QColor::fromRgb(paper));
      }
      column = end;
    }
    seen.clear();
    for (int column = 0; column < r.length; ++column) {
      const Style style = styles[std::size_t(column)];
      if (chars[column] == u' ' || std::find(seen.begin(), seen.end(), style) != seen.end()) continue;
      seen.push_back(style);
      layer.fill(u' ', r.length);
      int end = column;
      for (int k = column; k < r.length; ++k) {
        if (styles[std::size_t(k)] == style && chars[k] != u' ') {
          layer[k] = chars[k];
          end = k + 1;
        }
      }
      layer.truncate(end);
      painter.setFont(*fonts[style.font]);
      painter.setPen(QColor::fromRgb(style.ink));
      painter.drawText(QPointF(x0, y + ascent_), layer);
    }
  }

  if (hasFocus() && caretRow_ >= first && caretRow_ <= last) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(characterRect(caretRow_, caretColumn_).adjusted(0, 0, -1, -1));
  }
}

void WorksheetView::Pick(int row, int column) {
  const Place place = PlaceAt(row, column);
  const char letter = place.kind == Place::Symbol && place.letter != picked_ ? place.letter : 0;
  if (letter == picked_) return;
  picked_ = letter;
  ComputeFed();
  viewport()->update();
  emit letterClicked(picked_);
}

void WorksheetView::MoveCaret(int row, int column) {
  if (rows_.empty()) return;
  caretRow_ = std::clamp(row, 0, rowCount() - 1);
  caretColumn_ = std::clamp(column, 0, std::max(0, rows_[std::size_t(caretRow_)].length - 1));
  // Scrolls just enough to show the caret.
  const QRect caret = characterRect(caretRow_, caretColumn_);
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  if (caret.top() < area.top() + Margin) vertical->setValue(vertical->value() - (area.top() + Margin - caret.top()));
  if (caret.bottom() > area.bottom() - Margin)
    vertical->setValue(vertical->value() + caret.bottom() - area.bottom() + Margin);
  QScrollBar* horizontal = horizontalScrollBar();
  if (caret.left() < area.left()) horizontal->setValue(horizontal->value() - (area.left() - caret.left()));
  if (caret.right() > area.right()) horizontal->setValue(horizontal->value() + caret.right() - area.right());
  viewport()->update();
}

void WorksheetView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  const int row = (at.y() + verticalScrollBar()->value() - Margin) / lineHeight_;
  const int column = int((at.x() + horizontalScrollBar()->value() - Margin) / charWidth_);
  if (at.y() + verticalScrollBar()->value() < Margin || at.x() + horizontalScrollBar()->value() < Margin) {
    Pick(-1, -1);
    return;
  }
  MoveCaret(row, column);
  Pick(row, column);
}

void WorksheetView::keyPressEvent(QKeyEvent* event) {
  const int page = std::max(1, viewport()->height() / lineHeight_ - 1);
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(text());
    return;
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
      MoveCaret(control ? rowCount() - 1 : caretRow_, RowWidth);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Pick(caretRow_, caretColumn_);
      return;
    case Qt::Key_Escape:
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

void WorksheetView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void WorksheetView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace kestrune
