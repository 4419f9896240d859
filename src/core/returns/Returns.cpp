/*
 * Works out an account's returns from its dated entries. flowsOf turns entries into dated amounts
 * put in. of() cuts the timeline at each balance, and spanReturn solves each sub-period with
 * growthFactor. chained multiplies those returns into the time-weighted figure and into one figure
 * per closing year. One more spanReturn, from the first entry to the last balance, gives the
 * money-weighted figure. Each Figure holds a cumulative return and a yearly rate where the span
 * allows, or else a reason.
 */
#include "Returns.h"

#include "GrowthFactor.h"
#include "core/money/Dates.h"

#include <QDate>

#include <cmath>

namespace Returns {

namespace {

// The average year with leap days turns days into years for each term, and the yearly factor back
// into a span's return.
constexpr double DaysAYear = 365.25;

QString dayText(qint64 day, const QLocale& locale) { return shortDateText(QDate::fromJulianDay(day), locale); }

// The flows of the entries in order, a lone first balance taken as invested.
std::vector<DatedAmount> flowsOf(const std::vector<RateEntry>& entries) {
    std::vector<DatedAmount> flows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RateEntry& e = entries[i];
        if (e.investment)
            flows.push_back({e.day, e.investment->toDouble()});
        else if (i == 0 && e.balance)
            flows.push_back({e.day, e.balance->toDouble()});
    }
    return flows;
}

// The return over one span: an opening balance, the flows after its day up
// to and including the closing day, and the closing balance.
Figure spanReturn(qint64 fromDay, double opening, std::span<const DatedAmount> flows, qint64 toDay, double closing,
                  const QLocale& locale) {
    Figure figure{fromDay, toDay, std::nullopt, std::nullopt, QString()};
    std::vector<GrowthTerm> terms;
    // This is everything put in over the span. At or below zero there is nothing to grow: an
    // opening of 100 and a withdrawal of -150 give -50 and a reason.
    double put = opening;
    if (opening != 0)
        terms.push_back({opening, double(toDay - fromDay) / DaysAYear});
    for (const DatedAmount& flow : flows) {
        terms.push_back({flow.amount, double(toDay - flow.day) / DaysAYear});
        put += flow.amount;
    }
    if (put <= 0) {
        figure.reason = QStringLiteral("cannot compute: the balance and investments from %1 to %2 are not positive")
                            .arg(dayText(fromDay, locale), dayText(toDay, locale));
        return figure;
    }
    // With no days between, there is no rate, so the return is the plain ratio: 100 put in and 105
    // closing give 0.05.
    if (toDay == fromDay) {
        figure.cumulative = closing / put - 1;
    } else if (const std::optional<double> g = growthFactor(terms, closing)) {
        // The yearly factor is turned back into the span's own return: g = 1.1 over 730.5 days
        // gives 1.21 - 1 = 0.21.
        figure.cumulative = std::pow(*g, double(toDay - fromDay) / DaysAYear) - 1;
    } else {
        figure.reason = QStringLiteral("cannot compute: no rate grows the money put in from %1 into the balance "
                                       "of %2")
                            .arg(dayText(fromDay, locale), dayText(toDay, locale));
        return figure;
    }
    figure.annualised = annualised(*figure.cumulative, toDay - fromDay);
    return figure;
}

// Sub-periods chained: the product of (1 + return), minus 1. A sub-period
// without a return stops the chain, and its reason is the chain's.
Figure chained(std::span<const Figure> periods) {
    // front and back are read unchecked, so at least one period is needed; every call in of()
    // passes one or more.
    Figure figure{periods.front().fromDay, periods.back().toDay, std::nullopt, std::nullopt, QString()};
    double growth = 1;
    for (const Figure& period : periods) {
        if (!period.cumulative) {
            figure.reason = period.reason;
            return figure;
        }
        // For example, 0.10 then -0.05 gives 1.1 × 0.95 = 1.045, so 0.045 over both.
        growth *= 1 + *period.cumulative;
    }
    figure.cumulative = growth - 1;
    figure.annualised = annualised(*figure.cumulative, figure.toDay - figure.fromDay);
    return figure;
}

void explainMissingYearlyRate(Figure& figure) {
    if (figure.cumulative && !figure.annualised && figure.reason.isEmpty())
        figure.reason = QStringLiteral("no yearly rate: the span is under a year");
}

} // namespace

