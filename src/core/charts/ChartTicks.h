#pragma once

#include <QLocale>
#include <QString>

#include <vector>

// A labelled mark on an axis, at a day number or a value.
struct Tick {
    double at = 0;
    QString label;
    bool operator==(const Tick&) const = default;
};

// Marks on calendar boundaries: the first of a month, a quarter, a year or a
// run of years, whichever gives at most `most` marks between the days; days
// (every 1, 2, 7 or 14) when fewer than two months begin in the span. None
// past the last date an entry can have.
std::vector<Tick> dateTicks(qint64 fromDay, qint64 toDay, const QLocale& locale = QLocale(), int most = 8);

// A value axis's range and marks: round steps (1, 2 or 5 times a power of
// ten) from a step below low (or 0 itself) to a step above high, so no point
// sits on the frame; labelled with as many decimals as the step needs, so no
// two labels read alike, and never "-0".
struct ValueScale {
    double low = 0;
    double high = 0;
    std::vector<Tick> ticks;
};
ValueScale valueScale(double low, double high, const QLocale& locale = QLocale(), const QString& suffix = {},
                      int most = 7);
