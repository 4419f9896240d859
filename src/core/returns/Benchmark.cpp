/*
 * Replays an account's flows in a benchmark and returns one point per balance, pairing the
 * account's balance with what the same flows became. atRate compounds a running total between
 * entry days. alongIndex instead buys index units at each flow's day and values them at each
 * balance day. Both take flows from flowOf, where a first entry with a balance but no investment
 * counts as the opening flow. The two text helpers build the benchmark's name and a one-line
 * comparison.
 */
#include "Benchmark.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Benchmark {

namespace {

// The amount an entry puts in: its investment, or a lone first balance.
std::optional<double> flowOf(const std::vector<RateEntry>& entries, std::size_t i) {
    // An investment takes precedence; the balance counts as a flow only on the first entry.
    const RateEntry& e = entries[i];
    if (e.investment)
        return e.investment->toDouble();
    if (i == 0 && e.balance)
        return e.balance->toDouble();
    return std::nullopt;
}

} // namespace

std::vector<Point> atRate(const std::vector<RateEntry>& entries, double yearlyRate) {
    std::vector<Point> points;
    // With growth = exp(ln(1 + rate) · days / 365.25), a rate of 0.05 over 365.25 days gives 1.05.
    const double logGrowth = std::log1p(yearlyRate);
    const auto growth = [logGrowth](qint64 days) { return std::exp(logGrowth * double(days) / 365.25); };
    // The flows so far, grown to `day`; carried from one balance to the next.
    double grown = 0;
    qint64 day = entries.empty() ? 0 : entries.front().day;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RateEntry& e = entries[i];
        // The total is grown before a flow on this day is added, so that flow is not grown.
        grown *= growth(e.day - day);
        day = e.day;
        if (const std::optional<double> flow = flowOf(entries, i))
            grown += *flow;
        if (e.balance)
            points.push_back({e.day, *e.balance, Money::fromDouble(grown)});
    }
    return points;
}

std::vector<Point> alongIndex(const std::vector<RateEntry>& entries, const std::vector<IndexLevel>& levels,
                              const QLocale& locale) {
    // The last level on or before the day.
    const auto levelOn = [&levels](qint64 day) -> std::optional<double> {
        // upper_bound finds the first level after the day; the one before it is the last on or
        // before it.
        const auto after = std::upper_bound(levels.begin(), levels.end(), day,
                                            [](qint64 d, const IndexLevel& l) { return d < l.day; });
        if (after == levels.begin())
            return std::nullopt;
        return (after - 1)->level;
    };
    std::vector<Point> points;
    double units = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RateEntry& e = entries[i];
        const std::optional<double> flow = flowOf(entries, i);
        // Entries with neither a flow nor a balance need no index level, so they cannot raise the
        // error below.
        if (!flow && !e.balance)
            continue;
        const std::optional<double> level = levelOn(e.day);
        if (!level)
            throw std::domain_error(
                (levels.empty() ? QStringLiteral("The index has no levels.")
                                : QStringLiteral("The index begins on %1, after the account's entry of %2.")
                                      .arg(shortDateText(QDate::fromJulianDay(levels.front().day), locale),
                                           shortDateText(QDate::fromJulianDay(e.day), locale)))
                    .toStdString());
        // For example, 1000 at level 200 buys 5 units, which are worth 1250 at level 250.
        if (flow)
            units += *flow / *level;
        if (e.balance)
            points.push_back({e.day, *e.balance, Money::fromDouble(units * *level)});
    }
    return points;
}

QString atRateName(double yearlyRate, const QLocale& locale) {
    // The fraction is shown in percent with up to six significant digits: 0.05 becomes "at 5 %".
    return QStringLiteral("at %1 %").arg(locale.toString(yearlyRate * 100, 'g', 6));
}

QString line(const Point& latest, const QString& comparedTo, const QLocale& locale) {
    const Money difference = latest.balance - latest.benchmark;
    // Only a positive difference gets a "+" here; zero and negative differences get none.
    const QString sign = difference > Money() ? QStringLiteral("+") : QString();
    return QStringLiteral("You: %1 \u00b7 %2: %3 \u00b7 %4%5")
        .arg(amountText(latest.balance, locale), comparedTo, amountText(latest.benchmark, locale), sign,
             amountText(difference, locale));
}

} // namespace Benchmark
