#pragma once

#include "EntryImport.h"

#include <optional>

class ErrorLog;

// The last import into an account, kept in the data file so that it can be
// undone for as long as the account's entries are as that import left them.
namespace ImportUndo {

// Inside the import's transaction, before it writes: what the plan changes.
void recordBefore(Database& db, int accountKey, const ImportPlan& plan, ExistingEntries changed);
// Inside the same transaction, after the writes: the entries undo must find.
void sealAfter(Database& db, int accountKey);

struct Offer {
    int removed = 0;  // entries the import added
    int restored = 0; // entries it replaced
    // "It added 3 entries and replaced 1 entry."
    QString told() const;
};
// What an undo would do; none when there is no import to undo, or the
// account's entries changed since.
std::optional<Offer> offer(Database& db, int accountKey);
// Puts the account's entries back as they were before the import and
// recomputes its rates, in one transaction. False when offer() has none.
bool undo(Database& db, const ErrorLog& log, int accountKey);
// Forgets the account's record, as the account goes.
void forget(Database& db, int accountKey);

} // namespace ImportUndo
