#include "SchemaUpgrade.h"

#include "Snapshots.h"

#include "CurrencySeed.h"
#include "DataFileFormat.h"
#include "NameKey.h"
#include "Settings.h"
#include "core/program/Program.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

SchemaUpgrade::SchemaUpgrade(Database& db, Dialogs& dialogs) : m_db(db), m_dialogs(dialogs) {}

namespace {

int schemaVersion(Database& db) { return db.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

} // namespace

// The test is >=, so a file already past the current version also counts as current and is left
// alone.
bool SchemaUpgrade::isCurrent() { return schemaVersion(m_db) >= DataFileFormat::CurrentSchema; }

void SchemaUpgrade::run() {
    Snapshots::take(m_db, QStringLiteral("upgrade"));
    // commit is reached only when every step has returned; a DbError from any step leaves the
    // transaction uncommitted.
    Transaction transaction(m_db);
    runSteps();
    transaction.commit();
}

// A group runs only when the stored version is below its threshold and upTo reaches it. The groups
// run in this order so a later one can rely on an earlier one: addAccountNameKey rebuilds ACCOUNT
// with the CRRNCY_CD and NETBLNCE_FLG columns that the first group adds.
void SchemaUpgrade::runSteps(int upTo) {
    const int version = schemaVersion(m_db);
    if (version < DataFileFormat::DetailSchema && upTo >= DataFileFormat::DetailSchema) {
        addSettingsAndDetailTable();
        addCurrencyTable();
        createLatestBalanceView();
        addNetBalanceFlag();
    }
    if (version < DataFileFormat::NameKeySchema && upTo >= DataFileFormat::NameKeySchema)
        addAccountNameKey();
    if (version < DataFileFormat::ImportSchema && upTo >= DataFileFormat::ImportSchema)
        addImportRecords();
    if (version < DataFileFormat::BenchmarkSchema && upTo >= DataFileFormat::BenchmarkSchema)
        addBenchmarkLevels();
    // std::max keeps the version from going down. For example, a stored version of 4 with upTo 2
    // runs no group and leaves 4.
    m_db.exec(QStringLiteral("PRAGMA user_version = %1").arg(std::max(version, upTo)));
}

void SchemaUpgrade::addSettingsAndDetailTable() {
    m_db.exec(QStringLiteral(
        "ALTER TABLE APPLICATION ADD COLUMN USR TEXT CHECK (length(USR) BETWEEN 1 AND 50)"));
    // Holds a password hash, which is longer than a password of 50 characters.
    m_db.exec(QStringLiteral(
        "ALTER TABLE APPLICATION ADD COLUMN PWD TEXT CHECK (length(PWD) BETWEEN 1 AND 128)"));
    // NOT NULL with DEFAULT 0 is what lets ALTER TABLE add this column to rows that already exist;
    // only -1 and 0 are allowed.
    m_db.exec(QStringLiteral("ALTER TABLE APPLICATION ADD COLUMN ShowUSR INTEGER NOT NULL "
                             "DEFAULT 0 CHECK (ShowUSR IN (-1, 0))"));
    m_db.exec(QStringLiteral("ALTER TABLE APPLICATION ADD COLUMN RmndrDay INTEGER "
                             "CHECK (RmndrDay BETWEEN -32768 AND 32767)"));
    m_db.exec(QStringLiteral("ALTER TABLE APPLICATION ADD COLUMN StrtupFrm TEXT "
                             "CHECK (length(StrtupFrm) BETWEEN 1 AND 20)"));
    // ALTER TABLE leaves the new columns NULL in existing rows. This UPDATE has no WHERE, so every
    // APPLICATION row gets 30 and the stored name of the account screen.
    m_db.exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = ?, StrtupFrm = ?"),
              {30, storedScreenName(StartupScreen::Account)});
    // The check date(julianday(x)) IS x admits only a value already in the exact form date()
    // returns, so a date written any other way is refused. NULL passes, because NULL IS NULL is
    // true.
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

// ACCT_KY is the primary key of IMPORT_UNDO, so each account has at most one undo record. Its
// entries are keyed by account and date, and IMPORT_PROFILE allows any number of named profiles
// per account.
void SchemaUpgrade::addImportRecords() {
    m_db.exec(QStringLiteral(
        "CREATE TABLE IMPORT_UNDO ("
        " ACCT_KY INTEGER PRIMARY KEY REFERENCES ACCOUNT (ACCT_KY),"
        " FINGERPRINT TEXT NOT NULL"
        ") STRICT"));
    // ADDED -1: the import added the entry; 0: it replaced the values kept here.
    m_db.exec(QStringLiteral(
        "CREATE TABLE IMPORT_UNDO_ENTRY ("
        " ACCT_KY INTEGER NOT NULL REFERENCES IMPORT_UNDO (ACCT_KY),"
        " DT TEXT NOT NULL,"
        " ADDED INTEGER NOT NULL CHECK (ADDED IN (-1, 0)),"
        " PRNCPL INTEGER,"
        " BLNCE INTEGER,"
        " FLG REAL,"
        " CMNT TEXT,"
        " PRIMARY KEY (ACCT_KY, DT)"
        ") STRICT, WITHOUT ROWID"));
    // How a bank's files read, per account; USED orders them, the last used highest.
    m_db.exec(QStringLiteral(
        "CREATE TABLE IMPORT_PROFILE ("
        " ACCT_KY INTEGER NOT NULL REFERENCES ACCOUNT (ACCT_KY),"
        " NAME TEXT NOT NULL CHECK (length(NAME) BETWEEN 1 AND 50),"
        " SETTINGS TEXT NOT NULL,"
        " USED INTEGER NOT NULL,"
        " PRIMARY KEY (ACCT_KY, NAME)"
        ") STRICT, WITHOUT ROWID"));
}

// One level per name and date; LVL must be above zero, and DT must be in date()'s own form.
void SchemaUpgrade::addBenchmarkLevels() {
    m_db.exec(QStringLiteral(
        "CREATE TABLE BENCHMARK_LEVEL ("
        " NAME TEXT NOT NULL CHECK (length(NAME) BETWEEN 1 AND 50),"
        " DT TEXT NOT NULL CHECK (date(julianday(DT)) IS DT),"
        " LVL REAL NOT NULL CHECK (LVL > 0),"
        " PRIMARY KEY (NAME, DT)"
        ") STRICT, WITHOUT ROWID"));
}

// The currency list is loaded before every account is set to "USD", since the new CRRNCY_CD column
// references CRRNCY.
void SchemaUpgrade::addCurrencyTable() {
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
    loadCurrencies();
    // Only a constraint failure is absorbed here; any other DbError still aborts the upgrade.
    try {
        m_db.exec(QStringLiteral("UPDATE ACCOUNT SET CRRNCY_CD = ?"), {QStringLiteral("USD")});
    } catch (const DbError& e) {
        // Without "USD" in the list the accounts keep no currency.
        if (!e.isConstraint())
            throw;
    }
}

// For each account, the view gives the latest RATE date that has a balance; rows whose BLNCE is
// NULL are ignored.
void SchemaUpgrade::createLatestBalanceView() {
    m_db.exec(QStringLiteral("CREATE VIEW Q_LatestAcctBlnce AS"
                             " SELECT Max(RATE.DT) AS MaxOfDT, RATE.ACCT_KY"
                             " FROM RATE WHERE BLNCE IS NOT NULL GROUP BY RATE.ACCT_KY"));
}

void SchemaUpgrade::addNetBalanceFlag() {
    m_db.exec(QStringLiteral("ALTER TABLE ACCOUNT ADD COLUMN NETBLNCE_FLG INTEGER NOT NULL "
                             "DEFAULT 0 CHECK (NETBLNCE_FLG IN (-1, 0))"));
}

// ACCOUNT is rebuilt rather than altered, because ALTER TABLE ADD COLUMN cannot add a UNIQUE
// column. Every row is read into memory first, since the table is dropped before the rows go back.
void SchemaUpgrade::addAccountNameKey() {
    struct Account {
        qint64 key;
        QString name;
        QVariant lastVisit, currency, netBalance;
    };
    std::vector<Account> accounts;
    // byKey maps each name key to the first name that had it, so the error can name both accounts
    // that collide.
    QHash<QString, QString> byKey;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ACCT_KY, ACCT_NM, LST_VST, CRRNCY_CD, NETBLNCE_FLG FROM ACCOUNT"));
    while (q.next()) {
        accounts.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2), q.value(3), q.value(4)});
        const QString key = accountNameKey(accounts.back().name);
        // For example, "Savings" and "SAVINGS" fold to one key, so the second one read stops the
        // upgrade before anything is dropped.
        if (byKey.contains(key))
            throw DbError(SQLITE_CONSTRAINT,
                          QStringLiteral("The account names \"%1\" and \"%2\" are one name without regard to case. "
                                         "Rename one of them with the earlier version of the program.")
                              .arg(byKey.value(key), accounts.back().name));
        byKey.insert(key, accounts.back().name);
    }
    // The reading statement is released here, because SQLite refuses DROP TABLE while a statement
    // on the table is still open.
    q = QSqlQuery();
    // Dropping the table also removes its sqlite_sequence row, so the highest key ever handed out
    // is read now; the result is null when there is no such row.
    const QVariant sequence = m_db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ACCOUNT'"));
    // Entries and details point at the accounts while the table is rebuilt.
    m_db.exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    // defer_foreign_keys holds the checks until commit and resets when the transaction ends, so
    // the drop and the reinsertion depend on the caller's transaction.
    m_db.exec(QStringLiteral("DROP TABLE ACCOUNT"));
    // The UNIQUE constraint on ACCT_NM_KEY makes the database itself refuse a second name with the
    // same key.
    m_db.exec(QStringLiteral(
        "CREATE TABLE ACCOUNT ("
        " ACCT_KY INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ACCT_NM TEXT NOT NULL CHECK (length(ACCT_NM) BETWEEN 1 AND 100),"
        " ACCT_NM_KEY TEXT NOT NULL UNIQUE CHECK (length(ACCT_NM_KEY) >= 1),"
        " LST_VST INTEGER NOT NULL DEFAULT 0 CHECK (LST_VST IN (-1, 0)),"
        " CRRNCY_CD TEXT REFERENCES CRRNCY (CRRNCY_CD) CHECK (length(CRRNCY_CD) BETWEEN 1 AND 3),"
        " NETBLNCE_FLG INTEGER NOT NULL DEFAULT 0 CHECK (NETBLNCE_FLG IN (-1, 0))"
        ") STRICT"));
    QSqlQuery insert = m_db.prepare(QStringLiteral("INSERT INTO ACCOUNT (ACCT_KY, ACCT_NM, ACCT_NM_KEY, LST_VST, CRRNCY_CD, "
                                                   "NETBLNCE_FLG) VALUES (?, ?, ?, ?, ?, ?)"));
    // Rows go back with their old ACCT_KY, so entries and details still point at the same
    // accounts.
    for (const Account& a : accounts)
        m_db.run(insert, {a.key, a.name, accountNameKey(a.name), a.lastVisit, a.currency, a.netBalance});
    // After the reinsertion, AUTOINCREMENT has set seq to the highest key inserted, and max()
    // restores the saved value when that is higher. For example, with keys 1 to 9 left and a saved
    // seq of 12, seq becomes 12 and the next account gets 13.
    insert = QSqlQuery();
    // Keys of deleted accounts stay unused, as before.
    if (!sequence.isNull())
        m_db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'ACCOUNT'"), {sequence});
}

