// Colours the program sets itself, fitted to the palette in use: each keeps its hue, and so its meaning,
// and stands out from the paper it is drawn on by a contrast of at least 4.5:1, in a light palette or a
// dark one.
#pragma once

#include <QColor>
#include <QPalette>

namespace kestrune {

// The least contrast a text's colour keeps against its background.
inline constexpr double LegibleContrast = 4.5;

// The contrast ratio of two colours, from 1 (the same lightness) to 21 (black on white), by their
// relative luminance as the Web Content Accessibility Guidelines define it. Alpha is ignored.
double ContrastRatio(const QColor& a, const QColor& b);

// True when the palette's text is lighter than its base: a dark desktop.
bool IsDark(const QPalette& palette);

// The colour of wanted's hue nearest to it that keeps at least ratio against paper: wanted itself when
// it does, else made lighter on dark paper or darker on light paper until it does (at worst white or
// black).
QColor Legible(const QColor& wanted, const QColor& paper, double ratio = LegibleContrast);

// A paper tinted with a colour for the palette's base: tint itself on a light base, and on a dark one a
// dark colour of its hue, so that the palette's text stays legible on it.
QColor Tinted(const QColor& tint, const QPalette& palette);

}  // namespace kestrune
