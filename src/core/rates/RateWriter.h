#pragma once

#include "core/accounts/AccountEntries.h"

// Writes rates onto an account's entries: the start rate of one balance, the
// period rate of every entry of a period, and clears period rates outside.
class RateWriter {
public:
    enum ClearMode { UpTo = 1, After = 2 };

    explicit RateWriter(AccountEntries& entries) : m_entries(entries) {}

    void writeStartRate(qint64 day, const QString& rateText);
    // Every entry after the start day up to and including the end day.
    void writePeriodRate(qint64 startDay, qint64 endDay, const QString& rateText);
    // UpTo: the entries on or before the day; After: the entries after it.
    void clearPeriodRates(qint64 day, ClearMode mode);

    // Whether the account of that name has any entry.
    static bool hasEntries(Database& db, const QString& accountName);

private:
    AccountEntries& m_entries;
};
