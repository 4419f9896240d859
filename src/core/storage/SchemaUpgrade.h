#pragma once

#include "DataFileFormat.h"
#include "Database.h"
#include "core/money/Money.h"
#include "core/program/Dialogs.h"

// Brings a data file of an older schema up to the current one.
class SchemaUpgrade {
public:
    SchemaUpgrade(Database& db, Dialogs& dialogs);

    // Yes when the file is of the current schema version.
    bool isCurrent();
    // The steps the file lacks, in one transaction: a failure leaves the file
    // as it was, and the next start tries again.
    void run();
    // The same, for a caller that already holds a transaction; up to an
    // older version only where that older schema is wanted.
    void runSteps(int upTo = DataFileFormat::CurrentSchema);

    void addSettingsAndDetailTable();
    void addCurrencyTable();
    void createLatestBalanceView();
    void addNetBalanceFlag();
    // Rebuilds ACCOUNT with the names' comparison key; refuses (DbError) when
    // two names would share one.
    void addAccountNameKey();
    // The last import of each account, to undo it, and its import profiles.
    void addImportRecords();
    // The levels of the indexes accounts are compared with.
    void addBenchmarkLevels();
    void loadCurrencies();
    void insertCurrency(const QString& code, const QString& name, Money factor);

private:
    Database& m_db;
    Dialogs& m_dialogs;
};
