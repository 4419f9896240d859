/*
 * Checks a data file in parts: integrity, foreign-key relations, schema, account name keys and
 * stored rates, each adding lines to one findings list. checkDataFile runs each part in a wrapper
 * that turns a DbError into a finding naming that part, so one failing part does not stop the
 * rest. Name keys are checked only at or above the name-key schema, and rates only when the schema
 * verified. Rates are recomputed on an in-memory copy, so the file itself is not written.
 */
#include "FileCheck.h"

#include "DataFile.h"
#include "DataFileFormat.h"
#include "NameKey.h"
#include "core/rates/AccountRates.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

QString FileCheck::report() const {
    // No findings means every part ran clean, since a part that could not run also leaves a line.
    if (findings.isEmpty())
        return QStringLiteral("The data file is sound: its integrity, relations, schema and stored rates are all "
                              "as they should be.");
    return QStringLiteral("The check found:\n") + findings.join(QLatin1Char('\n'));
}

namespace {

// Rows of a query until it ends or the engine fails; a failure is one more line.
QStringList rowsOf(QSqlQuery& q, const std::function<QString(const QSqlQuery&)>& line) {
    QStringList lines;
    while (q.next())
        lines << line(q);
    // Checked after the loop because next() returning false is also how a failed step shows; the
    // rows read before the failure are kept.
    if (q.lastError().isValid())
        lines << QStringLiteral("%1 (error %2)").arg(q.lastError().databaseText(), q.lastError().nativeErrorCode());
    return lines;
}

void checkIntegrity(Database& db, QStringList& findings) {
    QSqlQuery q = db.query(QStringLiteral("PRAGMA integrity_check"));
    // integrity_check gives one "ok" row when sound; each other row describes a problem and
    // becomes a finding.
    for (const QString& line : rowsOf(q, [](const QSqlQuery& row) { return row.value(0).toString(); }))
        if (line != QLatin1String("ok"))
            findings << QStringLiteral("Integrity: ") + line;
}

void checkRelations(Database& db, QStringList& findings) {
    QSqlQuery q = db.query(QStringLiteral("PRAGMA foreign_key_check"));
    const QStringList lines = rowsOf(q, [](const QSqlQuery& row) {
        const QString table = row.value(0).toString();
        // Entries are named by account and date below; other tables without row numbers are named by table.
        if (row.value(1).isNull())
            return table == QLatin1String("RATE")
                       ? QString()
                       : QStringLiteral("Relation: a row of %1 points at no row of %2").arg(table, row.value(2).toString());
        return QStringLiteral("Relation: row %1 of %2 points at no row of %3")
            .arg(row.value(1).toString(), table, row.value(2).toString());
    });
    for (const QString& line : lines)
        if (!line.isEmpty())
            findings << line;
    // Orphaned rates are found directly, ordered by account then date, so each line names an
    // entry's date and its missing account.
    q = db.query(QStringLiteral("SELECT DT, ACCT_KY FROM RATE WHERE ACCT_KY NOT IN (SELECT ACCT_KY FROM ACCOUNT) "
                                "ORDER BY ACCT_KY, DT"));
    findings << rowsOf(q, [](const QSqlQuery& row) {
        return QStringLiteral("Relation: the entry of %1 belongs to account %2, which does not exist")
            .arg(row.value(0).toString(), row.value(1).toString());
    });
}

// Each name's stored comparison key is the one its name gives, and no two
// names compare as one.
void checkNameKeys(Database& db, QStringList& findings) {
    QMap<QString, QStringList> byKey;
    QSqlQuery q = db.query(QStringLiteral("SELECT ACCT_NM, ACCT_NM_KEY FROM ACCOUNT ORDER BY ACCT_KY"));
    findings << rowsOf(q, [&byKey](const QSqlQuery& row) {
        const QString name = row.value(0).toString();
        const QString key = accountNameKey(name);
        // Names are grouped under the key their name gives, not the stored one, so names that
        // collide show up even when the stored keys are wrong.
        byKey[key] << name;
        return row.value(1).toString() == key
                   ? QString()
                   : QStringLiteral("Names: the account \"%1\" is stored with the comparison key \"%2\"; its name "
                                    "gives \"%3\"")
                         .arg(name, row.value(1).toString(), key);
    });
    // Rows whose stored key matched gave empty lines; they are dropped here.
    findings.removeAll(QString());
    // A key shared by two or more names becomes a single finding that lists all of them, in
    // account order.
    for (const QStringList& names : std::as_const(byKey))
        if (names.size() > 1)
            findings << QStringLiteral("Names: \"%1\" name one account, differing only in case or form")
                            .arg(names.join(QStringLiteral("\", \"")));
}

// Recomputes on a copy in memory, so a read-only file is checked too.
void checkRates(Database& db, const ErrorLog& log, QStringList& findings) {
    std::unique_ptr<Database> copy = db.copyInMemory();
    QSqlQuery accounts = copy->query(QStringLiteral("SELECT ACCT_KY, ACCT_NM FROM ACCOUNT ORDER BY lower(ACCT_NM), ACCT_KY"));
    std::vector<std::pair<int, QString>> keys;
    while (accounts.next())
        keys.emplace_back(accounts.value(0).toInt(), accounts.value(1).toString());
    // The account query is released before AccountRates works on the same copy, so no read is left
    // open while it writes.
    accounts = QSqlQuery();
    AccountRates rates(*copy, log);
    for (const auto& [key, name] : keys)
        if (const int differing = rates.refreshRates(key))
            findings << QStringLiteral("Rates: %1 entries of \"%2\" differ from their recomputation (Refresh "
                                       "Rates mends them)")
                            .arg(differing)
                            .arg(name);
}

} // namespace

FileCheck checkDataFile(Database& db, const ErrorLog& log) {
    FileCheck check;
    // Every part runs and tells what it finds; one the file stops says why.
    const auto part = [&check](const QString& name, const std::function<void()>& run) {
        try {
            run();
        } catch (const DbError& error) {
            check.findings << QStringLiteral("%1: the check could not run: %2 (error %3)")
                                  .arg(name, error.text())
                                  .arg(error.code());
        }
    };
    part(QStringLiteral("Integrity"), [&] { checkIntegrity(db, check.findings); });
    part(QStringLiteral("Relation"), [&] { checkRelations(db, check.findings); });
    bool schemaSound = false;
    // A schema mismatch is caught inside the part, so it reads as a schema finding rather than
    // "could not run", and schemaSound stays false.
    part(QStringLiteral("Schema"), [&] {
        try {
            DataFile::verify(db);
            schemaSound = true;
        } catch (const DbError& error) {
            check.findings << QStringLiteral("Schema: ") + error.text();
        }
    });
    // Files older than the name keys have none to check.
    if (db.scalar(QStringLiteral("PRAGMA user_version")).toInt() >= DataFileFormat::NameKeySchema)
        part(QStringLiteral("Names"), [&] { checkNameKeys(db, check.findings); });
    // The rates of a file of another schema mean nothing.
    if (schemaSound)
        part(QStringLiteral("Rates"), [&] { checkRates(db, log, check.findings); });
    // Findings appear in part order: integrity, relations, schema, names, rates.
    return check;
}
