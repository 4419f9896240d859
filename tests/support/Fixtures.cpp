#include "Fixtures.h"

#include "core/storage/DataFile.h"

ImportProfiles::Profile pipedBankProfile() {
    ImportSettings columns;
    columns.header = true;
    columns.dateForm = ImportSettings::DateForm::DayFirst;
    columns.decimal = ImportSettings::Decimal::Comma;
    columns.dateColumn = 0;
    columns.investmentColumn = 1;
    columns.commentColumn = 2;
    return {QStringLiteral("Sparkasse"), QLatin1Char('|'), columns};
}

void makeOlderFile(const QString& path) {
    std::unique_ptr<Database> db = Database::create(path);
    DataFile::createBaseSchema(*db);
    db->exec(QStringLiteral("INSERT INTO APPLICATION (ShowAtStartup) VALUES (0)"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, LST_VST) VALUES ('Pension', 0), ('Kid''s fund', -1)"));
    db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, RT, FLG, RT_FLG, CMNT) VALUES "
                            "(1, '2001-01-02', 10000000, 10000000, '--', -1, NULL, 'start'),"
                            "(1, '2002-01-02', NULL, 11000000, '10.00', -1, '10.00', 'it''s up'),"
                            "(2, '2001-06-30', 5000000, NULL, NULL, NULL, NULL, '')"));
}
