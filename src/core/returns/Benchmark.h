#pragma once

#include "core/accounts/AccountEntries.h"

#include <QLocale>
#include <QString>

#include <vector>

// What the account's own investments and withdrawals would have become at a
// fixed yearly rate: each flow grown by (1 + rate)^(days / 365.25) to each
// balance date, flows on that date counted as they are.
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

// "You: 30,412.58 · at 5 %: 27,901.22 · +2,511.36"
QString line(const Point& latest, double yearlyRate, const QLocale& locale = QLocale());

} // namespace Benchmark
