#pragma once

#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"

// Brings a data file of the older schema (accounts and entries only) up to
// the current one.
class clsModifyMDB {
public:
    clsModifyMDB(Database& db, Dialogs& dialogs);

    // Yes when APPLICATION has the column StrtupFrm, which the first step adds.
    bool SchemaIsCurrent();
    // The four steps in one transaction: a failure leaves the file as it was,
    // and the next start tries again.
    void Upgrade();
    // The four steps, for a caller that already holds a transaction.
    void RunUpgradeSteps();

    void AddSettingsAndDetailTable();
    void AddCurrencyTable();
    void CreateLatestBalanceQuery();
    void AddNetBalanceFlag();
    void LoadCurrencies();
    void InsertCurrency(const QString& code, const QString& name, Money factor);

private:
    Database& m_db;
    Dialogs& m_dialogs;
};
