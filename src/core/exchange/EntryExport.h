#pragma once

#include "core/money/Money.h"
#include "core/storage/Database.h"

#include <QString>

#include <optional>
#include <vector>

// An account's entries written out for other tools. Both throw DbError for a
// file that cannot be read, and std::overflow_error where a running total of
// the journal leaves what an amount holds.
namespace EntryExport {

struct Entry {
    QString date; // ISO
    std::optional<Money> investment;
    std::optional<Money> balance;
    QString startRate;
    QString periodRate;
    bool checked;
    QString comment;
};
// The account's entries in date order.
std::vector<Entry> entries(Database& db, int accountKey);

// Every decimal stored, at least two, with a point: "1234.50", "-0.1234";
// empty for no amount.
QString plainAmount(const std::optional<Money>& amount);

// CSV as any tool reads it back: UTF-8, a header line, ISO dates, amounts
// with a point and every decimal stored, the stored rates, "x" for a checked
// balance.
QString csv(Database& db, int accountKey);

// A plain-text accounting journal: a transaction per investment (from
// Equity:Contributions) and per balance (the gain since the last one from
// Income:Gains, with the balance asserted), in the account's currency.
QString journal(Database& db, int accountKey);

// The account name as a journal account: no colon (it separates levels), no
// run of blanks (it ends the name).
QString journalAccountName(const QString& name);

} // namespace EntryExport
