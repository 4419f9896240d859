#pragma once

#include "RateJobs.h"
#include "core/accounts/AccountEntries.h"
#include "core/storage/Database.h"

#include <QDate>

#include <functional>
#include <optional>

class ErrorLog;

// Keeps an account's stored rates in step with its entries: the start rate
// RT of every balance (from the first investment up to it) and the period
// rate RT_FLG of every entry between two checked balances. Each operation
// reads the account once, solves in memory and writes what changed.
class AccountRates {
public:
    enum RecalcMode { OnlyThatDate = 2, FromThatDate = 1 };

    // While the solver works, the calling thread only runs `waiting` now and
    // then, so a window can keep painting; without it, it solves too.
    AccountRates(Database& db, const ErrorLog& log, SolverWaiting waiting = {});

    // After an entry at the date was saved: its start rate and every later
    // one, then the periods around it, on one reading of the account.
    void recalcAfterSave(int accountKey, const QDate& date);
    // Start rates of every balance, of the one at the date, or from the date on.
    void recalcRates(int accountKey, const std::optional<QDate>& date = std::nullopt,
                     RecalcMode mode = OnlyThatDate);
    // Period rates between every pair of neighbouring checked balances,
    // cleared outside them.
    void recalcCheckedRates(int accountKey);
    // After the balance at the date was checked or unchecked: the periods
    // around it.
    void recalcAfterCheck(int accountKey, const QDate& date);
    // After entries were deleted: the period rates (as recalcCheckedRates
    // after each row), and the start rates from the earliest deleted date
    // when a deleted row held an investment.
    void recalcAfterDelete(int accountKey, const std::optional<QDate>& earliestInvestment);
    // Clears and recomputes every rate of the account; returns how many
    // entries changed.
    int refreshRates(int accountKey);

    bool noEntryBefore(const QDate& date, int accountKey);
    bool entryExists(const QDate& date, int accountKey);
    // The balance less the investment of its day (an empty one counting 0);
    // nullopt when the difference is beyond what an amount can hold.
    static std::optional<Money> netBalance(std::optional<Money> balance, std::optional<Money> investment);

private:
    struct Boundary {
        qint64 day;
        std::optional<Money> net;
    };
    class Account;

    Database& m_db;
    const ErrorLog& m_log;
    SolverWaiting m_waiting;
};
