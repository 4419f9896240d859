/*
 * Keeps the last account's entries across operations on one connection. Temporary triggers,
 * installed once per cache, note for each account the earliest RATE date inserted, deleted or
 * updated. keep() records a fresh generation, the data and schema versions, and clears the notes.
 * entriesOf compares these to reuse the entries as they are, reread them from the noted date, or
 * read the account anew.
 */
#include "EntryCache.h"

#include "core/money/Dates.h"

#include <QSqlQuery>

#include <atomic>

namespace {

// Unique among every cache of the process: a stamp left by another cache
// never matches this one's.
std::atomic<qint64> lastGeneration{0};

// The earliest date changed per account since the note was last cleared.
QString noteChange(const char* row) {
    // min keeps the earliest date noted per account; an update notes both the old and the new row,
    // so moving an entry covers both dates.
    return QStringLiteral("INSERT INTO rate_changes VALUES (%1.ACCT_KY, %1.DT) "
                          "ON CONFLICT (ACCT_KY) DO UPDATE SET DT = min(DT, excluded.DT);")
        .arg(QLatin1String(row));
}

} // namespace

void EntryCache::noteChanges(Database& db) {
    // Runs once per cache; IF NOT EXISTS makes the statements harmless for a second cache on the
    // same connection.
    if (m_noting)
        return;
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS rate_changes (ACCT_KY INTEGER PRIMARY KEY, DT TEXT NOT NULL)"));
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS rate_cache_stamp (generation INTEGER NOT NULL)"));
    // Ensures exactly one stamp row, which keep() later updates.
    db.exec(QStringLiteral("INSERT INTO rate_cache_stamp SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM rate_cache_stamp)"));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS rate_inserted AFTER INSERT ON main.RATE BEGIN %1 END")
                .arg(noteChange("NEW")));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS rate_deleted AFTER DELETE ON main.RATE BEGIN %1 END")
                .arg(noteChange("OLD")));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS rate_updated AFTER UPDATE ON main.RATE BEGIN %1 %2 END")
                .arg(noteChange("OLD"), noteChange("NEW")));
    m_noting = true;
}

std::optional<std::optional<QDate>> EntryCache::keptChangedFrom(Database& db, int accountKey) const {
    // Entries that were never kept, or that belong to another account, are read whole.
    if (!m_kept || !m_entries || m_entries->accountKey() != accountKey)
        return std::nullopt;
    // One reading for all: this is what a save of the newest entry pays for.
    QSqlQuery q = db.query(QStringLiteral("SELECT (SELECT generation FROM rate_cache_stamp), data_version, schema_version, "
                                          "(SELECT DT FROM rate_changes WHERE ACCT_KY = ?) "
                                          "FROM pragma_data_version(), pragma_schema_version()"),
                           {accountKey});
    // A rolled-back stamp update, or another cache's keep, changes the generation. A commit from
    // another connection changes data_version. Either way, the account is read whole.
    if (!q.next() || q.value(0).toLongLong() != m_generation || q.value(1) != m_dataVersion ||
        q.value(2) != m_schemaVersion)
        return std::nullopt;
    return dateFromSql(q.value(3));
}

AccountEntries& EntryCache::entriesOf(Database& db, int accountKey) {
    noteChanges(db);
    const std::optional<std::optional<QDate>> kept = keptChangedFrom(db, accountKey);
    // Cleared at once, so an operation that never reaches keep() forces a fresh read next time.
    m_kept = false;
    if (!kept) {
        m_entries.reset();
        m_entries.emplace(db, accountKey);
    } else if (*kept) {
        m_entries->rereadFrom((*kept)->toJulianDay());
    }
    return *m_entries;
}

void EntryCache::keep(Database& db) {
    // Pre-increment on the process-wide counter gives each keep a new stamp.
    m_generation = ++lastGeneration;
    db.exec(QStringLiteral("UPDATE rate_cache_stamp SET generation = ?"), {m_generation});
    // What the save itself changed is in the entries already.
    db.exec(QStringLiteral("DELETE FROM rate_changes"));
    QSqlQuery q = db.query(
        QStringLiteral("SELECT data_version, schema_version FROM pragma_data_version(), pragma_schema_version()"));
    q.next();
    m_dataVersion = q.value(0);
    m_schemaVersion = q.value(1);
    m_kept = true;
}
