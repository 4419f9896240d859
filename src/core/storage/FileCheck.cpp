#include "FileCheck.h"

#include "DataFile.h"
#include "core/rates/AccountRates.h"

#include <QSqlQuery>

QString FileCheck::report() const {
    if (findings.isEmpty())
        return QStringLiteral("The data file is sound: its integrity, relations, schema and stored rates are all "
                              "as they should be.");
    return QStringLiteral("The check found:\n") + findings.join(QLatin1Char('\n'));
}

FileCheck checkDataFile(Database& db, const ErrorLog& log) {
    FileCheck check;
    QSqlQuery integrity = db.query(QStringLiteral("PRAGMA integrity_check"));
    while (integrity.next())
        if (integrity.value(0).toString() != QLatin1String("ok"))
            check.findings << QStringLiteral("Integrity: ") + integrity.value(0).toString();
    QSqlQuery relations = db.query(QStringLiteral("PRAGMA foreign_key_check"));
    while (relations.next())
        check.findings << QStringLiteral("Relation: row %1 of %2 points at no row of %3")
                              .arg(relations.value(1).toString(), relations.value(0).toString(),
                                   relations.value(2).toString());
    relations = QSqlQuery();
    try {
        DataFile::verify(db);
    } catch (const DbError& error) {
        check.findings << QStringLiteral("Schema: ") + error.text();
        return check; // the rates of a file of another schema mean nothing
    }
    QSqlQuery accounts = db.query(QStringLiteral("SELECT ACCT_KY, ACCT_NM FROM ACCOUNT ORDER BY ACCT_NM_KEY"));
    std::vector<std::pair<int, QString>> keys;
    while (accounts.next())
        keys.emplace_back(accounts.value(0).toInt(), accounts.value(1).toString());
    accounts = QSqlQuery();
    AccountRates rates(db, log);
    for (const auto& [key, name] : keys) {
        Transaction recompute(db); // never committed: the file stays as it is
        if (const int differing = rates.refreshRates(key))
            check.findings << QStringLiteral("Rates: %1 entries of \"%2\" differ from their recomputation (Refresh "
                                             "Rates mends them)")
                                  .arg(differing)
                                  .arg(name);
    }
    return check;
}
