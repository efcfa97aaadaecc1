// The bench's key grid: cells, keys, repeated letters, keyword fill and moving rows.
#include "ui/bench/key_grid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <numeric>

#include "core/keyword_square.h"
#include "core/square_facts.h"
#include "ui/bench/legible_colour.h"

namespace kestrune {

namespace {

constexpr int CellSize = 40;

// The routes offered, in the order of the list.
constexpr bifid::KeyRoute Routes[] = {bifid::KeyRoute::Rows, bifid::KeyRoute::Columns,
                                      bifid::KeyRoute::Diagonals, bifid::KeyRoute::Spiral};

// Rows and columns are counted from 1 wherever the user reads them, as the grid's headers are.
QString Place(int cell) { return KeyGrid::tr("row %1 column %2").arg(cell / 5 + 1).arg(cell % 5 + 1); }

// What a cell shows besides its text, in Qt::UserRole.
enum CellLook { Filled = 1, Repeated = 2, Previewed = 4, Highlighted = 8 };

// Draws a cell from its text and look: plain fills and one line of text, cheaper than the style's item
// drawing; the current cell gets a frame, so that its marks stay visible.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int look = index.data(Qt::UserRole).toInt();
    const QPalette& palette = option.palette;
    QColor paper = palette.color(QPalette::Base);
    QColor ink = palette.color(QPalette::Text);
    if (look & Repeated) {
      paper = Tinted(QColor(0xf8, 0xd0, 0xcc), palette);
      ink = QColor(0xa5, 0x1d, 0x1d);
    }
    if (look & Previewed) ink = QColor(0x6e, 0x6e, 0x6e);
    if (look & Highlighted) paper = Tinted(QColor(0xff, 0xe0, 0x66), palette);
    // Each mark keeps its hue in a dark palette too, light enough there to read.
    ink = Legible(ink, paper);
    painter->fillRect(option.rect, paper);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
      painter->drawPixmap(option.rect.topLeft(), Letters(text, look, ink, option, painter));
    if (option.state & QStyle::State_Selected) {
      const bool focused = option.state & QStyle::State_HasFocus;
      painter->setPen(
          QPen(palette.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight), 3));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5));
    }
  }

 private:
  // A cell's text drawn once on a transparent picture and kept: laying text out is the dear part of
  // painting a cell, and a grid shows few different texts.
  const QPixmap& Letters(const QString& text, int look, const QColor& ink, const QStyleOptionViewItem& option,
                         const QPainter* target) const {
    const qreal ratio = target->device()->devicePixelRatioF();
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6")
                            .arg(text)
                            .arg(look)
                            .arg(ink.rgba())
                            .arg(option.rect.width())
                            .arg(option.rect.height())
                            .arg(ratio);
    auto found = pictures_.find(key);
    if (found == pictures_.end()) {
      QPixmap picture(option.rect.size() * ratio);
      picture.setDevicePixelRatio(ratio);
      picture.fill(Qt::transparent);
      QPainter painter(&picture);
      QFont font = option.font;
      font.setBold(look & Filled);
      font.setItalic(look & Previewed);
      painter.setFont(font);
      painter.setPen(ink);
      painter.drawText(QRect(QPoint(0, 0), option.rect.size()), Qt::AlignCenter, text);
      found = pictures_.insert(key, picture);
    }
    return *found;
  }

  mutable QHash<QString, QPixmap> pictures_;
};

std::array<int, 5> Identity() {
  std::array<int, 5> order{};
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// The letter a key press types, upper case, or 0 for a key that types no letter (a modifier other than
// Shift held, or any other character).
char TypedLetter(const QKeyEvent* key) {
  if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return 0;
  const QString text = key->text();
  if (text.size() != 1) return 0;
  const char16_t c = text[0].unicode();
  if (c >= u'a' && c <= u'z') return bifid::ToKeyLetter(char(c));
  if (c >= u'A' && c <= u'Z') return char(c);
  return 0;
}

}  // namespace

