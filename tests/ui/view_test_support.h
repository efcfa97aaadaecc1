// Helpers for tests of one bench view on its own: states built from ciphertext letters, showing a view,
// keys into it, and reading a character cell's colours off the screen.
// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/solver_state.h"

namespace kestrune_test {

// A state holding these ciphertext letters (capitals, as a paste keeps them), period and square (25
// characters, '.' for an empty cell); the plaintext is left for the view to work out.
inline bifid::SolverState CipherState(std::string_view cipher, std::int32_t period,
                                      std::string_view square = ".........................") {
  bifid::SolverState state;
  const std::size_t letters = std::min(cipher.size(), std::size_t(bifid::CipherCapacity));
  std::memcpy(state.CipherText, cipher.data(), letters);
  state.CipherLen = std::int32_t(letters);
  std::memcpy(state.KeySquare, square.data(), std::min(square.size(), std::size_t(bifid::CellCount)));
  state.Period = period;
  return state;
}

// Shows a view as a window of its own and waits until it can take keys.
inline bool ShowView(QWidget& view, QSize size = {900, 500}) {
  view.resize(size);
  view.show();
  return QTest::qWaitForWindowActive(&view);
}

// Keys go to the view's window, which hands them to the control that has the focus, as the keyboard does.
inline void ViewKey(QWidget& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(view.windowHandle(), key, modifiers);
}
inline void ViewType(QWidget& view, const QString& text) {
  for (QChar c : text) QTest::keyClick(view.windowHandle(), c.toLatin1());
}

// The colours of a character cell as drawn: its paper (the colour of the cell's corner) and its ink (of
// the cell's other pixels, the one farthest from the paper: the core of the glyph's strokes, where
// smoothing has not mixed it with the paper). The ink is the paper when the cell holds no glyph.
struct CellColours {
  QColor paper;
  QColor ink;
};

inline CellColours ColoursIn(const QImage& picture, const QRect& cell) {
  const QRect inside = cell.intersected(picture.rect());
  if (inside.isEmpty()) return {};
  const QRgb paper = picture.pixel(inside.topLeft() + QPoint(1, 1));
  const auto distance = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
  };
  QRgb ink = paper;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (distance(pixel, paper) > distance(ink, paper)) ink = pixel;
    }
  }
  return {QColor::fromRgb(paper), QColor::fromRgb(ink)};
}

}  // namespace kestrune_test
