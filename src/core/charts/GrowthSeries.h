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
// balances, the invested capital as steps, the start rates in runs that a
// "--" breaks, and the rates of the checked periods.
struct GrowthSeries {
    std::vector<BalancePoint> balances;
    ChartLine invested;
    std::vector<ChartLine> startRates;
    std::vector<PeriodSegment> periods;

    static GrowthSeries of(const std::vector<RateEntry>& entries);
    static GrowthSeries read(Database& db, int accountKey);

    // The lowest and highest amount (balances and invested capital) and rate
    // between two days; nullopt where there is none.
    struct Span {
        double low = 0;
        double high = 0;
    };
    std::optional<Span> amountSpan(qint64 fromDay, qint64 toDay) const;
    std::optional<Span> rateSpan(qint64 fromDay, qint64 toDay) const;
    // The balance nearest to the day, or nullptr without balances.
    const BalancePoint* nearest(qint64 day) const;
};

// The hover text of a balance: date, balance, invested, gain and rate.
QString growthTooltip(const BalancePoint& point, const QLocale& locale = QLocale());
