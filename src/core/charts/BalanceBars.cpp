/*
 * Turns the rows of the consolidated balance view into chart bars, one per marked account or one
 * per currency, with values converted from cents. Both lists are sorted by value with the net
 * balance appended last. `barTooltip` formats a bar's hover text and its share of the net balance.
 */
#include "BalanceBars.h"

#include "core/money/DisplayFormats.h"

#include <algorithm>
#include <map>

namespace {

std::vector<BalanceBar> sortedWithTheNetLast(std::vector<BalanceBar> bars, const Currencies::NetBalance& net) {
    // The sort is stable, so bars of equal value keep their input order.
    std::stable_sort(bars.begin(), bars.end(), [](const BalanceBar& a, const BalanceBar& b) { return a.value < b.value; });
    // Added only when some account is marked and the net balance is known.
    if (net.anyMarked && net.cents)
        bars.push_back({QStringLiteral("Net Balance"), double(*net.cents) / 100, true});
    return bars;
}

} // namespace

std::vector<BalanceBar> balanceBars(const std::vector<Currencies::BalanceRow>& rows,
                                    const Currencies::NetBalance& net) {
    std::vector<BalanceBar> bars;
    for (const Currencies::BalanceRow& row : rows)
        if (row.marked && row.convertedCents)
            bars.push_back({row.accountName, double(*row.convertedCents) / 100});
    return sortedWithTheNetLast(std::move(bars), net);
}

std::vector<BalanceBar> currencyBars(const std::vector<Currencies::BalanceRow>& rows,
                                     const Currencies::NetBalance& net) {
    // A currency whose sum an amount cannot hold has no bar, as an account's.
    std::map<QString, std::optional<qint64>> cents;
    for (const Currencies::BalanceRow& row : rows) {
        if (!row.marked || !row.convertedCents)
            continue;
        // A currency's sum starts at 0 the first time it is seen.
        std::optional<qint64>& sum = cents.try_emplace(row.currency, 0).first->second;
        // After an overflow the sum stays empty, so the later rows of that currency are ignored.
        if (sum && __builtin_add_overflow(*sum, *row.convertedCents, &*sum))
            sum.reset();
    }
    std::vector<BalanceBar> bars;
    // The map yields currencies in code order; the sort below then orders them by value.
    for (const auto& [currency, sum] : cents)
        if (sum)
            bars.push_back({currency, double(*sum) / 100});
    return sortedWithTheNetLast(std::move(bars), net);
}

QString barTooltip(const BalanceBar& bar, const QString& currencyCode, const Currencies::NetBalance& net,
                   const QLocale& locale) {
    QString text = QStringLiteral("%1: %2 %3").arg(bar.name, amountText(Money::fromDouble(bar.value), locale),
                                                   currencyCode);
    // The share is bar value × 100 ÷ net, so 900 of a net of 1700 gives 52.9; the net bar itself,
    // or a zero net, gets no share.
    if (!bar.isNetBalance && net.cents && *net.cents != 0)
        text += QStringLiteral(" \u00b7 %1 % of the net balance")
                    .arg(locale.toString(bar.value * 100 / (double(*net.cents) / 100), 'f', 1));
    return text;
}
