/*
 * Builds the growth chart's lines from an account's entries in one pass: invested capital summed
 * from investments, balance points and lines from entries with a balance, start rate runs and
 * checked periods. After the pass it derives the gain band between balance and invested lines and
 * the time-weighted return from Returns. storedRate reads the stored rate texts without a locale,
 * and gainBand pairs the two lines day by day.
 */
#include "GrowthSeries.h"

#include "core/returns/Returns.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// A stored rate ("10.01", with a point whatever the locale); nullopt for "--".
// Read without a locale: a chart reads every rate of an account.
std::optional<double> storedRate(const std::optional<QString>& text) {
    char digits[32];
    // Texts of 32 characters or more do not fit the buffer and read as nullopt.
    if (!text || text->size() >= qsizetype(sizeof digits))
        return std::nullopt;
    const qsizetype length = text->size();
    for (qsizetype i = 0; i < length; ++i)
        digits[i] = text->at(i).toLatin1();
    double rate = 0;
    // The whole text must parse: "10.01x" fails the end check and "--" fails the parse, both
    // giving nullopt.
    const auto [end, error] = std::from_chars(digits, digits + length, rate);
    if (error != std::errc() || end != digits + length)
        return std::nullopt;
    return rate;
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
    constexpr qint64 YearOfDays = 365;
    // With no entries the loop never runs, so the 0 is never read.
    const qint64 firstRateDay = entries.empty() ? 0 : entries.front().day + YearOfDays;
    ChartLine rateRun;
    const RateEntry* periodStart = nullptr;
    for (const RateEntry& e : entries) {
        // Once invested is nullopt after an overflow, later investments are skipped.
        if (e.investment && e.investment->units() != 0 && invested) {
            const double before = invested->toDouble();
            try {
                invested = *invested + *e.investment;
                // Each step after the first repeats the old sum on the same day, so the line rises
                // straight up: 100 on day 10 then 50 on day 20 give (10, 100), (20, 100), (20,
                // 150).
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
        series.balanceLine.push_back({e.day, e.balance->toDouble()});
        // A missing rate, or one within the first year, closes the current run, so the chart
        // leaves a gap there.
        if (rate && e.day >= firstRateDay) {
            rateRun.push_back({e.day, *rate});
        } else if (!rateRun.empty()) {
            series.startRates.push_back(std::move(rateRun));
            rateRun.clear();
        }
        // An entry with checkMark -1 closes the period opened by the previous such entry, at this
        // entry's period rate; the first one only opens a period.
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
    series.gain = gainBand(series.balanceLine, series.invested);
    double growth = 1;
    // Sub-period figures compound: 10 % then -5 % give 1.10 × 0.95 = 1.045, drawn as 4.5; the
    // first missing figure ends the line.
    for (const Returns::Figure& period : Returns::of(entries).subPeriods) {
        if (!period.cumulative)
            break;
        growth *= 1 + *period.cumulative;
        series.timeWeighted.push_back({period.toDay, (growth - 1) * 100});
    }
    return series;
}

GrowthSeries GrowthSeries::read(Database& db, int accountKey) { return of(AccountEntries(db, accountKey).rows()); }

GainBand gainBand(const ChartLine& balances, const ChartLine& invested) {
    GainBand band;
    if (balances.empty() || invested.empty())
        return band;
    // The band covers only the days both lines reach.
    const qint64 first = std::max(balances.front().day, invested.front().day);
    const qint64 last = std::min(balances.back().day, invested.back().day);
    // step walks the invested points once across all balances, starting at the first one inside
    // the overlap.
    auto step = std::lower_bound(invested.begin(), invested.end(), first,
                                 [](const ChartPoint& p, qint64 day) { return p.day < day; });
    auto add = [&band](qint64 day, double top, double bottom) {
        band.top.push_back({day, top});
        band.bottom.push_back({day, bottom});
    };
    for (const ChartPoint& balance : balances) {
        if (balance.day < first || balance.day > last)
            continue;
        // The invested steps up to this balance, each with the balance line above it.
        for (; step != invested.end() && step->day < balance.day; ++step)
            add(step->day, *valueAt(balances, step->day), step->value);
        bool onAStep = false;
        for (; step != invested.end() && step->day == balance.day; ++step, onAStep = true)
            add(step->day, balance.value, step->value);
        // The invested line is flat between steps, since each step repeats the old sum; the
        // balance's day lies inside the overlap, so a value exists.
        if (!onAStep)
            add(balance.day, balance.value, *valueAt(invested, balance.day));
    }
    return band;
}
