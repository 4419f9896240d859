#pragma once

#include <QtGlobal>

#include <optional>
#include <span>

struct DatedAmount {
    qint64 day = 0; // QDate::toJulianDay
    double amount = 0;
};

// An amount that grows for so many years.
struct GrowthTerm {
    double amount = 0;
    double years = 0;
};

// The yearly growth factor g (1 + the yearly rate) at which the terms, each
// grown by g^years, add up to the target: the root nearest 1, so the rate
// nearest 0 where withdrawals allow several. Nullopt when there is none
// between a millionth and a million. Double precision throughout.
std::optional<double> growthFactor(std::span<const GrowthTerm> terms, double target);