KeyGrid::KeyGrid(QWidget* parent) : QWidget(parent) {
  table_ = new QTableWidget(5, 5, this);
  table_->setObjectName(QStringLiteral("KeyGridCells"));
  table_->setAccessibleName(tr("Key square"));
  table_->setAccessibleDescription(
      tr("The key square as five rows of five cells. Type a letter to put it in the current cell and move "
         "to the next; Space, Delete or Backspace empty the cell; arrows and Tab move; Alt+Up and Alt+Down "
         "move the current row together with the column of the same number; Escape leaves the grid. A cell "
         "whose letter stands twice is marked with \"!\"; a letter in italics is a crib's preview."));
  table_->setToolTip(
      tr("Type a letter to fill the cell and move on; Space, Delete or Backspace empty it; arrows and Tab "
         "move; Alt+Up and Alt+Down move the row with its column; Escape leaves. Ctrl+1 comes here from "
         "anywhere in the bench."));
  table_->setItemDelegate(new CellDelegate(table_));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont cellFont = table_->font();
  cellFont.setPixelSize(20);
  table_->setFont(cellFont);
  for (QHeaderView* header : {table_->horizontalHeader(), table_->verticalHeader()}) {
    header->setFont(font());  // the numbers in the ordinary size; only the letters are large
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultSectionSize(CellSize);
    header->setMinimumSectionSize(CellSize);
  }
  table_->horizontalHeader()->setFixedHeight(24);
  table_->verticalHeader()->setFixedWidth(28);
  // Dragging a row header moves that row and its column; the columns' headers stay where they are.
  table_->verticalHeader()->setSectionsMovable(true);
  table_->verticalHeader()->setToolTip(
      tr("Drag a row to move it together with the column of the same number."));
  for (int i = 0; i < 5; ++i) {
    table_->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
    table_->setVerticalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
  }
  for (int cell = 0; cell < bifid::CellCount; ++cell) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignCenter);
    table_->setItem(cell / 5, cell % 5, item);
    ShowCell(cell);
  }
  const int frame = 2 * table_->frameWidth();
  table_->setFixedSize(table_->verticalHeader()->width() + 5 * CellSize + frame,
                       table_->horizontalHeader()->height() + 5 * CellSize + frame);
  table_->setCurrentCell(0, 0);
  table_->installEventFilter(this);
  connect(table_->verticalHeader(), &QHeaderView::sectionMoved, this, &KeyGrid::RowDragged);

  repeats_ = new QLabel(this);
  repeats_->setObjectName(QStringLiteral("KeyGridRepeats"));
  repeats_->setWordWrap(true);
  repeats_->setTextFormat(Qt::PlainText);
  repeats_->setAccessibleName(tr("Repeated letters"));
  repeats_->setAccessibleDescription(
      tr("Names the letters that stand in more than one cell; their cells are marked with \"!\"."));
  repeats_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  repeats_->setAutoFillBackground(true);  // a new text repaints the label alone, not the panel beneath
  // As wide as the grid and two lines high, room for every letter: a label of fixed size takes a new
  // text without a new layout of the window.
  repeats_->setFixedSize(table_->width() + 60, 2 * repeats_->fontMetrics().lineSpacing());

  rowUp_ = new QPushButton(tr("Row &up"), this);
  rowUp_->setObjectName(QStringLiteral("KeyGridRowUp"));
  rowUp_->setAccessibleName(tr("Move row up"));
  rowUp_->setAccessibleDescription(
      tr("Moves the current row up one place, and the column of the same number left one place. Every "
         "plaintext letter stays as it is. Alt+Up in the grid does the same."));
  rowDown_ = new QPushButton(tr("Row &down"), this);
  rowDown_->setObjectName(QStringLiteral("KeyGridRowDown"));
  rowDown_->setAccessibleName(tr("Move row down"));
  rowDown_->setAccessibleDescription(
      tr("Moves the current row down one place, and the column of the same number right one place. Every "
         "plaintext letter stays as it is. Alt+Down in the grid does the same."));
  rowUp_->setToolTip(tr("Moves the current row up, with its column (Alt+Up in the square)."));
  rowDown_->setToolTip(tr("Moves the current row down, with its column (Alt+Down in the square)."));
  connect(rowUp_, &QPushButton::clicked, this, [this] { MoveRow(-1); });
  connect(rowDown_, &QPushButton::clicked, this, [this] { MoveRow(+1); });

  keyword_ = new QLineEdit(this);
  keyword_->setObjectName(QStringLiteral("KeyGridKeyword"));
  keyword_->setPlaceholderText(tr("keyword"));
  keyword_->setAccessibleName(tr("Keyword"));
  keyword_->setAccessibleDescription(
      tr("A keyword to build the square from: its letters without repeats, then the rest of the alphabet, "
         "written along the chosen route. Enter fills the square."));
  keyword_->setToolTip(tr("Enter fills the square from the keyword along the route."));
  route_ = new QComboBox(this);
  route_->setObjectName(QStringLiteral("KeyGridRoute"));
  route_->addItems({tr("Rows"), tr("Columns"), tr("Diagonals"), tr("Clockwise spiral")});
  route_->setAccessibleName(tr("Route"));
  route_->setAccessibleDescription(tr("The path along which the keyword square is written into the cells."));
  omitted_ = new QComboBox(this);
  omitted_->setObjectName(QStringLiteral("KeyGridOmitted"));
  for (char c = 'A'; c <= 'Z'; ++c) omitted_->addItem(QString(QChar(c)));
  omitted_->setCurrentIndex('J' - 'A');
  omitted_->setAccessibleName(tr("Letter left out"));
  omitted_->setAccessibleDescription(
      tr("The letter the square has no cell for; J by default, which the keyword then reads as I."));
  fill_ = new QPushButton(tr("F&ill"), this);
  fill_->setObjectName(QStringLiteral("KeyGridFill"));
  fill_->setAccessibleName(tr("Fill"));
  fill_->setAccessibleDescription(
      tr("Replaces the whole square with the keyword square (one step, so Undo brings the old one back)."));
  fill_->setToolTip(
      tr("Replaces the square with the keyword square (Enter in the keyword field; Ctrl+Z undoes "
         "it)."));
  fillNote_ = new QLabel(this);
  fillNote_->setObjectName(QStringLiteral("KeyGridFillNote"));
  fillNote_->setWordWrap(true);
  fillNote_->setTextFormat(Qt::PlainText);
  fillNote_->setAccessibleName(tr("Fill note"));
  fillNote_->setAccessibleDescription(tr("Says when a keyword fill changed nothing."));
  connect(fill_, &QPushButton::clicked, this, &KeyGrid::Fill);
  connect(keyword_, &QLineEdit::returnPressed, this, &KeyGrid::Fill);
  // The note speaks of the last fill; a new keyword, route or letter makes it old.
  connect(keyword_, &QLineEdit::textEdited, fillNote_, &QLabel::clear);
  connect(route_, &QComboBox::currentIndexChanged, fillNote_, &QLabel::clear);
  connect(omitted_, &QComboBox::currentIndexChanged, fillNote_, &QLabel::clear);

  auto* keywordLabel = new QLabel(tr("&Keyword"), this);
  keywordLabel->setBuddy(keyword_);
  auto* routeLabel = new QLabel(tr("&Route"), this);
  routeLabel->setBuddy(route_);
  auto* omittedLabel = new QLabel(tr("&Leave out"), this);
  omittedLabel->setBuddy(omitted_);

  auto* rows = new QHBoxLayout;
  rows->addWidget(rowUp_);
  rows->addWidget(rowDown_);
  rows->addStretch(1);
  auto* fillGrid = new QGridLayout;
  fillGrid->addWidget(keywordLabel, 0, 0);
  fillGrid->addWidget(keyword_, 0, 1, 1, 3);
  fillGrid->addWidget(routeLabel, 1, 0);
  fillGrid->addWidget(route_, 1, 1);
  fillGrid->addWidget(omittedLabel, 1, 2);
  fillGrid->addWidget(omitted_, 1, 3);
  fillGrid->addWidget(fill_, 2, 3);
  fillGrid->addWidget(fillNote_, 3, 0, 1, 4);
  fillGrid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 0, Qt::AlignLeft);
  layout->addWidget(repeats_);
  layout->addLayout(rows);
  layout->addLayout(fillGrid);
  layout->addStretch(1);

  // The tab order reads the panel top to bottom; the grid itself keeps Tab for its cells.
  setTabOrder(table_, rowUp_);
  setTabOrder(rowUp_, rowDown_);
  setTabOrder(rowDown_, keyword_);
  setTabOrder(keyword_, route_);
  setTabOrder(route_, omitted_);
  setTabOrder(omitted_, fill_);
  setFocusProxy(table_);
}

