/*
 * Computes the program's palette-dependent colours. A window lightness below 128 counts as dark,
 * and colours are lightened in HSL, keeping hue and saturation, so they read on dark charts or
 * printed pages.
 */
#include "ThemeColours.h"

#include <QPalette>

#include <cmath>

namespace ThemeColours {

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        // Turns an sRGB channel from 0 to 1 into linear light before the channels are weighted.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

constexpr int LightestDarkLine = 170; // HSL lightness a line needs on a dark chart

} // namespace

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor yearRow(const QPalette& palette) { return isDark(palette) ? QColor(0, 72, 80) : QColor(192, 255, 255); }

QColor editingText(const QPalette& palette) { return isDark(palette) ? QColor(150, 190, 255) : QColor(0, 0, 192); }

QColor onChart(const QColor& colour, const QPalette& palette) {
    // For example, lightness 90 on a dark palette becomes 170; on a light palette, or at 170 and
    // above, the colour is returned unchanged.
    if (!isDark(palette) || colour.lightness() >= LightestDarkLine)
        return colour;
    QColor lighter = colour.toHsl();
    lighter.setHsl(lighter.hslHue(), lighter.hslSaturation(), LightestDarkLine, lighter.alpha());
    return lighter.toRgb();
}

QColor onPage(const QColor& colour) {
    if (colour.lightness() >= 128)
        return colour;
    QColor light = colour.toHsl();
    light.setHsl(light.hslHue(), light.hslSaturation(), 225);
    return light.toRgb();
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black against white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace ThemeColours
