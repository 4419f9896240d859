#pragma once

#include "core/accounts/AccountEntries.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// One amount behind a rate, grown at the rate to the balance date.
struct ExplainedFlow {
    qint64 day = 0;
    Money amount;
    double years = 0; // from the flow to the balance date
    double grown = 0; // 0 without a rate
    bool opening = false; // a period's opening balance
};

// What a stored rate was computed from: the flows, the balance they grow
// into, the rate before rounding, or why there is no rate.
class RateExplanation {
public:
    enum class Reason {
        None,
        NoBalance,
        NoPeriod,
        NoInvestmentBefore,
        FirstInvestmentDay,
        BalanceOutOfRange,
        OpeningOutOfRange,
        NoRateExists,
    };

    // The start rate of the balance on that day: every investment before it.
    static RateExplanation ofStartRate(const AccountEntries& entries, qint64 day);
    // The period rate of the entry on that day: the checked balance that
    // opens its period, then every investment up to the one that closes it.
    static RateExplanation ofPeriodRate(const AccountEntries& entries, qint64 day);

    bool isPeriod = false;
    qint64 day = 0; // the balance the flows grow into
    QString storedRate; // as stored ("10.01", "--"), empty when none is
    std::vector<ExplainedFlow> flows;
    std::optional<Money> balance;
    Money sameDayInvestment;
    std::optional<Money> balanceUsed; // the balance less the day's investment
    // The rate the flows were grown at, in percent, before rounding, and
    // the stored form of it.
    std::optional<double> rate;
    QString solvedRate;
    Reason reason = Reason::None;

    double grownTotal() const;
    QString reasonText() const;
    // Said when the stored rate is not the one these flows give now.
    QString staleText(const QLocale& locale = QLocale()) const;

    // The table the user reads: a row per flow, then the totals, numbers in
    // the locale's form.
    QStringList headers(const QLocale& locale = QLocale()) const;
    std::vector<QStringList> tableRows(const QLocale& locale = QLocale()) const;
    // The same as tab-separated lines.
    QString tabSeparated(const QLocale& locale = QLocale()) const;

private:
    void solve();
};