std::optional<double> annualised(double cumulative, qint64 days) {
    // A return at or below -1 leaves 1 + cumulative at or below zero, which has no real yearly
    // root. For example, 0.21 over 730.5 days gives 1.21^0.5 - 1 = 0.10.
    if (days < 365 || cumulative <= -1)
        return std::nullopt;
    return std::pow(1 + cumulative, DaysAYear / double(days)) - 1;
}

QString percentText(double fraction, const QLocale& locale) {
    return QStringLiteral("%1 %").arg(locale.toString(fraction * 100, 'f', 2));
}

QString figureText(const Figure& figure, const QLocale& locale) {
    if (!figure.cumulative)
        return figure.reason;
    QString text = percentText(*figure.cumulative, locale) + QStringLiteral(" in all");
    if (figure.annualised)
        text += QStringLiteral(", ") + percentText(*figure.annualised, locale) + QStringLiteral(" a year");
    return text + QStringLiteral(" (%1 to %2)").arg(dayText(figure.fromDay, locale), dayText(figure.toDay, locale));
}

AccountReturns of(const std::vector<RateEntry>& entries, const QLocale& locale) {
    AccountReturns returns;
    const std::vector<DatedAmount> flows = flowsOf(entries);
    std::vector<std::size_t> balances;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].balance)
            balances.push_back(i);
    if (balances.empty() || entries.empty()) {
        const QString none = QStringLiteral("cannot compute: the account has no balance yet");
        returns.moneyWeighted.reason = returns.timeWeighted.reason = none;
        return returns;
    }

    // Flows up to a day, inclusive: an index into `flows`.
    const auto flowsUpTo = [&flows](qint64 day) {
        return std::size_t(std::upper_bound(flows.begin(), flows.end(), day,
                                            [](qint64 d, const DatedAmount& f) { return d < f.day; }) -
                           flows.begin());
    };
    qint64 openingDay = entries.front().day;
    double opening = 0;
    std::size_t firstFlow = 0;
    // Each balance closes one sub-period and opens the next at its value. Flows from firstFlow on
    // are those after the previous closing day.
    for (std::size_t row : balances) {
        const RateEntry& closing = entries[row];
        const std::size_t lastFlow = flowsUpTo(closing.day);
        returns.subPeriods.push_back(spanReturn(openingDay, opening,
                                                std::span(flows).subspan(firstFlow, lastFlow - firstFlow), closing.day,
                                                closing.balance->toDouble(), locale));
        openingDay = closing.day;
        opening = closing.balance->toDouble();
        firstFlow = lastFlow;
    }

    const RateEntry& last = entries[balances.back()];
    // This runs from the first entry with no opening; the first entry's uninvested balance already
    // reaches it as a flow through flowsOf.
    returns.moneyWeighted = spanReturn(entries.front().day, 0, std::span(flows).first(flowsUpTo(last.day)), last.day,
                                       last.balance->toDouble(), locale);
    returns.timeWeighted = chained(returns.subPeriods);
    explainMissingYearlyRate(returns.moneyWeighted);
    explainMissingYearlyRate(returns.timeWeighted);

    // Sub-periods in a row that close in the same year form one group, so a sub-period crossing
    // New Year counts wholly in its closing year.
    for (std::size_t first = 0; first < returns.subPeriods.size();) {
        const int year = QDate::fromJulianDay(returns.subPeriods[first].toDay).year();
        std::size_t end = first;
        while (end < returns.subPeriods.size() && QDate::fromJulianDay(returns.subPeriods[end].toDay).year() == year)
            ++end;
        Figure figure = chained(std::span(returns.subPeriods).subspan(first, end - first));
        figure.annualised.reset(); // a year's return is told as it is
        returns.years.push_back({year, figure});
        first = end;
    }
    return returns;
}

} // namespace Returns
