#pragma once

#include <QList>
#include <QString>

class QAbstractSeries;
class QChart;
class QPalette;
class QValueAxis;

// The pieces every chart of the program is made of, so they look and read
// alike: amounts with the locale's separators, the palette's colours.
QChart* newChart();
// Amounts, or percentages with a suffix.
QValueAxis* newValueAxis(const QString& title, const QString& labelFormat = QStringLiteral("%.0f"));

// Background, text, grid and lines in the colours of the palette, so a dark
// theme gets a dark chart (and saved images as shown).
void followPalette(QChart* chart, const QPalette& palette);

qreal chartX(qint64 day);
qint64 dayOfChartX(qreal x);

// One legend entry for several series (a line broken by gaps): a click on it
// shows or hides them all. The first series carries the entry.
void toggleFromLegend(QChart* chart, const QList<QAbstractSeries*>& group);