void KeyGrid::refresh(const bifid::SolverState& state) {
  const QString cells = QString::fromLatin1(state.KeySquare, bifid::CellCount);
  if (cells == cells_) return;
  cells_ = cells;
  fillNote_->clear();
  for (int cell = 0; cell < bifid::CellCount; ++cell) ShowCell(cell);
  ShowRepeats();
}

void KeyGrid::setPreview(const QString& forcedCells) {
  QString preview(bifid::CellCount, bifid::EmptyCell);
  if (forcedCells.size() >= bifid::CellCount) {
    for (int cell = 0; cell < bifid::CellCount; ++cell) {
      const QChar c = forcedCells[cell];
      if (c >= u'A' && c <= u'Z') preview[cell] = c;
    }
  }
  if (preview == preview_) return;
  preview_ = preview;
  for (int cell = 0; cell < bifid::CellCount; ++cell) ShowCell(cell);
}

void KeyGrid::highlightLetter(char letter) {
  if (letter == highlight_) return;
  highlight_ = letter;
  for (int cell = 0; cell < bifid::CellCount; ++cell) ShowCell(cell);
}

int KeyGrid::currentCell() const {
  const int row = std::max(table_->currentRow(), 0), column = std::max(table_->currentColumn(), 0);
  return row * 5 + column;
}

