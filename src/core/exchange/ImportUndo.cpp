/*
 * Keeps one undo record for each account, for its last import. recordBefore copies what the import
 * adds and replaces before the entries change, and sealAfter stores a fingerprint of the entries
 * afterwards. offer counts the record only while that fingerprint still matches, so any later
 * change to the entries withdraws it. undo then deletes the added dates, restores the replaced
 * values and recomputes the rates in one transaction.
 */
#include "ImportUndo.h"

#include "core/money/Dates.h"
#include "core/rates/AccountRates.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace ImportUndo {

namespace {

// The account's entries as one digest: any saved, deleted, checked or
// imported entry changes it. Rates are left out: they follow the entries.
QString fingerprint(Database& db, int accountKey) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A separator byte follows each value and another each row, and a null gets its own marker, so
    // a null differs from an empty text and values cannot shift across columns.
    db.forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, CMNT FROM RATE WHERE ACCT_KY = ? ORDER BY DT"),
                  {accountKey}, [&hash](const SqlRow& row) {
                      for (int column = 0; column < 5; ++column)
                          hash.addData((row.isNull(column) ? QStringLiteral("\x1e") : row.text(column)).toUtf8() + '\x1f');
                      hash.addData("\x1d");
                  });
    return QString::fromLatin1(hash.result().toHex());
}

// A file of an older schema, not yet brought up to date, keeps no record.
bool kept(Database& db) {
    return !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'IMPORT_UNDO'")).isNull();
}

} // namespace

void recordBefore(Database& db, int accountKey, const ImportPlan& plan, ExistingEntries changed) {
    if (!kept(db))
        return;
    forget(db, accountKey);
    // An empty fingerprint matches no hex digest, so nothing is offered until sealAfter runs.
    db.exec(QStringLiteral("INSERT INTO IMPORT_UNDO (ACCT_KY, FINGERPRINT) VALUES (?, '')"), {accountKey});
    // An added entry needs only its date: undoing it deletes that date.
    QSqlQuery added = db.prepare(QStringLiteral("INSERT INTO IMPORT_UNDO_ENTRY (ACCT_KY, DT, ADDED) VALUES (?, ?, -1)"));
    for (const ImportRow& row : plan.additions)
        db.run(added, {accountKey, sqlDate(row.date)});
    // Skipped entries stay unchanged, so only additions are recorded.
    if (changed != ExistingEntries::Replace)
        return;
    QSqlQuery replaced = db.prepare(QStringLiteral(
        "INSERT INTO IMPORT_UNDO_ENTRY (ACCT_KY, DT, ADDED, PRNCPL, BLNCE, FLG, CMNT) "
        "SELECT ACCT_KY, DT, 0, PRNCPL, BLNCE, FLG, CMNT FROM RATE WHERE ACCT_KY = ? AND DT = ?"));
    for (const ImportRow& row : plan.replacements)
        db.run(replaced, {accountKey, sqlDate(row.date)});
}

void sealAfter(Database& db, int accountKey) {
    if (!kept(db))
        return;
    db.exec(QStringLiteral("UPDATE IMPORT_UNDO SET FINGERPRINT = ? WHERE ACCT_KY = ?"),
            {fingerprint(db, accountKey), accountKey});
}

QString Offer::told() const {
    const auto entries = [](int n) { return n == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(n); };
    // removed counts entries the import added, which undo removes; restored counts those it
    // replaced.
    return QStringLiteral("It added %1 and replaced %2.").arg(entries(removed), entries(restored));
}

std::optional<Offer> offer(Database& db, int accountKey) {
    if (!kept(db))
        return std::nullopt;
    const QVariant sealed =
        db.scalar(QStringLiteral("SELECT FINGERPRINT FROM IMPORT_UNDO WHERE ACCT_KY = ?"), {accountKey});
    // No record, an unsealed one, or entries changed since the import: nothing to offer.
    if (sealed.isNull() || sealed.toString() != fingerprint(db, accountKey))
        return std::nullopt;
    Offer what;
    what.removed = db.scalar(QStringLiteral("SELECT count(*) FROM IMPORT_UNDO_ENTRY WHERE ACCT_KY = ? AND ADDED"),
                             {accountKey}).toInt();
    what.restored = db.scalar(QStringLiteral("SELECT count(*) FROM IMPORT_UNDO_ENTRY WHERE ACCT_KY = ? AND NOT ADDED"),
                              {accountKey}).toInt();
    return what;
}

bool undo(Database& db, const ErrorLog& log, int accountKey) {
    // The check and the changes share the transaction; returning early commits nothing.
    Transaction transaction(db);
    if (!offer(db, accountKey))
        return false;
    db.exec(QStringLiteral("DELETE FROM RATE WHERE ACCT_KY = ? AND DT IN "
                           "(SELECT DT FROM IMPORT_UNDO_ENTRY WHERE ACCT_KY = ? AND ADDED)"),
            {accountKey, accountKey});
    db.exec(QStringLiteral("UPDATE RATE SET (PRNCPL, BLNCE, FLG, CMNT) = (SELECT U.PRNCPL, U.BLNCE, U.FLG, U.CMNT "
                           "FROM IMPORT_UNDO_ENTRY AS U WHERE U.ACCT_KY = RATE.ACCT_KY AND U.DT = RATE.DT) "
                           "WHERE ACCT_KY = ? AND DT IN (SELECT DT FROM IMPORT_UNDO_ENTRY WHERE ACCT_KY = ? AND NOT ADDED)"),
            {accountKey, accountKey});
    // The record goes in the same transaction, so an import is undone at most once.
    forget(db, accountKey);
    AccountRates(db, log).refreshRates(accountKey);
    transaction.commit();
    return true;
}

void forget(Database& db, int accountKey) {
    if (!kept(db))
        return;
    db.exec(QStringLiteral("DELETE FROM IMPORT_UNDO_ENTRY WHERE ACCT_KY = ?"), {accountKey});
    db.exec(QStringLiteral("DELETE FROM IMPORT_UNDO WHERE ACCT_KY = ?"), {accountKey});
}

} // namespace ImportUndo
