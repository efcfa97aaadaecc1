// The bench's status line: square facts from the core, put into words.
#include "ui/bench/status_line.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cstring>

#include "core/square_facts.h"
#include "ui/bench/legible_colour.h"

namespace kestrune {

namespace {

// A one-line label that shows as much of its text as its width allows, cut with "…" and the whole text
// in its tooltip when the window is narrow. Its wished size stays put when given one (preferred), so that a
// new text lays nothing out again.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize preferred;
  QSize sizeHint() const override { return preferred.isValid() ? preferred : QLabel::sizeHint(); }
  QSize minimumSizeHint() const override {
    return {fontMetrics().averageCharWidth() * 10, QLabel::minimumSizeHint().height()};
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    if (shown == text()) {
      QLabel::paintEvent(event);
      setToolTip(QString());
      return;
    }
    setToolTip(text());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, int(alignment() | Qt::TextSingleLine), shown);
  }
};

template <typename Label = QLabel>
Label* NewLabel(QWidget* parent, const char* objectName, const QString& name, const QString& description) {
  auto* label = new Label(parent);
  label->setObjectName(QLatin1StringView(objectName));
  label->setTextFormat(Qt::PlainText);
  label->setAccessibleName(name);
  label->setAccessibleDescription(description);
  // Opaque, so that a new text repaints the label alone and not the status bar beneath it.
  label->setAutoFillBackground(true);
  return label;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("BenchStatus"));
  setSizeGripEnabled(true);
  auto* box = new QWidget(this);
  auto* missing =
      NewLabel<ElidingLabel>(box, "StatusMissing", tr("Letters not in the square"),
                             tr("The ciphertext letters that stand in no cell of the key square yet."));
  missing_ = missing;
  fixed_ = NewLabel(box, "StatusFixed", tr("Fixed plaintext"),
                    tr("How many plaintext positions the square fixes so far, of all of them."));
  pasteNote_ = NewLabel<ElidingLabel>(
      box, "StatusPasteNote", tr("Paste note"),
      tr("Says how many lower-case letters the last paste held; only capitals are read as "
         "ciphertext."));
  ShowNoteColour();
  counts_ = NewLabel(box, "StatusCounts", tr("Letter counts"),
                     tr("How often each letter occurs in the ciphertext."));
  counts_->setWordWrap(true);
  counts_->setVisible(false);
  countsButton_ = new QToolButton(box);
  countsButton_->setObjectName(QStringLiteral("StatusCountsButton"));
  countsButton_->setText(tr("Letter counts"));
  countsButton_->setCheckable(true);
  countsButton_->setFocusPolicy(Qt::StrongFocus);
  countsButton_->setAccessibleName(tr("Letter counts"));
  countsButton_->setAccessibleDescription(
      tr("Shows or hides how often each letter occurs in the ciphertext, below the status line."));
  connect(countsButton_, &QToolButton::toggled, this, [this](bool on) {
    counts_->setVisible(on);
    if (on) ShowCounts();
  });

  // The two texts that change with nearly every keystroke get a fixed size that fits their longest
  // wording: a label of fixed size changes its text without laying out the whole window again.
  const QFontMetrics metrics(fixed_->font());
  const int height = metrics.height();
  fixed_->setFixedSize(
      metrics.horizontalAdvance(tr("Fixed: %1 of %2").arg(QStringLiteral("888"), QStringLiteral("888"))) +
          metrics.averageCharWidth() * 2,
      height);
  QString alphabet;
  for (char c = 'A'; c <= 'Z'; ++c) alphabet += QLatin1Char(c) + QStringLiteral(" ");
  // On a narrow screen it gives way, cut with its whole text in the tooltip.
  missing->preferred =
      QSize(std::max(metrics.horizontalAdvance(tr("Not in the square: %1").arg(alphabet.trimmed())),
                     metrics.horizontalAdvance(tr("Every ciphertext letter has a cell"))) +
                metrics.averageCharWidth() * 2,
            height);
  missing->setFixedHeight(height);
  missing->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setHorizontalSpacing(18);
  layout->setVerticalSpacing(2);
  layout->addWidget(fixed_, 0, 0);
  layout->addWidget(missing_, 0, 1);
  layout->addWidget(pasteNote_, 0, 2);
  layout->setColumnStretch(3, 1);
  layout->addWidget(countsButton_, 0, 4);
  layout->addWidget(counts_, 1, 0, 1, 5);
  addWidget(box, 1);
}

void StatusLine::refresh(const bifid::SolverState& state) {
  const QLocale locale;
  const std::int32_t letters = std::clamp(state.CipherLen, 0, bifid::CipherCapacity);
  if (state.Period < 1) {
    fixed_->setText(letters > 0 ? tr("No period chosen") : QString());
  } else {
    fixed_->setText(
        tr("Fixed: %1 of %2").arg(locale.toString(bifid::FixedPositions(state)), locale.toString(letters)));
  }

  const std::string missing = bifid::MissingLetters(state);
  if (letters == 0) {
    missing_->setText(tr("No ciphertext"));
  } else if (missing.empty()) {
    missing_->setText(tr("Every ciphertext letter has a cell"));
  } else {
    QString spaced;
    for (char c : missing) spaced += QLatin1Char(c) + QStringLiteral(" ");
    missing_->setText(tr("Not in the square: %1").arg(spaced.trimmed()));
  }

  const std::string_view paste(state.PasteBuffer, strnlen(state.PasteBuffer, sizeof state.PasteBuffer));
  const std::int32_t lower = bifid::LowerCaseLetters(paste);
  pasteNote_->setVisible(lower > 0);
  pasteNote_->setText(lower == 1
                          ? tr("The paste held 1 lower-case letter; only capitals are read as ciphertext.")
                          : tr("The paste held %1 lower-case letters; only capitals are read as "
                               "ciphertext.")
                                .arg(locale.toString(lower)));

  const QByteArray cipher(state.CipherText, letters);
  if (cipher != cipher_) {
    cipher_ = cipher;
    if (countsButton_->isChecked()) ShowCounts();
  }
}

void StatusLine::ShowNoteColour() {
  // A brown that warns, fitted to the palette's window colour the label is drawn on.
  QPalette colours = pasteNote_->palette();
  colours.setColor(QPalette::WindowText,
                   Legible(QColor(0x8a, 0x4b, 0x00), palette().color(QPalette::Window)));
  pasteNote_->setPalette(colours);
}

void StatusLine::changeEvent(QEvent* event) {
  QStatusBar::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ShowNoteColour();
}

void StatusLine::ShowCounts() {
  const auto counts = bifid::LetterCounts(std::string_view(cipher_.constData(), std::size_t(cipher_.size())));
  QStringList parts;
  for (int i = 0; i < 26; ++i) {
    if (counts[std::size_t(i)] > 0)
      parts << QStringLiteral("%1 %2").arg(QChar(u'A' + i)).arg(counts[std::size_t(i)]);
  }
  counts_->setText(parts.isEmpty() ? tr("No ciphertext letters.")
                                   : tr("Letter counts: %1").arg(parts.join(QStringLiteral(" · "))));
}

}  // namespace kestrune
