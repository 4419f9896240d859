#pragma once

#include "FlowSums.h"
#include "core/money/Money.h"

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

// Every yearly rate r, in percent, on (-100 %, 1,000,000 %] at which amounts
// paid in on their days, each grown as (1 + r/100)^(days to the end / 365.25),
// add up to the balance on the end day: the equation solved exactly, in double
// precision and in u = ln(1 + r/100), so rates next to -100 % stay apart.
// None where no rate solves it and where every rate does. Days are day
// numbers in ascending order, none after the end day.
// With `evaluations`, adds how many times the equation was evaluated.
std::vector<double> ratesSolving(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                 std::span<const Money> amounts, int* evaluations = nullptr,
                                 const RateKernels& kernels = bestRateKernels());

// Of those, the one nearest 0 %.
std::optional<double> rateNearestZero(qint64 endDay, Money endBalance, std::span<const qint64> days,
                                      std::span<const Money> amounts, int* evaluations = nullptr,
                                      const RateKernels& kernels = bestRateKernels());
