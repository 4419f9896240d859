/*
 * Turns chart data into one or two spoken sentences per chart, each with its own wording for an
 * empty chart. Dates go through shortDateText and amounts through amountText; plain values carry
 * two decimals in the locale.
 */
#include "ChartSummaries.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <algorithm>

namespace {

QString dayText(qint64 day, const QLocale& locale) { return shortDateText(QDate::fromJulianDay(day), locale); }
QString valueText(double value, const QLocale& locale) { return locale.toString(value, 'f', 2); }

} // namespace

QString growthSummary(const GrowthSeries& series, const QLocale& locale) {
    if (series.balances.empty())
        return QStringLiteral("No balance has been entered yet.");
    const BalancePoint& first = series.balances.front();
    const BalancePoint& last = series.balances.back();
    QString text = QStringLiteral("Balances from %1 to %2, from %3 to %4.")
                       .arg(dayText(first.day, locale), dayText(last.day, locale), amountText(first.balance, locale),
                            amountText(last.balance, locale));
    // Searches from the newest balance back, so the rate named is the latest one stored, with its
    // own date, which can be earlier than the last balance.
    const auto rated = std::find_if(series.balances.rbegin(), series.balances.rend(),
                                    [](const BalancePoint& p) { return p.startRate.has_value(); });
    if (rated != series.balances.rend())
        text += QStringLiteral(" The latest rate is %1 % (%2).")
                    .arg(locale.toString(*rated->startRate, 'f', 2), dayText(rated->day, locale));
    return text;
}

QString projectionSummary(const ProjectionSeries& series, const QLocale& locale) {
    if (series.balance.empty())
        return QStringLiteral("No projection has been made yet.");
    const ChartPoint& first = series.balance.front();
    const ChartPoint& last = series.balance.back();
    return QStringLiteral("The projected balance from %1 to %2 grows from %3 to %4.")
        .arg(dayText(first.day, locale), dayText(last.day, locale), valueText(first.value, locale),
             valueText(last.value, locale));
}

QString balanceBarsSummary(const std::vector<BalanceBar>& bars, const QString& currencyCode, bool byCurrency,
                           const QLocale& locale) {
    std::vector<BalanceBar> accounts;
    // The net balance bar is left out of the range, so the lowest and highest name real accounts
    // or currencies.
    std::copy_if(bars.begin(), bars.end(), std::back_inserter(accounts), [](const BalanceBar& b) { return !b.isNetBalance; });
    if (accounts.empty())
        return QStringLiteral("No account has a balance to show.");
    // On ties, minmax_element gives the first lowest and the last highest bar.
    const auto [low, high] = std::minmax_element(accounts.begin(), accounts.end(),
                                                 [](const BalanceBar& a, const BalanceBar& b) { return a.value < b.value; });
    // byCurrency only changes the noun: three bars read "3 currencies" or "3 accounts", a single
    // one "1 currency" or "1 account".
    const QString count =
        byCurrency ? (accounts.size() == 1 ? QStringLiteral("1 currency")
                                           : QStringLiteral("%1 currencies").arg(accounts.size()))
                   : (accounts.size() == 1 ? QStringLiteral("1 account")
                                           : QStringLiteral("%1 accounts").arg(accounts.size()));
    QString text = QStringLiteral("The latest balances of %1 in %2, from %3 (%4) to %5 (%6).")
                       .arg(count, currencyCode, valueText(low->value, locale), low->name, valueText(high->value, locale),
                            high->name);
    // A net balance is reported only when its bar ends the list.
    if (!bars.empty() && bars.back().isNetBalance)
        text += QStringLiteral(" The net balance is %1.").arg(valueText(bars.back().value, locale));
    return text;
}

QString netBalanceHistorySummary(const ChartLine& line, const QString& currencyCode, const QLocale& locale) {
    if (line.empty())
        return QStringLiteral("No checked account has a balance to show.");
    // Only the first and last points are named; the values between are not described.
    return QStringLiteral("The net balance in %1 from %2 to %3, from %4 to %5.")
        .arg(currencyCode, dayText(line.front().day, locale), dayText(line.back().day, locale),
             valueText(line.front().value, locale), valueText(line.back().value, locale));
}
