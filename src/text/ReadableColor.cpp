/*
 * Measures how far two colours stand apart in luminance, and when text stands too close to its
 * page, mixes it toward white or black, finding the mix by bisection.
 */
#include "ReadableColor.h"

#include <cmath>

namespace qbx {
namespace {

// Undoes the sRGB curve on a 0..1 channel: 0.5 gives about 0.214.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Blends each channel straight: t 0 gives from, t 1 gives to; alpha is not carried over.
QColor Mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

}  // namespace

double RelativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background) {
    if (!text.isValid() || !background.isValid() || ContrastRatio(text, background) >= kReadableContrast) return text;
    // Towards white on a page darker than mid-grey, towards black otherwise;
    // the nearest mix that reads (the far end always does, or comes closest).
    const QColor target = RelativeLuminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    double low = 0, high = 1;
    // Sixteen halvings leave high within 1/65536 of the least mix that reads; high only moves to
    // mixes that read, so the target itself comes back when none does.
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (ContrastRatio(Mixed(text, target, mid), background) >= kReadableContrast ? high : low) = mid;
    }
    return Mixed(text, target, high).toRgb();
}

}  // namespace qbx
