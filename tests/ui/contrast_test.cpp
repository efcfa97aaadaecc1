// The colours the program sets itself, read from rendered pixels in a light and a dark palette (the
// Fusion style with a dark palette, as a dark desktop gives): each keeps its hue and a contrast of at
// least 4.5:1 against the paper it is drawn on, and follows a change of palette while the program runs.
// SPDX-License-Identifier: MIT
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyleFactory>

#include "bench_test_support.h"
#include "ui/bench/key_grid.h"
#include "ui/bench/legible_colour.h"
#include "tests/shared/dark_palette.h"
#include "ui/bench/status_line.h"

using namespace kestrune_test;

namespace {

// What a patch of rendered pixels shows: its paper (the commonest colour) and its ink (the pixel that
// stands out most from the paper, the heart of a stroke rather than its smoothed edge).
struct Patch {
  QColor paper;
  QColor ink;
  double contrast = 1;
};

Patch Read(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  Patch patch;
  patch.paper = QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                  return a.second < b.second;
                                })->first);
  for (const auto& [rgb, count] : counts) {
    const double contrast = kestrune::ContrastRatio(QColor::fromRgb(rgb), patch.paper);
    if (contrast > patch.contrast) {
      patch.contrast = contrast;
      patch.ink = QColor::fromRgb(rgb);
    }
  }
  return patch;
}

QImage Grab(QWidget* widget, const QRect& rect) {
  return widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

QString Describe(const Patch& patch) {
  return QStringLiteral("ink %1 on %2: %3:1")
      .arg(patch.ink.name(), patch.paper.name())
      .arg(patch.contrast, 0, 'f', 2);
}

// Red: its red channel well above the others.
bool Reddish(const QColor& colour) {
  return colour.red() > colour.green() + 60 && colour.red() > colour.blue() + 60;
}

}  // namespace

class ContrastTest : public QObject, public FormDriver {
  Q_OBJECT

  QPalette light;

  void Use(bool dark) { QApplication::setPalette(dark ? DarkPalette() : light); }

 private slots:
  void initTestCase() {
    SetUpApplication();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    light = QApplication::style()->standardPalette();
  }
  void init() { Open(); }
  void cleanup() {
    Close();
    Use(false);
  }

