#include "BalanceBars.h"

#include <algorithm>

std::vector<BalanceBar> balanceBars(const std::vector<Currencies::BalanceRow>& rows,
                                    const Currencies::NetBalance& net) {
    std::vector<BalanceBar> bars;
    for (const Currencies::BalanceRow& row : rows)
        if (row.marked && row.convertedCents)
            bars.push_back({row.accountName, double(*row.convertedCents) / 100});
    std::stable_sort(bars.begin(), bars.end(), [](const BalanceBar& a, const BalanceBar& b) { return a.value < b.value; });
    if (net.anyMarked && net.cents)
        bars.push_back({QStringLiteral("Net Balance"), double(*net.cents) / 100, true});
    return bars;
}