// The DELETE makes a rerun load exactly the seed list. On any DbError the user is told and the
// error is rethrown, so the caller's transaction undoes a partial list.
void SchemaUpgrade::loadCurrencies() {
    try {
        m_db.exec(QStringLiteral("DELETE FROM CRRNCY"));
        // Each seed field is UTF-16 with an explicit length; the factor's text is parsed as Money.
        for (const SeedCurrency& seed : CurrencySeed)
            insertCurrency(QString::fromUtf16(seed.code.data(), seed.code.size()),
                           QString::fromUtf16(seed.name.data(), seed.name.size()),
                           *Money::parse(QString::fromUtf16(seed.factor.data(), seed.factor.size())));
        // UPDT_DT is set for all loaded currencies at once, after every insert has succeeded.
        m_db.exec(QStringLiteral("UPDATE CRRNCY SET UPDT_DT = ?"), {QStringLiteral("2004-02-21")});
    } catch (const DbError&) {
        // All or nothing: the upgrade is rolled back with it.
        m_dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                           programTitle(),
                           QStringLiteral("All the Currency has not been loaded. Notify "
                                          "support@tamarindledger.org.")});
        throw;
    }
}

// The factor is passed in the form Money::toSql gives, since CRRNCY_FCTR is an INTEGER column of a
// STRICT table.
void SchemaUpgrade::insertCurrency(const QString& code, const QString& name, Money factor) {
    m_db.exec(QStringLiteral("INSERT INTO CRRNCY (CRRNCY_CD, CRRNCY_DSC, CRRNCY_FCTR) VALUES (?, ?, ?)"),
              {code, name, Money::toSql(factor)});
}
