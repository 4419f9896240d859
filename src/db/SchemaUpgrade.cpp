/*
 * Upgrades an older data file in place through four steps. They add the settings columns and
 * ACCOUNT_DETAIL, add CRRNCY filled from CurrencySeed and linked from ACCOUNT, create the
 * latest-balance view, and add the net-balance flag. user_version is then stamped with
 * DataFileFormat::CurrentSchema. run wraps runSteps in a Transaction. The order matters: CRRNCY
 * has to exist before loadCurrencies fills it and before accounts are set to "USD".
 */
#include "SchemaUpgrade.h"

#include "CurrencySeed.h"
#include "platform/Program.h"
#include "DataFileFormat.h"
#include "Settings.h"

#include <QSqlQuery>

SchemaUpgrade::SchemaUpgrade(Database& db, Dialogs& dialogs) : m_db(db), m_dialogs(dialogs) {}

// Any DbError, such as a file with no APPLICATION table, also counts as not current.
bool SchemaUpgrade::isCurrent() {
    try {
        QSqlQuery columns = m_db.query(QStringLiteral("SELECT name FROM pragma_table_info('APPLICATION')"));
        while (columns.next())
            if (columns.value(0).toString() == QLatin1String("StrtupFrm"))
                return true;
    } catch (const DbError&) {
    }
    return false;
}

void SchemaUpgrade::run() {
    // commit is reached only when every step returned; a throw from any step leaves the
    // transaction uncommitted.
    Transaction transaction(m_db);
    runSteps();
    transaction.commit();
}

void SchemaUpgrade::runSteps() {
    addSettingsAndDetailTable();
    addCurrencyTable();
    createLatestBalanceView();
    addNetBalanceFlag();
    // Stamped last, in the same transaction, so the new version is committed only together with
    // the changes.
    m_db.exec(QStringLiteral("PRAGMA user_version = %1").arg(DataFileFormat::CurrentSchema));
}

void SchemaUpgrade::addSettingsAndDetailTable() {
    // ADD COLUMN fails on a column that already exists, so running the steps on an upgraded file
    // throws at this first statement; isCurrent is the guard against that.
    m_db.exec(QStringLiteral(
        "ALTER TABLE APPLICATION ADD COLUMN USR TEXT CHECK (length(USR) BETWEEN 1 AND 50)"));
    // Holds a password hash, which is longer than a password of 50 characters.
    m_db.exec(QStringLiteral(
        "ALTER TABLE APPLICATION ADD COLUMN PWD TEXT CHECK (length(PWD) BETWEEN 1 AND 128)"));
    // Flags use -1 for true and 0 for false, the same convention readSettingsRow uses when it
    // compares ShowAtStartup with -1.
    m_db.exec(QStringLiteral("ALTER TABLE APPLICATION ADD COLUMN ShowUSR INTEGER NOT NULL "
                             "DEFAULT 0 CHECK (ShowUSR IN (-1, 0))"));
    m_db.exec(QStringLiteral("ALTER TABLE APPLICATION ADD COLUMN RmndrDay INTEGER "
                             "CHECK (RmndrDay BETWEEN -32768 AND 32767)"));
    m_db.exec(QStringLiteral("ALTER TABLE APPLICATION ADD COLUMN StrtupFrm TEXT "
                             "CHECK (length(StrtupFrm) BETWEEN 1 AND 20)"));
    // Fills every existing row, whose new columns are NULL until now.
    m_db.exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = ?, StrtupFrm = ?"),
              {30, storedScreenName(StartupScreen::Account)});
    // The RMND_DT check passes NULL, and text only when it is already in canonical YYYY-MM-DD
    // form; a time part or an unpadded month fails it. STRICT enforces the declared column types.
    m_db.exec(QStringLiteral(
        "CREATE TABLE ACCOUNT_DETAIL ("
        " ACCT_KY INTEGER NOT NULL REFERENCES ACCOUNT (ACCT_KY),"
        " ACCT_DTL_KY INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ACCT_DTL_NM TEXT CHECK (length(ACCT_DTL_NM) BETWEEN 1 AND 50),"
        " RMND_DT TEXT CHECK (date(julianday(RMND_DT)) IS RMND_DT),"
        " TSK_CMPLTE INTEGER CHECK (TSK_CMPLTE BETWEEN -32768 AND 32767),"
        " ACCT_DTL_DSC TEXT,"
        " UNIQUE (ACCT_KY, ACCT_DTL_KY)"
        ") STRICT"));
}

