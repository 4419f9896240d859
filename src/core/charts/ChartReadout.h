#pragma once

#include <QLocale>
#include <QString>

#include <vector>

// What one series of a chart shows on a day.
struct SeriesReading {
    QString name;
    double value = 0;
    bool isRate = false; // a percentage, else an amount
};

// The crosshair's text: the date, then each series' value on it.
// "Date: 3/15/2024\nBalance: 12,345.50\nStart rate: 7.13 %"
QString readoutText(qint64 day, const std::vector<SeriesReading>& readings, const QLocale& locale = QLocale());
