#pragma once

#include "core/accounts/AccountEntries.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// An account's returns: money-weighted over its whole life, time-weighted by
// chaining the periods between its balances, and one for each year.
//
// A sub-period runs from one balance to the next; the first from the first
// entry, with nothing before it. Its return is the money-weighted one over
// the sub-period, taken as a cumulative return: (1 + r)^(days / 365.25) - 1,
// where r is the yearly rate that grows the opening balance and the flows to
// the closing balance. Flows on the closing date are in that balance and have
// no time to grow. A first entry without an investment is invested at its
// balance.
namespace Returns {

// A cumulative return with the span it covers, and its yearly rate when the
// span is a year or longer. Returns are fractions (0.05 is 5 %). Where there
// is none, `reason` says why.
struct Figure {
    qint64 fromDay = 0;
    qint64 toDay = 0;
    std::optional<double> cumulative;
    std::optional<double> annualised;
    QString reason;
};

struct Year {
    int year = 0;
    Figure figure; // the sub-periods closing in the year, chained
};

struct AccountReturns {
    Figure moneyWeighted;
    Figure timeWeighted;
    std::vector<Figure> subPeriods;
    std::vector<Year> years;
};

AccountReturns of(const std::vector<RateEntry>& entries, const QLocale& locale = QLocale());

// The yearly rate of a cumulative return over so many days; nullopt for a
// span under a year, where a yearly figure would mislead.
std::optional<double> annualised(double cumulative, qint64 days);

// "12.34 %" for a fraction, in the locale.
QString percentText(double fraction, const QLocale& locale = QLocale());
// "16.40 % in all, 7.90 % a year (1/1/2021 to 12/31/2022)", or the reason
// there is none.
QString figureText(const Figure& figure, const QLocale& locale = QLocale());

} // namespace Returns
