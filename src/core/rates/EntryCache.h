#pragma once

#include "core/accounts/AccountEntries.h"

#include <optional>

// The entries of the account whose rates were worked out last, kept with the
// connection so that the next change to that account reads only what changed
// since: appending the newest entry reads one row, not the whole account.
//
// Every change to an entry on this connection is noted, by temporary
// triggers, in a table that lives in memory with the connection (never in
// the file). The kept entries are trusted only while nothing else can have
// changed them: the transaction that saved them was not rolled back, no other
// connection committed, and the schema is as it was. Otherwise the account
// is read whole, as without the cache.
class EntryCache {
public:
    // The account's entries as the file holds them now. Until keep(), the
    // next call reads them afresh.
    AccountEntries& entriesOf(Database& db, int accountKey);
    // The entries handed out were saved: kept for the next operation, for as
    // long as the transaction open now (if any) is not rolled back.
    void keep(Database& db);

private:
    void noteChanges(Database& db);
    // While the kept entries are those of the account and in step with the
    // file: the date from which entries changed since, if any.
    std::optional<std::optional<QDate>> keptChangedFrom(Database& db, int accountKey) const;

    bool m_noting = false;
    std::optional<AccountEntries> m_entries;
    bool m_kept = false;
    qint64 m_generation = 0;
    QVariant m_dataVersion;
    QVariant m_schemaVersion;
};
