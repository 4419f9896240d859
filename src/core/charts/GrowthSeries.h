#pragma once

#include "ChartLine.h"
#include "core/accounts/AccountEntries.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// The growth chart's figures at one balance.
struct BalancePoint {
    qint64 day = 0;
    Money balance;
    // Investments up to and including the day; nullopt beyond what an amount holds.
    std::optional<Money> invested;
    // The stored start rate, in percent; nullopt for "--" or none.
    std::optional<double> startRate;

    std::optional<Money> gain() const;
};

// A checked period's rate, drawn across its period.
struct PeriodSegment {
    qint64 fromDay = 0;
    qint64 toDay = 0;
    double rate = 0;
    bool operator==(const PeriodSegment&) const = default;
};

// An account's growth as the chart draws it, from the stored entries: the
// balances, the invested capital as steps, the gain between them, the start
// rates in runs that a "--" breaks, the rates of the checked periods and the
// time-weighted return so far (in percent, up to where it cannot be had).
//
// Start rates of balances less than a year after the first entry are left
// out: a yearly rate over a few weeks says little and would swamp the scale.
struct GrowthSeries {
    std::vector<BalancePoint> balances;
    ChartLine balanceLine;
    ChartLine invested;
    GainBand gain;
    std::vector<ChartLine> startRates;
    std::vector<PeriodSegment> periods;
    ChartLine timeWeighted;

    static GrowthSeries of(const std::vector<RateEntry>& entries);
    static GrowthSeries read(Database& db, int accountKey);
};

// The gain between the balance line and the invested steps, from the first
// balance to the last, through the points of each: drawn only where the
// balance is known.
GainBand gainBand(const ChartLine& balances, const ChartLine& invested);
