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

// The points of a line a chart needs to draw the days from one to the other
// at a width: those inside, and one each side so the line runs on out of
// the frame. Where more than two fall on one of `buckets` equal spans of
// days, the first, lowest, highest and last of them stand for them all, so
// the drawn shape stays the same.
ChartLine thinned(const ChartLine& line, qint64 fromDay, qint64 toDay, int buckets);
