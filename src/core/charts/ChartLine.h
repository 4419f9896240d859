#pragma once

#include <QtGlobal>

#include <optional>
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

// The area between two lines with a point on the same days each.
struct GainBand {
    ChartLine top;
    ChartLine bottom;
};

// The lowest and highest of some values.
struct ValueSpan {
    double low = 0;
    double high = 0;
    void widen(double value);
};
void widen(std::optional<ValueSpan>& span, double value);

// The line's value on a day, joined straight between its points (the last
// of several on one day); nullopt before its first day or after its last.
std::optional<double> valueAt(const ChartLine& line, qint64 day);
// The line's lowest and highest value over the days, where it runs.
std::optional<ValueSpan> spanOf(const ChartLine& line, qint64 fromDay, qint64 toDay);

// Which points `thinned` keeps, by their place in the line.
std::vector<std::size_t> thinnedPlaces(const ChartLine& line, qint64 fromDay, qint64 toDay, int buckets);
