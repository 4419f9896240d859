#pragma once

#include "core/currency/Currencies.h"

#include <QLocale>
#include <QString>

#include <vector>

struct BalanceBar {
    QString name;
    double value = 0;
    bool isNetBalance = false;
    bool operator==(const BalanceBar&) const = default;
};

// The consolidated chart's bars: each marked account's balance in the target
// currency, smallest first, and the net balance last. Accounts whose
// conversion is "--" have no bar.
std::vector<BalanceBar> balanceBars(const std::vector<Currencies::BalanceRow>& rows,
                                    const Currencies::NetBalance& net);
// The same, a bar for each currency: the marked accounts held in it,
// converted and added up.
std::vector<BalanceBar> currencyBars(const std::vector<Currencies::BalanceRow>& rows,
                                     const Currencies::NetBalance& net);
// A bar's hover text: "Fund: 900.00 USD · 52.9 % of the net balance".
QString barTooltip(const BalanceBar& bar, const QString& currencyCode, const Currencies::NetBalance& net,
                   const QLocale& locale = QLocale());
