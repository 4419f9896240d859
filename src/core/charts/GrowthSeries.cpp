#include "GrowthSeries.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// A stored rate ("10.01", with a point whatever the locale); nullopt for "--".
// Read without a locale: a chart reads every rate of an account.
std::optional<double> storedRate(const std::optional<QString>& text) {
    char digits[32];
    if (!text || text->size() >= qsizetype(sizeof digits))
        return std::nullopt;
    const qsizetype length = text->size();
    for (qsizetype i = 0; i < length; ++i)
        digits[i] = text->at(i).toLatin1();
    double rate = 0;
    const auto [end, error] = std::from_chars(digits, digits + length, rate);
    if (error != std::errc() || end != digits + length)
        return std::nullopt;
    return rate;
}

void widen(std::optional<GrowthSeries::Span>& span, double value) {
    if (!span)
        span = GrowthSeries::Span{value, value};
    span->low = std::min(span->low, value);
    span->high = std::max(span->high, value);
}

} // namespace

std::optional<Money> BalancePoint::gain() const {
    if (!invested)
        return std::nullopt;
    try {
        return balance - *invested;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

GrowthSeries GrowthSeries::of(const std::vector<RateEntry>& entries) {
    GrowthSeries series;
    std::optional<Money> invested = Money();
    ChartLine rateRun;
    const RateEntry* periodStart = nullptr;
    for (const RateEntry& e : entries) {
        if (e.investment && e.investment->units() != 0 && invested) {
            const double before = invested->toDouble();
            try {
                invested = *invested + *e.investment;
                if (!series.invested.empty())
                    series.invested.push_back({e.day, before});
                series.invested.push_back({e.day, invested->toDouble()});
            } catch (const std::overflow_error&) {
                invested.reset(); // the steps end where the sum leaves the amount range
            }
        }
        if (!e.balance)
            continue;
        const std::optional<double> rate = storedRate(e.stored.startRate);
        series.balances.push_back({e.day, *e.balance, invested, rate});
        if (rate) {
            rateRun.push_back({e.day, *rate});
        } else if (!rateRun.empty()) {
            series.startRates.push_back(std::move(rateRun));
            rateRun.clear();
        }
        if (e.stored.checkMark == -1.0) {
            if (periodStart)
                if (const std::optional<double> periodRate = storedRate(e.stored.periodRate))
                    series.periods.push_back({periodStart->day, e.day, *periodRate});
            periodStart = &e;
        }
    }
    if (!rateRun.empty())
        series.startRates.push_back(std::move(rateRun));
    // Invested capital runs on to the last entry.
    if (!series.invested.empty() && invested && entries.back().day > series.invested.back().day)
        series.invested.push_back({entries.back().day, invested->toDouble()});
    return series;
}

GrowthSeries GrowthSeries::read(Database& db, int accountKey) { return of(AccountEntries(db, accountKey).rows()); }

std::optional<GrowthSeries::Span> GrowthSeries::amountSpan(qint64 fromDay, qint64 toDay) const {
    std::optional<Span> span;
    for (const BalancePoint& p : balances)
        if (p.day >= fromDay && p.day <= toDay)
            widen(span, p.balance.toDouble());
    for (const ChartPoint& p : invested)
        if (p.day >= fromDay && p.day <= toDay)
            widen(span, p.value);
    return span;
}

std::optional<GrowthSeries::Span> GrowthSeries::rateSpan(qint64 fromDay, qint64 toDay) const {
    std::optional<Span> span;
    for (const ChartLine& run : startRates)
        for (const ChartPoint& p : run)
            if (p.day >= fromDay && p.day <= toDay)
                widen(span, p.value);
    for (const PeriodSegment& s : periods)
        if (s.toDay >= fromDay && s.fromDay <= toDay)
            widen(span, s.rate);
    return span;
}

const BalancePoint* GrowthSeries::nearest(qint64 day) const {
    if (balances.empty())
        return nullptr;
    const auto after = std::lower_bound(balances.begin(), balances.end(), day,
                                        [](const BalancePoint& p, qint64 d) { return p.day < d; });
    if (after == balances.begin())
        return &*after;
    if (after == balances.end() || day - (after - 1)->day <= after->day - day)
        return &*(after - 1);
    return &*after;
}

QString growthTooltip(const BalancePoint& point, const QLocale& locale) {
    auto amount = [&locale](const std::optional<Money>& m) { return m ? amountText(m, locale) : QStringLiteral("--"); };
    const QString rate = point.startRate ? locale.toString(*point.startRate, 'f', 2) + QStringLiteral(" %")
                                         : QStringLiteral("--");
    return QStringLiteral("Date: %1\nBalance: %2\nInvested: %3\nGain: %4\nRate: %5")
        .arg(shortDateText(QDate::fromJulianDay(point.day), locale), amount(point.balance), amount(point.invested),
             amount(point.gain()), rate);
}
