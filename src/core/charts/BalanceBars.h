#pragma once

#include "core/currency/Currencies.h"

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
