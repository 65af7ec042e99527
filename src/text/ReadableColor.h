// Text colours kept readable on a page of another colour: a colour that
// stands out too little from the page is moved towards the page's opposite
// until it reaches the contrast body text needs; the rest stay as authored.
#pragma once

#include <QColor>

namespace qbx {

// The contrast ordinary text needs against its background.
constexpr double kReadableContrast = 4.5;

// A colour's relative luminance, 0 for black to 1 for white (sRGB).
double RelativeLuminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);
// `text` where it reaches kReadableContrast on `background` (or the
// background is not valid); otherwise `text` mixed with white on a dark page,
// with black on a light one, just as far as needed.
QColor ReadableOn(const QColor& text, const QColor& background);

}  // namespace qbx
