#pragma once

#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"

// Brings a data file of the older schema (accounts and entries only) up to
// the current one.
class SchemaUpgrade {
public:
    SchemaUpgrade(Database& db, Dialogs& dialogs);

    // Yes when APPLICATION has the column StrtupFrm, which the first step adds.
    bool isCurrent();
    // The four steps in one transaction: a failure leaves the file as it was,
    // and the next start tries again.
    void run();
    // The four steps, for a caller that already holds a transaction.
    void runSteps();

    void addSettingsAndDetailTable();
    void addCurrencyTable();
    void createLatestBalanceView();
    void addNetBalanceFlag();
    void loadCurrencies();
    void insertCurrency(const QString& code, const QString& name, Money factor);

private:
    Database& m_db;
    Dialogs& m_dialogs;
};