void KeyGrid::setCurrentCell(int cell) {
  if (cell >= 0 && cell < bifid::CellCount) table_->setCurrentCell(cell / 5, cell % 5);
}

void KeyGrid::ShowCell(int cell) {
  const QChar letter = cells_[cell];
  const bool filled = letter != QChar(bifid::EmptyCell);
  const bool repeated = filled && cells_.count(letter) > 1;
  const QChar preview = filled ? QChar(bifid::EmptyCell) : preview_[cell];
  const bool previewed = preview != QChar(bifid::EmptyCell);
  const bool highlighted = highlight_ != 0 && filled && letter == QChar(highlight_);

  // Cells that look as they did are left alone: each change of an item repaints it.
  const QString look = QString(letter) + preview + QChar(u'0' + (repeated ? 1 : 0) + (highlighted ? 2 : 0));
  if (look == looks_[std::size_t(cell)]) return;
  looks_[std::size_t(cell)] = look;

  QString text, spoken = Place(cell) + QStringLiteral(": ");
  if (filled) {
    text = letter;
    spoken += letter;
    // Marked in the text as well as in colour, so that the mark does not depend on seeing colours.
    if (repeated) {
      text += u'!';
      spoken += tr(", stands more than once");
    }
  } else if (previewed) {
    text = preview;
    spoken += tr("empty; the crib would put %1 here").arg(preview);
  } else {
    spoken += tr("empty");
  }
  if (highlighted) spoken += tr(", picked in the worksheet");

  QTableWidgetItem* item = table_->item(cell / 5, cell % 5);
  item->setText(text);
  item->setData(Qt::UserRole, (filled ? Filled : 0) | (repeated ? Repeated : 0) |
                                  (previewed ? Previewed : 0) | (highlighted ? Highlighted : 0));
  item->setData(Qt::AccessibleTextRole, spoken);
}

