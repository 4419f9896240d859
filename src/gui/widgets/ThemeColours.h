#pragma once

#include <QColor>

class QPalette;

// The few colours of the program's own, each chosen against the palette in
// use so that a dark theme reads as well as a light one.
namespace ThemeColours {

// Whether the palette's windows are dark (light text on them).
bool isDark(const QPalette& palette);
// The background of a projection's year rows, under the palette's text colour.
QColor yearRow(const QPalette& palette);
// Labels and frames of a screen while an entry is being typed.
QColor editingText(const QPalette& palette);
// A chart line or fill, made light enough to stand out on a dark chart.
QColor onChart(const QColor& colour, const QPalette& palette);
// A cell's background on a printed page, where text is black: a dark theme's
// colour is made light.
QColor onPage(const QColor& colour);
// WCAG contrast ratio between two colours, from 1 to 21.
double contrast(const QColor& a, const QColor& b);

} // namespace ThemeColours
