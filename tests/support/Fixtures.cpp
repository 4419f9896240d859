/*
 * Builds test data: an import profile for pipe-separated files, a data file of the older schema, a
 * home with thousands of entries, and a damaged page in a data file. The large home and the
 * damaged page belong together, since the page chosen is counted from the end of that file.
 */
#include "Fixtures.h"

#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/storage/DataFile.h"

#include <QTest>

ImportProfiles::Profile pipedBankProfile() {
    ImportSettings columns;
    columns.header = true;
    columns.dateForm = ImportSettings::DateForm::DayFirst;
    columns.decimal = ImportSettings::Decimal::Comma;
    // Column indexes count from zero.
    columns.dateColumn = 0;
    columns.investmentColumn = 1;
    columns.commentColumn = 2;
    return {QStringLiteral("Sparkasse"), QLatin1Char('|'), columns};
}

void makeOlderFile(const QString& path) {
    std::unique_ptr<Database> db = Database::create(path);
    DataFile::createBaseSchema(*db);
    db->exec(QStringLiteral("INSERT INTO APPLICATION (ShowAtStartup) VALUES (0)"));
    // The doubled apostrophe is SQL's escape; the stored name is "Kid's fund".
    db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, LST_VST) VALUES ('Pension', 0), ('Kid''s fund', -1)"));
    // The rows leave various columns NULL so that readers of the older schema meet missing values.
    db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, RT, FLG, RT_FLG, CMNT) VALUES "
                            "(1, '2001-01-02', 10000000, 10000000, '--', -1, NULL, 'start'),"
                            "(1, '2002-01-02', NULL, 11000000, '10.00', -1, '10.00', 'it''s up'),"
                            "(2, '2001-06-30', 5000000, NULL, NULL, NULL, NULL, '')"));
}

void makeLargeHome(const TestHome& home) {
    ScriptedDialogs dialogs;
    QVERIFY(home.paths().prepare());
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    Transaction transaction(*db);
    // Day n of 6000 gets date 1990-01-01 plus n days and amount n × 10000. Deleting the rows
    // before 1995 removes about 1800 and leaves their pages free. One transaction keeps the 6000
    // inserts from committing one by one.
    db->exec(QStringLiteral("WITH RECURSIVE day(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM day WHERE n < 6000) "
                            "INSERT INTO RATE (ACCT_KY, DT, PRNCPL, CMNT) SELECT 1, date('1990-01-01', '+' || n || ' days'), "
                            "n * 10000, 'Deposit number ' || n || ' of a long and patient plan' FROM day"));
    db->exec(QStringLiteral("DELETE FROM RATE WHERE DT < '1995-01-01'"));
    transaction.commit();
}

int zeroPageAmongEntries(const QString& dataFile) {
    QByteArray bytes = fileBytes(dataFile);
    // Assumes 4096-byte pages. Counting back four pages from the end lands among the pages still
    // in use, because the deleted rows' pages are not the file's last ones.
    const int page = int(bytes.size() / 4096) - 4; // among the entries in use, not the freed ones
    // Pages are numbered from 1, so page p starts at byte (p − 1) × 4096.
    bytes.replace((page - 1) * 4096, 4096, QByteArray(4096, '\0'));
    writeFile(dataFile, bytes);
    return page;
}