void KeyGrid::ShowRepeats() {
  const QByteArray square = cells_.toLatin1();
  QStringList letters, places;
  for (const bifid::RepeatedLetter& repeated : bifid::RepeatedLetters(square.constData())) {
    QStringList cells;
    for (int cell : repeated.Cells) cells << Place(cell);
    letters << QString(QChar(repeated.Letter));
    places << tr("%1 in %2").arg(QChar(repeated.Letter), cells.join(tr(" and ")));
  }
  // The line names the letters (the grid marks their cells); the tooltip says where they stand.
  repeats_->setText(letters.isEmpty() ? QString()
                                      : tr("Repeated: %1").arg(letters.join(QStringLiteral(", "))));
  repeats_->setToolTip(places.join(u'\n'));
}

void KeyGrid::Fill() {
  const auto route = Routes[std::clamp(route_->currentIndex(), 0, int(std::size(Routes)) - 1)];
  const char omitted = char('A' + std::clamp(omitted_->currentIndex(), 0, 25));
  const QByteArray keyword = keyword_->text().toLatin1();  // beyond Latin-1 becomes '?', never a letter
  const std::string square = bifid::KeywordSquare(
      std::string_view(keyword.constData(), std::size_t(keyword.size())), route, omitted);
  const QString filled = QString::fromLatin1(square.data(), qsizetype(square.size()));
  if (filled == cells_) {
    // Nothing would change and no step would be recorded; without a word the key seems to do nothing.
    fillNote_->setText(tr("The keyword gives the square already in the grid; nothing changed."));
    return;
  }
  fillNote_->clear();
  emit squareFilled(filled);
}

void KeyGrid::MoveRow(int step) {
  const int row = currentCell() / 5, target = row + step;
  if (target < 0 || target > 4) return;
  std::array<int, 5> order = Identity();
  std::swap(order[row], order[target]);
  Relabel(order);
}

void KeyGrid::RowDragged(int /*logical*/, int oldVisual, int newVisual) {
  QHeaderView* header = table_->verticalHeader();
  std::array<int, 5> order{};
  for (int visual = 0; visual < 5; ++visual) order[std::size_t(header->logicalIndex(visual))] = visual;
  {
    // The header goes back to 1..5 in order: the rows' contents are what moved.
    const QSignalBlocker blocker(header);
    header->moveSection(newVisual, oldVisual);
  }
  Relabel(order);
}

void KeyGrid::Relabel(const std::array<int, 5>& order) {
  const int cell = currentCell();
  emit relabelRequested(order);
  // The cursor stays on the cell it was on, wherever that went.
  setCurrentCell(order[std::size_t(cell / 5)] * 5 + order[std::size_t(cell % 5)]);
}

bool KeyGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched != table_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const int cell = currentCell();
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;

  if (modifiers == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    MoveRow(key->key() == Qt::Key_Up ? -1 : +1);
    return true;
  }
  if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
    switch (key->key()) {
      case Qt::Key_Escape:
        focusNextChild();
        return true;
      // Tab walks the cells in reading order and wraps at either end, as typing does.
      case Qt::Key_Tab:
        if (modifiers == Qt::NoModifier) {
          setCurrentCell((cell + 1) % bifid::CellCount);
          return true;
        }
        [[fallthrough]];
      case Qt::Key_Backtab:
        setCurrentCell((cell + bifid::CellCount - 1) % bifid::CellCount);
        return true;
      case Qt::Key_Space:
      case Qt::Key_Delete:
      case Qt::Key_Backspace:
        emit cellEdited(cell, bifid::EmptyCell);
        return true;
      default:
        break;
    }
  }
  if (const char letter = TypedLetter(key)) {
    emit cellEdited(cell, letter);
    setCurrentCell((cell + 1) % bifid::CellCount);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrune
