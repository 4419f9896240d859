/*
 * Exercises the data file layer against a fresh TestHome for each test. init prepares the home's
 * folders and clears the scripted dialog log. openOrCreate builds a DataFile from the home's paths
 * and those dialogs, and each test then inspects the returned Database with SQL. The tests cover
 * the contents of a new file, the schema's constraints, the in-place upgrade of an older file and
 * the undoing of a failed one, and the refusal of damaged or foreign files without changing their
 * bytes. They also cover use of the file by the sqlite3 command-line tool, and the finding and
 * comparing of conflicted copies.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/storage/ConflictedCopies.h"
#include "core/storage/DataFile.h"
#include "core/storage/DataFileFormat.h"
#include "core/storage/NameKey.h"
#include "core/storage/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QProcess>
#include <QTest>

#include <functional>

#include <sqlite3.h>

namespace {

// Renders each result row as its fields joined by '|', writing NULL as '~' so that a NULL and an
// empty string stay distinct. For example, a row of -1, 30 and NULL becomes "-1|30|~". A query
// with no rows yields an empty list, which tests compare against QStringList() to show that
// nothing matched.
QStringList tableDump(Database& db, const QString& sql) {
    QStringList rows;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("~") : q.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Each slot works in its own home: init creates it before each test function and cleanup destroys
// it afterwards, so no file carries over from one test to the next.
class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newFileHoldsSettingsCurrenciesAndSample();
    void schemaRules_data();
    void schemaRules();
    void latestBalanceView();
    void olderFileIsUpgradedInPlace();
    void interruptedUpgradeLeavesTheOlderFile();
    void badFileIsRefusedAndUntouched_data();
    void badFileIsRefusedAndUntouched();
    void damagedPagesRefuseEveryChange();
    void anySqliteToolReadsTheFile();
    void linkToNowhereIsRefused();
    void failedFirstStartLeavesNothing();
    void reopenEndsAnOpenTransaction();
    void conflictedCopiesAreFound();
    void copyIsComparedAccountByAccount();

private:
    // Builds a new DataFile on every call, so a test can open the same home several times, as
    // successive program starts would.
    std::unique_ptr<Database> openOrCreate();

    std::unique_ptr<TestHome> m_home;
    // Collects what the code under test shows through dialogs; it is shared by every openOrCreate
    // call within one test and emptied by init.
    ScriptedDialogs m_dialogs;
};

void TestDataFile::init() {
    m_home = std::make_unique<TestHome>();
    // Stops the test at once if the folders cannot be prepared, since every test then creates or
    // writes files inside them.
    QVERIFY(m_home->paths().prepare());
    m_dialogs.shown.clear();
}

void TestDataFile::cleanup() { m_home.reset(); }

std::unique_ptr<Database> TestDataFile::openOrCreate() {
    const HomePaths paths = m_home->paths();
    return DataFile(paths, m_dialogs).openOrCreate();
}

// A brand-new file must already be at the current schema and be private to its owner. It must be
// seeded with one settings row, 150 currencies that all carry the same update stamp, one sample
// account and 31 entries.
void TestDataFile::newFileHoldsSettingsCurrenciesAndSample() {
    std::unique_ptr<Database> db = openOrCreate();
    QVERIFY(SchemaUpgrade(*db, m_dialogs).isCurrent());
    // 0600 is octal: read and write for the owner only, and nothing for group or others.
    QCOMPARE(unixMode(m_home->paths().dataFile()), 0600);
    // Each '~' marks a NULL, so the new file's USR and PWD columns hold no value.
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT ShowAtStartup, RmndrDay, StrtupFrm, USR, PWD, ShowUSR FROM APPLICATION")),
             QStringList{"-1|30|frmTamarindledger|~|~|0"});

    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM CRRNCY")).toInt(), 150);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM CRRNCY WHERE UPDT_DT = '2004-02-21'")).toInt(), 150);
    // Spot-checks seven currencies, including a description containing '&' and factors from 3800
    // up to 13300000000, which is beyond the 32-bit integer range.
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT CRRNCY_CD, CRRNCY_DSC, CRRNCY_FCTR FROM CRRNCY "
                                           "WHERE CRRNCY_CD IN ('JPY', 'SDP', 'ALL', 'BHD', 'TRL', 'USD', 'TTD') ORDER BY CRRNCY_CD")),
             (QStringList{"ALL|Albanian Lek|1046000", "BHD|Bahraini Dinar|3800",
                          "JPY|Japanese Yen|1090000", "SDP|Reuters|25980000",
                          "TRL|Turkish Lira|13300000000", "TTD|Trinidad&Tobago Dollar|61500",
                          "USD|U.S. Dollar|10000"}));
    // An empty result means that every description equals its trimmed form, so no description has
    // leading or trailing spaces.
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT CRRNCY_CD FROM CRRNCY WHERE CRRNCY_DSC <> trim(CRRNCY_DSC)")), QStringList());

    QCOMPARE(tableDump(*db, QStringLiteral("SELECT ACCT_NM, LST_VST, CRRNCY_CD, NETBLNCE_FLG FROM ACCOUNT")),
             QStringList{"A Sample|-1|USD|0"});
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
}

// Each row pairs one SQL statement with whether the schema must accept it. schemaRules requires
// each refusal to be a constraint error. Several rows test boundaries: a 100-character name passes
// where 101 characters fail, and a 256-character comment fails.
void TestDataFile::schemaRules_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("accepted");
    // The new file holds "A Sample" (key 1) with an entry on 2019-01-15.
    QTest::newRow("second entry on a date") << "INSERT INTO RATE (ACCT_KY, DT) VALUES (1, '2019-01-15')" << false;
    QTest::newRow("entry of no account") << "INSERT INTO RATE (ACCT_KY, DT) VALUES (99, '2019-01-16')" << false;
    QTest::newRow("entry without date") << "INSERT INTO RATE (ACCT_KY, DT) VALUES (1, NULL)" << false;
    QTest::newRow("entry on no such day") << "INSERT INTO RATE (ACCT_KY, DT) VALUES (1, '2019-02-30')" << false;
    QTest::newRow("date not ISO") << "INSERT INTO RATE (ACCT_KY, DT) VALUES (1, '1/16/2019')" << false;
    QTest::newRow("amount as text") << "INSERT INTO RATE (ACCT_KY, DT, PRNCPL) VALUES (1, '2019-01-16', 'ten')" << false;
    QTest::newRow("empty rate text") << "INSERT INTO RATE (ACCT_KY, DT, RT) VALUES (1, '2019-01-16', '')" << false;
    // Empty text is refused for RT in the row above but allowed here for RT_FLG and CMNT, so the
    // rule for empty strings differs from column to column.
    QTest::newRow("empty period rate and comment")
        << "INSERT INTO RATE (ACCT_KY, DT, RT_FLG, CMNT) VALUES (1, '2019-01-16', '', '')" << true;
    // SQLite's printf repeats a %c character as many times as its precision gives, so this inserts
    // 256 copies of 'x'.
    QTest::newRow("comment of 256") << "INSERT INTO RATE (ACCT_KY, DT, CMNT) VALUES (1, '2019-01-16', printf('%.256c', 'x'))" << false;
    QTest::newRow("detail of no account") << "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM) VALUES (99, 'x')" << false;
    QTest::newRow("detail with empty name") << "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM) VALUES (1, '')" << false;
    QTest::newRow("detail reminder not a date") << "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, RMND_DT) VALUES (1, 'soon')" << false;
    QTest::newRow("delete account with entries") << "DELETE FROM ACCOUNT WHERE ACCT_KY = 1" << false;
    QTest::newRow("empty name") << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('', '')" << false;
    QTest::newRow("no name") << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES (NULL, 'x')" << false;
    // The statement supplies its own key, and the row must be refused because the seeded account
    // already has this name in another case.
    QTest::newRow("name in other case") << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('a SAMPLE', 'a sample')" << false;
    QTest::newRow("name of 101") << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES (printf('%.101c', 'n'), 'n101')" << false;
    QTest::newRow("name of 100") << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES (printf('%.100c', 'n'), 'n100')" << true;
    // Yes/no columns hold -1 and 0, as the seeded LST_VST and NETBLNCE_FLG values show, so 1 is
    // refused.
    QTest::newRow("yes/no of 1") << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, LST_VST) VALUES ('x', 'x', 1)" << false;
    QTest::newRow("unknown currency") << "UPDATE ACCOUNT SET CRRNCY_CD = 'XYZ'" << false;
    QTest::newRow("other currency") << "UPDATE ACCOUNT SET CRRNCY_CD = 'EUR'" << true;
    QTest::newRow("delete currency in use") << "DELETE FROM CRRNCY WHERE CRRNCY_CD = 'USD'" << false;
    // This is accepted because the rows do not share a file: the earlier row that switched the
    // account to EUR left nothing behind for this one.
    QTest::newRow("delete currency unused") << "DELETE FROM CRRNCY WHERE CRRNCY_CD = 'EUR'" << true;
    QTest::newRow("second currency code") << "INSERT INTO CRRNCY VALUES ('USD', 'Dollar', 10000, NULL)" << false;
    QTest::newRow("currency without factor") << "INSERT INTO CRRNCY VALUES ('XYZ', 'Xyz', NULL, NULL)" << false;
    QTest::newRow("currency code of 4") << "INSERT INTO CRRNCY VALUES ('ABCD', 'Abcd', 1, NULL)" << false;
}

// Runs the row's statement once. Any DbError that is not a constraint failure fails the test
// outright, so a typo in a row cannot pass as a refusal.
void TestDataFile::schemaRules() {
    QFETCH(QString, statement);
    QFETCH(bool, accepted);
    std::unique_ptr<Database> db = openOrCreate();
    bool ran = true;
    try {
        db->exec(statement);
    } catch (const DbError& e) {
        QVERIFY2(e.isConstraint(), qPrintable(e.text()));
        ran = false;
    }
    QCOMPARE(ran, accepted);
}

// Q_LatestAcctBlnce reports, for each account, the latest date among its entries that have a
// balance. Account 2's newest entry has a NULL balance, so the entry before it is reported.
// Account 3, whose only entry has no balance, does not appear at all.
void TestDataFile::latestBalanceView() {
    std::unique_ptr<Database> db = openOrCreate();
    db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Bonds', 'bonds'), ('Empty', 'empty')"));
    db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES "
                            "(2, '2020-01-01', 1, 1), (2, '2020-06-01', NULL, 2), (2, '2021-01-01', 5, NULL),"
                            "(3, '2020-01-01', 5, NULL)"));
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT ACCT_KY, MaxOfDT FROM Q_LatestAcctBlnce ORDER BY 1")),
             (QStringList{"1|2025-09-30", "2|2020-06-01"}));
    // Names differing only in the case of non-ASCII letters, or in their Unicode form, are one name.
    const auto addAccount = [&db](const QString& name) {
        // The key is computed by accountNameKey in C++, so the duplicates refused below must clash
        // on ACCT_NM_KEY rather than by any case folding of SQLite's own.
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES (?, ?)"), {name, accountNameKey(name)});
    };
    addAccount(QStringLiteral("Épargne Øre"));
    QVERIFY_THROWS_EXCEPTION(DbError, addAccount(QStringLiteral("éPARGNE øRE")));
    addAccount(QStringLiteral("café"));
    // U+0301 is a combining acute accent, so this is the decomposed spelling of the precomposed
    // name added above, and it must produce the same key.
    QVERIFY_THROWS_EXCEPTION(DbError, addAccount(QStringLiteral("cafe\u0301")));
}

// Opening an older file does not upgrade it by itself: isCurrent stays false until run. Afterwards
// the entries must dump exactly as before, accounts and settings must read as shown, there must be
// 150 currencies, and ACCOUNT_DETAIL must accept a row.
void TestDataFile::olderFileIsUpgradedInPlace() {
    makeOlderFile(m_home->paths().dataFile());
    std::unique_ptr<Database> db = openOrCreate();
    SchemaUpgrade upgrade(*db, m_dialogs);
    QVERIFY(!upgrade.isCurrent());
    const QString entries = QStringLiteral("SELECT ACCT_KY, DT, PRNCPL, BLNCE, RT, FLG, RT_FLG, CMNT FROM RATE ORDER BY 1, 2");
    // Dumped before run so that the final comparison covers every listed column of every entry,
    // ordered by account and date.
    const QStringList before = tableDump(*db, entries);
    upgrade.run();

    QVERIFY(upgrade.isCurrent());
    QCOMPARE(tableDump(*db, entries), before);
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT ACCT_KY, ACCT_NM, LST_VST, CRRNCY_CD, NETBLNCE_FLG FROM ACCOUNT ORDER BY 1")),
             (QStringList{"1|Pension|0|USD|0", "2|Kid's fund|-1|USD|0"}));
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT ShowAtStartup, RmndrDay, StrtupFrm, USR, ShowUSR FROM APPLICATION")),
             QStringList{"0|30|frmTamarindledger|~|0"});
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM CRRNCY")).toInt(), 150);
    // With SELECT * the view yields the date first and the account key second, the reverse of the
    // column order named in latestBalanceView.
    QCOMPARE(tableDump(*db, QStringLiteral("SELECT * FROM Q_LatestAcctBlnce")), QStringList{"2002-01-02|1"});
    db->exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE) VALUES (2, 'Renew', '2026-04-01', 0)"));

    // The next start finds it current and opens it as it is.
    db.reset();
    db = openOrCreate();
    QVERIFY(SchemaUpgrade(*db, m_dialogs).isCurrent());
}

// run must refuse with an error that names both spellings, leave the schema not current, and leave
// the file byte for byte as it was. Once one account is renamed, the same run succeeds.
void TestDataFile::interruptedUpgradeLeavesTheOlderFile() {
    // The file of the previous version, whose collation told "café" written two ways apart.
    const QString path = m_home->paths().dataFile();
    makeOlderFile(path);
    {
        std::unique_ptr<Database> db = Database::open(path);
        // Runs the upgrade steps only as far as DataFileFormat::DetailSchema, so the file stays
        // older than current. The two names are then inserted directly through Database::open,
        // without any ACCT_NM_KEY.
        SchemaUpgrade(*db, m_dialogs).runSteps(DataFileFormat::DetailSchema);
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM) VALUES (?), (?)"),
                 {QStringLiteral("café"), QStringLiteral("cafe\u0301")});
    }
    // Read after the scope above has destroyed the connection, so the comparison starts from the
    // file as that connection left it.
    const QByteArray before = fileBytes(path);
    {
        std::unique_ptr<Database> db = openOrCreate();
        try {
            SchemaUpgrade(*db, m_dialogs).run();
            QFAIL("two names of one key were upgraded");
        } catch (const DbError& error) {
            QVERIFY2(error.text().contains(QStringLiteral("\"café\" and \"cafe\u0301\"")), qPrintable(error.text()));
        }
        QVERIFY(!SchemaUpgrade(*db, m_dialogs).isCurrent());
    }
    // Equal bytes show that the refused run left no partial change in the file.
    QCOMPARE(fileBytes(path), before);

    std::unique_ptr<Database> db = openOrCreate();
    // Renaming the decomposed spelling removes the clash. The upgrade then completes and keeps all
    // three entries.
    db->exec(QStringLiteral("UPDATE ACCOUNT SET ACCT_NM = 'Café bis' WHERE ACCT_NM = ?"), {QStringLiteral("cafe\u0301")});
    SchemaUpgrade(*db, m_dialogs).run();
    QVERIFY(SchemaUpgrade(*db, m_dialogs).isCurrent());
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 3);
    // The older file held two accounts, and the two café spellings became keys 3 and 4. The
    // renamed one is therefore 4, and an upper-case lookup finds it, which shows that the upgrade
    // filled ACCT_NM_KEY for existing rows.
    QCOMPARE(db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM_KEY = ?"), {accountNameKey(QStringLiteral("CAFÉ BIS"))}).toInt(), 4);
    // foreign_key_check returns no rows when every reference resolves, so the first value read is
    // NULL.
    QVERIFY(db->scalar(QStringLiteral("PRAGMA foreign_key_check")).isNull());
}

// Each row names a way of spoiling or locking the file, plus a fragment that the refusal's text
// must contain.
void TestDataFile::badFileIsRefusedAndUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("random bytes") << "random" << "file is not a database";
    QTest::newRow("text file") << "text" << "file is not a database";
    QTest::newRow("empty file") << "empty" << "not a Tamarindledger data file";
    QTest::newRow("truncated") << "truncated" << "malformed";
    QTest::newRow("another program's database") << "foreign" << "not a Tamarindledger data file";
    QTest::newRow("newer version") << "newer" << "newer version";
    QTest::newRow("unreadable") << "unreadable" << "unable to open database file";
    QTest::newRow("read-only file") << "readonly" << "readonly database";
    QTest::newRow("read-only folder") << "readonlydir" << "readonly database";
    QTest::newRow("a trigger of its own") << "trigger" << "not those Tamarindledger makes (trigger wipe is not one of ours)";
    QTest::newRow("a column of its own") << "column" << "not those Tamarindledger makes (table RATE differs)";
    QTest::newRow("a view dropped") << "view" << "not those Tamarindledger makes (view Q_LatestAcctBlnce is missing)";
}

// Builds the bad file, then records its bytes and the folder's file list. It then opens the file
// and requires a DbError with the expected text. Unchanged bytes and an unchanged listing show
// that the refusal wrote nothing and left no new file beside it.
void TestDataFile::badFileIsRefusedAndUntouched() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString path = m_home->paths().dataFile();
    const QString folder = m_home->paths().databaseDir();
    if (kind == QLatin1String("random")) {
        // A fixed formula rather than a random source, so every run tests the same 8192 bytes,
        // each between 0 and 250. For example, i = 1 gives 7932 % 251 = 151.
        QByteArray bytes(8192, 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        writeFile(path, bytes);
    } else if (kind == QLatin1String("text")) {
        writeFile(path, "These are my notes, not a database.\n");
    } else if (kind == QLatin1String("empty")) {
        // SQLite treats a zero-length file as an empty database, so this refusal has to come from
        // DataFile's own check, hence the different expected text.
        writeFile(path, {});
    } else if (kind == QLatin1String("foreign")) {
        std::unique_ptr<Database> other = Database::create(path);
        other->exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
    } else {
        // The remaining kinds start from a good file made by a first open, then damage, lock or
        // alter it.
        openOrCreate().reset();
        if (kind == QLatin1String("truncated")) {
            const QByteArray whole = fileBytes(path);
            // Keeping the first half leaves a valid header with missing pages, so SQLite reports
            // it as malformed rather than as not a database.
            writeFile(path, whole.left(whole.size() / 2));
        } else if (kind == QLatin1String("newer")) {
            // A user_version of 99 must be refused as coming from a newer version.
            Database::open(path)->exec(QStringLiteral("PRAGMA user_version = 99"));
        } else if (kind == QLatin1String("unreadable")) {
            // With no permission bits at all, even reading the file fails.
            QVERIFY(QFile::setPermissions(path, {}));
        } else if (kind == QLatin1String("readonly")) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        } else if (kind == QLatin1String("readonlydir")) {
            // Without write permission on the folder, the file behaves as read-only even though
            // its own bits allow writing.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (kind == QLatin1String("trigger")) {
            // This trigger, and the extra column and dropped view below, each leave a file whose
            // schema differs from the one DataFile makes. The refusal text names the object that
            // differs.
            Database::open(path)->exec(QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON RATE "
                                                      "BEGIN DELETE FROM RATE; END"));
        } else if (kind == QLatin1String("column")) {
            Database::open(path)->exec(QStringLiteral("ALTER TABLE RATE ADD COLUMN NOTE TEXT"));
        } else if (kind == QLatin1String("view")) {
            Database::open(path)->exec(QStringLiteral("DROP VIEW Q_LatestAcctBlnce"));
        }
    }
    const QByteArray before = fileBytes(path);
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);
    {
        UnprivilegedFiles asUser(m_home->path());
        try {
            openOrCreate();
            QFAIL("the file was accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
}

// makeLargeHome makes the file large enough for an entry page to be zeroed while ACCOUNT stays
// readable, as the first read shows. Four kinds of change must then be refused as damaged, on two
// passes so that a refusal still holds after an earlier one. The bytes must stay the same
// throughout.
void TestDataFile::damagedPagesRefuseEveryChange() {
    makeLargeHome(*m_home);
    const QString path = m_home->paths().dataFile();
    zeroPageAmongEntries(path);
    const QByteArray before = fileBytes(path);
    {
        // Opened at once; its pages are scanned alongside the first reads.
        std::unique_ptr<Database> db = openOrCreate();
        QCOMPARE(db->scalar(QStringLiteral("SELECT ACCT_NM FROM ACCOUNT")).toString(), QStringLiteral("A Sample"));
        // Returns an empty string when the change was refused the expected way, "made" when it
        // went through, and the error text otherwise, so a failing QCOMPARE shows what actually
        // happened.
        const auto refused = [](const std::function<void()>& change) {
            try {
                change();
                return QStringLiteral("made");
            } catch (const DbError& e) {
                return e.code() == SQLITE_CORRUPT && e.text().startsWith(QStringLiteral("The file is damaged: "))
                           ? QString()
                           : e.text();
            }
        };
        for (int again = 0; again < 2; ++again) {
            QCOMPARE(refused([&] { Transaction t(*db); }), QString());
            QCOMPARE(refused([&] { db->exec(QStringLiteral("UPDATE APPLICATION SET ShowAtStartup = 0")); }), QString());
            QCOMPARE(refused([&] { db->exec(QStringLiteral("VACUUM")); }), QString());
            QCOMPARE(refused([&] { db->image(); }), QString());
        }
    }
    QCOMPARE(fileBytes(path), before);
}

// Runs the sqlite3 command-line tool, found on PATH, against the file. The file must pass
// integrity_check, the sample account must be found by plain SQL, a dump loaded into a new file
// must dump back identically, and a VACUUM by the tool must leave no broken foreign key.
void TestDataFile::anySqliteToolReadsTheFile() {
    openOrCreate().reset();
    const QString path = m_home->paths().dataFile();
    // Writes the input to stdin and closes it so the tool can finish. If the tool does not finish
    // within QProcess's default wait, or exits non-zero, the test fails with the tool's stderr.
    // stdout is returned in either case.
    const auto shell = [](const QStringList& arguments, const QByteArray& input = {}) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), arguments);
        sqlite.write(input);
        sqlite.closeWriteChannel();
        if (!sqlite.waitForFinished() || sqlite.exitCode() != 0)
            QTest::qFail(qPrintable(QString::fromUtf8(sqlite.readAllStandardError())), __FILE__, __LINE__);
        return sqlite.readAllStandardOutput();
    };
    QCOMPARE(shell({path, QStringLiteral("PRAGMA integrity_check")}), QByteArray("ok\n"));
    QCOMPARE(shell({path, QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")}), QByteArray("1\n"));
    // A dump loads back into an equal database.
    const QByteArray dump = shell({path, QStringLiteral(".dump")});
    const QString copy = m_home->path() + QStringLiteral("/copy.mdb");
    // With no SQL argument, the tool reads the dump's statements from stdin and builds copy.mdb
    // from them.
    shell({copy}, dump);
    QCOMPARE(shell({copy, QStringLiteral(".dump")}), dump);
    shell({path, QStringLiteral("VACUUM")});
    // Empty output means no row violates a foreign key after the tool's VACUUM.
    QCOMPARE(shell({path, QStringLiteral("PRAGMA foreign_key_check")}), QByteArray());
}

// The data file's path is made a symbolic link to a file that does not exist. Opening must refuse
// rather than create a file at the link's target, as the last check confirms.
void TestDataFile::linkToNowhereIsRefused() {
    const QString outside = m_home->path() + QStringLiteral("/elsewhere/data.mdb");
    QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/elsewhere")));
    QVERIFY(QFile::link(outside, m_home->paths().dataFile()));
    try {
        openOrCreate();
        QFAIL("a file was made through the link");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains(QStringLiteral("which does not exist")), qPrintable(error.text()));
    }
    QVERIFY(!QFile::exists(outside));
}

// The limit holds only within this scope, so creating the first file fails partway through.
void TestDataFile::failedFirstStartLeavesNothing() {
    bool failed = false;
    {
        const FileSizeLimit full(8192);
        try {
            openOrCreate();
        } catch (const DbError&) {
            failed = true;
        }
    }
    QVERIFY(failed);
    // QDir::System also lists entries such as broken links, so nothing at all may be left in the
    // folder after the failure.
    QCOMPARE(QDir(m_home->paths().databaseDir()).entryList(QDir::Files | QDir::System), QStringList());
}

// A BEGIN IMMEDIATE with a pending delete is left open. After reopen no transaction remains, all
// 31 seeded entries are still there, writes work again, and foreign keys are enforced.
void TestDataFile::reopenEndsAnOpenTransaction() {
    // What a transaction whose ROLLBACK failed does to its connection.
    std::unique_ptr<Database> db = openOrCreate();
    db->exec(QStringLiteral("BEGIN IMMEDIATE"));
    db->exec(QStringLiteral("DELETE FROM RATE"));
    db->reopen();
    QVERIFY(!db->inTransaction());
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
    db->exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = 7"));
    // In SQLite, foreign key enforcement is a per-connection setting, so the new connection must
    // have it switched on again; 1 means on.
    QCOMPARE(db->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

// The data file is copied under four conflicted-copy names and four look-alike names.
// conflictedCopies must return exactly the four, oldest modification time first, and read each one
// without changing it. conflictedCopiesText must describe them, including the unreadable one, and
// name none of the look-alikes.
void TestDataFile::conflictedCopiesAreFound() {
    const QString dataFile = m_home->paths().dataFile();
    openOrCreate().reset();
    const QDir folder = QFileInfo(dataFile).dir();
    // As Syncthing, Dropbox, Nextcloud and others name the copies they make.
    const QStringList copies{"Tamarindledger-1.sync-conflict-20261213-101500-ABCDEFG.mdb",
                             "Tamarindledger-1 (Ann's conflicted copy 2026-12-13).mdb",
                             "Tamarindledger-1 (conflicted copy 2026-12-13 101500).mdb",
                             "Tamarindledger-1_conflicted copy.mdb"};
    // Neither the program's own files nor another program's.
    const QStringList others{"Tamarindledger-1.mdb_old", "Tamarindledger-1.mdb-journal", "Other.sync-conflict-1.mdb",
                             "backup.mdb"};
    for (const QString& name : copies + others)
        QVERIFY(QFile::copy(dataFile, folder.filePath(name)));
    // The last copy is overwritten with text, so its name still marks it as a copy but it cannot
    // be read as a data file.
    writeFile(folder.filePath(copies[3]), "not a data file");
    {
        QFile older(folder.filePath(copies[1]));
        QVERIFY(older.open(QIODevice::ReadWrite));
        // Backdating this copy makes it the oldest, so it must come first whatever order the
        // directory lists files in.
        QVERIFY(older.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QFileDevice::FileModificationTime));
    }
    const QByteArray before = fileBytes(folder.filePath(copies[0]));

    const std::vector<DataFileSummary> found = conflictedCopies(dataFile, nullptr);
    QStringList names;
    for (const DataFileSummary& copy : found)
        names << QFileInfo(copy.path).fileName();
    QCOMPARE(names.size(), copies.size());
    QCOMPARE(names.first(), copies[1]); // oldest first
    for (const QString& name : copies)
        QVERIFY2(names.contains(name), qPrintable(name));
    // Each is told with its counts, read without changing it.
    const auto syncthing = std::find_if(found.begin(), found.end(), [&](const DataFileSummary& c) {
        return c.path.endsWith(copies[0]);
    });
    QCOMPARE(syncthing->accounts, std::optional<qint64>(1));
    QVERIFY(syncthing->entries.value_or(0) > 0);
    QCOMPARE(fileBytes(folder.filePath(copies[0])), before);
    // The text sets the data file's own summary beside those of the copies found.
    const QString text = conflictedCopiesText(summariseDataFile(dataFile, nullptr), found);
    QVERIFY(text.contains(QStringLiteral("nothing was merged")));
    QVERIFY(text.contains(QStringLiteral(", 1 account, ")));
    QVERIFY(text.contains(QStringLiteral("Tamarindledger-1_conflicted copy.mdb — changed ")));
    QVERIFY(text.contains(QStringLiteral("not readable as a data file")));
    // " —" after a name is how the text lists a copy, as the check above shows, so no look-alike
    // may appear in that form.
    for (const QString& name : others)
        QVERIFY(!text.contains(name + QStringLiteral(" —")));
}

// The copy and the data file are changed in different ways. compareWithCopy must then give one
// difference per account, ordered without regard to case: the sample, then "only here", then "Only
// There". The copy's bytes must not change while it is compared.
void TestDataFile::copyIsComparedAccountByAccount() {
    std::unique_ptr<Database> db = openOrCreate();
    const QString copyPath = QFileInfo(db->path()).dir().filePath(QStringLiteral("Tamarindledger-1.sync-conflict-1.mdb"));
    QVERIFY(QFile::copy(db->path(), copyPath));
    // Every account name differs from '|', so this reads the name of the single seeded account.
    const QString sample = db->scalar(QStringLiteral("SELECT ACCT_NM FROM ACCOUNT WHERE ACCT_NM <> '|'")).toString();
    {
        // The other machine added, changed and removed entries, and added an account.
        const std::unique_ptr<Database> other = Database::open(copyPath);
        other->exec(QStringLiteral("INSERT INTO RATE (DT, ACCT_KY, BLNCE) SELECT '2040-01-01', ACCT_KY, 100 FROM ACCOUNT "
                                   "WHERE ACCT_NM = ?"), {sample});
        // In the copy, the oldest entry gains a comment, which counts as one changed entry.
        other->exec(QStringLiteral("UPDATE RATE SET CMNT = 'theirs' WHERE DT = (SELECT min(DT) FROM RATE)"));
        // The copy also loses its newest entry before the added far-future one, so the copy still
        // holds 31 entries: 31 + 1 - 1.
        other->exec(QStringLiteral("DELETE FROM RATE WHERE DT = (SELECT max(DT) FROM RATE WHERE DT < '2040-01-01')"));
        other->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Only There', 'only there')"));
    }
    // Ours changed too, the same way in one entry: that one does not count.
    db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('only here', 'only here')"));
    const QByteArray copied = fileBytes(copyPath);

    // The copy is opened through openCopy, and the final check shows that it refuses writes.
    const std::unique_ptr<Database> copy = Database::openCopy(copyPath, nullptr);
    const std::vector<AccountDifference> differences = compareWithCopy(*db, *copy);
    QCOMPARE(fileBytes(copyPath), copied);
    QCOMPARE(differences.size(), size_t(3));
    QCOMPARE(differences[1].account, QStringLiteral("only here"));
    QVERIFY(differences[1].inDataFile && !differences[1].inCopy && !differences[1].same());
    QCOMPARE(differences[2].account, QStringLiteral("Only There"));
    QVERIFY(!differences[2].inDataFile && differences[2].inCopy);
    const AccountDifference& both = differences[0];
    QCOMPARE(both.account, sample);
    // Both files hold 31 entries. The deleted entry is the one only in the data file, the added
    // one is the one only in the copy, and the commented one is the one changed.
    QCOMPARE(both.entriesInDataFile, 31);
    QCOMPARE(both.entriesInCopy, 31);
    QCOMPARE(both.onlyInDataFile, 1);
    QCOMPARE(both.onlyInCopy, 1);
    QCOMPARE(both.changed, 1);
    QCOMPARE(both.latestInCopy, QDate(2040, 1, 1));
    QVERIFY(both.latestInDataFile < both.latestInCopy);
    // A copy is never written through.
    QVERIFY_THROWS_EXCEPTION(DbError, copy->exec(QStringLiteral("DELETE FROM RATE")));
    // Comparing the data file with itself makes the first difference report same().
    QVERIFY(compareWithCopy(*db, *db)[0].same());
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