void SchemaUpgrade::addCurrencyTable() {
    // WITHOUT ROWID stores the rows by their code, which is the primary key.
    m_db.exec(QStringLiteral(
        "CREATE TABLE CRRNCY ("
        " CRRNCY_CD TEXT NOT NULL PRIMARY KEY CHECK (length(CRRNCY_CD) BETWEEN 1 AND 3),"
        " CRRNCY_DSC TEXT NOT NULL CHECK (length(CRRNCY_DSC) BETWEEN 1 AND 50),"
        " CRRNCY_FCTR INTEGER NOT NULL,"
        " UPDT_DT TEXT CHECK (date(julianday(UPDT_DT)) IS UPDT_DT)"
        ") STRICT, WITHOUT ROWID"));
    m_db.exec(QStringLiteral("ALTER TABLE ACCOUNT ADD COLUMN CRRNCY_CD TEXT "
                             "REFERENCES CRRNCY (CRRNCY_CD) "
                             "CHECK (length(CRRNCY_CD) BETWEEN 1 AND 3)"));
    // loadCurrencies reports its own DbError and does not rethrow, so the upgrade goes on with
    // whatever rows were inserted before the failure.
    loadCurrencies();
    // Errors other than constraint failures still abort the whole upgrade.
    try {
        m_db.exec(QStringLiteral("UPDATE ACCOUNT SET CRRNCY_CD = ?"), {QStringLiteral("USD")});
    } catch (const DbError& e) {
        // Without "USD" in the list the accounts keep no currency.
        if (!e.isConstraint())
            throw;
    }
}

void SchemaUpgrade::createLatestBalanceView() {
    // For each account, the latest DT that has a non-null BLNCE; rows without a balance are left
    // out.
    m_db.exec(QStringLiteral("CREATE VIEW Q_LatestAcctBlnce AS"
                             " SELECT Max(RATE.DT) AS MaxOfDT, RATE.ACCT_KY"
                             " FROM RATE WHERE BLNCE IS NOT NULL GROUP BY RATE.ACCT_KY"));
}

void SchemaUpgrade::addNetBalanceFlag() {
    m_db.exec(QStringLiteral("ALTER TABLE ACCOUNT ADD COLUMN NETBLNCE_FLG INTEGER NOT NULL "
                             "DEFAULT 0 CHECK (NETBLNCE_FLG IN (-1, 0))"));
}

void SchemaUpgrade::loadCurrencies() {
    try {
        // Emptied first so that loading into a table that already has rows adds no duplicates.
        m_db.exec(QStringLiteral("DELETE FROM CRRNCY"));
        for (const SeedCurrency& seed : CurrencySeed)
            insertCurrency(QString::fromUtf16(seed.code.data(), seed.code.size()),
                           QString::fromUtf16(seed.name.data(), seed.name.size()),
                           *Money::parse(QString::fromUtf16(seed.factor.data(), seed.factor.size())));
        // Stamps every currency with the same update day after all the inserts.
        m_db.exec(QStringLiteral("UPDATE CRRNCY SET UPDT_DT = ?"), {QStringLiteral("2004-02-21")});
    } catch (const DbError&) {
        // The failure is only reported; run still goes on and commits.
        m_dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                           programTitle(),
                           QStringLiteral("All the Currency has not been loaded. Notify "
                                          "support@tamarindledger.org.")});
    }
}

void SchemaUpgrade::insertCurrency(const QString& code, const QString& name, Money factor) {
    // The factor is stored through Money::toSql in the INTEGER column.
    m_db.exec(QStringLiteral("INSERT INTO CRRNCY (CRRNCY_CD, CRRNCY_DSC, CRRNCY_FCTR) VALUES (?, ?, ?)"),
              {code, name, Money::toSql(factor)});
}