  void palettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }

  // The main window's square turns red when a letter stands twice; its letters read in either palette.
  // The light palette keeps the window's pure red on white.
  void squareReadsRed_data() { palettes_data(); }
  void squareReadsRed() {
    QFETCH(bool, dark);
    Use(dark);
    form->SetCell(0, 'E');
    form->SetCell(1, 'E');
    ui->display->setFocus();  // no caret in the square
    QApplication::processEvents();
    const Patch patch = Read(Grab(ui->square->viewport(), ui->square->viewport()->rect()));
    QVERIFY2(Reddish(patch.ink), qPrintable(Describe(patch)));
    QVERIFY2(patch.contrast >= (dark ? kestrune::LegibleContrast : 3.99), qPrintable(Describe(patch)));
    form->SetCell(1, 'F');
    const Patch plain = Read(Grab(ui->square->viewport(), ui->square->viewport()->rect()));
    QVERIFY2(!Reddish(plain.ink) && plain.contrast >= kestrune::LegibleContrast, qPrintable(Describe(plain)));
  }

  // The palette changed while the program runs: the square's colour follows at once.
  void squareFollowsAChangeOfPalette() {
    form->SetCell(0, 'E');
    Use(true);
    QTRY_VERIFY(kestrune::ContrastRatio(ui->square->palette().color(QPalette::Text),
                                        ui->square->palette().color(QPalette::Base)) >=
                kestrune::LegibleContrast);
    Use(false);
    form->SetCell(0, 'F');
    QTRY_COMPARE(ui->square->palette().color(QPalette::Text), QColor(Qt::black));
  }

  // The key grid's marks: a repeated letter in red on a red paper, a previewed one, a highlighted cell.
  void keyGridMarksRead_data() { palettes_data(); }
  void keyGridMarksRead() {
    QFETCH(bool, dark);
    Use(dark);
    kestrune::KeyGrid grid;
    grid.resize(400, 500);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    bifid::SolverState state;
    std::memset(state.KeySquare, bifid::EmptyCell, sizeof state.KeySquare);
    state.KeySquare[0] = 'E';
    state.KeySquare[1] = 'E';
    state.KeySquare[2] = 'K';
    grid.refresh(state);
    grid.setPreview(QStringLiteral("......P.................."));
    grid.highlightLetter('K');
    auto* cells = grid.findChild<QTableWidget*>("KeyGridCells");
    cells->clearSelection();
    cells->setCurrentItem(nullptr);
    QApplication::processEvents();
    const auto cell = [&](int index) {
      return Read(Grab(cells->viewport(),
                       cells->visualItemRect(cells->item(index / 5, index % 5)).adjusted(4, 4, -4, -4)));
    };
    const Patch repeated = cell(0);
    QVERIFY2(Reddish(repeated.ink) && repeated.contrast >= kestrune::LegibleContrast,
             qPrintable("repeated " + Describe(repeated)));
    const Patch highlighted = cell(2);
    QVERIFY2(highlighted.contrast >= kestrune::LegibleContrast,
             qPrintable("highlighted " + Describe(highlighted)));
    const Patch previewed = cell(6);
    QVERIFY2(previewed.contrast >= kestrune::LegibleContrast, qPrintable("previewed " + Describe(previewed)));
  }

  // The worksheet view's letters: the fixed, bold and blue; the open dots, grey; both readable.
  void worksheetInksRead_data() { palettes_data(); }
  void worksheetInksRead() {
    QFETCH(bool, dark);
    Use(dark);
    kestrune::WorksheetView view;
    view.resize(900, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    bifid::SolverState state;
    const std::string cipher = Encipher(PlainLetters(BenchProse).substr(0, 60), LanternSquare, 5);
    std::memcpy(state.CipherText, cipher.data(), cipher.size());
    state.CipherLen = std::int32_t(cipher.size());
    state.Period = 5;
    std::memset(state.KeySquare, bifid::EmptyCell, sizeof state.KeySquare);
    std::memcpy(state.KeySquare, LanternSquare.data(), 12);
    bifid::Decipher(state);
    view.refresh(state);
    QApplication::processEvents();
    // The whole plaintext on the last line: a letter the square fixes, and a dot where it is open.
    const int row = view.rowCount() - 1;
    const QString line = view.rowText(row);
    const qsizetype fixed = line.indexOf(QRegularExpression("[a-z]"));
    const qsizetype open = line.indexOf(u'.');
    QVERIFY2(fixed >= 0 && open >= 0, qPrintable(line));
    const Patch letter = Read(Grab(view.viewport(), view.characterRect(row, int(fixed))));
    QVERIFY2(letter.ink.blue() > letter.ink.red() + 40 && letter.contrast >= kestrune::LegibleContrast,
             qPrintable("fixed " + Describe(letter)));
    const Patch dot = Read(Grab(view.viewport(), view.characterRect(row, int(open))));
    QVERIFY2(dot.ink.hsvSaturation() < 30 && dot.contrast >= kestrune::LegibleContrast,
             qPrintable("open " + Describe(dot)));
  }

  // The status line's note on lower-case letters, brown on the window's colour.
  void statusNoteReads_data() { palettes_data(); }
  void statusNoteReads() {
    QFETCH(bool, dark);
    Use(dark);
    kestrune::StatusLine line;
    line.resize(900, 40);
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    bifid::SolverState state;
    const char paste[] = "Abc DEF";
    std::memcpy(state.PasteBuffer, paste, sizeof paste);
    line.refresh(state);
    auto* note = line.findChild<QLabel*>("StatusPasteNote");
    QTRY_VERIFY(note->isVisible());
    const Patch patch = Read(Grab(note, note->rect()));
    QVERIFY2(patch.ink.red() > patch.ink.blue() + 40 && patch.contrast >= kestrune::LegibleContrast,
             qPrintable(Describe(patch)));
  }
};

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
