#pragma once

#include <QtGlobal>

#include <vector>

// A point of a chart: a day number (QDate::toJulianDay) and a value.
struct ChartPoint {
    qint64 day = 0;
    double value = 0;
    bool operator==(const ChartPoint&) const = default;
};

// A run of points drawn joined; a gap in a series is a new line.
using ChartLine = std::vector<ChartPoint>;
