#pragma once

#include "core/accounts/AccountEntries.h"

#include <QLocale>
#include <QString>

#include <vector>

// What the account's own investments and withdrawals would have become at a
// fixed yearly rate (each flow grown by (1 + rate)^(days / 365.25) to each
// balance date), or in an index (units bought at each flow's date at the last
// level on or before it, valued the same way at each balance date). Flows on
// a balance date are counted as they are.
namespace Benchmark {

struct Point {
    qint64 day = 0;
    Money balance;   // the account's
    Money benchmark; // its flows at the rate
};

// One point at each balance; yearlyRate is a fraction (0.05 for 5 %). A
// first entry without an investment is invested at its balance. Throws
// std::overflow_error when a figure is beyond what an amount holds.
std::vector<Point> atRate(const std::vector<RateEntry>& entries, double yearlyRate);

// An index's level on a day it was read.
struct IndexLevel {
    qint64 day = 0;
    double level = 0; // above 0
    bool operator==(const IndexLevel&) const = default;
};

// One point at each balance; the levels in order of their days. Throws
// std::domain_error, saying why, when the index has no level on or before
// the first flow, and std::overflow_error as atRate.
std::vector<Point> alongIndex(const std::vector<RateEntry>& entries, const std::vector<IndexLevel>& levels,
                              const QLocale& locale = QLocale());

// "at 5 %"
QString atRateName(double yearlyRate, const QLocale& locale = QLocale());
// "You: 30,412.58 · at 5 %: 27,901.22 · +2,511.36", with the name of what
// the flows are compared to.
QString line(const Point& latest, const QString& comparedTo, const QLocale& locale = QLocale());

} // namespace Benchmark
