#include "Benchmark.h"

#include "core/money/DisplayFormats.h"

#include <cmath>

namespace Benchmark {

std::vector<Point> atRate(const std::vector<RateEntry>& entries, double yearlyRate) {
    std::vector<Point> points;
    const double logGrowth = std::log1p(yearlyRate);
    const auto growth = [logGrowth](qint64 days) { return std::exp(logGrowth * double(days) / 365.25); };
    // The flows so far, grown to `day`; carried from one balance to the next.
    double grown = 0;
    qint64 day = entries.empty() ? 0 : entries.front().day;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RateEntry& e = entries[i];
        grown *= growth(e.day - day);
        day = e.day;
        if (e.investment)
            grown += e.investment->toDouble();
        else if (i == 0 && e.balance)
            grown += e.balance->toDouble();
        if (e.balance)
            points.push_back({e.day, *e.balance, Money::fromDouble(grown)});
    }
    return points;
}

QString line(const Point& latest, double yearlyRate, const QLocale& locale) {
    const Money difference = latest.balance - latest.benchmark;
    const QString sign = difference > Money() ? QStringLiteral("+") : QString();
    return QStringLiteral("You: %1 \u00b7 at %2 %: %3 \u00b7 %4%5")
        .arg(amountText(latest.balance, locale), locale.toString(yearlyRate * 100, 'g', 6),
             amountText(latest.benchmark, locale), sign, amountText(difference, locale));
}

} // namespace Benchmark
