// Colours fitted to the palette: contrast, lightness and tint.
#include "ui/bench/legible_colour.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

double Channel(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) + 0.0722 * Channel(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QPalette& palette) {
  return Luminance(palette.color(QPalette::Text)) > Luminance(palette.color(QPalette::Base));
}

QColor Legible(const QColor& wanted, const QColor& paper, double ratio) {
  if (ContrastRatio(wanted, paper) >= ratio) return wanted;
  const bool lighten = Luminance(paper) < 0.18;  // on dark paper light ink reaches the ratio, else dark
  const QColor target = lighten ? QColor(Qt::white) : QColor(Qt::black);
  QColor start = wanted.toRgb();
  // On dark paper the hue's own light shade first (a dark red becomes a light red, not a pink).
  if (lighten && wanted.hsvSaturationF() > 0.1f)
    start = QColor::fromHsvF(wanted.hsvHueF(), wanted.hsvSaturationF() * 0.6f, 1.0f).toRgb();
  // Then mixed a step at a time towards white or black: the hue stays while the lightness moves.
  for (int step = 0; step <= 20; ++step) {
    const float share = float(step) / 20.0f;
    const QColor mixed = QColor::fromRgbF(start.redF() + (target.redF() - start.redF()) * share,
                                          start.greenF() + (target.greenF() - start.greenF()) * share,
                                          start.blueF() + (target.blueF() - start.blueF()) * share);
    if (ContrastRatio(mixed, paper) >= ratio) return mixed.toRgb();
  }
  return target;
}

QColor Tinted(const QColor& tint, const QPalette& palette) {
  if (!IsDark(palette)) return tint;
  // The tint's hue, strong, at a third of its strength over the dark base: the hue shows, and the light
  // text reads on it.
  const QColor base = palette.color(QPalette::Base).toRgb();
  const QColor strong =
      tint.hsvSaturationF() > 0.05f ? QColor::fromHsvF(tint.hsvHueF(), 0.8f, 0.8f).toRgb() : tint.toRgb();
  constexpr float share = 0.3f;
  return QColor::fromRgbF(base.redF() + (strong.redF() - base.redF()) * share,
                          base.greenF() + (strong.greenF() - base.greenF()) * share,
                          base.blueF() + (strong.blueF() - base.blueF()) * share)
      .toRgb();
}

}  // namespace kestrune
